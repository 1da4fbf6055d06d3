#pragma once
#include <cstdint>
#include <string>

#include "sped/Decimal.h"

// Number texts of the SPED files: decimal comma, no thousands separator.
namespace sped {

// Shortest general form: at most 15 significant digits, no trailing zeros,
// no exponent, "0" for zero (never "-0"). 1234.5 -> "1234,5".
std::string formatGeneral(double value);
std::string formatGeneral(int64_t value);
std::string formatGeneral(Decimal value);

// Exactly `decimals` decimals (0..4), at least one integer digit, rounded half
// away from zero. 50.5 with 4 -> "50,5000"; 0 with 2 -> "0,00".
std::string formatFixed(Decimal value, int decimals);
std::string formatFixed(double value, int decimals);

}  // namespace sped
