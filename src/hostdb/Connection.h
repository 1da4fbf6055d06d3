#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hostdb/Value.h"

namespace hostdb {

// A prepared statement of one backend. Parameters are numbered from 1 in the
// order of first appearance of each name (see SqlParams).
class Statement {
  public:
    virtual ~Statement() = default;
    virtual void bind(int number, const Value& value) = 0;
    virtual bool step() = 0;  // runs on first call; true while a row is available
    virtual int columnCount() const = 0;
    virtual std::string columnName(int index) const = 0;
    virtual Value column(int index) const = 0;
    virtual int64_t rowsAffected() const = 0;
    virtual void reset() = 0;  // ready to run again with new binds
};

enum class Backend { Sqlite, Postgres };

// Session state the host hands over and the routines read (current company ...).
struct SessionState {
    std::optional<int64_t> company;
    std::string userName;
    int language = 1;  // 1 Portuguese, 2 Spanish, 3 English
};

// A scalar SQL function callable from statements (SQLite registers it in the
// connection; PostgreSQL gets a server-side function with the same contract).
using SqlFunction = std::function<Value(const std::vector<Value>&)>;

class Connection {
  public:
    virtual ~Connection() = default;
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    virtual Backend backend() const = 0;
    // Placeholder text of parameter number n ("?n" / "$n").
    virtual std::string placeholder(int number) const = 0;
    // Prepares SQL whose parameters are already placeholders.
    virtual std::unique_ptr<Statement> prepareRaw(const std::string& sql) = 0;
    // Runs one or more statements without parameters (DDL, scripts).
    virtual void executeScript(const std::string& sql) = 0;

    virtual void startTransaction() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;

    // Next value of a sequence; "Sequence NAME não existe!" when unknown.
    virtual int64_t nextValue(const std::string& sequence) = 0;
    virtual void createSequence(const std::string& sequence, int64_t start = 1) = 0;

    virtual void registerFunction(const std::string& name, int argCount, SqlFunction fn) = 0;

    // Another session on the same database, for reading beside this one (it
    // sees committed data only, and no session tables or functions), with
    // this session's state (company, user, language); nullptr when the
    // database cannot have one (an in-memory database). Throws when it can
    // but opening fails.
    virtual std::unique_ptr<Connection> openReader() const = 0;
    // Asks the statement running on this connection, from another thread, to
    // stop soon with an error (a long sort included). Every backend must
    // honour it: a run being abandoned waits for its second thread.
    virtual void interrupt() = 0;

    SessionState& session() { return session_; }
    const SessionState& session() const { return session_; }

    // Convenience: run a statement with named parameters, return rows changed.
    int64_t execute(const std::string& sql,
                    const std::vector<std::pair<std::string, Value>>& params = {});
    // Convenience: first column of the first row, or null.
    Value scalar(const std::string& sql,
                 const std::vector<std::pair<std::string, Value>>& params = {});

  private:
    SessionState session_;
};

// One unit of work on a connection: it joins the transaction already open on
// the connection, or owns a new one. Only an owned transaction is ended here:
// commit() commits it, and leaving the scope without commit() (an exception)
// rolls it back. A joined scope commits and rolls back nothing: the code that
// opened the transaction decides, exception or not.
class TransactionScope {
  public:
    explicit TransactionScope(Connection& c) : c_(c), owns_(!c.inTransaction()) {
        if (owns_) c_.startTransaction();
    }
    // The same, but an owned transaction is opened by `begin(c)` (a read
    // snapshot, say) instead of a plain one.
    template <class Begin>
    TransactionScope(Connection& c, Begin&& begin) : c_(c), owns_(!c.inTransaction()) {
        if (owns_) std::forward<Begin>(begin)(c_);
    }
    ~TransactionScope() {
        if (owns_ && !done_ && c_.inTransaction()) {
            try {
                c_.rollback();
            } catch (...) {
            }
        }
    }
    void commit() {
        if (owns_ && !done_) c_.commit();
        done_ = true;
    }
    bool owns() const { return owns_; }
    TransactionScope(const TransactionScope&) = delete;
    TransactionScope& operator=(const TransactionScope&) = delete;

  private:
    Connection& c_;
    const bool owns_;
    bool done_ = false;
};

// The older name, kept for the code written against it.
using Transaction = TransactionScope;

}  // namespace hostdb
