/*
 * Writes demo rows through generated INSERT statements or, for bulk loads on PostgreSQL, through
 * the connection's COPY buffers. An Inserter picks its path once, at construction, and insert
 * follows it for each row. Sequences are moved separately, after rows with self-assigned keys.
 */
#include "hostdb/demo/DemoSql.h"

#include "hostdb/Errors.h"
#include "hostdb/SqlParams.h"
#include "hostdb/pg/PgConnection.h"

namespace hostdb::demo {

namespace {
// Each column name doubles as its parameter name, so later binds go by column.
std::string insertSql(const std::string& table, const std::vector<std::string>& columns) {
    std::string names, params;
    for (const auto& c : columns) {
        if (!names.empty()) {
            names += ", ";
            params += ", ";
        }
        names += c;
        params += ":" + c;
    }
    return "INSERT INTO " + table + " (" + names + ") VALUES (" + params + ")";
}
}  // namespace

// columns_ must stay declared before query_, whose SQL is built from it.
Inserter::Inserter(Connection& connection, const std::string& table,
                   std::vector<std::string> columns, bool bulk)
    : columns_(std::move(columns)), query_(connection, insertSql(table, columns_)) {
    if (bulk) server_ = dynamic_cast<PgConnection*>(&connection);
    if (server_) copyTarget_ = server_->copyTarget(table, columns_);
}

void Inserter::insert(const std::vector<Value>& values) {
    if (server_) {
        // A COPY row carries no column names, so a wrong count is refused before it is buffered.
        if (values.size() != columns_.size())
            throw UsageError("Registro com " + std::to_string(values.size()) + " valores para " +
                             std::to_string(columns_.size()) + " colunas");
        server_->copyRow(copyTarget_, values);
        return;
    }
    // Here missing trailing values become null and extra ones are ignored.
    for (size_t i = 0; i < columns_.size(); ++i)
        query_.bind(columns_[i], i < values.size() ? values[i] : Value());
    query_.execute();
}

void insertRow(Connection& connection, const std::string& table, const Row& row) {
    std::vector<std::string> columns;
    for (const auto& [name, value] : row) columns.push_back(name);
    connection.execute(insertSql(table, columns), row);
}

void advanceSequence(Connection& connection, const std::string& sequence, int64_t lastUsed) {
    if (connection.backend() == Backend::Postgres) {
        // GREATEST keeps the sequence from moving back: with last_value 80 and lastUsed 50 it
        // stays at 80.
        connection.scalar(
            "SELECT setval(:N, GREATEST(:V, (SELECT last_value FROM " + sequence + ")))",
            {{"N", sequence}, {"V", lastUsed}});
        return;
    }
    // SQLite keeps its sequences in a table of the access layer.
    connection.createSequence(sequence, lastUsed + 1);
    // Covers a sequence that already existed with a lower value; a higher one is left alone.
    connection.execute("UPDATE KALVO_SEQUENCE SET VALUE = :V WHERE NAME = :N AND VALUE < :V",
                       {{"N", toUpper(sequence)}, {"V", lastUsed}});
}

}  // namespace hostdb::demo
