/*
 * Converts doubles and text to whole ten-thousandths and rounds such amounts, using integer
 * arithmetic for parsing and rounding so that no binary fraction enters the result.
 */
#include "sped/Decimal.h"

#include <cmath>

#include <stdexcept>
#include "hostdb/routines/ValorExato.h"

namespace sped {

Decimal Decimal::fromDouble(double value) {
    // From the decimal the double stands for, not from value x 10^4 (which
    // loses the cents of amounts of some hundred billion and more).
    return fromUnits(hostdb::routines::UNIDADES_VALOR(value));
}

Decimal Decimal::parse(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    // The sign is kept apart and applied last, so that "-0,5" is not lost in a whole part of 0.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int64_t whole = 0;
    int digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
        whole = whole * 10 + (text[i] - '0');
    int64_t frac = 0;
    int fracDigits = 0;
    if (i < text.size() && (text[i] == ',' || text[i] == '.')) {
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
            // Digits past the fourth are read but dropped, not rounded: "1,23456" gives 12345
            // units.
            if (fracDigits < kScale) {
                frac = frac * 10 + (text[i] - '0');
                ++fracDigits;
            }
        }
    }
    while (i < text.size() && text[i] == ' ') ++i;
    // Digits on either side of the separator count, so ",5" and "5," pass, while a lone sign or
    // trailing text throws.
    if (digits == 0 || i != text.size())
        throw std::invalid_argument("Valor numérico inválido: " + text);
    for (; fracDigits < kScale; ++fracDigits) frac *= 10;
    int64_t units = whole * kUnit + frac;
    return fromUnits(negative ? -units : units);
}

Decimal Decimal::rounded(int decimals) const {
    if (decimals >= kScale) return *this;
    int64_t step = 1;
    for (int i = decimals; i < kScale; ++i) step *= 10;
    int64_t magnitude = units_ < 0 ? -units_ : units_;
    // Integer division cuts towards zero, hence the work on the magnitude: to two decimals, 12350
    // units become (12350 + 50) / 100 * 100 = 12400, and -12350 becomes -12400.
    int64_t r = (magnitude + step / 2) / step * step;
    return fromUnits(units_ < 0 ? -r : r);
}

}  // namespace sped
