#pragma once
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>

#include "hostdb/Connection.h"
#include "hostdb/Date.h"
#include "sped/Chart.h"
#include "sped/SpedWriter.h"
#include "sped/ecd/EcdLayout.h"

namespace sped::ecd {

// What the journal (I200 with its I250 lines) is made of.
struct JournalScope {
    int64_t company = 0;
    hostdb::Date start, end;                 // the period, inclusive
    std::optional<int64_t> lateComputation;  // its late entries dated outside the period too
    std::unordered_set<int64_t> branches;    // selected branches, 0 = head office
    // Put before an item's number where it stands for a history code, so the
    // two never meet in I075 (see itemHistoryPrefix).
    std::string itemCodePrefix;
};

// A prefix for the history codes made from item numbers that no history code
// of the database begins with: "L", or more "L"s while one does. Such a code
// then never equals a history's own code, whatever either holds.
std::string itemHistoryPrefix(hostdb::Connection& c);

// Writes the journal in file order (date, document, entry, item) from one
// query over the items; one entry's items are held at a time. Reads only the
// journal tables, so it may run on a connection of its own beside the rest of
// the run. Stops with std::runtime_error when `cancel` becomes true.
void writeJournal(hostdb::Connection& c, const JournalScope& scope, const EcdLayout& layout,
                  const Chart& chart, SpedWriter& out, const std::atomic<bool>* cancel = nullptr);

}  // namespace sped::ecd
