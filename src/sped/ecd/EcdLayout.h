#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "sped/Layout.h"

namespace sped::ecd {

// One ECD layout: its registers' fields (Layout) and the switches of the run
// that differ between layouts.
struct EcdLayout : Layout {
    std::string version;  // COD_VER_LC of I010

    bool periodGate = true;              // periods before 2014 refused
    bool consolidatedBranchList = true;  // scratch key 4
    bool parentAccountLists = true;      // scratch keys 5 and 6
    bool dreBalances = true;             // SALDO_CONTA_DRE into keys 20 and 21
    bool previousPeriodJ005 = true;      // the J005 row of the closing a year earlier
    bool lateEntries = true;             // I200/I250 of the computation's late entries
    bool historyByItem = true;           // ENVIA_NUM_LANC_ECD honoured in I075/I250
    bool inactiveAccounts = true;        // account queries take inactive accounts too
    bool monthsFromStart = true;         // the first I150 month starts at the period start
};

const EcdLayout& layout900();
// The layout of a version label ("9.00"); nullptr when there is none here yet.
const EcdLayout* findLayout(std::string_view version);

}  // namespace sped::ecd
