#include "hostdb/schema/Database.h"

#include <sqlite3.h>

#include <filesystem>

#include "hostdb/Errors.h"
#include "hostdb/pg/PgConnection.h"
#include "hostdb/pg/PgFunctions.h"
#include "hostdb/routines/SqlFunctions.h"
#include "hostdb/schema/Schema.h"
#include "hostdb/sqlite/SqliteConnection.h"

namespace hostdb {

namespace {
// Key of the server lock under which a session recreates the functions (the
// schema upgrade's own lock, so the two never run at once).
constexpr int64_t kServerFunctionsLock = 7461203;
}  // namespace

void identifySqliteFile(const std::string& path) {
    SqliteOptions look;
    look.readOnly = true;
    look.createIfMissing = false;
    int version = -1;
    try {
        SqliteConnection probe(path, look);
        version = schema::storedVersion(probe);
    } catch (const schema::SchemaError&) {
        throw;
    } catch (const DatabaseError& e) {
        throw schema::SchemaError("O arquivo " + path +
                                  " não é um banco de dados da Apuração Contábil: " + e.what());
    }
    if (version < 0)
        throw schema::SchemaError("O arquivo " + path +
                                  " não contém o esquema da Apuração Contábil (esperada a versão " +
                                  std::to_string(schema::kSchemaVersion) + ").");
    if (version > schema::kSchemaVersion)
        throw schema::SchemaError("O banco de dados está na versão " + std::to_string(version) +
                                  " do esquema, mais nova que a versão " +
                                  std::to_string(schema::kSchemaVersion) +
                                  " deste programa. Atualize o programa antes de usar este banco.");
}

void prepareDatabase(Connection& c, bool create) {
    if (c.backend() == Backend::Sqlite) {
        // The user behind KALVO.EMPRESAS_PERMITIDAS; PostgreSQL has its own
        // KALVO_USUARIO() reading the session setting.
        c.registerFunction("KALVO_USUARIO", 0,
                           [&c](const std::vector<Value>&) { return Value(c.session().userName); });
        // Views and checks may call the routines, so they come before the schema.
        routines::registerSqlFunctions(c);
        schema::ensureSchema(c, create);
    } else {
        // The server runs its own versions of the routines' SQL functions, which
        // the schema creates; registering only checks that they are there.
        schema::ensureSchema(c, create);
        try {
            routines::registerSqlFunctions(c);
        } catch (const UsageError&) {
            // A database made by an earlier build lacks functions added since:
            // they are (re)created, one session at a time, and checked again.
            TransactionScope t(c);
            c.scalar("SELECT pg_advisory_xact_lock(" + std::to_string(kServerFunctionsLock) + ")");
            createPgFunctions(c);
            t.commit();
            routines::registerSqlFunctions(c);
        }
    }
    schema::createSessionObjects(c);
}

std::unique_ptr<Connection> openDatabase(const DatabaseLocation& where, bool create) {
    std::unique_ptr<Connection> c;
    if (where.usesPg()) {
        c = openPgConnection(where.pgConnInfo);
    } else {
        const std::string& path = where.sqlitePath;
        bool plainFile = path.rfind("file:", 0) != 0 && path != ":memory:";
        if (!create && plainFile && !std::filesystem::exists(path))
            throw DatabaseError("Banco de dados não encontrado: " + path, "SQLITE_CANTOPEN",
                                SQLITE_CANTOPEN);
        // An existing file is identified before anything is written to it:
        // an empty file or another program's database is refused as it is.
        if (!create && plainFile) identifySqliteFile(path);
        SqliteOptions options;
        options.createIfMissing = create;
        c = std::make_unique<SqliteConnection>(where.sqlitePath, options);
    }
    prepareDatabase(*c, create);
    return c;
}

}  // namespace hostdb
