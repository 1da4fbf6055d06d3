#pragma once
#include <string_view>
#include <vector>

namespace sped {

// The fields of one register (after the register code).
struct RecordFields {
    std::string_view reg;
    std::vector<std::string_view> fields;
};

// What one layout of a SPED file writes: the fields of each register, in the
// order of the 9900 lines. Records are written by field name (SpedRecord), so
// a field a layout lacks is simply left out and an older layout is another
// table rather than another generator.
struct Layout {
    std::vector<RecordFields> records;

    // Field list of a register; empty when the layout does not write it.
    const std::vector<std::string_view>& fields(std::string_view reg) const;
    bool writes(std::string_view reg) const;
};

}  // namespace sped
