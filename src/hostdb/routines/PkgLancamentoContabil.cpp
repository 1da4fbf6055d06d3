/*
 * Lists the classifications on the opposite side of a journal item by joining the entry's items to
 * each other.
 */
#include "hostdb/routines/PkgLancamentoContabil.h"

#include "hostdb/Query.h"

namespace hostdb::routines::PkgLancamentoContabil {

std::string CONTRA_PARTIDA(Connection& c, int64_t lancamento, int64_t item) {
    // DISTINCT works on the trimmed text, so accounts sharing a classification appear once. The
    // order is that of text, not of numbers: "1.1.10" comes before "1.1.2".
    Query q(
        c,
        "SELECT DISTINCT TRIM(A.CLASSIFICACAO) FROM ITEM_LANCAMENTO_CONTABIL I"
        " JOIN ITEM_LANCAMENTO_CONTABIL O ON O.ID_LANCAMENTO_CONTABIL = I.ID_LANCAMENTO_CONTABIL"
        "  AND O.ID_ITEM_LANCAMENTO <> I.ID_ITEM_LANCAMENTO AND O.TIPO <> I.TIPO"
        " JOIN CONTA_CONTABIL A ON A.CODIGO_CONTA_CONTABIL = O.CODIGO_CONTA_CONTABIL"
        " WHERE I.ID_LANCAMENTO_CONTABIL = :LANCAMENTO AND I.ID_ITEM_LANCAMENTO = :ITEM"
        " ORDER BY 1");
    q.bind("LANCAMENTO", lancamento).bind("ITEM", item);
    std::string out;
    for (q.open(); !q.eof(); q.next()) {
        // The separator goes before each value but the first, so none trails.
        if (!out.empty()) out += ", ";
        out += q.field(0).asString();
    }
    return out;
}

}  // namespace hostdb::routines::PkgLancamentoContabil
