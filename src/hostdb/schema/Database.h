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
    // PostgreSQL even with an empty connection string: libpq then takes
    // everything from PGHOST, PGDATABASE, PGUSER, PGPASSWORD, ~/.pgpass...
    bool pg = false;

    bool usesPg() const { return pg || !pgConnInfo.empty(); }
};

// Opens the host database ready for the module: SQL functions of the host
// routines registered, the session's private scratch table created, schema
// version checked (an older one is upgraded, a newer one refused).
// With create = true an empty database gets the whole schema and reference data;
// without it a missing SQLite file or a database without the schema is refused.
// Failures of the schema check raise schema::SchemaError.
std::unique_ptr<Connection> openDatabase(const DatabaseLocation& where, bool create = false);

// Looks at an existing SQLite file read-only: throws schema::SchemaError
// unless it holds this program's schema at this or an older version. Nothing
// is written to the file.
void identifySqliteFile(const std::string& path);

// The same preparation for a connection opened elsewhere.
void prepareDatabase(Connection& connection, bool create = false);

}  // namespace hostdb
