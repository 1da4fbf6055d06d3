/*
 * Turns the dates and forms of the computation header into the ordered period rows of K030, L030
 * and M030. A list stays empty when a date is missing; otherwise it takes either quarters or the
 * year with its optional months, since quarterlyForm and annualForm exclude each other. Rows are
 * selected by month number alone, so the period is taken to lie within one calendar year.
 */
#include "sped/ecf/EcfPeriods.h"

#include <algorithm>
#include <cstdio>

namespace sped::ecf {
namespace {

// The leading zero keeps text order equal to month order: code('A', 3) gives "A03", which sorts
// before "A10".
std::string code(char kind, int n) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%c%02d", kind, n);
    return buf;
}

hostdb::Date monthEnd(int year, int month) {
    return hostdb::Date(year, month, hostdb::Date::daysInMonth(year, month));
}

bool quarterlyForm(const EcfHeader& h) {
    // Comparing an empty optional with 2 is false, so an annual computation with no taxation form
    // gets no quarters.
    return h.formaApuracao == "T" || (h.formaApuracao == "A" && h.formaTributacao == 2);
}

// An unset taxation form is no form at all: neither 2 nor "other than 2".
bool annualForm(const EcfHeader& h) {
    return h.formaApuracao == "A" && h.formaTributacao && *h.formaTributacao != 2;
}

void addQuarters(std::vector<EcfPeriod>& rows, const hostdb::Date& s, const hostdb::Date& e,
                 PeriodStyle style) {
    for (int q = 1; q <= 4; ++q)
        if (auto r = quarterRow(q, s, e, style)) rows.push_back(*r);
}

void addMonths(std::vector<EcfPeriod>& rows, const hostdb::Date& s, const hostdb::Date& e,
               PeriodStyle style) {
    for (int m = 1; m <= 12; ++m)
        if (auto r = monthRow(m, s, e, style)) rows.push_back(*r);
}

std::vector<EcfPeriod> sorted(std::vector<EcfPeriod> rows) {
    std::stable_sort(rows.begin(), rows.end(),
                     [](const EcfPeriod& a, const EcfPeriod& b) { return a.perApur < b.perApur; });
    return rows;
}

}  // namespace

std::optional<EcfPeriod> quarterRow(int quarter, const hostdb::Date& s, const hostdb::Date& e,
                                    PeriodStyle) {
    // Quarter 3 spans months 7 to 9.
    const int first = 3 * quarter - 2, last = 3 * quarter;
    if (s.month() > last || e.month() < first) return std::nullopt;
    EcfPeriod p;
    p.perApur = code('T', quarter);
    // Clipped at both ends: a period from 15 February to 31 December gives T01 from 15 February to
    // 31 March.
    p.dtIni = std::max(hostdb::Date(s.year(), first, 1), s);
    p.dtFin = std::min(monthEnd(e.year(), last), e);
    return p;
}

std::optional<EcfPeriod> monthRow(int month, const hostdb::Date& s, const hostdb::Date& e,
                                  PeriodStyle) {
    EcfPeriod p;
    p.perApur = code('A', month);
    // Month 0 returns before the month test and so always yields a row, which addAnnual relies on
    // when it dereferences the result unchecked.
    if (month == 0) {
        p.dtIni = s;
        p.dtFin = e;
        return p;
    }
    if (s.month() > month || e.month() < month) return std::nullopt;
    // Every month accumulates from the period start up to its last day (or
    // the period end, when that comes first).
    p.dtIni = s;
    p.dtFin = std::min(monthEnd(e.year(), month), e);
    return p;
}

// The year and the months of monthly reduction balances.
static void addAnnual(std::vector<EcfPeriod>& rows, const EcfHeader& h, PeriodStyle style) {
    // Both dates must be set; the list functions check them before calling.
    const hostdb::Date& s = *h.dataInicial;
    const hostdb::Date& e = *h.dataFinal;
    rows.push_back(*monthRow(0, s, e, style));
    if (h.mesBalRed == "B") addMonths(rows, s, e, style);
}

std::vector<EcfPeriod> k030Periods(const EcfHeader& h, PeriodStyle style) {
    std::vector<EcfPeriod> rows;
    if (!h.dataInicial || !h.dataFinal || !h.taxFormCondition()) return rows;
    if (quarterlyForm(h)) addQuarters(rows, *h.dataInicial, *h.dataFinal, style);
    if (annualForm(h)) addAnnual(rows, h, style);
    return sorted(std::move(rows));
}

std::vector<EcfPeriod> m030Periods(const EcfHeader& h) {
    std::vector<EcfPeriod> rows;
    if (!h.dataInicial || !h.dataFinal || !h.taxFormCondition()) return rows;
    if (quarterlyForm(h)) addQuarters(rows, *h.dataInicial, *h.dataFinal, PeriodStyle::Partial);
    if (annualForm(h)) addAnnual(rows, h, PeriodStyle::Partial);
    return sorted(std::move(rows));
}

std::vector<EcfPeriod> l030Periods(const EcfHeader& h, PeriodStyle style) {
    std::vector<EcfPeriod> rows;
    if (!h.dataInicial || !h.dataFinal) return rows;
    const hostdb::Date& s = *h.dataInicial;
    const hostdb::Date& e = *h.dataFinal;
    // The quarters follow the K030 rule, taxation-form condition included.
    if (h.formaTribPer == "R" && h.taxFormCondition() && quarterlyForm(h))
        addQuarters(rows, s, e, style);
    // Unlike K030, the annual rows do not depend on taxFormCondition: an annual computation with
    // form 6 gets A00 here and no row in K030.
    if (annualForm(h)) addAnnual(rows, h, style);
    return sorted(std::move(rows));
}

}  // namespace sped::ecf
