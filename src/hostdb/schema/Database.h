#pragma once
#include <memory>
#include <string>

#include "hostdb/Connection.h"

namespace hostdb {

// Where the host database lives: an SQLite file (the default) or a PostgreSQL
// connection string.
struct DatabaseLocation {
    std::string sqlitePath;
    std::string pgConnInfo;  // when set, PostgreSQL is used
};

// Opens the host database ready for the module: SQL functions of the host
// routines registered, the session's private scratch table created, schema
// version checked (an older one is upgraded, a newer one refused).
// With create = true an empty database gets the whole schema and reference data.
std::unique_ptr<Connection> openDatabase(const DatabaseLocation& where, bool create = false);

}  // namespace hostdb
