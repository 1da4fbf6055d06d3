#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "hostdb/Connection.h"
#include "hostdb/Query.h"

namespace hostdb::demo {

// One INSERT prepared once and run for many rows: the values come in the order
// of the columns given at construction.
class Inserter {
  public:
    Inserter(Connection& connection, const std::string& table, std::vector<std::string> columns);
    void insert(const std::vector<Value>& values);

  private:
    std::vector<std::string> columns_;
    Query query_;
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
