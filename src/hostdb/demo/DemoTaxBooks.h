#pragma once
#include "hostdb/Connection.h"
#include "hostdb/demo/DemoCompany.h"

namespace hostdb::demo {

// What the tax book (ECF) of the demo's computations reads beyond the
// bookkeeping, added after the companies and their books exist.
// Partners and officers, L210 lines, tax settings of the computations.
void addDemoEcfData(Connection& connection, const DemoOptions& options);
// LALUR/LACS Part A entries and Part B accounts of the closed computation.
void addDemoLalurData(Connection& connection, const DemoOptions& options);

}  // namespace hostdb::demo
