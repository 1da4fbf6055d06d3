#pragma once
#include <cstdint>

namespace hostdb::routines {

// A stored amount in ten-thousandths, exactly: the decimal the double was
// read from (its shortest text that reads back as the same double), rounded
// half away from zero at the fourth decimal. Multiplying the double by 10^4
// instead loses the cents of amounts above a few hundred billion. Throws
// std::invalid_argument for a value that is not finite or does not fit.
int64_t UNIDADES_VALOR(double value);

}  // namespace hostdb::routines
