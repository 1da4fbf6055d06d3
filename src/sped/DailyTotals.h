#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "hostdb/Connection.h"
#include "hostdb/Date.h"
#include "hostdb/Value.h"

namespace sped {

// Whole ten-thousandths of an amount read from the database: the conversion
// the database function UNIDADES_VALOR makes, for sums added up here.
int64_t unitsOf(const hostdb::Value& amount);

// One row of the dated totals (SALDO_CONTA), amounts in units.
struct DailyTotal {
    int64_t account = 0;
    size_t bucket = 0;  // k: the days from edges[k-1] to the day before edges[k]
    bool head = false;  // the head office's, not a branch's
    int64_t debit = 0;
    int64_t credit = 0;
};

// Every dated total of the company's accounts, on the branches of the scratch
// list `branchKey`, from edges.front() to the day before edges.back(), in no
// particular order. On SQLite the balance engines add these up themselves:
// grouping there calls a function for each amount and needs a pass for each
// period, three times the work of one plain pass.
void readDailyTotals(hostdb::Connection& c, int64_t company, int branchKey,
                     const std::vector<hostdb::Date>& edges,
                     const std::function<void(const DailyTotal&)>& each);

}  // namespace sped
