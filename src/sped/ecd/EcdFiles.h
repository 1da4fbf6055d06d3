#pragma once
#include <cstdint>
#include <string>

#include "util/OutputFile.h"

namespace sped::ecd {

struct EcdTotals {
    int64_t totalLines = 0;   // QTD_LIN_I030 and QTD_LIN_J900
    int64_t blockILines = 0;  // QTD_LIN_I990
};

// Copies the work file (read through its descriptor) to `stamped` with the
// placeholders of I030, J900 and I990 replaced, each in the record that
// carries it. Throws on any file error; the caller installs `stamped`.
void substituiTotalizadores(const util::WorkFile& work, util::WorkFile& stamped,
                            const EcdTotals& totals);

}  // namespace sped::ecd
