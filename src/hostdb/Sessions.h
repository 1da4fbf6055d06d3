#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hostdb/Connection.h"

// What a generation asks of the database beyond statements: where its files
// are, one state of the books for a whole run, one run at a time.
namespace hostdb {

// The files that hold the database (an SQLite file, without its
// companions); empty for a server or a database in memory. A generated file
// must never be one.
std::vector<std::string> databaseFiles(const Connection& c);

// A read transaction over one state of the database: every statement of the
// session until commit or rollback sees the same committed data (the
// session's own temporary tables may still be written).
void startSnapshot(Connection& c);

// Starts `c`'s snapshot and `reader`'s (a session from openReader) on the
// same state of the database. False when that could not be ensured; nothing
// is then started on either.
bool startSharedSnapshot(Connection& c, Connection& reader);

// Takes an exclusive mark named by `kind` and `id` (a generation of one
// computation's file) for as long as the returned holder lives, across
// sessions and processes; nullptr when another holds it.
std::shared_ptr<void> tryExclusive(Connection& c, int kind, int64_t id);

}  // namespace hostdb
