#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "hostdb/Connection.h"
#include "hostdb/Query.h"

namespace hostdb {
class PgConnection;
}

namespace hostdb::demo {

// Many rows of one table: the values come in the order of the columns given
// at construction. An INSERT prepared once; on a server with `bulk`, the
// rows go in with COPY instead (sent before the session's next statement).
class Inserter {
  public:
    Inserter(Connection& connection, const std::string& table, std::vector<std::string> columns,
             bool bulk = true);
    void insert(const std::vector<Value>& values);

  private:
    std::vector<std::string> columns_;
    Query query_;
    PgConnection* server_ = nullptr;
    int copyTarget_ = -1;
};

using Row = std::vector<std::pair<std::string, Value>>;

// A single row, for the small tables.
void insertRow(Connection& connection, const std::string& table, const Row& row);

// Moves a sequence past keys the demo assigned itself, so the next value the
// module takes does not collide with them.
void advanceSequence(Connection& connection, const std::string& sequence, int64_t lastUsed);

// Amount in integer cents as the database keeps it.
inline Value money(int64_t cents) {
    return Value(static_cast<double>(cents) / 100.0);
}

}  // namespace hostdb::demo
