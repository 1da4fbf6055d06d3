/*
 * Formats amounts into the named fields of a record and passes the finished line to the writer in
 * layout order.
 */
#include "sped/SpedRecord.h"

#include "sped/NumberFormat.h"

namespace sped {

SpedRecord& SpedRecord::setAmount(std::string_view name, Decimal v) {
    return set(name, formatGeneral(v));
}

SpedRecord& SpedRecord::setFixed(std::string_view name, Decimal v, int decimals) {
    return set(name, formatFixed(v, decimals));
}

// The sign goes into the indicator alone: -12 gives 12 with C, and zero gives D.
SpedRecord& SpedRecord::setBalance(std::string_view value, std::string_view indicator, Decimal v) {
    set(value, formatGeneral(v.abs()));
    return set(indicator, indicatorOf(v));
}

void SpedRecord::write(SpedWriter& out) {
    out.begin(reg_);
    for (size_t i = 0; i < values_.size(); ++i) {
        if (multi_[i])
            out.multiline(values_[i]);
        else
            out.text(values_[i]);
        // Reset so a field left unset on the next line comes out empty.
        values_[i].clear();
        multi_[i] = false;
    }
    out.end();
}

}  // namespace sped
