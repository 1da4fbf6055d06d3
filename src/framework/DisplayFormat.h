#pragma once
#include <QString>

#include "hostdb/Value.h"

namespace framework {

// Text of a value as windows show it: dates "dd/mm/yyyy", numbers with a
// decimal comma. A display format such as ",0.00" (thousands separator, two
// decimals) or "0.0000" applies to numbers.
QString formatValue(const hostdb::Value& value, const QString& displayFormat = {});
QString formatNumber(double value, const QString& displayFormat);

// "1.234,56" or "1234.56" -> 1234.56; throws std::runtime_error with the
// user's message when the text is not a number.
double parseDecimal(const QString& text);

}  // namespace framework
