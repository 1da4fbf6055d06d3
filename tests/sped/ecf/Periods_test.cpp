// The K030 and L030 period lists: which rows, and their dates.
#include <gtest/gtest.h>

#include <string>

#include "sped/ecf/EcfPeriods.h"

using hostdb::Date;
using sped::ecf::EcfHeader;
using sped::ecf::EcfPeriod;

namespace {

EcfHeader header(Date s, Date e, const char* forma, int64_t tributacao, const char* tribPer,
                 const char* mesBal, const char* tipEsc = "C") {
    EcfHeader h;
    h.present = true;
    h.dataInicial = s;
    h.dataFinal = e;
    h.formaApuracao = forma;
    h.formaTributacao = tributacao;
    h.formaTribPer = tribPer;
    h.mesBalRed = mesBal;
    h.tipEscPre = tipEsc;
    return h;
}

// "A01 01012024-31012024,A02 ..."
std::string text(const std::vector<EcfPeriod>& rows) {
    std::string s;
    for (const auto& r : rows) {
        if (!s.empty()) s += ",";
        s += r.perApur + " " + r.dtIni.toDDMMYYYY() + "-" + r.dtFin.toDDMMYYYY();
    }
    return s;
}

std::string codes(const std::vector<EcfPeriod>& rows) {
    std::string s;
    for (const auto& r : rows) s += (s.empty() ? "" : ",") + r.perApur;
    return s;
}

}  // namespace

// Annual books accumulate month by month from the start; February ends on its
// last day, leap years included.
TEST(EcfPeriods, AnnualMonthsAccumulateFromTheStart) {
    for (int year : {2023, 2024}) {
        const auto k =
            sped::ecf::k030Periods(header(Date(year, 1, 1), Date(year, 12, 31), "A", 1, "R", "B"));
        ASSERT_EQ(k.size(), 12u) << year;
        for (int m = 1; m <= 12; ++m) {
            EXPECT_EQ(k[m - 1].perApur, (m < 10 ? "A0" : "A1") + std::to_string(m % 10));
            EXPECT_EQ(k[m - 1].dtIni, Date(year, 1, 1));
            EXPECT_EQ(k[m - 1].dtFin, Date(year, m, Date::daysInMonth(year, m)));
        }
        EXPECT_EQ(k[1].dtFin, Date(year, 2, year == 2024 ? 29 : 28));
    }
}

TEST(EcfPeriods, ListsByFormAndPeriod) {
    const Date jan1(2024, 1, 1), dec31(2024, 12, 31);
    std::string months2024;
    for (int m = 1; m <= 12; ++m)
        months2024 += std::string(m > 1 ? "," : "") + (m < 10 ? "A0" : "A1") +
                      std::to_string(m % 10) + " 01012024-" +
                      Date(2024, m, Date::daysInMonth(2024, m)).toDDMMYYYY();
    const struct {
        const char* what;
        EcfHeader h;
        std::string k030;
        std::string l030;
    } cases[] = {
        {"annual from October: only the months it touches",
         header(Date(2024, 10, 1), dec31, "A", 1, "R", "B"),
         "A10 01102024-31102024,A11 01102024-30112024,A12 01102024-31122024",
         "A00 01102024-31122024,A10 01102024-31102024,A11 01102024-30112024,"
         "A12 01102024-31122024"},
        {"quarterly from October: the fourth quarter alone",
         header(Date(2024, 10, 1), dec31, "T", 1, "R", ""), "T04 01102024-31122024",
         "T04 01102024-31122024"},
        {"quarterly from 15 February: the first quarter starts on the start date",
         header(Date(2024, 2, 15), dec31, "T", 1, "R", ""),
         "T01 15022024-31032024,T02 01042024-30062024,T03 01072024-30092024,"
         "T04 01102024-31122024",
         "T01 15022024-31032024,T02 01042024-30062024,T03 01072024-30092024,"
         "T04 01102024-31122024"},
        {"quarterly ending mid-May: the second quarter ends on the end date",
         header(jan1, Date(2024, 5, 15), "T", 1, "P", ""),
         "T01 01012024-31032024,T02 01042024-15052024", ""},
        {"annual without monthly reduction balances: A00 alone in L030",
         header(jan1, dec31, "A", 1, "R", "A"), months2024, "A00 01012024-31122024"},
        {"taxation form 5 without 'C': no K030, L030 still has A00",
         header(jan1, dec31, "A", 5, "R", "", "L"), "", "A00 01012024-31122024"},
        {"annual with taxation form 2: quarters; L030 only with 'R'",
         header(jan1, dec31, "A", 2, "R", "B"),
         "T01 01012024-31032024,T02 01042024-30062024,T03 01072024-30092024,"
         "T04 01102024-31122024",
         "T01 01012024-31032024,T02 01042024-30062024,T03 01072024-30092024,"
         "T04 01102024-31122024"},
        {"annual with taxation form 2 without 'R': L030 empty",
         header(jan1, dec31, "A", 2, "P", ""),
         "T01 01012024-31032024,T02 01042024-30062024,T03 01072024-30092024,"
         "T04 01102024-31122024",
         ""},
        {"quarterly under form 5 without 'C': neither list",
         header(jan1, dec31, "T", 5, "R", "", "L"), "", ""},
    };
    for (const auto& c : cases) {
        const auto k = sped::ecf::k030Periods(c.h);
        const auto l = sped::ecf::l030Periods(c.h);
        EXPECT_EQ(text(k), c.k030) << c.what;
        EXPECT_EQ(text(l), c.l030) << c.what;
    }
    // With 'B' the L030 list has A00 then the twelve months, by PER_APUR.
    EXPECT_EQ(codes(sped::ecf::l030Periods(header(jan1, dec31, "A", 1, "R", "B"))),
              "A00,A01,A02,A03,A04,A05,A06,A07,A08,A09,A10,A11,A12");
    EXPECT_EQ(codes(sped::ecf::k030Periods(header(jan1, dec31, "A", 5, "R", "B", "C"))),
              "A01,A02,A03,A04,A05,A06,A07,A08,A09,A10,A11,A12");
    // No taxation form: neither a quarterly nor an annual row.
    auto unset = header(jan1, dec31, "A", 1, "R", "B");
    unset.formaTributacao.reset();
    EXPECT_TRUE(sped::ecf::k030Periods(unset).empty());
    EXPECT_TRUE(sped::ecf::l030Periods(unset).empty());
    // Without the computation's dates (no 0000 line) there are no periods.
    unset = header(jan1, dec31, "A", 1, "R", "B");
    unset.dataInicial.reset();
    EXPECT_TRUE(sped::ecf::k030Periods(unset).empty());
    EXPECT_TRUE(sped::ecf::l030Periods(unset).empty());
}
