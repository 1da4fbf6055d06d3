#include "hostdb/demo/DemoTaxBooks.h"

namespace hostdb::demo {

void addDemoLalurData(Connection&, const DemoOptions&) {}

}  // namespace hostdb::demo
