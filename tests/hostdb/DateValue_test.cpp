/*
 * Checks dates, values and named SQL parameters without a database connection: parsing and
 * formatting, day and month arithmetic, conversion and comparison across types, and the rewriting
 * of parameter names to placeholders.
 */
#include <gtest/gtest.h>

#include "hostdb/Date.h"
#include "hostdb/Errors.h"
#include "hostdb/SqlParams.h"
#include "hostdb/Value.h"

using namespace hostdb;

TEST(Date, FormatsAndParsesStrictly) {
    Date d = Date::parseDmy("29/02/2024");
    EXPECT_EQ(d.toDmy(), "29/02/2024");
    EXPECT_EQ(d.toDDMMYYYY(), "29022024");
    EXPECT_EQ(d.toIso(), "2024-02-29");
    // Each text breaks a rule: a day the month lacks, a leap day in a common year, a one-digit
    // day, wrong separators, day zero, month 13, letters, and nothing at all.
    for (const char* bad : {"31/02/2024", "29/02/2023", "1/02/2024", "01-02-2024", "00/01/2024",
                            "01/13/2024", "aa/bb/cccc", ""})
        EXPECT_THROW(Date::parseDmy(bad), UsageError) << bad;
}

TEST(Date, DayArithmeticCrossesMonthsAndLeapYears) {
    EXPECT_EQ(Date(2024, 2, 28).addDays(1), Date(2024, 2, 29));
    EXPECT_EQ(Date(2023, 12, 31).addDays(1), Date(2024, 1, 1));
    EXPECT_EQ(Date(1970, 1, 1).toDays(), 0);
    EXPECT_EQ(Date::fromDays(Date(2031, 7, 15).toDays()), Date(2031, 7, 15));
    // The day is cut to the length of the target month: 31 January plus one month becomes 29
    // February in 2024.
    EXPECT_EQ(Date(2024, 1, 31).addMonths(1), Date(2024, 2, 29));
    EXPECT_EQ(Date(2023, 2, 10).lastDayOfMonth(), Date(2023, 2, 28));
}

TEST(Value, ConversionsAndCrossTypeEquality) {
    EXPECT_EQ(Value("181.5").asDouble(), 181.5);
    // Rounds to the nearest integer; truncation would give 2.
    EXPECT_EQ(Value(2.6).asInt(), 3);
    EXPECT_EQ(Value().asString(), "");
    EXPECT_EQ(Value("2024-03-01").asDate(), Date(2024, 3, 1));
    EXPECT_EQ(Value("2024-03-01 10:20:30").asDateTime(), DateTime(Date(2024, 3, 1), 10, 20, 30));
    EXPECT_TRUE(Value(1).sameAs(Value(1.0)));
    EXPECT_TRUE(Value(Date(2024, 3, 1)).sameAs(Value("2024-03-01")));
    EXPECT_FALSE(Value().sameAs(Value(0)));
    EXPECT_THROW(Value("x").asInt(), UsageError);
}

TEST(SqlParams, NamesOutsideLiteralsAndCommentsBecomePlaceholders) {
    auto p = parseNamedParams(
        "select ':no', \"a:b\" from t -- :nope\n where a = :Id and b = :OLD_id /* :x */ and c = "
        ":ID "
        "and d::text = :name",
        [](int n) { return "$" + std::to_string(n); });
    // Four parameters give three names, because :Id and :ID are the same name and share $1. The
    // double colon of the cast is not taken for a parameter.
    EXPECT_EQ(p.text,
              "select ':no', \"a:b\" from t -- :nope\n where a = $1 and b = $2 /* :x */ and c = $1 "
              "and d::text = $3");
    ASSERT_EQ(p.names.size(), 3u);
    EXPECT_EQ(p.names[1], "OLD_ID");
    EXPECT_TRUE(isOnlyComments(" /* inserido para permitir alterar */ \n-- x\n"));
    EXPECT_FALSE(isOnlyComments("/* a */ delete from t"));
}
