/*
 * Supplies account balances for the date ranges the records ask for, with as few database reads as
 * it can. cuts reads the period once, split at the days expected to be needed, and span merges
 * ranges from it or falls back to a read of its own. period, year and before all go through span,
 * which also shifts the late entries, while consolidated reads separately. The late entries must
 * be loaded before the first balance is requested, because period keeps its result.
 */
#include "sped/ecd/EcdBooks.h"

#include <algorithm>

#include "hostdb/Query.h"
#include "hostdb/ScratchKeys.h"

namespace sped::ecd {

using hostdb::Date;
using hostdb::Query;

std::vector<EcdBooks::Month> EcdBooks::months() const {
    std::vector<Date> starts;
    if (layout_.monthsFromStart) starts.push_back(s_);
    // January is skipped when the start is already listed, as 1 January is then either the start
    // or before it. With monthsFromStart, 15 March to 20 May gives 15-31 March, 1-30 April and
    // 1-20 May; without it the list begins at 1 April.
    for (int m = layout_.monthsFromStart ? 2 : 1; m <= 12; ++m) {
        Date d(s_.year(), m, 1);
        if (d >= s_ && d <= e_ && (starts.empty() || d > starts.back())) starts.push_back(d);
    }
    std::vector<Month> list;
    for (const Date& ms : starts) {
        Date me = ms.lastDayOfMonth();
        if (e_ < me) me = e_;
        list.push_back({ms, me});
    }
    return list;
}

std::vector<Date> EcdBooks::closingDates() {
    Query q(c_,
            "SELECT DISTINCT E.DATA_BASE FROM ENCERRAMENTO_EXERCICIO E"
            " JOIN CONFIGURACAO_EXERCICIO C"
            "  ON C.ID_CONFIGURACAO_EXERCICIO = E.ID_CONFIGURACAO_EXERCICIO"
            " WHERE C.CODIGO_EMPRESA = :E AND E.DATA_CANCELAMENTO IS NULL"
            " AND E.DATA_BASE >= :S AND E.DATA_BASE <= :F ORDER BY E.DATA_BASE");
    q.bind("E", company_).bind("S", s_).bind("F", e_);
    std::vector<Date> dates;
    for (q.open(); !q.eof(); q.next()) dates.push_back(q.field(0).asDate());
    return dates;
}

// Late entries are dated before s_, so openings from s_ on contain them and they are taken out
// there. Only a span that includes e_ gets them back as movement: a late debit of 100 lowers that
// opening by 100 and raises the debits by 100, leaving the closing balance unchanged.
void EcdBooks::moveLateEntries(Balances& b, const Date& start, const Date& end) const {
    if (lateMoves_.empty() || start < s_) return;
    std::unordered_map<int64_t, AccountBalance> deltas;
    for (const auto& [id, m] : lateMoves_) {
        AccountBalance d;
        d.headOpening = -m.headOpening;
        d.branchOpening = -m.branchOpening;
        if (start <= e_ && end >= e_) {
            d.debits = m.debits;
            d.credits = m.credits;
        }
        deltas.emplace(id, d);
    }
    b.add(deltas);
}

const PeriodBalances& EcdBooks::cuts() {
    if (!cuts_) {
        // The period cut wherever a record needs a balance from: month starts
        // and ends (I150) and closing days (I350); read in one pass.
        std::vector<Date> days = closingDates();
        days.push_back(s_);
        // An edge is the day a balance is taken before, so an inclusive end needs the following
        // day as its edge.
        days.push_back(e_.addDays(1));
        for (const auto& m : months()) {
            days.push_back(m.start);
            days.push_back(m.end.addDays(1));
        }
        cuts_.emplace(c_, std::vector<int64_t>{company_}, hostdb::scratch::kBranches,
                      PeriodEdges(std::move(days)));
    }
    return *cuts_;
}

const EcdBooks::Balances& EcdBooks::span(const Date& start, Date end,
                                         std::unique_ptr<Balances>& own) {
    // With end before start nothing counts as movement: the balances at the
    // end of the day before start.
    if (end < start) end = start.addDays(-1);
    const PeriodBalances& read = cuts();
    if (read.edges().contains(start) && read.edges().contains(end.addDays(1))) {
        own = std::make_unique<Balances>(read.period(start, end, false));
    } else {
        PeriodEdges edges;
        edges.addPeriod(start, end);
        own = std::make_unique<Balances>(
            PeriodBalances(c_, {company_}, hostdb::scratch::kBranches, std::move(edges))
                .period(start, end, false));
    }
    moveLateEntries(*own, start, end);
    return *own;
}

const EcdBooks::Balances& EcdBooks::period() {
    if (!period_) span(s_, e_, period_);
    return *period_;
}

// Leaves own empty when the dates match the period, so callers must use the returned reference and
// not own.
const EcdBooks::Balances& EcdBooks::year(const Date& start, const Date& end,
                                         std::unique_ptr<Balances>& own) {
    // A fiscal year that is the period itself (the usual case) is already loaded.
    if (start == s_ && end == e_) return period();
    return span(start, end, own);
}

const EcdBooks::Balances& EcdBooks::consolidated() {
    if (!consPeriod_) {
        PeriodEdges edges;
        edges.addPeriod(s_, e_);
        consPeriod_ = std::make_unique<Balances>(
            PeriodBalances(c_, consolidatedCompanies_, hostdb::scratch::kConsolidatedBranches,
                           std::move(edges))
                .period(s_, e_, false));
    }
    return *consPeriod_;
}

// Moves the balances out of the local holder, because the reference span returns would die with
// it. Calling again with the same single replaces what earlier references to it show.
const EcdBooks::Balances& EcdBooks::before(const Date& d, std::optional<Balances>& single) {
    std::unique_ptr<Balances> own;
    span(d, d.addDays(-1), own);
    single.emplace(std::move(*own));
    return *single;
}

}  // namespace sped::ecd
