#include "sped/ecf/EcfPeriods.h"

#include <algorithm>
#include <cstdio>

namespace sped::ecf {
namespace {

std::string code(char kind, int n) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%c%02d", kind, n);
    return buf;
}

hostdb::Date monthEnd(int year, int month) {
    return hostdb::Date(year, month, hostdb::Date::daysInMonth(year, month));
}

bool quarterlyForm(const EcfHeader& h) {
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
    const int first = 3 * quarter - 2, last = 3 * quarter;
    if (s.month() > last || e.month() < first) return std::nullopt;
    EcfPeriod p;
    p.perApur = code('T', quarter);
    p.dtIni = s.month() <= first ? hostdb::Date(s.year(), first, 1) : s;
    p.dtFin = quarter == 4 || e.month() < last ? e : monthEnd(e.year(), last);
    return p;
}

std::optional<EcfPeriod> monthRow(int month, const hostdb::Date& s, const hostdb::Date& e,
                                  PeriodStyle) {
    EcfPeriod p;
    p.perApur = code('A', month);
    if (month == 0) {
        p.dtIni = s;
        p.dtFin = e;
        return p;
    }
    if (s.month() > month || e.month() < month) return std::nullopt;
    // January opens on the first of the year; the others accumulate from the
    // start; December closes on the period end.
    p.dtIni = month == 1 ? hostdb::Date(s.year(), 1, 1) : s;
    p.dtFin = month == 12 ? e : monthEnd(e.year(), month);
    return p;
}

std::vector<EcfPeriod> k030Periods(const EcfHeader& h, PeriodStyle style) {
    std::vector<EcfPeriod> rows;
    if (!h.dataInicial || !h.dataFinal || !h.taxFormCondition()) return rows;
    if (quarterlyForm(h)) addQuarters(rows, *h.dataInicial, *h.dataFinal, style);
    if (annualForm(h)) addMonths(rows, *h.dataInicial, *h.dataFinal, style);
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
    if (annualForm(h)) {
        rows.push_back(*monthRow(0, s, e, style));
        if (h.mesBalRed == "B") addMonths(rows, s, e, style);
    }
    return sorted(std::move(rows));
}

}  // namespace sped::ecf
