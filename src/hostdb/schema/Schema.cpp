#include "hostdb/schema/Schema.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "hostdb/Errors.h"
#include "hostdb/Query.h"
#include "hostdb/StoredFile.h"
#include "hostdb/pg/PgFunctions.h"
#include "util/Text.h"

namespace hostdb::schema {

namespace {

// Key of the server lock that serialises schema upgrades.
constexpr int64_t kUpgradeLock = 7461203;

using util::lower;
using util::upper;

// Name as written in DDL: PostgreSQL keeps each table in its host schema.
std::string qualified(const std::string& schema, const std::string& name, Backend b) {
    return b == Backend::Postgres ? lower(schema) + "." + name : name;
}

std::string columnSql(const Column& c, Backend b) {
    std::string s = c.name + " " + sqlType(c.type, b);
    if (!c.constraints.empty()) s += " " + c.constraints;
    return s;
}

bool tableExists(Connection& c, const Table& t) {
    if (c.backend() == Backend::Sqlite)
        return c.scalar(
                    "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' "
                    "AND UPPER(name) = :N",
                    {{"N", upper(t.name)}})
                   .asInt() > 0;
    return c.scalar(
                "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = :S "
                "AND table_name = :N",
                {{"S", lower(t.schema)}, {"N", lower(t.name)}})
               .asInt() > 0;
}

std::set<std::string> existingColumns(Connection& c, const Table& t) {
    std::set<std::string> cols;
    Query q(c);
    if (c.backend() == Backend::Sqlite) {
        // The name comes from our own definitions, never from input.
        q.setSql("SELECT name FROM pragma_table_info('" + t.name + "')");
    } else {
        q.setSql(
            "SELECT column_name FROM information_schema.columns WHERE table_schema = :S "
            "AND table_name = :N");
        q.bind("S", lower(t.schema)).bind("N", lower(t.name));
    }
    for (q.open(); !q.eof(); q.next()) cols.insert(upper(q.field(0).asString()));
    return cols;
}

// A column added to an existing table: SQLite adds no key, no unique and no
// NOT NULL without a default, so those parts wait for an explicit migration.
std::string addedColumnSql(const Column& col, Backend b) {
    std::string cons = col.constraints;
    for (const char* drop : {"PRIMARY KEY", "UNIQUE"}) {
        auto p = cons.find(drop);
        if (p != std::string::npos) cons.erase(p, std::string(drop).size());
    }
    if (cons.find("NOT NULL") != std::string::npos && cons.find("DEFAULT") == std::string::npos)
        cons.erase(cons.find("NOT NULL"), 8);
    Column c{col.name, col.type, cons};
    return columnSql(c, b);
}

void createTablesAndColumns(Connection& c) {
    Backend b = c.backend();
    for (const auto& t : tables()) {
        if (!tableExists(c, t)) {
            c.executeScript(createTableSql(t, b));
            continue;
        }
        auto have = existingColumns(c, t);
        for (const auto& col : t.columns)
            if (!have.count(upper(col.name)))
                c.executeScript("ALTER TABLE " + qualified(t.schema, t.name, b) + " ADD COLUMN " +
                                addedColumnSql(col, b));
    }
}

void createIndexes(Connection& c) {
    Backend b = c.backend();
    for (const auto& i : indexes()) {
        const Table* t = findTable(i.table);
        c.executeScript(
            std::string("CREATE ") + (i.unique ? "UNIQUE " : "") + "INDEX IF NOT EXISTS " + i.name +
            " ON " + qualified(t ? t->schema : "KALVO_FIS", i.table, b) + " (" + i.columns + ")");
    }
}

void createSequences(Connection& c) {
    for (const auto& s : sequences()) {
        if (c.backend() == Backend::Postgres)
            c.createSequence(lower(s.schema) + "." + s.name, s.start);
        else
            c.createSequence(s.name, s.start);
    }
}

// Views are rebuilt at every upgrade, so a changed definition takes effect.
void createViews(Connection& c) {
    Backend b = c.backend();
    if (b == Backend::Postgres)
        c.executeScript(
            "CREATE OR REPLACE FUNCTION kalvo.kalvo_usuario() RETURNS text LANGUAGE sql STABLE "
            "AS $$ SELECT COALESCE(NULLIF(current_setting('kalvo.usuario', true), ''), "
            "CAST(current_user AS text)) $$");
    for (const auto& v : views()) {
        std::string name = qualified(v.schema, v.name, b);
        c.executeScript("DROP VIEW IF EXISTS " + name);
        const std::string& select =
            b == Backend::Postgres && !v.pgSelect.empty() ? v.pgSelect : v.select;
        c.executeScript("CREATE VIEW " + name + " AS " + select);
    }
}

// Version 4: the files kept in the computation's row move, byte for byte, to
// APURACAO_CONTABIL_ARQUIVO, and their columns go (every later save of the
// row rewrote them). V_APURACAO_CONTABIL_ARQUIVOS shows them under the old names.
void moveStoredFilesOutOfComputation(Connection& c) {
    const Table& t = *findTable("APURACAO_CONTABIL");
    const auto have = existingColumns(c, t);
    const std::pair<const char*, StoredFileKind> moved[] = {
        {"ECD_ARQUIVO_GERADO", StoredFileKind::Ecd},
        {"ECF_ARQUIVO_GERADO", StoredFileKind::Ecf},
        {"ECD_ARQUIVO_RTF", StoredFileKind::Termo}};
    for (const auto& [column, kind] : moved) {
        if (!have.count(column)) continue;
        moveStoredFileColumn(c, column, kind);
        c.executeScript("ALTER TABLE " + qualified(t.schema, t.name, c.backend()) +
                        " DROP COLUMN " + column);
    }
}

// Version 6, on the server: the stored files are compressed with lz4 where
// the server has it. Its default took three seconds to store a 130 MB ECD,
// six times what lz4 takes, for about the same size. Files stored before stay
// as they are; both read back the same.
void compressStoredFilesQuickly(Connection& c) {
    if (c.scalar("SELECT COUNT(*) FROM pg_settings WHERE name = 'default_toast_compression'"
                 " AND 'lz4' = ANY(enumvals)")
            .asInt() == 0)
        return;
    const Table& t = *findTable("APURACAO_CONTABIL_ARQUIVO");
    c.executeScript("ALTER TABLE " + qualified(t.schema, t.name, c.backend()) +
                    " ALTER COLUMN DADOS SET COMPRESSION lz4");
}

void stampVersion(Connection& c) {
    c.execute("DELETE FROM VERSAO_ESQUEMA");
    c.execute("INSERT INTO VERSAO_ESQUEMA (VERSAO, DATA_ATUALIZACAO) VALUES (:V, :D)",
              {{"V", std::to_string(kSchemaVersion)}, {"D", DateTime::now()}});
}

SchemaError newerVersion(int version) {
    return SchemaError("O banco de dados está na versão " + std::to_string(version) +
                       " do esquema, mais nova que a versão " + std::to_string(kSchemaVersion) +
                       " deste programa. Atualize o programa antes de usar este banco.");
}

bool versionTableExists(Connection& c) {
    return tableExists(c, *findTable("VERSAO_ESQUEMA"));
}

}  // namespace

std::string sqlType(const std::string& type, Backend b) {
    bool pg = b == Backend::Postgres;
    if (type == "ID") return pg ? "BIGINT" : "INTEGER";
    if (type == "INT") return "INTEGER";
    if (type == "AMOUNT") return pg ? "NUMERIC(18,2)" : "REAL";
    if (type == "PCT") return pg ? "NUMERIC(12,4)" : "REAL";
    if (type == "NUM") return pg ? "NUMERIC" : "REAL";
    // Byte order on the server as on SQLite, whatever the cluster's locale:
    // classifications and codes must sort the same in the files of both.
    const char* collate = pg ? " COLLATE \"C\"" : "";
    if (type == "TEXT") return std::string("TEXT") + collate;
    if (type.rfind("TEXT(", 0) == 0) return "VARCHAR" + type.substr(4) + collate;
    if (type == "DATE") return "DATE";
    if (type == "TIMESTAMP") return "TIMESTAMP";
    if (type == "BLOB") return pg ? "BYTEA" : "BLOB";
    throw UsageError("Tipo de coluna desconhecido: " + type);
}

std::string createTableSql(const Table& t, Backend b, bool temporary) {
    std::string sql = std::string("CREATE ") + (temporary ? "TEMP " : "") + "TABLE IF NOT EXISTS " +
                      (temporary ? t.name : qualified(t.schema, t.name, b)) + " (";
    bool first = true;
    for (const auto& col : t.columns) {
        sql += (first ? "" : ", ") + columnSql(col, b);
        first = false;
    }
    for (const auto& cons : t.tableConstraints) sql += ", " + cons;
    return sql + ")";
}

int storedVersion(Connection& c) {
    if (!versionTableExists(c)) return -1;
    Query q(c, "SELECT VERSAO FROM VERSAO_ESQUEMA");
    q.open();
    std::string found = q.eof() ? "" : q.field(0).asString();
    bool several = false;
    if (!q.eof()) {
        q.next();
        several = !q.eof();
    }
    std::string trimmed = found;
    trimmed.erase(0, trimmed.find_first_not_of(' '));
    trimmed.erase(trimmed.find_last_not_of(' ') + 1);
    bool digits = !trimmed.empty() && trimmed.size() <= 9 &&
                  std::all_of(trimmed.begin(), trimmed.end(),
                              [](unsigned char ch) { return std::isdigit(ch); });
    if (several || !digits)
        throw SchemaError("Versão do esquema do banco de dados inválida: encontrada \"" +
                          (several ? found + "\" (mais de uma)" : found + "\"") + ", esperada \"" +
                          std::to_string(kSchemaVersion) + "\".");
    return std::stoi(trimmed);
}

void ensureSchema(Connection& c, bool create) {
    // Reading first without a lock keeps the usual open (nothing to do) cheap,
    // and needs no right to create anything.
    int version = storedVersion(c);
    if (version == kSchemaVersion) return;
    if (version > kSchemaVersion) throw newerVersion(version);
    if (version < 0 && !create)
        throw SchemaError(
            "O banco de dados não contém o esquema da Apuração Contábil (esperada a "
            "versão " +
            std::to_string(kSchemaVersion) + ").");

    TransactionScope tx(c);
    if (c.backend() == Backend::Postgres) {
        // One upgrade at a time (SQLite's transaction already holds the write lock).
        c.scalar("SELECT pg_advisory_xact_lock(" + std::to_string(kUpgradeLock) + ")");
        std::string sql;
        for (const char* s : {"kalvo", "kalvo_fis", "kalvo_fin", "kalvo_ger", "kalvo_mat"})
            sql += std::string("CREATE SCHEMA IF NOT EXISTS ") + s + ";";
        c.executeScript(sql);
    }
    // Another session may have upgraded it meanwhile: decide again under the lock.
    version = storedVersion(c);
    if (version == kSchemaVersion) return;
    if (version > kSchemaVersion) throw newerVersion(version);
    // Version-specific steps that are more than additions go here, each guarded
    // by the version it upgrades from.
    createTablesAndColumns(c);
    if (version >= 0 && version < 4) moveStoredFilesOutOfComputation(c);
    if (c.backend() == Backend::Postgres) compressStoredFilesQuickly(c);
    createIndexes(c);
    createSequences(c);
    // The server's versions of the routines SQL calls per row, before the views
    // that may call them (SQLite registers the C++ ones on each connection).
    if (c.backend() == Backend::Postgres) createPgFunctions(c);
    createViews(c);
    loadReferenceData(c);
    stampVersion(c);
    tx.commit();
}

void createSessionObjects(Connection& c) {
    Backend b = c.backend();
    for (const auto& t : sessionTables()) c.executeScript(createTableSql(t, b, true));
    c.executeScript(std::string("CREATE INDEX IF NOT EXISTS ") +
                    (b == Backend::Sqlite ? "temp." : "") +
                    "IX_CLAUSULA_IN_CHAVE ON CLAUSULA_IN (CHAVE)");
}

}  // namespace hostdb::schema
