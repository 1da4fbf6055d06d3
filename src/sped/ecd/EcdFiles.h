#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "hostdb/Date.h"

namespace sped::ecd {

// The three files of a run: written to `work`, copied with the totals filled
// in to `stamped`, which then takes the place of `final`. Always three
// distinct names, so reading one never truncates another.
struct EcdFileNames {
    std::string work;
    std::string stamped;
    std::string final;
};
EcdFileNames ecdFileNames(const std::string& finalName, const hostdb::DateTime& now);

struct EcdTotals {
    int64_t totalLines = 0;   // QTD_LIN_I030 and QTD_LIN_J900
    int64_t blockILines = 0;  // QTD_LIN_I990
};

// Copies the work file to the stamped file with the placeholders of I030,
// J900 and I990 replaced (each in the record that carries it), replaces the
// final file with it and removes the work file. Throws on any file error.
// `check`, when given, reads the completed copy before it replaces the final
// file; when it throws, the copy is removed, the final file is left as it was
// and the work file stays for inspection.
void substituiTotalizadores(const EcdFileNames& names, const EcdTotals& totals,
                            const std::function<void(const std::string&)>& check = {});

}  // namespace sped::ecd
