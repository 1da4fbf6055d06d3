// The field lists of layout 0010 against the published field counts
// (register code included), which the structural check of every written
// file reads too.
#include <gtest/gtest.h>

#include "sped/ecf/EcfLayout.h"
#include "sped/ecf/EcfStructure.h"

TEST(EcfLayout, FieldCountsOfLayout0010) {
    const auto& l = sped::ecf::layout0010();
    const auto& published = sped::ecf::ecfStructure0010().fieldCounts;
    // Every register the layout writes is published, with its count.
    for (const auto& rec : l.records) {
        const auto it = published.find(rec.reg);
        ASSERT_NE(it, published.end()) << rec.reg;
        EXPECT_EQ(static_cast<int>(rec.fields.size()) + 1, it->second) << rec.reg;
    }
    EXPECT_EQ(published.size(), l.records.size());
    EXPECT_FALSE(l.writes("C001"));
    EXPECT_EQ(sped::ecf::findEcfLayout("0009"), nullptr);
}
