#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace sped::ecf {

// What one ECF layout writes: the fields of each register after the register
// code, in the order of the 9900 lines, and the switches where layouts differ
// in selection rather than in fields. Records are written by field name
// (SpedRecord), so an older layout is another table, not another generator.
struct RecordFields {
    std::string_view reg;
    std::vector<std::string_view> fields;
};

struct EcfLayout {
    std::string code;                   // COD_VER of 0000 ("0010")
    std::vector<RecordFields> records;  // in the order of the 9900 lines

    // Field list of a register; empty when the layout does not write it.
    const std::vector<std::string_view>& fields(std::string_view reg) const;
    bool writes(std::string_view reg) const;
};

const EcfLayout& layout0010();
// The layout of a code ("0010"); nullptr when this program does not write it.
const EcfLayout* findEcfLayout(std::string_view code);

}  // namespace sped::ecf
