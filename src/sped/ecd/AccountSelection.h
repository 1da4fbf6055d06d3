#pragma once
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "hostdb/Date.h"
#include "sped/Chart.h"

namespace sped::ecd {

class EcdContext;

// The account sets the selections build up over a run.
struct AccountSets {
    // Parents of the block-K accounts (with the J150 accounts) and of the I050 ones.
    std::set<std::string> parents5, parents6;
    // Accounts of the company mapped to a consolidated account with activity
    // (or a counterpart of an eliminated value); computed once per run.
    std::optional<std::unordered_set<int64_t>> mappedToActive;
};

// A closing of the period (J005), or the latest of the same period a year
// earlier (`anterior`).
struct J005Row {
    hostdb::Date inicio, fim, encerramento;
    bool anterior = false;
};
std::vector<J005Row> j005Rows(EcdContext& ctx);

// Active result accounts under the level condition (J150 rows).
std::vector<const Account*> j150Accounts(const EcdContext& ctx);
const std::unordered_set<int64_t>& mappedToActiveConsolidated(EcdContext& ctx);
std::vector<const Account*> k200Accounts(EcdContext& ctx);
std::vector<const Account*> i050Accounts(EcdContext& ctx);
// Fills the parent lists (key 5) and the DRE balances the layout asks for.
void prepareLists(EcdContext& ctx);

}  // namespace sped::ecd
