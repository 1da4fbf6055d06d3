#pragma once
#include <QString>
#include <memory>

#include "hostdb/Connection.h"

namespace host {

struct SessionOptions {
    QString sqlitePath;
    QString pgConnInfo;
    bool pg = false;  // PostgreSQL, even with an empty string (libpq's PG* variables)
    QString language = "1";
    long long company = 1;
    QString user = "CONTADOR";
};

// The host's side of the session: the open connection handed to the module and
// the session parameter rows it writes before each DBSync.
class HostSession {
  public:
    static std::unique_ptr<HostSession> open(const SessionOptions& options);
    void writeSessionParameters();
    void* handle() { return connection_.get(); }
    QString description() const;

  private:
    SessionOptions options_;
    std::unique_ptr<hostdb::Connection> connection_;
};

}  // namespace host
