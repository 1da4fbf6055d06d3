// The field lists of layout 0010 against the published field counts
// (register code included).
#include <gtest/gtest.h>

#include "sped/ecf/EcfLayout.h"

TEST(EcfLayout, FieldCountsOfLayout0010) {
    const struct {
        const char* reg;
        size_t fields;  // with REG
    } cases[] = {{"0000", 15}, {"0010", 13}, {"0020", 31}, {"0021", 17}, {"0030", 12}, {"0930", 7},
                 {"J050", 8},  {"J051", 3},  {"K155", 9},  {"K156", 8},  {"K355", 5},  {"K356", 4},
                 {"K915", 18}, {"K935", 10}, {"L100", 13}, {"L300", 9},  {"M010", 10}, {"M300", 7},
                 {"M305", 4},  {"M310", 5},  {"M312", 2},  {"Y600", 17}, {"9900", 5}};
    const auto& l = sped::ecf::layout0010();
    for (const auto& c : cases) EXPECT_EQ(l.fields(c.reg).size() + 1, c.fields) << c.reg;
    EXPECT_FALSE(l.writes("C001"));
    EXPECT_EQ(sped::ecf::findEcfLayout("0009"), nullptr);
}
