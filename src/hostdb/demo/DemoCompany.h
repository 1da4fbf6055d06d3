#pragma once
#include <cstdint>

#include "hostdb/Connection.h"

namespace hostdb::demo {

// The closed year of the demo that the host and the command line build by
// default: one that both generators serve (ECD 9.00 from 2020, ECF 0010 from
// 2023), so that a new user can generate both files from it.
inline constexpr int kDemoClosedYear = 2023;

struct DemoOptions {
    // Ordinary journal items over the two years (closing entries come on top).
    int64_t items = 6000;
    uint64_t seed = 1;
    // The first of the two fiscal years: closed computation for it, open one for the next.
    int firstYear = 2022;
    // Size of the books, for benchmarks; the defaults give the demo itself.
    // Accounts of each head company's chart: 0 keeps the demo's chart; more
    // adds analytic accounts beside the ones the journal posts to, which then
    // share its items.
    int accounts = 0;
    // Active branches of the head company besides its head office (at least 2;
    // each one beyond the demo's two is a branch company of its own).
    int branches = 2;
    // Every item in the head company's closed year; the other years and the
    // second company get no items.
    bool closedYearOnly = false;
    // The journal and its daily totals go into a server database with COPY;
    // false inserts them row by row (the same rows, more slowly).
    bool bulkLoad = true;
};

struct DemoSummary {
    int64_t entries = 0;      // journal entries, closing entries included
    int64_t items = 0;        // their items
    int64_t balanceRows = 0;  // SALDO_CONTA rows
};

// Company codes of the demo, for tests and examples.
inline constexpr int64_t kEmpresaMatriz = 1;        // head company, books "G", two branches
inline constexpr int64_t kEmpresaFilialCentro = 2;  // branch company of the head
inline constexpr int64_t kEmpresaFilialSul = 3;     // branch company of the head
inline constexpr int64_t kEmpresaConsolidada = 4;   // second head company, consolidated
inline constexpr int64_t kEmpresaColigada = 5;      // affiliate linked to the head company
inline constexpr const char* kUsuarioDemo = "CONTADOR";

// Fills a database that already holds the schema and the reference data with
// the demo companies, their books and their computations, in one transaction
// (the caller's, when one is open). Same options, same database.
DemoSummary buildDemo(Connection& connection, const DemoOptions& options = {});

}  // namespace hostdb::demo
