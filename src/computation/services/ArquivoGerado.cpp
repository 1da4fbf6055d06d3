#include "computation/services/ArquivoGerado.h"

#include <stdexcept>

#include "util/ArquivoGerado.h"

namespace computation::services {

void guardaArquivoGerado(hostdb::Connection& c, int64_t apuracao, hostdb::StoredFileKind tipo,
                         const std::string& caminho, const std::string& usuario) {
    // The run's own complete file: its absence is an error, not "nothing to store".
    if (!util::GravaArquivoGerado(c, apuracao, tipo, caminho, usuario))
        throw std::runtime_error("Não foi possível ler o arquivo gerado " + caminho);
}

}  // namespace computation::services
