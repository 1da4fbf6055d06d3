#include "sped/ecd/EcdBooks.h"

#include <algorithm>
#include <set>

#include "hostdb/Query.h"
#include "hostdb/ScratchKeys.h"

namespace sped::ecd {

using hostdb::Date;
using hostdb::Query;

namespace {
// Keys of the scratch lists the balances are read with (see EcdContext.h).
}  // namespace

std::vector<BalanceIndex::Period> EcdBooks::months() const {
    std::vector<Date> starts;
    if (layout_.monthsFromStart) starts.push_back(s_);
    for (int m = layout_.monthsFromStart ? 2 : 1; m <= 12; ++m) {
        Date d(s_.year(), m, 1);
        if (d >= s_ && d <= e_ && (starts.empty() || d > starts.back())) starts.push_back(d);
    }
    std::vector<BalanceIndex::Period> list;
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

void EcdBooks::moveLateEntries(BalanceIndex& b, const Date& start, const Date& end) const {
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

void EcdBooks::loadPieces() {
    if (piecesLoaded_) return;
    piecesLoaded_ = true;
    // The period cut wherever a record needs a balance from: month starts and
    // ends (I150) and closing days (I350); read in one pass, merged on demand.
    std::set<Date> cuts = {s_, e_.addDays(1)};
    for (const auto& m : months()) {
        cuts.insert(m.start);
        cuts.insert(m.end.addDays(1));
    }
    for (const Date& d : closingDates()) cuts.insert(d);
    cuts_.assign(cuts.begin(), cuts.end());
    std::vector<BalanceIndex::Period> periods;
    for (size_t i = 0; i + 1 < cuts_.size(); ++i)
        periods.push_back({cuts_[i], cuts_[i + 1].addDays(-1)});
    pieces_ = BalanceIndex::consecutive(c_, {company_}, periods, hostdb::scratch::kBranches);
    for (size_t i = 0; i < pieces_.size(); ++i)
        moveLateEntries(pieces_[i], periods[i].start, periods[i].end);
}

std::optional<size_t> EcdBooks::cutAt(const Date& d) const {
    auto it = std::lower_bound(cuts_.begin(), cuts_.end(), d);
    if (it == cuts_.end() || *it != d) return std::nullopt;
    return static_cast<size_t>(it - cuts_.begin());
}

const BalanceIndex& EcdBooks::span(const Date& start, const Date& end,
                                   std::unique_ptr<BalanceIndex>& own) {
    loadPieces();
    auto from = cutAt(start), to = cutAt(end.addDays(1));
    if (from && to && *from < *to)
        own = std::make_unique<BalanceIndex>(BalanceIndex::merged(pieces_, *from, *to));
    else {
        own = std::make_unique<BalanceIndex>(c_, std::vector<int64_t>{company_}, start, end,
                                             hostdb::scratch::kBranches);
        moveLateEntries(*own, start, end);
    }
    return *own;
}

const BalanceIndex& EcdBooks::period() {
    if (!period_) span(s_, e_, period_);
    return *period_;
}

const BalanceIndex& EcdBooks::year(const Date& start, const Date& end,
                                   std::unique_ptr<BalanceIndex>& own) {
    // A fiscal year that is the period itself (the usual case) is already loaded.
    if (start == s_ && end == e_) return period();
    return span(start, end, own);
}

const BalanceIndex& EcdBooks::consolidated() {
    if (!consPeriod_)
        consPeriod_ = std::make_unique<BalanceIndex>(c_, consolidatedCompanies_, s_, e_,
                                                     hostdb::scratch::kConsolidatedBranches);
    return *consPeriod_;
}

const BalanceIndex& EcdBooks::before(const Date& d, std::optional<BalanceIndex>& single) {
    loadPieces();
    auto cut = cutAt(d);
    if (!cut || *cut >= pieces_.size()) {
        single.emplace(c_, std::vector<int64_t>{company_}, d, d.addDays(-1),
                       hostdb::scratch::kBranches);
        moveLateEntries(*single, d, d.addDays(-1));
    }
    return single ? *single : pieces_[*cut];
}

}  // namespace sped::ecd
