#include "hostdb/demo/DemoTaxBooks.h"

namespace hostdb::demo {

void addDemoEcfData(Connection&, const DemoOptions&) {}

}  // namespace hostdb::demo
