#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace sped::ecd {

// What one ECD layout writes: the fields of each register (after the register
// code) and the switches of the run that differ between layouts. The
// generator writes by field name, so a field a layout lacks is simply left
// out and an older layout is a different table rather than another generator.
struct RecordFields {
    std::string_view reg;
    std::vector<std::string_view> fields;
};

struct EcdLayout {
    std::string version;                // COD_VER_LC of I010
    std::vector<RecordFields> records;  // in the order of the 9900 lines

    bool periodGate = true;              // periods before 2014 refused
    bool consolidatedBranchList = true;  // scratch key 4
    bool parentAccountLists = true;      // scratch keys 5 and 6
    bool dreBalances = true;             // SALDO_CONTA_DRE into keys 20 and 21
    bool previousPeriodJ005 = true;      // the J005 row of the closing a year earlier
    bool lateEntries = true;             // I200/I250 of the computation's late entries
    bool historyByItem = true;           // ENVIA_NUM_LANC_ECD honoured in I075/I250
    bool inactiveAccounts = true;        // account queries take inactive accounts too
    bool monthsFromStart = true;         // the first I150 month starts at the period start

    // Field list of a register; empty when the layout does not write it.
    const std::vector<std::string_view>& fields(std::string_view reg) const;
    bool writes(std::string_view reg) const;
};

const EcdLayout& layout900();
// The layout of a version label ("9.00"); nullptr when there is none here yet.
const EcdLayout* findLayout(std::string_view version);

}  // namespace sped::ecd
