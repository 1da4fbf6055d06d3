/*
 * Picks the SQLite or PostgreSQL way of doing what differs between them, by testing the
 * connection's real type. Each function has its own answer for a connection that is neither: an
 * empty list, a plain transaction, false or an exception.
 */
#include "hostdb/Sessions.h"

#include "hostdb/Errors.h"
#include "hostdb/pg/PgConnection.h"
#include "hostdb/sqlite/SqliteConnection.h"

namespace hostdb {

std::vector<std::string> databaseFiles(const Connection& c) {
    if (auto* s = dynamic_cast<const SqliteConnection*>(&c)) return s->databaseFiles();
    return {};
}

void startSnapshot(Connection& c) {
    if (auto* s = dynamic_cast<SqliteConnection*>(&c)) return s->startSnapshot();
    if (auto* p = dynamic_cast<PgConnection*>(&c)) return p->startSnapshot();
    // Another backend gets just the isolation its ordinary transaction offers.
    c.startTransaction();
}

bool startSharedSnapshot(Connection& c, Connection& reader) {
    if (auto* s = dynamic_cast<SqliteConnection*>(&c)) return s->startSharedSnapshot(reader);
    if (auto* p = dynamic_cast<PgConnection*>(&c)) return p->startSharedSnapshot(reader);
    return false;
}

std::shared_ptr<void> tryExclusive(Connection& c, int kind, int64_t id) {
    if (auto* s = dynamic_cast<SqliteConnection*>(&c)) return s->tryExclusive(kind, id);
    if (auto* p = dynamic_cast<PgConnection*>(&c)) return p->tryExclusive(kind, id);
    // Throws because nullptr would mean that another session holds the mark.
    throw UsageError("Banco de dados sem marcas exclusivas");
}

}  // namespace hostdb
