#pragma once
#include <cstdint>

#include "sped/Layout.h"
#include "sped/SpedWriter.h"

namespace sped {

struct Block9Counts {
    int64_t lines9900 = 0;   // 9900 lines, its own included
    int64_t totalLines = 0;  // the whole file, as 9999 gives it
};

// Block 9 of either file, written after every other block: 9001, one 9900
// line per register present in the layout's order (block 9's own counted
// ahead), 9990 and 9999.
Block9Counts writeBlock9(SpedWriter& out, const Layout& layout);

}  // namespace sped
