/*
 * Reads dated totals between the first and last edge and hands them to a callback, one DailyTotal
 * at a time. On Postgres the query itself works out the bucket and adds up the amounts; otherwise
 * single rows arrive and the bucket is found here. Both queries keep the same column order and the
 * same bucket rule, so the caller need only add up what it receives.
 */
#include "sped/DailyTotals.h"

#include <algorithm>
#include <string>

#include "hostdb/Query.h"
#include "sped/SqlAmounts.h"

namespace sped {

namespace {

// The bucket of S.DATA: the first edge :Bk the day falls before, by halves.
std::string bucketSql(size_t lo, size_t hi) {
    // With four edges the tree over 0..3 compares with :B1 first, then :B0 or :B2. The last edge
    // is what remains, so :B3 does not appear.
    if (lo == hi) return std::to_string(lo);
    const size_t mid = (lo + hi) / 2;
    return "CASE WHEN S.DATA < :B" + std::to_string(mid) + " THEN " + bucketSql(lo, mid) +
           " ELSE " + bucketSql(mid + 1, hi) + " END";
}

}  // namespace

void readDailyTotals(hostdb::Connection& c, int64_t company, int branchKey,
                     const std::vector<hostdb::Date>& edges,
                     const std::function<void(const DailyTotal&)>& each) {
    // Fewer than two edges enclose no days, so the callback is not called.
    if (edges.size() < 2) return;
    const bool grouped = c.backend() == hostdb::Backend::Postgres;
    // A null branch and branch 0 both mean the head office.
    const std::string head = "CASE WHEN COALESCE(S.ID_FILIAL, 0) = 0 THEN 1 ELSE 0 END";
    const std::string columns =
        grouped ? "SELECT C.CODIGO_CONTA_CONTABIL, " + bucketSql(0, edges.size() - 1) + ", " +
                      head + ", " + sumOfUnits(c.backend(), "U(S.TOTAL_DEBITO)") + ", " +
                      sumOfUnits(c.backend(), "U(S.TOTAL_CREDITO)") + ", COUNT(*)"
                : "SELECT C.CODIGO_CONTA_CONTABIL, S.DATA, " + head +
                      ", S.TOTAL_DEBITO, S.TOTAL_CREDITO, 1";
    hostdb::Query q(c,
                    columns +
                        " FROM CONTA_CONTABIL C"
                        " JOIN SALDO_CONTA S ON S.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL"
                        " AND S.DATA >= :DE AND S.DATA < :ATE"
                        " AND COALESCE(S.ID_FILIAL, 0) IN"
                        " (SELECT CAST(NUMERO AS BIGINT) FROM CLAUSULA_IN WHERE CHAVE = :CHAVE)"
                        " WHERE C.CODIGO_EMPRESA = :EMPRESA" +
                        (grouped ? " GROUP BY 1, 2, 3" : ""));
    q.bind("DE", edges.front()).bind("ATE", edges.back());
    q.bind("CHAVE", branchKey).bind("EMPRESA", company);
    for (size_t k = 0; k < edges.size(); ++k) {
        std::string name("B");
        name += std::to_string(k);
        // The ungrouped query has no :Bk at all, and the grouped one lacks the last, so only names
        // present are bound.
        if (q.hasParam(name)) q.bind(name, edges[k]);
    }
    // One object is refilled for each row; a callback that keeps it must copy it.
    DailyTotal t;
    for (q.open(); !q.eof(); q.next()) {
        t.account = q.field(0).asInt();
        if (grouped) {
            t.bucket = static_cast<size_t>(q.field(1).asInt());
            t.debit = q.field(3).isNull() ? 0 : q.field(3).asInt();
            t.credit = q.field(4).isNull() ? 0 : q.field(4).asInt();
        } else {
            const hostdb::Date day = q.field(1).asDate();
            // The first edge after the day, as in the SQL: with edges 1 Jan, 1 Feb and 1 Mar, 1
            // Feb falls in bucket 2.
            t.bucket = static_cast<size_t>(std::upper_bound(edges.begin(), edges.end(), day) -
                                           edges.begin());
            t.debit = unitsOf(q.field(3));
            t.credit = unitsOf(q.field(4));
        }
        t.head = q.field(2).asInt() == 1;
        t.rows = q.field(5).asInt();
        each(t);
    }
}

}  // namespace sped
