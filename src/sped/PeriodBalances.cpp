/*
 * Answers opening balances and movements of accounts for periods whose edges were fixed
 * beforehand. The constructor loads, for each company, the opening before the first edge and the
 * movement between edges, then makes the cells running, so a period costs one subtraction between
 * two edges. Accounts stand by company and then classification, which makes a classification with
 * its sub-accounts one unbroken stretch. A Period adds running sums along that order, so such a
 * stretch is again one subtraction. Edges must therefore be complete before loading, and asking
 * for another date throws.
 */
#include "sped/PeriodBalances.h"

#include <algorithm>
#include <stdexcept>

#include "sped/DailyTotals.h"
#include "sped/SqlAmounts.h"
#include "util/Text.h"

namespace sped {

// Sorted and without repeats, as the binary searches below and the meaning of an edge's index
// require.
PeriodEdges::PeriodEdges(std::vector<hostdb::Date> days) : days_(std::move(days)) {
    std::sort(days_.begin(), days_.end());
    days_.erase(std::unique(days_.begin(), days_.end()), days_.end());
}

void PeriodEdges::addPeriod(const hostdb::Date& s, const hostdb::Date& e) {
    // A period is held by its first day and the day after its last: January gives 1 Jan and 1 Feb,
    // so adjoining months share an edge.
    for (const hostdb::Date& d : {s, e.addDays(1)}) {
        auto it = std::lower_bound(days_.begin(), days_.end(), d);
        if (it == days_.end() || *it != d) days_.insert(it, d);
    }
}

bool PeriodEdges::contains(const hostdb::Date& d) const {
    return std::binary_search(days_.begin(), days_.end(), d);
}

// A date that is not an edge throws, since a neighbouring edge would give the balance of another
// period.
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
        // For three edges: before :B0 gives 0, before :B1 gives 1, anything else 2. The last edge
        // is not compared, so the query has to leave out days from that edge on.
        if (lo == hi) return std::to_string(lo);
        const size_t mid = (lo + hi) / 2;
        return "CASE WHEN " + column + " < :B" + std::to_string(mid) + " THEN " +
               self(self, lo, mid) + " ELSE " + self(self, mid + 1, hi) + " END";
    };
    return bucket(bucket, 0, days_.size() - 1);
}

void PeriodEdges::bind(hostdb::Query& q) const {
    for (size_t k = 0; k < days_.size(); ++k) {
        std::string name("B");  // not "B" + ...: a false alarm of GCC 12's -Wrestrict
        name += std::to_string(k);
        // The SQL may leave some edges unnamed, such as the last one of bucketSql; those are
        // skipped.
        if (q.hasParam(name)) q.bind(name, days_[k]);
    }
}

namespace {

int64_t units(const hostdb::Value& v) {
    // An account without dated totals still comes out of the left join, where a null sum counts as
    // 0.
    return v.isNull() ? 0 : v.asInt();
}

// Every account of a company with its head office's and branches' net
// movement before a day. Grouped by the account alone, which is the order
// the rows are read in along the index of the dated totals, so nothing is
// sorted; the amounts are summed as whole ten-thousandths, so the sums are
// exact. Two roundings a row: the side is told apart inside each sum.
std::string openingSql(hostdb::Backend b) {
    // The conditions on S belong to the join, not to WHERE, where they would drop the accounts
    // without movement before the day.
    return "SELECT C.CODIGO_CONTA_CONTABIL, C.CLASSIFICACAO, C.ATIVA, " +
           sumOfUnits(b,
                      "CASE WHEN COALESCE(S.ID_FILIAL, 0) = 0"
                      " THEN U(S.TOTAL_DEBITO) - U(S.TOTAL_CREDITO) ELSE 0 END") +
           ", " +
           sumOfUnits(b,
                      "CASE WHEN COALESCE(S.ID_FILIAL, 0) = 0"
                      " THEN 0 ELSE U(S.TOTAL_DEBITO) - U(S.TOTAL_CREDITO) END") +
           " FROM CONTA_CONTABIL C"
           " LEFT JOIN SALDO_CONTA S ON S.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL"
           " AND S.DATA < :ATE"
           " AND COALESCE(S.ID_FILIAL, 0) IN"
           " (SELECT CAST(NUMERO AS BIGINT) FROM CLAUSULA_IN WHERE CHAVE = :CHAVE)"
           " WHERE C.CODIGO_EMPRESA = :EMPRESA"
           " GROUP BY C.CODIGO_CONTA_CONTABIL";
}

}  // namespace

PeriodBalances::PeriodBalances(hostdb::Connection& c, const std::vector<int64_t>& companies,
                               int branchKey, PeriodEdges edges) {
    auto data = std::make_shared<Data>();
    data->edges = std::move(edges);
    data->companies = companies;
    // A company given twice would be loaded twice and counted twice in the sums over companies.
    // From here on, k is a position in this sorted list.
    std::sort(data->companies.begin(), data->companies.end());
    data->companies.erase(std::unique(data->companies.begin(), data->companies.end()),
                          data->companies.end());
    const size_t n = data->edges.size();
    if (n > 0 && !data->companies.empty()) {
        auto& accounts = data->accounts;
        auto& cells = data->cells;
        hostdb::Query first(c, openingSql(c.backend()));
        for (size_t k = 0; k < data->companies.size(); ++k) {
            const int64_t company = data->companies[k];
            // The company's accounts by classification, each with its
            // opening in the cell of the first edge.
            struct Opening {
                Account account;
                int64_t head, branch;
            };
            std::vector<Opening> read;
            first.bind("ATE", data->edges.day(0)).bind("CHAVE", branchKey).bind("EMPRESA", company);
            for (first.open(); !first.eof(); first.next())
                read.push_back({{k, first.field(0).asInt(), util::trim(first.field(1).asString()),
                                 first.field(2).asInt() == 1},
                                units(first.field(3)),
                                units(first.field(4))});
            first.close();
            std::sort(read.begin(), read.end(), [](const Opening& x, const Opening& y) {
                const Account& a = x.account;
                const Account& b = y.account;
                return a.cls != b.cls ? a.cls < b.cls : a.id < b.id;
            });
            // Position of this company's first account; those before it belong to companies
            // already loaded.
            const size_t base = accounts.size();
            data->starts.push_back(base);
            // One row of n cells per account, end to end: edge k of account i is at i * n + k. The
            // resize comes before the reading below, which keeps a pointer into the cells.
            cells.resize((base + read.size()) * n);
            for (Opening& o : read) {
                Cell& cell = cells[accounts.size() * n];
                cell.headBefore = o.head;
                cell.branchBefore = o.branch;
                data->position[o.account.id] = accounts.size();
                accounts.push_back(std::move(o.account));
            }
            // The buckets of the periods (cell k holds bucket k) in one pass;
            // below, they are made running. The rows come account by account:
            // the account is looked up when it changes, not on every row.
            int64_t last = 0;
            Cell* row = nullptr;
            readDailyTotals(c, company, branchKey, data->edges.days(), [&](const DailyTotal& t) {
                // Rows out of account order would only cost more lookups, as amounts are added to
                // whatever the cell holds. When an unknown account is skipped, last and row still
                // belong together.
                if (!row || t.account != last) {
                    auto it = data->position.find(t.account);
                    if (it == data->position.end() || it->second < base)
                        return;  // an account added meanwhile
                    last = t.account;
                    row = &cells[it->second * n];
                }
                // Days read are on or after the first edge, so their bucket is at least 1 and the
                // opening in cell 0 stays untouched.
                Cell& cell = row[t.bucket];
                (t.head ? cell.headBefore : cell.branchBefore) += t.debit - t.credit;
                cell.debits += t.debit;
                cell.credits += t.credit;
                cell.rows += t.rows;
            });
            for (size_t a = base; a < accounts.size(); ++a) {
                Cell* r = &cells[a * n];
                // Upwards, as each cell adds the finished one before it: an opening of 100 with
                // net movements of 30 and -10 becomes 100, 130, 120. Debits, credits and rows
                // start from 0 at the first edge.
                for (size_t k = 1; k < n; ++k) {
                    r[k].branchBefore += r[k - 1].branchBefore;
                    r[k].headBefore += r[k - 1].headBefore;
                    r[k].debits += r[k - 1].debits;
                    r[k].credits += r[k - 1].credits;
                    r[k].rows += r[k - 1].rows;
                }
            }
        }
    }
    // Fills in starts when nothing was loaded. The extra entry at the end lets prefix read
    // starts[k + 1] for the last company too.
    data->starts.resize(data->companies.size());
    data->starts.push_back(data->accounts.size());
    data_ = std::move(data);
}

AccountBalance PeriodBalances::Data::between(size_t i, size_t from, size_t to) const {
    // The opening is taken as it stands at the first edge, movement as a difference: running
    // debits of 0, 50 and 80 give 30 between edges 1 and 2.
    const Cell* c = &cells[i * edges.size()];
    AccountBalance b;
    b.branchOpening = Decimal::fromUnits(c[from].branchBefore);
    b.headOpening = Decimal::fromUnits(c[from].headBefore);
    b.debits = Decimal::fromUnits(c[to].debits - c[from].debits);
    b.credits = Decimal::fromUnits(c[to].credits - c[from].credits);
    return b;
}

std::pair<size_t, size_t> PeriodBalances::Data::prefix(size_t k, const std::string& cls) const {
    const auto begin = accounts.begin() + static_cast<ptrdiff_t>(starts[k]);
    const auto end = accounts.begin() + static_cast<ptrdiff_t>(starts[k + 1]);
    // The result is a half-open pair of positions among all accounts, equal when none match. The
    // comparison is of plain text, so "1.1" takes in "1.1.2" and "1.10" alike.
    auto first = std::lower_bound(begin, end, cls,
                                  [](const Account& a, const std::string& c) { return a.cls < c; });
    // Sorted by classification, the accounts beginning with it follow each other.
    auto last = std::partition_point(
        first, end, [&](const Account& a) { return a.cls.compare(0, cls.size(), cls) == 0; });
    return {static_cast<size_t>(first - accounts.begin()),
            static_cast<size_t>(last - accounts.begin())};
}

AccountBalance PeriodBalances::own(int64_t id, const hostdb::Date& s, const hostdb::Date& e) const {
    // The last day is included, so the closing edge is the day after it. Both edges are looked up
    // first, so an unloaded date throws even for an unknown account.
    const size_t from = data_->edges.index(s), to = data_->edges.index(e.addDays(1));
    auto it = data_->position.find(id);
    return it == data_->position.end() ? AccountBalance{} : data_->between(it->second, from, to);
}

int64_t PeriodBalances::rows(int64_t id, const hostdb::Date& s, const hostdb::Date& e) const {
    const size_t from = data_->edges.index(s), to = data_->edges.index(e.addDays(1));
    auto it = data_->position.find(id);
    if (it == data_->position.end()) return 0;
    const Cell* c = &data_->cells[it->second * data_->edges.size()];
    // Rows are running counts like the debits, so the difference is the number of dated totals
    // within the period.
    return c[to].rows - c[from].rows;
}

PeriodBalances::Period PeriodBalances::period(const hostdb::Date& s, const hostdb::Date& e,
                                              bool activeOnly) const {
    Period p;
    p.data_ = data_;
    p.from_ = data_->edges.index(s);
    p.to_ = data_->edges.index(e.addDays(1));
    // Equal edges are allowed and give an opening without movement.
    if (p.to_ < p.from_) throw std::logic_error("PeriodBalances: period ends before it starts");
    p.activeOnly_ = activeOnly;
    p.sum();
    return p;
}

void PeriodBalances::Period::sum() {
    const auto& accounts = data_->accounts;
    // running_[i] holds the sum of the accounts before position i, hence one entry more than
    // accounts and an empty first one.
    running_.assign(accounts.size() + 1, AccountBalance{});
    for (size_t i = 0; i < accounts.size(); ++i) {
        running_[i + 1] = running_[i];
        // A skipped account carries the sum forward, keeping positions aligned: debits of 10, 20
        // and 5 with the second inactive give 0, 10, 10, 15.
        if (activeOnly_ && !accounts[i].active) continue;
        running_[i + 1] += data_->between(i, from_, to_);
        if (!added_.empty()) {
            auto it = added_.find(accounts[i].id);
            if (it != added_.end()) running_[i + 1] += it->second;
        }
    }
}

void PeriodBalances::Period::add(const std::unordered_map<int64_t, AccountBalance>& deltas) {
    if (deltas.empty()) return;
    // Repeated calls add up, and ids that were not loaded are ignored.
    for (const auto& [id, delta] : deltas)
        if (data_->position.count(id)) added_[id] += delta;
    // The sums are rebuilt from the start, so deltas are best passed together in one call.
    sum();
}

// Takes the half-open pair from prefix: the sum up to its end less the sum up to its start.
// Openings can be subtracted too, because running_ adds them across accounts, not across time.
AccountBalance PeriodBalances::Period::range(std::pair<size_t, size_t> positions) const {
    AccountBalance r = running_[positions.second];
    const AccountBalance& lo = running_[positions.first];
    r.branchOpening -= lo.branchOpening;
    r.headOpening -= lo.headOpening;
    r.debits -= lo.debits;
    r.credits -= lo.credits;
    return r;
}

AccountBalance PeriodBalances::Period::own(int64_t id) const {
    auto it = data_->position.find(id);
    if (it == data_->position.end()) return {};
    // Read from the cells and not from running_, so an inactive account shows its own balance here
    // even when activeOnly_ keeps it out of the sums.
    AccountBalance b = data_->between(it->second, from_, to_);
    auto added = added_.find(id);
    if (added != added_.end()) b += added->second;
    return b;
}

AccountBalance PeriodBalances::Period::aggregated(int64_t id) const {
    auto it = data_->position.find(id);
    if (it == data_->position.end()) return {};
    const Account& a = data_->accounts[it->second];
    // Covers the account itself and those of the same company whose classification begins with its
    // own.
    return range(data_->prefix(a.company, a.cls));
}

AccountBalance PeriodBalances::Period::aggregated(const std::string& cls) const {
    AccountBalance r;
    // Each company has its own stretch of accounts, so the classification is looked up once in
    // each and the results added.
    for (size_t k = 0; k < data_->companies.size(); ++k) r += range(data_->prefix(k, cls));
    return r;
}

}  // namespace sped
