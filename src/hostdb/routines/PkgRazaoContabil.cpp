/*
 * Sums debits minus credits from the dated account totals over a range of account numbers,
 * building the SQL to suit the branch key.
 */
#include "hostdb/routines/PkgRazaoContabil.h"

#include "hostdb/Query.h"
#include "hostdb/routines/RoutineSupport.h"

namespace hostdb::routines::PkgRazaoContabil {

double SALDO_ANTERIOR(Connection& c, int64_t contaInicial, int64_t contaFinal, const Date& data,
                      std::optional<int64_t> chaveFilial, int64_t empresa) {
    if (chaveFilial && *chaveFilial < 1) return 0;
    std::string sql =
        "SELECT COALESCE(SUM(COALESCE(S.TOTAL_DEBITO, 0) - COALESCE(S.TOTAL_CREDITO, 0)), 0)"
        " FROM CONTA_CONTABIL A"
        " JOIN SALDO_CONTA S ON S.CODIGO_CONTA_CONTABIL = A.CODIGO_CONTA_CONTABIL"
        " WHERE A.CODIGO_EMPRESA = :EMPRESA AND A.CONTA >= :DE AND A.CONTA <= :ATE"
        " AND S.DATA < :DATA";
    // Key 1 takes rows with a null or zero branch; without a key no filter is added.
    if (chaveFilial) {
        sql +=
            *chaveFilial == 1 ? " AND COALESCE(S.ID_FILIAL, 0) = 0" : " AND S.ID_FILIAL = :FILIAL";
    }
    Query q(c, sql);
    q.bind("EMPRESA", empresa).bind("DE", contaInicial).bind("ATE", contaFinal).bind("DATA", data);
    // Bound only when the SQL contains :FILIAL; key 3 reads ID_FILIAL 2.
    if (chaveFilial && *chaveFilial > 1) q.bind("FILIAL", *chaveFilial - 1);
    q.open();
    // Rounding removes binary noise: 0.1 + 0.2 comes back as 0.3.
    return detail::cents(q.eof() ? 0 : q.field(0).asDouble());
}

}  // namespace hostdb::routines::PkgRazaoContabil
