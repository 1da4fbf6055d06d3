#include "hostdb/routines/SqlFunctions.h"

namespace hostdb::routines {

void registerSqlFunctions(Connection&) {}

}  // namespace hostdb::routines
