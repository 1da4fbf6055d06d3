#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "hostdb/Connection.h"
#include "hostdb/StoredFile.h"

namespace util {

// Keeps the generated file at `path` in the computation as its file of
// `kind` (ECD or ECF), streamed in blocks. With `usuario` set, the generation
// is stamped in the same transaction (ULTIMA_DATA_GERACAO_<kind> := the server
// date, USUARIO_<kind> := usuario): a failure leaves the previous file and
// stamp as they were. A path that does not exist stores nothing (false).
bool GravaArquivoGerado(hostdb::Connection& c, int64_t apuracao, hostdb::StoredFileKind kind,
                        const std::string& path, const std::optional<std::string>& usuario);

}  // namespace util
