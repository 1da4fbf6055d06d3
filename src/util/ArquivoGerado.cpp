/*
 * Keeps a generated file in the database under its computation and, when a user is given, stamps
 * who generated it and when.
 */
#include "util/ArquivoGerado.h"

#include <filesystem>
#include <stdexcept>

#include "util/Rotinas.h"

namespace util {

bool GravaArquivoGerado(hostdb::Connection& c, int64_t apuracao, hostdb::StoredFileKind kind,
                        const std::string& path, const std::optional<std::string>& usuario) {
    if (kind == hostdb::StoredFileKind::Termo)
        throw std::invalid_argument("O termo de verificação não é um arquivo gerado");
    std::error_code ec;
    // With ec, a path that cannot be examined counts as absent instead of throwing.
    if (!std::filesystem::exists(path, ec)) return false;  // nothing was written
    const std::string tipo = hostdb::storedFileCode(kind);
    hostdb::storeFileFromPath(c, apuracao, kind, path, [&] {
        if (!usuario) return;
        // Column names cannot be bound, so the kind's code is spliced in; the values are bound.
        c.execute("UPDATE APURACAO_CONTABIL SET ULTIMA_DATA_GERACAO_" + tipo +
                      " = :DATA, USUARIO_" + tipo + " = :USUARIO WHERE ID_APURACAO_CONTABIL = :ID",
                  {{"DATA", DataServidor(c).date()}, {"USUARIO", *usuario}, {"ID", apuracao}});
    });
    return true;
}

}  // namespace util
