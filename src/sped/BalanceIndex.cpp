/*
 * Loads account balances for one or more consecutive periods and answers questions about single
 * accounts or whole classification branches. consecutive() does the loading: for each company it
 * reads the openings, spreads the daily totals over the periods and carries each closing into the
 * next opening. index() then sorts the entries and builds prefix sums, which turn a branch total
 * into two searches and one subtraction. Anything that changes a balance must rebuild running_, as
 * add() and merged() do.
 */
#include "sped/BalanceIndex.h"

#include <algorithm>
#include <stdexcept>

#include "hostdb/Query.h"
#include "sped/DailyTotals.h"
#include "sped/SqlAmounts.h"
#include "util/Text.h"

namespace sped {

namespace {

// Amounts summed as whole ten-thousandths in the database, so no floating
// sum reaches the file.
// Movement of every account of a company before a day, with the head
// office's apart (the branches' is the rest: four roundings a row, not six).
// Grouped by the account alone, which is the order the rows are read in, so
// no sort is needed.
std::string movementSql(hostdb::Backend b) {
    // The date and branch conditions sit in the ON clause, so an account without matching balances
    // still gives a row, with null sums. In the WHERE clause they would drop it from the index.
    return "SELECT C.CODIGO_CONTA_CONTABIL, C.CLASSIFICACAO, " +
           sumOfUnits(b, "CASE WHEN COALESCE(S.ID_FILIAL, 0) = 0 THEN U(S.TOTAL_DEBITO) END") +
           " AS DEBITO_MATRIZ, " +
           sumOfUnits(b, "CASE WHEN COALESCE(S.ID_FILIAL, 0) = 0 THEN U(S.TOTAL_CREDITO) END") +
           " AS CREDITO_MATRIZ, " + sumOfUnits(b, "U(S.TOTAL_DEBITO)") + " AS DEBITO, " +
           sumOfUnits(b, "U(S.TOTAL_CREDITO)") +
           " AS CREDITO"
           " FROM CONTA_CONTABIL C"
           " LEFT JOIN SALDO_CONTA S ON S.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL"
           " AND S.DATA < :ATE"
           " AND COALESCE(S.ID_FILIAL, 0) IN"
           " (SELECT CAST(NUMERO AS BIGINT) FROM CLAUSULA_IN WHERE CHAVE = :CHAVE)"
           " WHERE C.CODIGO_EMPRESA = :EMPRESA"
           " GROUP BY C.CODIGO_CONTA_CONTABIL";
}

}  // namespace

BalanceIndex::BalanceIndex(hostdb::Connection& connection, const std::vector<int64_t>& companies,
                           hostdb::Date start, hostdb::Date end, int branchKey) {
    // With end before start nothing counts as movement: the period is empty.
    if (end < start) end = start.addDays(-1);
    *this = std::move(consecutive(connection, companies, {{start, end}}, branchKey).front());
}

// The id breaks ties between equal classifications, so indexes of one read sort alike, which
// merged() relies on. running_ has one element more than entries_, with a zero in front: balances
// 5, 3, 2 give 0, 5, 8, 10.
void BalanceIndex::index() {
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
        if (a.company != b.company) return a.company < b.company;
        if (a.classification != b.classification) return a.classification < b.classification;
        return a.id < b.id;
    });
    running_.resize(entries_.size() + 1);
    for (size_t i = 0; i < entries_.size(); ++i) {
        running_[i + 1] = running_[i];
        running_[i + 1] += entries_[i].balance;
        position_[entries_[i].id] = i;
    }
}

void BalanceIndex::add(const std::unordered_map<int64_t, AccountBalance>& deltas) {
    if (deltas.empty()) return;
    for (const auto& [id, delta] : deltas) {
        auto it = position_.find(id);
        if (it != position_.end()) entries_[it->second].balance += delta;
    }
    // Classifications don't change, so the order and position_ stay valid and only the sums are
    // rebuilt. Later periods from the same read keep their openings even if a delta here changes
    // this closing.
    for (size_t i = 0; i < entries_.size(); ++i) {
        running_[i + 1] = running_[i];
        running_[i + 1] += entries_[i].balance;
    }
}

std::vector<BalanceIndex> BalanceIndex::consecutive(hostdb::Connection& connection,
                                                    const std::vector<int64_t>& companies,
                                                    const std::vector<Period>& periods,
                                                    int branchKey) {
    std::vector<BalanceIndex> result;
    // Filled one by one because the default constructor is private and the vector could not call
    // it itself.
    for (size_t k = 0; k < periods.size(); ++k) result.push_back(BalanceIndex());
    if (periods.empty()) return result;
    // One list of edges splits the daily totals, and each opening is the previous closing, so a
    // gap or overlap would give wrong balances. After a period ending 31 January the next must
    // start on 1 February.
    for (size_t k = 1; k < periods.size(); ++k)
        if (periods[k].start != periods[k - 1].end.addDays(1))
            throw std::logic_error("BalanceIndex: periods not consecutive");
    hostdb::Query first(connection, movementSql(connection.backend()));
    const size_t n = periods.size();
    for (int64_t company : companies) {
        // Running openings per account, in the order of the first read.
        struct Running {
            int64_t id;
            std::string classification;
            int64_t head = 0, branch = 0;
        };
        std::vector<Running> accounts;
        std::unordered_map<int64_t, size_t> seen;
        first.bind("ATE", periods.front().start).bind("CHAVE", branchKey).bind("EMPRESA", company);
        // Head office and branch movement from the columns of a movement row.
        auto movement = [](const hostdb::Query& q, int64_t& head, int64_t& branch) {
            auto units = [&](int i) { return q.field(i).isNull() ? 0 : q.field(i).asInt(); };
            head = units(2) - units(3);
            // Columns 4 and 5 include the head office, so its net is taken off. With head office
            // 100 debit and 30 credit, and totals of 150 and 60, head is 70 and branch is 90 - 70
            // = 20.
            branch = units(4) - units(5) - head;
        };
        for (first.open(); !first.eof(); first.next()) {
            Running r{first.field(0).asInt(), util::trim(first.field(1).asString())};
            movement(first, r.head, r.branch);
            seen.emplace(r.id, accounts.size());
            accounts.push_back(std::move(r));
        }
        first.close();
        // The periods in one pass, added up here; the openings run on from
        // period to period.
        const size_t a = accounts.size();
        // Flat tables with one row of a accounts per period: account i in period k is at k * a +
        // i.
        std::vector<int64_t> head(n * a), branch(n * a), debits(n * a), credits(n * a);
        std::vector<hostdb::Date> edges;
        for (const Period& p : periods) edges.push_back(p.start);
        // The closing edge is the day after the last period, so n periods have n + 1 edges:
        // January and February give 1 January, 1 February and 1 March.
        edges.push_back(periods.back().end.addDays(1));
        readDailyTotals(connection, company, branchKey, edges, [&](const DailyTotal& t) {
            auto it = seen.find(t.account);
            if (it == seen.end()) return;  // an account added meanwhile
            // Buckets count from 1 and must stay within 1..n, or the index leaves the tables. With
            // 3 accounts, bucket 2 and account 1 give 1 * 3 + 1 = 4.
            const size_t at = (t.bucket - 1) * a + it->second;
            (t.head ? head : branch)[at] += t.debit - t.credit;
            debits[at] += t.debit;
            credits[at] += t.credit;
        });
        for (size_t k = 0; k < n; ++k) {
            auto& entries = result[k].entries_;
            for (size_t i = 0; i < a; ++i) {
                Running& r = accounts[i];
                Entry e;
                e.company = company;
                e.id = r.id;
                e.classification = r.classification;
                e.balance.branchOpening = Decimal::fromUnits(r.branch);
                e.balance.headOpening = Decimal::fromUnits(r.head);
                e.balance.debits = Decimal::fromUnits(debits[k * a + i]);
                e.balance.credits = Decimal::fromUnits(credits[k * a + i]);
                entries.push_back(std::move(e));
                // Only after the entry has taken its opening is the period's net added, making it
                // the next opening: 70 with a net of 10 opens the next period at 80.
                r.head += head[k * a + i];
                r.branch += branch[k * a + i];
            }
        }
    }
    // Indexing waits until every company is in, since the sort and the sums span all of them.
    for (BalanceIndex& b : result) b.index();
    return result;
}

// Later openings are left out because they already contain the earlier periods' movement; adding
// them would count it twice. Entries are paired by position, so the vector must come from a single
// consecutive() call.
BalanceIndex BalanceIndex::merged(const std::vector<BalanceIndex>& consecutive, size_t from,
                                  size_t to) {
    if (from >= to || to > consecutive.size())
        throw std::logic_error("BalanceIndex: empty range of periods");
    // The periods of one read hold the same accounts in the same order.
    BalanceIndex r;
    r.entries_ = consecutive[from].entries_;
    for (size_t k = from + 1; k < to; ++k) {
        const auto& more = consecutive[k].entries_;
        for (size_t i = 0; i < r.entries_.size(); ++i) {
            r.entries_[i].balance.debits += more[i].balance.debits;
            r.entries_[i].balance.credits += more[i].balance.credits;
        }
    }
    r.index();
    return r;
}

// Sums entries from..to-1 and needs from <= to <= the number of entries. With sums 0, 5, 8, 10 the
// range 1..3 gives 10 - 5 = 5; equal bounds give zero.
AccountBalance BalanceIndex::sumRange(size_t from, size_t to) const {
    AccountBalance r = running_[to];
    r.branchOpening -= running_[from].branchOpening;
    r.headOpening -= running_[from].headOpening;
    r.debits -= running_[from].debits;
    r.credits -= running_[from].credits;
    return r;
}

AccountBalance BalanceIndex::own(int64_t accountId) const {
    auto it = position_.find(accountId);
    return it == position_.end() ? AccountBalance{} : entries_[it->second].balance;
}

AccountBalance BalanceIndex::aggregated(int64_t accountId) const {
    auto it = position_.find(accountId);
    if (it == position_.end()) return {};
    const Entry& e = entries_[it->second];
    return aggregated(e.company, e.classification);
}

// Compares text as stored, and stored classifications are trimmed, so the argument should be too.
// An unmatched one gives an empty range and zeros; an empty one covers the whole company.
AccountBalance BalanceIndex::aggregated(int64_t company, const std::string& classification) const {
    auto less = [](const Entry& a, const std::pair<int64_t, const std::string*>& key) {
        if (a.company != key.first) return a.company < key.first;
        return a.classification < *key.second;
    };
    auto first = std::lower_bound(entries_.begin(), entries_.end(),
                                  std::make_pair(company, &classification), less);
    // Sorted by classification, the accounts beginning with it follow each other.
    auto last = std::partition_point(first, entries_.end(), [&](const Entry& e) {
        return e.company == company &&
               e.classification.compare(0, classification.size(), classification) == 0;
    });
    return sumRange(static_cast<size_t>(first - entries_.begin()),
                    static_cast<size_t>(last - entries_.begin()));
}

}  // namespace sped
