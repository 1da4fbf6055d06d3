// The K030 and L030 period lists: which rows, and their dates.
#include <gtest/gtest.h>

#include <string>

#include "sped/ecf/EcfPeriods.h"

using hostdb::Date;
using sped::ecf::EcfHeader;
using sped::ecf::EcfPeriod;

namespace {

// Builds a header holding just the fields these tests vary, so each case reads as one line. The
// text arguments sit side by side with the same type, so a swapped pair still compiles: the order
// is period type ('A' or 'T'), taxation form, quarterly taxation, monthly balance mark,
// bookkeeping type.
EcfHeader header(Date s, Date e, const char* forma, int64_t tributacao, const char* tribPer,
                 const char* mesBal, const char* tipEsc = "C") {
    EcfHeader h;
    // Set in every header built here, so when a test expects an empty list the cause has to lie in
    // the other fields.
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
    // Joining the whole list into one string lets a single comparison check the number of rows,
    // their order, their codes and both dates. An empty list gives "".
    std::string s;
    for (const auto& r : rows) {
        if (!s.empty()) s += ",";
        s += r.perApur + " " + r.dtIni.toDDMMYYYY() + "-" + r.dtFin.toDDMMYYYY();
    }
    return s;
}

// Codes alone, for checks where the dates are not the point. The separator is chosen while s still
// holds the earlier rows, so the first code gets no leading comma: "A00", then "A00,A01".
std::string codes(const std::vector<EcfPeriod>& rows) {
    std::string s;
    for (const auto& r : rows) s += (s.empty() ? "" : ",") + r.perApur;
    return s;
}

}  // namespace

// Annual books accumulate month by month from the start; February ends on its
// last day, leap years included. The year itself (A00) comes first.
TEST(EcfPeriods, AnnualMonthsAccumulateFromTheStart) {
    // One common and one leap year, so that both lengths of February are covered.
    for (int year : {2023, 2024}) {
        const auto k =
            sped::ecf::k030Periods(header(Date(year, 1, 1), Date(year, 12, 31), "A", 1, "R", "B"));
        // A00 plus twelve months. This has to be an ASSERT: the lines below index up to k[12],
        // which a shorter list would not have.
        ASSERT_EQ(k.size(), 13u) << year;
        EXPECT_EQ(k[0], (EcfPeriod{Date(year, 1, 1), Date(year, 12, 31), "A00"}));
        // A00 takes index 0, so month m sits at index m.
        for (int m = 1; m <= 12; ++m) {
            // The tens digit is in the prefix and the units digit is appended: 9 gives "A0" + "9",
            // 10 gives "A1" + "0", 12 gives "A1" + "2".
            EXPECT_EQ(k[m].perApur, (m < 10 ? "A0" : "A1") + std::to_string(m % 10));
            EXPECT_EQ(k[m].dtIni, Date(year, 1, 1));
            EXPECT_EQ(k[m].dtFin, Date(year, m, Date::daysInMonth(year, m)));
        }
        // February again with its last day written out, so this check does not lean on daysInMonth
        // as the loop above does.
        EXPECT_EQ(k[2].dtFin, Date(year, 2, year == 2024 ? 29 : 28));
    }
}

// Every row of the three lists lies inside the computation period, and the
// months are those of monthly reduction balances ('B') alone: a company that
// starts its activity in the year or is extinguished in it, and one that
// estimates on its revenue ('E').
TEST(EcfPeriods, RowsStayInsideThePeriod) {
    const Date jan1(2024, 1, 1), dec31(2024, 12, 31);
    // Month and quarter codes follow the calendar, not the position in the list: a start on 1
    // April makes A04 the first month row and T02 the first quarter. Annual rows all begin on the
    // start date, while a quarter begins on its own first day unless the period starts later: from
    // 16/01 to 30/06, T01 runs from 16/01 to 31/03 and T02 from 01/04 to 30/06.
    const struct {
        const char* what;
        EcfHeader h;
        std::string all;  // K030, L030 and M030 alike
    } cases[] = {
        {"annual from 01/04", header(Date(2024, 4, 1), dec31, "A", 1, "R", "B"),
         "A00 01042024-31122024,A04 01042024-30042024,A05 01042024-31052024,"
         "A06 01042024-30062024,A07 01042024-31072024,A08 01042024-31082024,"
         "A09 01042024-30092024,A10 01042024-31102024,A11 01042024-30112024,"
         "A12 01042024-31122024"},
        {"annual from 16/01: January starts on the 16th",
         header(Date(2024, 1, 16), Date(2024, 3, 31), "A", 1, "R", "B"),
         "A00 16012024-31032024,A01 16012024-31012024,A02 16012024-29022024,"
         "A03 16012024-31032024"},
        {"extinguished on 30/06: nothing after June",
         header(jan1, Date(2024, 6, 30), "A", 1, "R", "B"),
         "A00 01012024-30062024,A01 01012024-31012024,A02 01012024-29022024,"
         "A03 01012024-31032024,A04 01012024-30042024,A05 01012024-31052024,"
         "A06 01012024-30062024"},
        {"extinguished on 15/03: March ends on the 15th",
         header(jan1, Date(2024, 3, 15), "A", 1, "R", "B"),
         "A00 01012024-15032024,A01 01012024-31012024,A02 01012024-29022024,"
         "A03 01012024-15032024"},
        {"estimates on revenue: the year alone", header(jan1, dec31, "A", 1, "R", "E"),
         "A00 01012024-31122024"},
        {"quarterly from 16/01", header(Date(2024, 1, 16), Date(2024, 6, 30), "T", 1, "R", ""),
         "T01 16012024-31032024,T02 01042024-30062024"},
        {"quarterly extinguished on 15/03", header(jan1, Date(2024, 3, 15), "T", 1, "R", ""),
         "T01 01012024-15032024"},
        {"quarterly from 01/04: no first quarter", header(Date(2024, 4, 1), dec31, "T", 1, "R", ""),
         "T02 01042024-30062024,T03 01072024-30092024,T04 01102024-31122024"},
    };
    // One expected text serves all three lists because every header here has form 1 and quarterly
    // taxation 'R'. Other combinations make the lists differ, as the checks below the loop show.
    for (const auto& c : cases) {
        EXPECT_EQ(text(sped::ecf::k030Periods(c.h)), c.all) << c.what;
        EXPECT_EQ(text(sped::ecf::l030Periods(c.h)), c.all) << c.what;
        EXPECT_EQ(text(sped::ecf::m030Periods(c.h)), c.all) << c.what;
    }
    // M030 keeps the quarters whatever the quarterly taxation; L030 only for 'R'.
    const auto presumed = header(jan1, dec31, "T", 3, "P", "");
    EXPECT_EQ(codes(sped::ecf::m030Periods(presumed)), "T01,T02,T03,T04");
    EXPECT_EQ(codes(sped::ecf::l030Periods(presumed)), "");
    // The last argument replaces the default 'C' with 'L'. Under form 5 that leaves M030 without
    // even A00, although the header is annual and has 'B'.
    EXPECT_TRUE(sped::ecf::m030Periods(header(jan1, dec31, "A", 5, "R", "B", "L")).empty());
}

// Sets K030 against L030 over combinations of period type, taxation form, quarterly taxation and
// bookkeeping type, then removes required fields one at a time.
TEST(EcfPeriods, ListsByFormAndPeriod) {
    const Date jan1(2024, 1, 1), dec31(2024, 12, 31);
    std::string months2024;
    // Builds the twelve accumulated rows in the format of text(): "A01 01012024-31012024,A02
    // 01012024-29022024" and so on. The comma goes before every month but the first, so the cases
    // can put A00 and its own comma in front.
    for (int m = 1; m <= 12; ++m)
        months2024 += std::string(m > 1 ? "," : "") + (m < 10 ? "A0" : "A1") +
                      std::to_string(m % 10) + " 01012024-" +
                      Date(2024, m, Date::daysInMonth(2024, m)).toDDMMYYYY();
    const struct {
        const char* what;
        EcfHeader h;
        // The two lists have separate expectations because they can part ways: form 1 by quarters
        // with 'P' has K030 rows but no L030 rows, and annual form 5 with 'L' has the reverse. An
        // empty text means no rows.
        std::string k030;
        std::string l030;
    } cases[] = {
        {"annual from October: only the months it touches",
         header(Date(2024, 10, 1), dec31, "A", 1, "R", "B"),
         "A00 01102024-31122024,A10 01102024-31102024,A11 01102024-30112024,"
         "A12 01102024-31122024",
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
        {"annual without monthly reduction balances: A00 alone",
         header(jan1, dec31, "A", 1, "R", "E"), "A00 01012024-31122024", "A00 01012024-31122024"},
        {"annual with monthly reduction balances: A00 and the months",
         header(jan1, dec31, "A", 1, "R", "B"), "A00 01012024-31122024," + months2024,
         "A00 01012024-31122024," + months2024},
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
    // Form 5 again, now with 'C': K030 has the year and all its months, where the 'L' case in the
    // table expects none.
    EXPECT_EQ(codes(sped::ecf::k030Periods(header(jan1, dec31, "A", 5, "R", "B", "C"))),
              "A00,A01,A02,A03,A04,A05,A06,A07,A08,A09,A10,A11,A12");
    // No taxation form: neither a quarterly nor an annual row.
    auto unset = header(jan1, dec31, "A", 1, "R", "B");
    // The same header with its form set gives thirteen L030 rows above, so the missing form alone
    // empties the list.
    unset.formaTributacao.reset();
    EXPECT_TRUE(sped::ecf::k030Periods(unset).empty());
    EXPECT_TRUE(sped::ecf::l030Periods(unset).empty());
    // Without the computation's dates (no 0000 line) there are no periods.
    unset = header(jan1, dec31, "A", 1, "R", "B");
    // The header is rebuilt first, which restores the taxation form; otherwise its absence would
    // already explain the empty lists. Only the start date is cleared, so one missing date is
    // enough.
    unset.dataInicial.reset();
    EXPECT_TRUE(sped::ecf::k030Periods(unset).empty());
    EXPECT_TRUE(sped::ecf::l030Periods(unset).empty());
}
