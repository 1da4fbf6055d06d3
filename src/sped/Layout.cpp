/*
 * Finds registers by scanning the layout's records in order; the first match decides.
 */
#include "sped/Layout.h"

namespace sped {

const std::vector<std::string_view>& Layout::fields(std::string_view reg) const {
    // Static because the function returns a reference to it.
    static const std::vector<std::string_view> none;
    for (const auto& r : records)
        if (r.reg == reg) return r.fields;
    return none;
}

bool Layout::writes(std::string_view reg) const {
    for (const auto& r : records)
        if (r.reg == reg) return true;
    return false;
}

}  // namespace sped
