#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "EcdFixture.h"
#include "hostdb/demo/DemoCompany.h"
#include "sped/Decimal.h"

// The demo company's books: counts agree, the monthly balances equal the
// journal, and the balance sheet closes, for the closed year and for the
// consolidated one.
class EcdDemo : public EcdFixture {
  protected:
    void SetUp() override {
        db = hostdb::openDatabase({dir.file("demo.db"), {}}, true);
        hostdb::demo::buildDemo(*db);
    }

    sped::ecd::EcdOptions demoOptions(int64_t computation) {
        return demoEcdOptions(*db, computation,
                              dir.file("ECD" + std::to_string(computation) + ".txt"));
    }

    static sped::Decimal amount(const std::string& s) {
        return s.empty() ? sped::Decimal() : sped::Decimal::parse(s);
    }

    static void checkBooks(const std::vector<Record>& recs) {
        // I155 debits and credits per account and month against the I250
        // items of the entries the file dates in that month (late entries
        // included: they are dated at the period's end).
        std::map<std::pair<std::string, std::string>, std::pair<sped::Decimal, sped::Decimal>> i155,
            i250;
        std::string month, entryMonth;
        for (const auto& r : recs) {
            if (r[0] == "I150") month = r[1].substr(2);
            if (r[0] == "I155") i155[{month, r[1]}] = {amount(r[5]), amount(r[6])};
            if (r[0] == "I200") entryMonth = r[2].substr(2);
            if (r[0] == "I250" && !entryMonth.empty()) {
                auto& v = i250[{entryMonth, r[1]}];
                (r[4] == "D" ? v.first : v.second) += amount(r[3]);
            }
        }
        ASSERT_FALSE(i250.empty());
        for (const auto& [key, v] : i250) {
            ASSERT_TRUE(i155.count(key)) << key.first << " " << key.second;
            EXPECT_EQ(i155[key], v) << key.first << " " << key.second;
        }
        for (const auto& [key, v] : i155)
            if (!i250.count(key)) {
                EXPECT_EQ(v, (std::pair<sped::Decimal, sped::Decimal>{}));
            }
        // Assets = liabilities + equity at each J005 closing.
        sped::Decimal sum;
        int closings = 0;
        for (const auto& r : recs) {
            if (r[0] == "J005") {
                EXPECT_EQ(sum, sped::Decimal());
                sum = sped::Decimal();
                ++closings;
            }
            if (r[0] == "J100" && r[4].empty()) sum += r[10] == "D" ? amount(r[9]) : -amount(r[9]);
        }
        EXPECT_EQ(sum, sped::Decimal());
        EXPECT_GE(closings, 1);
    }
};

TEST_F(EcdDemo, ClosedYearOfTheDemoCompany) {
    auto recs = generate(demoOptions(1));
    checkWholeFile(recs);
    checkBooks(recs);
    EXPECT_FALSE(only(recs, "J150").empty());
    EXPECT_FALSE(only(recs, "I051").empty());
}

TEST_F(EcdDemo, ConsolidatedYearOfTheDemoCompany) {
    auto recs = generate(demoOptions(2));
    checkWholeFile(recs);
    checkBooks(recs);
    EXPECT_FALSE(only(recs, "K300").empty());
    // What the validator cross-checks in block K: the declarant heads K100,
    // every K210 company is in K100, every K300 account is an analytic K200.
    auto k100 = only(recs, "K100");
    ASSERT_GE(k100.size(), 2u);
    EXPECT_EQ(k100[0][2], std::to_string(hostdb::demo::kEmpresaMatriz));
    std::set<std::string> empresas, analiticas;
    for (const auto& r : k100) empresas.insert(r[2]);
    for (const auto& r : only(recs, "K200"))
        if (r[2] == "A") analiticas.insert(r[4]);
    for (const auto& r : only(recs, "K210")) EXPECT_TRUE(empresas.count(r[1])) << r[1];
    for (const auto& r : only(recs, "K300")) EXPECT_TRUE(analiticas.count(r[1])) << r[1];
}

// The journal written on a second session of the database gives the file the
// run writes in turn, for every branch and for a selection that leaves some
// out, and leaves no file of its own in the folder.
TEST_F(EcdDemo, JournalOnASecondSessionGivesTheSameFile) {
    for (bool someBranches : {false, true}) {
        auto o = demoOptions(1);
        if (someBranches) o.branchLines.resize(2);
        ASSERT_GE(o.branchLines.size(), 2u);
        std::map<bool, std::string> files;
        for (bool concurrent : {false, true}) {
            o.concurrentJournal = concurrent;
            auto result = sped::ecd::generateEcd(*db, o);
            ASSERT_TRUE(result.totalsReplaced) << result.message;
            files[concurrent] = readFile(result.finalPath);
        }
        EXPECT_NE(files[false].find("|I250|"), std::string::npos);
        EXPECT_EQ(files[true], files[false]) << "someBranches=" << someBranches;
        std::vector<std::string> left;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().extension() != ".db" && e.path().extension() != ".db-wal" &&
                e.path().extension() != ".db-shm")
                left.push_back(e.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"ECD1.txt"});
    }
}
