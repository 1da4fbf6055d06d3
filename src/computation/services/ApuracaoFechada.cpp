/*
 * Reads the closing date and user of one computation and derives its state: no row gives
 * Inexistente, a null in either field gives Aberta, both filled give Fechada.
 */
#include "computation/services/ApuracaoFechada.h"

#include "hostdb/Query.h"

namespace computation::services {

SituacaoApuracao situacaoApuracao(hostdb::Connection& c, int64_t apuracao) {
    hostdb::Query q(c,
                    "SELECT DATA_FECHAMENTO, USUARIO_FECHAMENTO FROM APURACAO_CONTABIL"
                    " WHERE ID_APURACAO_CONTABIL = :ID");
    q.bind("ID", apuracao).open();
    if (q.eof()) return SituacaoApuracao::Inexistente;
    return q.field(0).isNull() || q.field(1).isNull() ? SituacaoApuracao::Aberta
                                                      : SituacaoApuracao::Fechada;
}

}  // namespace computation::services
