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

// K030: quarters for the quarterly form (or annual with taxation form 2),
// months for the annual form otherwise, nothing unless the taxation form
// keeps the books (EcfHeader::taxFormCondition). Ordered by PER_APUR.
std::vector<EcfPeriod> k030Periods(const EcfHeader& h, PeriodStyle style = PeriodStyle::Partial);

// L030: the K030 quarters only under quarterly taxation 'R'; A00 for the
// annual form (taxation form other than 2) and its months only with monthly
// reduction balances 'B'. Ordered by PER_APUR.
std::vector<EcfPeriod> l030Periods(const EcfHeader& h, PeriodStyle style = PeriodStyle::Partial);

}  // namespace sped::ecf
