#pragma once
#include "hostdb/Connection.h"

namespace hostdb::routines {

// Registers the host routines that SQL calls per row (NIVEL, POSSUI_FILHOS,
// SAFE_TO_NUMBER, SO_NUMERO, FORMATA_* ...) on an SQLite connection.
void registerSqlFunctions(Connection& connection);

}  // namespace hostdb::routines
