#pragma once
#include <vector>

#include "hostdb/Dataset.h"

namespace framework {

// Writes the pending changes of several record sets in one transaction: all
// or none. Rows being edited are posted first. On failure the transaction is
// rolled back, every set keeps its edits (to be mended and saved again) and
// the error goes on to the caller; on success every cache is cleared.
void gravaRegistros(hostdb::Connection& db, const std::vector<hostdb::Dataset*>& registros);

}  // namespace framework
