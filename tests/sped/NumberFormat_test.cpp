/*
 * Pins the text and arithmetic that amounts get on their way into a file: decimal comma, no
 * exponent, no trailing zeros in the general form, a set number of decimals in the fixed one.
 * Doubles are checked against a table of expected texts and then against a printf-based reference
 * over pseudo-random values. Decimals are checked for rounding, exact summing and the input that
 * parsing refuses.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "sped/Decimal.h"
#include "sped/NumberFormat.h"

using sped::Decimal;

TEST(NumberFormat, GeneralFormOfDoubles) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {1234.5, "1234,5"},
        {1500.0, "1500"},
        {0.75, "0,75"},
        {-2.5, "-2,5"},
        {0.1 + 0.2, "0,3"},  // no floating-point noise reaches a file
        {123456789012.34, "123456789012,34"},
        {1234567890123456789.0, "1234567890123460000"},  // 15 significant digits, no exponent
        {0.00001, "0,00001"},
    };
    for (const auto& c : cases) EXPECT_EQ(sped::formatGeneral(c.value), c.text) << c.value;
}

// Amounts of up to four decimals take a shortcut past printf: over many
// values, with and without a fifth decimal or floating noise, the text is the
// one "%.15g" gives.
TEST(NumberFormat, GeneralFormShortcutMatchesFifteenDigits) {
    auto reference = [](double v) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.15g", v);
        std::string s = buf;
        for (char& c : s)
            if (c == '.') c = ',';
        if (s.find(',') != std::string::npos) {
            while (s.back() == '0') s.pop_back();
            if (s.back() == ',') s.pop_back();
        }
        // Negative zero prints as "-0" in printf, and a zero magnitude drawn with sign -1 produces
        // it; the formatter drops that sign.
        return s == "-0" ? std::string("0") : s;
    };
    // The fixed seed keeps the generator repeatable between runs; it must not be zero, since
    // shifts and xors would then yield zero forever.
    uint64_t x = 88172645463325252ull;
    auto next = [&] {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    };
    const double scales[] = {1, 10, 100, 1000, 10000, 100000, 3};
    for (int i = 0; i < 200000; ++i) {
        double scale = scales[next() % 7];
        double magnitude = static_cast<double>(next() % 100000000000ull);
        // The extra division by 1000 adds decimals: 12345 / 100 / 1000 is 0.12345, one past the
        // four-decimal limit.
        double v = (next() % 2 ? -1 : 1) * magnitude / scale / (next() % 3 ? 1 : 1000);
        // This noise survives 15 digits only in smaller values: 1234.5 becomes 1234,500000001,
        // while 1234567.5 stays 1234567,5.
        if (next() % 5 == 0) v += 1e-9;
        ASSERT_EQ(sped::formatGeneral(v), reference(v)) << v;
    }
}

TEST(NumberFormat, DecimalsGeneralAndFixed) {
    EXPECT_EQ(sped::formatGeneral(Decimal::parse("1234,50")), "1234,5");
    EXPECT_EQ(sped::formatGeneral(Decimal::parse("-0,0001")), "-0,0001");
    EXPECT_EQ(sped::formatGeneral(Decimal()), "0");
    EXPECT_EQ(sped::formatFixed(Decimal::parse("50.5"), 4), "50,5000");
    EXPECT_EQ(sped::formatFixed(Decimal(), 2), "0,00");
    EXPECT_EQ(sped::formatFixed(Decimal::parse("0,005"), 2), "0,01");  // half away from zero
    EXPECT_EQ(sped::formatFixed(Decimal::parse("-0,005"), 2), "-0,01");
    EXPECT_EQ(sped::formatFixed(Decimal::parse("-0,004"), 2), "0,00");  // never "-0,00"
    EXPECT_EQ(sped::formatFixed(Decimal::parse("12,3456"), 0), "12");
    EXPECT_EQ(sped::formatFixed(33.33335, 4), "33,3334");
}

TEST(NumberFormat, DecimalSumsAreExact) {
    // A million additions of 0.1 drift as doubles; as decimals they land on 100000.
    Decimal sum;
    double dsum = 0;
    for (int i = 0; i < 1000000; ++i) {
        // Each 0.1 is held as 1000 units of 1/10000, so the million additions are integer sums.
        sum += Decimal::fromDouble(0.1);
        dsum += 0.1;
    }
    EXPECT_EQ(sped::formatGeneral(sum), "100000");
    EXPECT_NE(dsum, 100000.0);
    EXPECT_EQ(Decimal::fromDouble(1234.56).units(), 12345600);
    EXPECT_THROW(Decimal::parse("1.234,5"), std::invalid_argument);
    EXPECT_THROW(Decimal::parse(""), std::invalid_argument);
}
