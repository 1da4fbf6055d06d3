#pragma once
#include <cstdint>
#include <string>

#include "hostdb/Connection.h"
#include "hostdb/StoredFile.h"

namespace computation::services {

// Keeps a run's complete file (read from `caminho`, before it takes its final
// name) in the computation as its ECD or ECF, and stamps the generation
// (ULTIMA_DATA_GERACAO_<tipo> := the server's date, USUARIO_<tipo> :=
// `usuario`) in the same transaction: a failure leaves the previous file and
// stamp as they were. Throws when the file cannot be read.
void guardaArquivoGerado(hostdb::Connection& c, int64_t apuracao, hostdb::StoredFileKind tipo,
                         const std::string& caminho, const std::string& usuario);

}  // namespace computation::services
