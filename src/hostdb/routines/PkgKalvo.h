#pragma once
#include <cstdint>
#include <optional>

#include "hostdb/Connection.h"

// KALVO.PKG_KALVO and the KALVO session routines: current company, the
// user's rights and the companies the user may see.
namespace hostdb::routines::PkgKalvo {

// Makes the company the session's current company (GET_EMPRESA returns it).
void SET_EMPRESA(Connection& c, int64_t empresa);
std::optional<int64_t> GET_EMPRESA(const Connection& c);

// The session user's rights (table USUARIO, user KALVO_USUARIO()): 1 forbids
// the operation, 0 allows it; an inactive user is forbidden everything; a user
// the table does not know gives nullopt, which callers read as 0.
std::optional<int> GET_NO_INSERT(Connection& c);
std::optional<int> GET_NO_UPDATE(Connection& c);
std::optional<int> GET_NO_DELETE(Connection& c);

}  // namespace hostdb::routines::PkgKalvo

namespace hostdb::routines {

// Session formats: dates as ISO text on the way in and out, whatever the
// server's defaults (SQLite has nothing to set).
void SET_NLS_PARAMETERS(Connection& c);

// 1 when the company is among the session user's companies
// (EMPRESAS_PERMITIDAS), 0 otherwise.
int PERMISSAO_EMPRESA(Connection& c, int64_t empresa);

}  // namespace hostdb::routines
