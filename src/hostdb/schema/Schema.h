#pragma once
#include <stdexcept>
#include <string>
#include <vector>

#include "hostdb/Connection.h"

// The host database: every table, view, index and sequence the module touches,
// described once and written out as DDL for SQLite or PostgreSQL.
namespace hostdb::schema {

// Raise it whenever a table, column, view, reference row or server-side
// function is added or changed; opening a database of a lower version brings it
// up to this one.
// 2: balance-reading index, server routines and closing-order trigger;
// 3: index of the entries by history;
// 4: stored files out of the computation's row (APURACAO_CONTABIL_ARQUIVO)
// 5: index of the entries by origin (the closing entries of a period)
// 6: stored files compressed with lz4 on the server
inline constexpr int kSchemaVersion = 6;

// The programme indicators of a computation ('S'/'N' columns of
// APURACAO_CONTABIL): the older ones first, then those later layouts added.
inline const std::vector<std::string> kIndicadoresProgramaAntigos = {
    "IND_REPES", "IND_RECAP", "IND_PADIS", "IND_REIDI", "IND_RECINE", "IND_RETID", "IND_OUTROS"};
inline const std::vector<std::string> kIndicadoresProgramaNovos = {"ECF_IND_DEREX",
                                                                   "ECF_IND_PAIS_A_PAIS",
                                                                   "ECF_IND_PR_TRANSF",
                                                                   "IND_OLEO_BUNKER",
                                                                   "IND_REPORTO",
                                                                   "IND_RET_II",
                                                                   "IND_RET_PMCMV",
                                                                   "IND_RET_EEI",
                                                                   "IND_EBAS",
                                                                   "IND_REPETRO_INDUSTRIALIZACAO",
                                                                   "IND_REPETRO_NACIONAL",
                                                                   "IND_REPETRO_PERMANENTE",
                                                                   "IND_REPETRO_TEMPORARIO"};

// Column types, mapped per backend (amounts: REAL on SQLite, numeric on PostgreSQL).
//   ID        key or reference to a key       INTEGER / bigint
//   INT       small whole number, flag 0/1    INTEGER / integer
//   AMOUNT    money, two decimals             REAL / numeric(18,2)
//   PCT       percentage, four decimals       REAL / numeric(12,4)
//   NUM       any number                      REAL / numeric
//   TEXT(n)   text of at most n characters    VARCHAR(n)
//   TEXT      long text                       TEXT
//   DATE      calendar date                   DATE (ISO text in SQLite)
//   TIMESTAMP date and time                   TIMESTAMP
//   BLOB      bytes                           BLOB / bytea
struct Column {
    std::string name;
    std::string type;
    std::string constraints;  // portable SQL after the type: NOT NULL, DEFAULT, REFERENCES ...
};

struct Table {
    std::string schema;  // host schema (KALVO, KALVO_FIS ...): the PostgreSQL schema
    std::string name;
    std::vector<Column> columns;
    std::vector<std::string> tableConstraints;  // PRIMARY KEY (...), UNIQUE (...)
};

struct Index {
    std::string name;
    std::string table;
    std::string columns;  // "A, B"
    bool unique = false;
};

struct View {
    View(std::string schema_, std::string name_, std::string select_, std::string pgSelect_ = {})
        : schema(std::move(schema_)),
          name(std::move(name_)),
          select(std::move(select_)),
          pgSelect(std::move(pgSelect_)) {}
    std::string schema;
    std::string name;
    std::string select;    // portable SQL
    std::string pgSelect;  // the server's own form, where the portable one cannot be written
};

struct Sequence {
    std::string schema;
    std::string name;
    int64_t start = 1;
};

// Raised when a database cannot be used with this build's schema: a newer
// version, a malformed version, or no schema at all.
class SchemaError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The definitions, in creation order (a referenced table comes before its users).
const std::vector<Table>& tables();
const std::vector<Index>& indexes();
const std::vector<View>& views();
const std::vector<Sequence>& sequences();
// Private to each session (temporary tables): KALVO_SESSION and CLAUSULA_IN.
const std::vector<Table>& sessionTables();

const Table* findTable(const std::string& name);  // case-insensitive; nullptr when unknown
std::string sqlType(const std::string& type, Backend backend);
std::string createTableSql(const Table& table, Backend backend, bool temporary = false);

// The version stored in the database, -1 when it has no version table; throws
// SchemaError naming the text found when that is not a version number.
int storedVersion(Connection& connection);

// Brings the database to kSchemaVersion: creates what is missing (tables,
// columns, indexes, sequences, views), loads missing reference rows and stamps
// the version, in one transaction. A newer or malformed version is refused; a
// database without the schema is refused unless create is true.
void ensureSchema(Connection& connection, bool create);

// Creates this session's private tables (idempotent).
void createSessionObjects(Connection& connection);

// Loads the official code lists, countries, states, line tables, layout
// calendar and settings; rows already present (by key) are left untouched.
void loadReferenceData(Connection& connection);

}  // namespace hostdb::schema
