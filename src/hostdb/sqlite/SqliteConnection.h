#pragma once
#include <list>
#include <memory>
#include <string>

#include "hostdb/Connection.h"

struct sqlite3;

namespace hostdb {

struct SqliteOptions {
    int busyTimeoutMs = 60000;  // a second process waits this long for a lock
    bool createIfMissing = true;
    // Opened only to look: nothing is written (no journal mode, no tables).
    bool readOnly = false;
};

// The embedded default: one database file in WAL mode.
class SqliteConnection : public Connection {
  public:
    explicit SqliteConnection(const std::string& path, SqliteOptions options = {});
    ~SqliteConnection() override;

    Backend backend() const override { return Backend::Sqlite; }
    std::string placeholder(int number) const override { return "?" + std::to_string(number); }
    std::unique_ptr<Statement> prepareRaw(const std::string& sql) override;
    void executeScript(const std::string& sql) override;

    void startTransaction() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;

    int64_t nextValue(const std::string& sequence) override;
    void createSequence(const std::string& sequence, int64_t start = 1) override;
    void registerFunction(const std::string& name, int argCount, SqlFunction fn) override;
    std::unique_ptr<Connection> openReader() const override;
    void interrupt() override;
    std::vector<std::string> databaseFiles() const;
    void startSnapshot();
    bool startSharedSnapshot(Connection& reader);
    std::shared_ptr<void> tryExclusive(int kind, int64_t id);

    sqlite3* handle() const { return db_; }
    const std::string& path() const { return path_; }

  private:
    sqlite3* db_ = nullptr;
    std::string path_;
    std::list<SqlFunction> functions_;  // stable addresses for sqlite's user data
};

// Raises DatabaseError with sqlite's own message and code for a failed call.
[[noreturn]] void throwSqliteError(sqlite3* db, int rc);

}  // namespace hostdb
