#include "sped/BalanceIndex.h"

#include <algorithm>
#include <stdexcept>

#include "hostdb/Query.h"

namespace sped {

std::string trimmed(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

namespace {

// Amounts summed as whole ten-thousandths in the database, so no floating
// sum reaches the file.
constexpr const char* kBalanceSql = R"(
SELECT C.CODIGO_CONTA_CONTABIL, C.CLASSIFICACAO,
  SUM(CASE WHEN S.DATA < :INICIO AND COALESCE(S.ID_FILIAL, 0) <> 0
      THEN CAST(ROUND(COALESCE(S.TOTAL_DEBITO, 0) * 10000) AS BIGINT)
         - CAST(ROUND(COALESCE(S.TOTAL_CREDITO, 0) * 10000) AS BIGINT) ELSE 0 END) AS AB_FILIAL,
  SUM(CASE WHEN S.DATA < :INICIO AND COALESCE(S.ID_FILIAL, 0) = 0
      THEN CAST(ROUND(COALESCE(S.TOTAL_DEBITO, 0) * 10000) AS BIGINT)
         - CAST(ROUND(COALESCE(S.TOTAL_CREDITO, 0) * 10000) AS BIGINT) ELSE 0 END) AS AB_MATRIZ,
  SUM(CASE WHEN S.DATA >= :INICIO
      THEN CAST(ROUND(COALESCE(S.TOTAL_DEBITO, 0) * 10000) AS BIGINT) ELSE 0 END) AS DEBITO,
  SUM(CASE WHEN S.DATA >= :INICIO
      THEN CAST(ROUND(COALESCE(S.TOTAL_CREDITO, 0) * 10000) AS BIGINT) ELSE 0 END) AS CREDITO
FROM CONTA_CONTABIL C
LEFT JOIN SALDO_CONTA S ON S.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL
  AND S.DATA < :FIM_MAIS_UM
  AND COALESCE(S.ID_FILIAL, 0) IN (SELECT NUMERO FROM CLAUSULA_IN WHERE CHAVE = :CHAVE)
WHERE C.CODIGO_EMPRESA = :EMPRESA
GROUP BY C.CODIGO_CONTA_CONTABIL, C.CLASSIFICACAO)";

// The daily totals of the accounts by period: 0 before the first period,
// k within period k (1-based); head office and branches apart.
constexpr const char* kPeriodsSql = R"(
SELECT C.CODIGO_CONTA_CONTABIL, C.CLASSIFICACAO, %BUCKET% AS PERIODO,
  CASE WHEN COALESCE(S.ID_FILIAL, 0) = 0 THEN 1 ELSE 0 END AS MATRIZ,
  SUM(CAST(ROUND(COALESCE(S.TOTAL_DEBITO, 0) * 10000) AS BIGINT)) AS DEBITO,
  SUM(CAST(ROUND(COALESCE(S.TOTAL_CREDITO, 0) * 10000) AS BIGINT)) AS CREDITO
FROM CONTA_CONTABIL C
LEFT JOIN SALDO_CONTA S ON S.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL
  AND S.DATA < :FIM_MAIS_UM
  AND COALESCE(S.ID_FILIAL, 0) IN (SELECT NUMERO FROM CLAUSULA_IN WHERE CHAVE = :CHAVE)
WHERE C.CODIGO_EMPRESA = :EMPRESA
GROUP BY C.CODIGO_CONTA_CONTABIL, C.CLASSIFICACAO, 3, 4)";

Decimal units(const hostdb::Value& v) {
    return Decimal::fromUnits(v.isNull() ? 0 : v.asInt());
}

}  // namespace

BalanceIndex::BalanceIndex(hostdb::Connection& connection, const std::vector<int64_t>& companies,
                           hostdb::Date start, hostdb::Date end, int branchKey) {
    hostdb::Query q(connection, kBalanceSql);
    // With end before start nothing counts as movement: the period is empty.
    hostdb::Date endNext = end < start ? start : end.addDays(1);
    for (int64_t company : companies) {
        q.bind("INICIO", start).bind("FIM_MAIS_UM", endNext).bind("CHAVE", branchKey);
        q.bind("EMPRESA", company);
        for (q.open(); !q.eof(); q.next()) {
            Entry e;
            e.company = company;
            e.id = q.field(0).asInt();
            e.classification = trimmed(q.field(1).asString());
            e.balance.branchOpening = units(q.field(2));
            e.balance.headOpening = units(q.field(3));
            e.balance.debits = units(q.field(4));
            e.balance.credits = units(q.field(5));
            entries_.push_back(std::move(e));
        }
        q.close();
    }
    index();
}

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

std::vector<BalanceIndex> BalanceIndex::consecutive(hostdb::Connection& connection,
                                                    const std::vector<int64_t>& companies,
                                                    const std::vector<Period>& periods,
                                                    int branchKey) {
    std::vector<BalanceIndex> result;
    for (size_t k = 0; k < periods.size(); ++k) result.push_back(BalanceIndex());
    if (periods.empty()) return result;
    for (size_t k = 1; k < periods.size(); ++k)
        if (periods[k].start != periods[k - 1].end.addDays(1))
            throw std::logic_error("BalanceIndex: periods not consecutive");
    std::vector<std::string> names;  // :P0, :P1 ... the periods' starts
    for (size_t k = 0; k < periods.size(); ++k) names.push_back(std::to_string(k).insert(0, 1, 'P'));
    std::string bucket = "CASE WHEN S.DATA IS NULL THEN -1";
    for (size_t k = 0; k < periods.size(); ++k)
        bucket += " WHEN S.DATA < :" + names[k] + " THEN " + std::to_string(k);
    bucket += " ELSE " + std::to_string(periods.size()) + " END";
    std::string sql = kPeriodsSql;
    sql.replace(sql.find("%BUCKET%"), 8, bucket);
    hostdb::Query q(connection, sql);
    const size_t n = periods.size();
    for (int64_t company : companies) {
        for (size_t k = 0; k < n; ++k) q.bind(names[k], periods[k].start);
        q.bind("FIM_MAIS_UM", periods.back().end.addDays(1)).bind("CHAVE", branchKey);
        q.bind("EMPRESA", company);
        // Per account: its place in the entries and its totals by period.
        struct Totals {
            int64_t headDebit = 0, headCredit = 0, branchDebit = 0, branchCredit = 0;
        };
        std::unordered_map<int64_t, size_t> seen;
        std::vector<std::pair<std::string, int64_t>> accounts;  // classification, id
        std::vector<std::vector<Totals>> totals;                // [account][bucket 0..n]
        for (q.open(); !q.eof(); q.next()) {
            int64_t id = q.field(0).asInt();
            auto [it, fresh] = seen.emplace(id, accounts.size());
            if (fresh) {
                accounts.emplace_back(trimmed(q.field(1).asString()), id);
                totals.emplace_back(n + 1);
            }
            int64_t b = q.field(2).asInt();
            if (b < 0) continue;
            Totals& t = totals[it->second][static_cast<size_t>(b)];
            int64_t d = q.field(4).isNull() ? 0 : q.field(4).asInt();
            int64_t c = q.field(5).isNull() ? 0 : q.field(5).asInt();
            if (q.field(3).asInt() == 1) {
                t.headDebit += d;
                t.headCredit += c;
            } else {
                t.branchDebit += d;
                t.branchCredit += c;
            }
        }
        q.close();
        for (size_t a = 0; a < accounts.size(); ++a) {
            int64_t head = 0, branch = 0;  // the opening so far
            for (size_t k = 0; k < n; ++k) {
                const Totals& before = totals[a][k];
                head += before.headDebit - before.headCredit;
                branch += before.branchDebit - before.branchCredit;
                const Totals& in = totals[a][k + 1];
                Entry e;
                e.company = company;
                e.id = accounts[a].second;
                e.classification = accounts[a].first;
                e.balance.branchOpening = Decimal::fromUnits(branch);
                e.balance.headOpening = Decimal::fromUnits(head);
                e.balance.debits = Decimal::fromUnits(in.headDebit + in.branchDebit);
                e.balance.credits = Decimal::fromUnits(in.headCredit + in.branchCredit);
                result[k].entries_.push_back(std::move(e));
            }
        }
    }
    for (BalanceIndex& b : result) b.index();
    return result;
}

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
