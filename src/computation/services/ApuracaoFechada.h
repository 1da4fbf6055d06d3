#pragma once
#include <cstdint>

#include "hostdb/Connection.h"

namespace computation::services {

enum class SituacaoApuracao { Inexistente, Aberta, Fechada };

// Whether the computation exists and whether it is closed: closed means both
// the closing date and the closing user are set, as "Fechar" writes them.
SituacaoApuracao situacaoApuracao(hostdb::Connection& c, int64_t apuracao);

// Files are generated and exported only from a closed computation.
inline bool apuracaoFechada(hostdb::Connection& c, int64_t apuracao) {
    return situacaoApuracao(c, apuracao) == SituacaoApuracao::Fechada;
}

}  // namespace computation::services
