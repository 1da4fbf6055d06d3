#pragma once
#include <memory>
#include <string>
#include <vector>

#include "hostdb/Connection.h"

struct pg_conn;
struct pg_cancel;

namespace hostdb {

// A statement whose rows are still arriving from the server. Before any other
// command the connection asks it to read the rest into its own buffer, so a
// query can be read row by row (memory does not grow with the result) and
// still run other statements while it is open.
class PgRowStream {
  public:
    virtual void spill() = 0;

  protected:
    ~PgRowStream() = default;
};

// The schemas the host database is split into; search_path lists them in this order.
extern const std::vector<std::string> kPgSchemas;

// The server backend: one libpq session. The connection string may be empty or
// partial, libpq then fills the rest from PGHOST, PGPORT, PGUSER, PGPASSWORD,
// PGDATABASE (and ~/.pgpass), so a password need not appear anywhere visible.
class PgConnection : public Connection {
  public:
    explicit PgConnection(const std::string& conninfo);
    ~PgConnection() override;

    Backend backend() const override { return Backend::Postgres; }
    std::string placeholder(int number) const override { return "$" + std::to_string(number); }
    std::unique_ptr<Statement> prepareRaw(const std::string& sql) override;
    void executeScript(const std::string& sql) override;

    void startTransaction() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;

    int64_t nextValue(const std::string& sequence) override;
    void createSequence(const std::string& sequence, int64_t start = 1) override;
    // C++ cannot run inside the server: the function must already exist there
    // (the schema creates it). Checks that it does, so a missing one fails at
    // start-up with a clear message instead of at the first query that calls it.
    void registerFunction(const std::string& name, int argCount, SqlFunction fn) override;
    std::unique_ptr<Connection> openReader() const override;
    void interrupt() override;
    void startSnapshot();
    bool startSharedSnapshot(Connection& reader);
    std::shared_ptr<void> tryExclusive(int kind, int64_t id);

    // Creates the host schemas that are missing (used when building a database).
    void createSchemas();

    pg_conn* handle() const { return conn_; }
    // The connection string with the password left out, for messages and logs.
    const std::string& safeConnInfo() const { return safeInfo_; }

    // Internal to the statements of this connection.
    std::string newStatementName();
    void releaseStatement(std::string name);
    void syncSession();
    void settle() const;  // the connection free for a new command
    void streamStarted(PgRowStream* s) { stream_ = s; }
    void streamEnded(PgRowStream* s) {
        if (stream_ == s) stream_ = nullptr;
    }
    void command(const std::string& sql);  // a statement without parameters

  private:
    pg_conn* conn_ = nullptr;
    // Made by the owning thread when connecting, so another thread can
    // interrupt without touching the connection itself.
    pg_cancel* cancel_ = nullptr;
    mutable PgRowStream* stream_ = nullptr;
    std::string safeInfo_;
    std::string conninfo_;  // as given, for another session (never shown)
    unsigned long statementCounter_ = 0;
    std::vector<std::string> toDeallocate_;
    SessionState synced_;
    bool sessionSynced_ = false;
};

// Opens a PostgreSQL session as a Connection (the server branch of openDatabase).
std::unique_ptr<Connection> openPgConnection(const std::string& conninfo);

// The connection string without any password, in "key=value" form.
std::string redactConnInfo(const std::string& conninfo);
// True when the connection string carries a password anywhere: its own
// keyword (key=value or URI form), a connection string or URI given as the
// value of another keyword (dbname), or the service file section it names.
bool connInfoHasPassword(const std::string& conninfo);
// True for a password inside another value (never a legitimate use).
bool connInfoHasNestedPassword(const std::string& conninfo);

// Waits a session gives up on, unless its settings say otherwise (the
// connection string's connect_timeout or PGCONNECT_TIMEOUT; lock_timeout set
// for the role, the database or in the options / PGOPTIONS).
inline constexpr int kDefaultConnectTimeoutSeconds = 15;
inline constexpr int kDefaultLockTimeoutSeconds = 30;
// A message with every "password=..." it may echo removed.
std::string redactPassword(std::string text);

}  // namespace hostdb
