#include <gtest/gtest.h>

#include <filesystem>

#include "EcdFixture.h"

using sped::ecd::EcdOptions;

// A general journal of the fixture: every count of the file agrees, the
// placeholders carry the totals, and the balance sheet closes.
TEST_F(EcdFixture, GeneralJournalWholeFileAndTotals) {
    auto recs = generate();
    checkWholeFile(recs);
    ASSERT_EQ(only(recs, "0000").size(), 1u);
    EXPECT_EQ(only(recs, "0000")[0][3], "31122024");
    EXPECT_EQ(only(recs, "0000")[0][5], "12345678000190");
    EXPECT_EQ(only(recs, "0000")[0][8], "3550308");
    EXPECT_EQ(only(recs, "I010")[0], (Record{"I010", "G", "9.00"}));
    EXPECT_TRUE(only(recs, "I012").empty());
    EXPECT_TRUE(only(recs, "I300").empty());
    EXPECT_TRUE(only(recs, "I500").empty());
    EXPECT_TRUE(only(recs, "K001").empty());  // not consolidated: no block K
    // Text never carries the field separator into the file.
    bool capital = false;
    for (const auto& r : only(recs, "I050"))
        if (r[5] == "3.1") {
            capital = true;
            EXPECT_EQ(r[7], "CAPITAL   SOCIAL");
        }
    EXPECT_TRUE(capital);

    // J100 at the closing: assets = liabilities + equity.
    std::map<std::string, std::pair<std::string, std::string>> j100;
    for (const auto& r : only(recs, "J100")) j100[r[1]] = {r[9], r[10]};
    EXPECT_EQ(j100["1"], (std::pair<std::string, std::string>{"1300", "D"}));
    EXPECT_EQ(j100["3"], (std::pair<std::string, std::string>{"1300", "C"}));
    EXPECT_EQ(j100["2"], (std::pair<std::string, std::string>{"0", "D"}));  // synthetic: always
    EXPECT_EQ(j100.count("2.1.01"), 0u);  // analytic without balance: left out
}
