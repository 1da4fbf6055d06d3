#pragma once
#include <cmath>
#include <utility>

#include "hostdb/Connection.h"

// Internal helpers shared by the routine packages.
namespace hostdb::routines::detail {

// A routine that changes several rows runs inside the caller's transaction
// when there is one, and in its own (committed at the end) otherwise, so it
// never leaves half its work behind.
template <class F>
void atomically(Connection& c, F&& work) {
    TransactionScope t(c);
    std::forward<F>(work)();
    t.commit();
}

// Amounts have two decimals; a sum of binary floating-point values is brought
// back to whole cents so no noise reaches a caller.
inline double cents(double v) {
    double r = std::round(v * 100.0) / 100.0;
    return r == 0 ? 0.0 : r;  // no "-0"
}

}  // namespace hostdb::routines::detail
