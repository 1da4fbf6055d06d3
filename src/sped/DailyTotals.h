#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "hostdb/Connection.h"
#include "hostdb/Date.h"

namespace sped {

// Dated totals (SALDO_CONTA) of one account, day bucket and side (head
// office or branches), amounts in units.
struct DailyTotal {
    int64_t account = 0;
    size_t bucket = 0;  // k: the days from edges[k-1] to the day before edges[k]
    bool head = false;  // the head office's, not the branches'
    int64_t debit = 0;
    int64_t credit = 0;
    int64_t rows = 0;  // dated totals added up in this one
};

// The dated totals of the company's accounts on the branches of the scratch
// list `branchKey`, from edges.front() to the day before edges.back(), in no
// particular order, in one pass whatever the number of buckets (the edges
// may repeat: an empty bucket between). The server adds them up by account,
// bucket and side; SQLite gives them one by one, because grouping there calls
// a function for each amount and its sort costs more than adding them here.
void readDailyTotals(hostdb::Connection& c, int64_t company, int branchKey,
                     const std::vector<hostdb::Date>& edges,
                     const std::function<void(const DailyTotal&)>& each);

}  // namespace sped
