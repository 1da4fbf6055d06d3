#pragma once
#include <stdexcept>
#include <string>

namespace hostdb {

// Stops the current action without any message (the record windows rely on it).
struct Abort {};

// An error reported by the database: its own text and code, untouched, so the
// error window can translate it later.
class DatabaseError : public std::runtime_error {
  public:
    DatabaseError(const std::string& text, std::string code, int nativeCode = 0)
        : std::runtime_error(text), code_(std::move(code)), nativeCode_(nativeCode) {}
    // SQLSTATE on PostgreSQL, the symbolic result name on SQLite ("SQLITE_CONSTRAINT_UNIQUE").
    const std::string& code() const { return code_; }
    int nativeCode() const { return nativeCode_; }

  private:
    std::string code_;
    int nativeCode_;
};

// Misuse of the access layer or a value that cannot be converted.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace hostdb
