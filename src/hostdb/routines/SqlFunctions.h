#pragma once
#include "hostdb/Connection.h"

namespace hostdb::routines {

// Registers the host routines that SQL calls per row (NIVEL, POSSUI_FILHOS,
// SAFE_TO_NUMBER, SO_NUMERO, FORMATA_*, the balances, the layout versions ...)
// as SQL functions of an SQLite connection, each calling its C++ routine.
// On PostgreSQL the server has its own versions of the text functions; this
// only checks that they exist.
void registerSqlFunctions(Connection& connection);

}  // namespace hostdb::routines
