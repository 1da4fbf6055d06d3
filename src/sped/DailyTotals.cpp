#include "sped/DailyTotals.h"

#include <algorithm>

#include "hostdb/Query.h"
#include "hostdb/routines/ValorExato.h"

namespace sped {

int64_t unitsOf(const hostdb::Value& amount) {
    if (amount.isNull()) return 0;
    if (amount.type() == hostdb::Value::Type::Integer) return amount.asInt() * 10000;
    return hostdb::routines::UNIDADES_VALOR(amount.asDouble());
}

void readDailyTotals(hostdb::Connection& c, int64_t company, int branchKey,
                     const std::vector<hostdb::Date>& edges,
                     const std::function<void(const DailyTotal&)>& each) {
    if (edges.size() < 2) return;
    hostdb::Query q(
        c,
        "SELECT C.CODIGO_CONTA_CONTABIL, S.DATA, COALESCE(S.ID_FILIAL, 0), S.TOTAL_DEBITO,"
        " S.TOTAL_CREDITO"
        " FROM CONTA_CONTABIL C"
        " JOIN SALDO_CONTA S ON S.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL"
        " AND S.DATA >= :DE AND S.DATA < :ATE"
        " AND COALESCE(S.ID_FILIAL, 0) IN"
        " (SELECT CAST(NUMERO AS BIGINT) FROM CLAUSULA_IN WHERE CHAVE = :CHAVE)"
        " WHERE C.CODIGO_EMPRESA = :EMPRESA");
    q.bind("DE", edges.front()).bind("ATE", edges.back());
    q.bind("CHAVE", branchKey).bind("EMPRESA", company);
    DailyTotal t;
    for (q.open(); !q.eof(); q.next()) {
        t.account = q.field(0).asInt();
        const hostdb::Date day = q.field(1).asDate();
        t.bucket =
            static_cast<size_t>(std::upper_bound(edges.begin(), edges.end(), day) - edges.begin());
        t.head = q.field(2).asInt() == 0;
        t.debit = unitsOf(q.field(3));
        t.credit = unitsOf(q.field(4));
        each(t);
    }
}

}  // namespace sped
