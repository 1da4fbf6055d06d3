/*
 * Keeps the session's current company and answers what the session user may do. The company lives
 * in the connection's session data and, on PostgreSQL, also in a server setting, so both must
 * change together through SET_EMPRESA. The rights are read from the database at each call.
 */
#include "hostdb/routines/PkgKalvo.h"

#include <string>

namespace hostdb::routines::PkgKalvo {
namespace {

std::optional<int> right(Connection& c, const char* column) {
    // The column name is joined into the SQL, so pass only fixed names. ATIVO null falls to ELSE
    // and forbids, while a null right allows.
    Value v =
        c.scalar(std::string("SELECT CASE WHEN ATIVO = 1 THEN COALESCE(") + column +
                 ", 0) ELSE 1 END FROM USUARIO WHERE UPPER(USUARIO) = UPPER(KALVO_USUARIO())");
    // The CASE yields no null for a user that exists, so null means no row.
    if (v.isNull()) return std::nullopt;
    return v.asInt() == 1 ? 1 : 0;
}

}  // namespace

void SET_EMPRESA(Connection& c, int64_t empresa) {
    c.session().company = empresa;
    // Server-side SQL of the PostgreSQL backend reads it from the session settings.
    if (c.backend() == Backend::Postgres)
        c.scalar("SELECT set_config('kalvo.empresa', :EMPRESA, false)",
                 {{"EMPRESA", std::to_string(empresa)}});
}

std::optional<int64_t> GET_EMPRESA(const Connection& c) {
    return c.session().company;
}

std::optional<int> GET_NO_INSERT(Connection& c) {
    return right(c, "NO_INSERT");
}
std::optional<int> GET_NO_UPDATE(Connection& c) {
    return right(c, "NO_UPDATE");
}
std::optional<int> GET_NO_DELETE(Connection& c) {
    return right(c, "NO_DELETE");
}

}  // namespace hostdb::routines::PkgKalvo

namespace hostdb::routines {

void SET_NLS_PARAMETERS(Connection& c) {
    // With DMY, 03/04/2024 is read as 3 April.
    if (c.backend() == Backend::Postgres) c.executeScript("SET DateStyle TO 'ISO, DMY'");
}

int PERMISSAO_EMPRESA(Connection& c, int64_t empresa) {
    Value v = c.scalar("SELECT COUNT(*) FROM EMPRESAS_PERMITIDAS WHERE CODIGO_EMPRESA = :EMPRESA",
                       {{"EMPRESA", empresa}});
    return v.asInt() > 0 ? 1 : 0;
}

}  // namespace hostdb::routines
