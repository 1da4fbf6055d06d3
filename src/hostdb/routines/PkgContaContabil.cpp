#include "hostdb/routines/PkgContaContabil.h"

namespace hostdb::routines::PkgContaContabil {

std::optional<int> NIVEL(std::string_view classificacao) {
    int parts = 0;
    bool inPart = false;
    for (char c : classificacao) {
        if (c == '.') {
            inPart = false;
        } else if (c != ' ' && c != '\t' && !inPart) {
            inPart = true;
            ++parts;
        }
    }
    if (parts == 0) return std::nullopt;
    return parts;
}

}  // namespace hostdb::routines::PkgContaContabil
