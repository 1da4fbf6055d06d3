#pragma once
#include <optional>
#include <string>
#include <vector>

#include "hostdb/Date.h"
#include "sped/ecf/EcfContext.h"

namespace sped::ecf {

// One row of a K030/L030 period list.
struct EcfPeriod {
    hostdb::Date dtIni;
    hostdb::Date dtFin;
    std::string perApur;  // "A00", "A01".."A12", "T01".."T04"

    bool operator==(const EcfPeriod&) const = default;
};

// How the rows of a period list are dated and when they are present. Layouts
// 5 and later share one rule; the older layouts (whole quarters, rows present
// whatever months the period covers, or only the end month looked at) are to
// be added here as further styles.
enum class PeriodStyle {
    Partial,  // rows present when the period touches their months, clipped to it
};

// The rows of the quarter (1..4) or the month (1..12, 0 for the whole period)
// for a computation period; empty when the period does not touch them.
std::optional<EcfPeriod> quarterRow(int quarter, const hostdb::Date& start, const hostdb::Date& end,
                                    PeriodStyle style = PeriodStyle::Partial);
std::optional<EcfPeriod> monthRow(int month, const hostdb::Date& start, const hostdb::Date& end,
                                  PeriodStyle style = PeriodStyle::Partial);

// Every row lies inside the computation period (the layout's rule for K030,
// L030 and M030): a row starts on its quarter's first day or the period
// start, whichever is later, and ends on its own last day or the period end,
// whichever is earlier. The year and the months of an annual computation
// accumulate from the period start.

// K030: quarters for the quarterly form (or annual with taxation form 2);
// for the annual form otherwise A00 and the months of monthly reduction
// balances ('B'); nothing unless the taxation form keeps the books
// (EcfHeader::taxFormCondition). Ordered by PER_APUR.
std::vector<EcfPeriod> k030Periods(const EcfHeader& h, PeriodStyle style = PeriodStyle::Partial);

// L030: the K030 quarters only under quarterly taxation 'R'; A00 for the
// annual form (taxation form other than 2) and its months only with monthly
// reduction balances 'B'. Ordered by PER_APUR.
std::vector<EcfPeriod> l030Periods(const EcfHeader& h, PeriodStyle style = PeriodStyle::Partial);

// M030: as L030, the quarters whatever the quarterly taxation, under the
// taxation-form condition. Ordered by PER_APUR.
std::vector<EcfPeriod> m030Periods(const EcfHeader& h);

}  // namespace sped::ecf
