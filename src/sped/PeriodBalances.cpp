#include "sped/PeriodBalances.h"

#include <algorithm>
#include <stdexcept>

#include "sped/DailyTotals.h"
#include "sped/SqlAmounts.h"

namespace sped {

PeriodEdges::PeriodEdges(std::vector<hostdb::Date> days) : days_(std::move(days)) {
    std::sort(days_.begin(), days_.end());
    days_.erase(std::unique(days_.begin(), days_.end()), days_.end());
}

void PeriodEdges::addPeriod(const hostdb::Date& s, const hostdb::Date& e) {
    for (const hostdb::Date& d : {s, e.addDays(1)}) {
        auto it = std::lower_bound(days_.begin(), days_.end(), d);
        if (it == days_.end() || *it != d) days_.insert(it, d);
    }
}

size_t PeriodEdges::index(const hostdb::Date& d) const {
    auto it = std::lower_bound(days_.begin(), days_.end(), d);
    if (it == days_.end() || *it != d)
        throw std::out_of_range("period edge not loaded: " + d.toDmy());
    return static_cast<size_t>(it - days_.begin());
}

std::string PeriodEdges::bucketSql(const std::string& column) const {
    if (days_.empty()) return "0";
    // Halving the edges at each level: a few comparisons per row, not one per
    // edge.
    auto bucket = [&](auto&& self, size_t lo, size_t hi) -> std::string {
        if (lo == hi) return std::to_string(lo);
        const size_t mid = (lo + hi) / 2;
        return "CASE WHEN " + column + " < :B" + std::to_string(mid) + " THEN " +
               self(self, lo, mid) + " ELSE " + self(self, mid + 1, hi) + " END";
    };
    return bucket(bucket, 0, days_.size() - 1);
}

void PeriodEdges::bind(hostdb::Query& q) const {
    for (size_t k = 0; k < days_.size(); ++k) {
        const std::string name = "B" + std::to_string(k);
        if (q.hasParam(name)) q.bind(name, days_[k]);
    }
}

namespace {

Decimal units(const hostdb::Value& v) {
    return Decimal::fromUnits(v.isNull() ? 0 : v.asInt());
}

}  // namespace

PeriodBalances::PeriodBalances(hostdb::Connection& c, int64_t company, int branchKey,
                               PeriodEdges edges, std::vector<Account> accounts)
    : edges_(std::move(edges)), accounts_(std::move(accounts)) {
    std::sort(accounts_.begin(), accounts_.end(), [](const Account& a, const Account& b) {
        return a.cls != b.cls ? a.cls < b.cls : a.id < b.id;
    });
    for (size_t i = 0; i < accounts_.size(); ++i) position_[accounts_[i].id] = i;
    const size_t n = edges_.size();
    cells_.assign(accounts_.size() * n, Cell{});
    if (n == 0 || accounts_.empty()) return;

    // Bucket 0 of the edges is everything before the first edge: grouped by
    // account alone, the rows come account by account along the index of the
    // daily totals, so nothing is sorted. The amounts are summed as whole
    // ten-thousandths, so the sums are exact.
    const hostdb::Backend backend = c.backend();
    hostdb::Query first(
        c, "SELECT C.CODIGO_CONTA_CONTABIL, " +
               sumOfUnits(backend,
                          "CASE WHEN COALESCE(S.ID_FILIAL, 0) = 0"
                          " THEN U(S.TOTAL_DEBITO) - U(S.TOTAL_CREDITO) ELSE 0 END") +
               ", " +
               sumOfUnits(backend,
                          "CASE WHEN COALESCE(S.ID_FILIAL, 0) = 0"
                          " THEN 0 ELSE U(S.TOTAL_DEBITO) - U(S.TOTAL_CREDITO) END") +
               " FROM CONTA_CONTABIL C"
               " JOIN SALDO_CONTA S ON S.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL"
               " AND S.DATA < :ATE"
               " AND COALESCE(S.ID_FILIAL, 0) IN (SELECT CAST(NUMERO AS BIGINT) FROM CLAUSULA_IN"
               " WHERE CHAVE = :CHAVE)"
               " WHERE C.CODIGO_EMPRESA = :EMPRESA GROUP BY C.CODIGO_CONTA_CONTABIL");
    first.bind("ATE", edges_.day(0)).bind("EMPRESA", company).bind("CHAVE", branchKey);
    for (first.open(); !first.eof(); first.next()) {
        auto it = position_.find(first.field(0).asInt());
        if (it == position_.end()) continue;
        Cell& cell = cells_[it->second * n];
        cell.headBefore += units(first.field(1));
        cell.branchBefore += units(first.field(2));
    }
    first.close();
    // Then the buckets of the periods (cell k holds bucket k) in one pass;
    // below, they are made running.
    readDailyTotals(c, company, branchKey, edges_.days(), [&](const DailyTotal& t) {
        auto it = position_.find(t.account);
        if (it == position_.end()) return;
        Cell& cell = cells_[it->second * n + t.bucket];
        (t.head ? cell.headBefore : cell.branchBefore) += Decimal::fromUnits(t.debit - t.credit);
        cell.debits += Decimal::fromUnits(t.debit);
        cell.credits += Decimal::fromUnits(t.credit);
        cell.rows += t.rows;
    });
    for (size_t a = 0; a < accounts_.size(); ++a) {
        Cell* row = &cells_[a * n];
        // Bucket 0 is the opening: no debits or credits of a period.
        row[0].debits = row[0].credits = Decimal();
        row[0].rows = 0;
        for (size_t k = 1; k < n; ++k) {
            row[k].branchBefore += row[k - 1].branchBefore;
            row[k].headBefore += row[k - 1].headBefore;
            row[k].debits += row[k - 1].debits;
            row[k].credits += row[k - 1].credits;
            row[k].rows += row[k - 1].rows;
        }
    }
}

const PeriodBalances::Cell* PeriodBalances::cells(int64_t id) const {
    auto it = position_.find(id);
    return it == position_.end() ? nullptr : &cells_[it->second * edges_.size()];
}

AccountBalance PeriodBalances::between(const Cell* c, size_t from, size_t to) const {
    AccountBalance b;
    if (!c) return b;
    b.branchOpening = c[from].branchBefore;
    b.headOpening = c[from].headBefore;
    b.debits = c[to].debits - c[from].debits;
    b.credits = c[to].credits - c[from].credits;
    return b;
}

AccountBalance PeriodBalances::own(int64_t id, const hostdb::Date& s, const hostdb::Date& e) const {
    return between(cells(id), edges_.index(s), edges_.index(e.addDays(1)));
}

int64_t PeriodBalances::rows(int64_t id, const hostdb::Date& s, const hostdb::Date& e) const {
    const Cell* c = cells(id);
    if (!c) return 0;
    return c[edges_.index(e.addDays(1))].rows - c[edges_.index(s)].rows;
}

PeriodBalances::Period PeriodBalances::period(const hostdb::Date& s, const hostdb::Date& e,
                                              bool activeOnly) const {
    const size_t from = edges_.index(s), to = edges_.index(e.addDays(1));
    const size_t n = edges_.size();
    Period p;
    p.accounts_ = &accounts_;
    p.running_.resize(accounts_.size() + 1);
    for (size_t i = 0; i < accounts_.size(); ++i) {
        p.running_[i + 1] = p.running_[i];
        if (accounts_[i].active || !activeOnly)
            p.running_[i + 1] += between(&cells_[i * n], from, to);
    }
    return p;
}

AccountBalance PeriodBalances::Period::aggregated(const std::string& cls) const {
    const auto& acc = *accounts_;
    auto first = std::lower_bound(acc.begin(), acc.end(), cls,
                                  [](const Account& a, const std::string& c) { return a.cls < c; });
    // Sorted by classification, the accounts beginning with it follow each other.
    auto last = std::partition_point(
        first, acc.end(), [&](const Account& a) { return a.cls.compare(0, cls.size(), cls) == 0; });
    const AccountBalance& hi = running_[static_cast<size_t>(last - acc.begin())];
    const AccountBalance& lo = running_[static_cast<size_t>(first - acc.begin())];
    AccountBalance r = hi;
    r.branchOpening -= lo.branchOpening;
    r.headOpening -= lo.headOpening;
    r.debits -= lo.debits;
    r.credits -= lo.credits;
    return r;
}

}  // namespace sped
