#include "hostdb/routines/ValorExato.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace hostdb::routines {

int64_t UNIDADES_VALOR(double value) {
    if (!std::isfinite(value)) throw std::invalid_argument("Valor numérico inválido");
    // Below 10^11 the product is within a quarter unit of the whole number of
    // units, so rounding it is exact and quicker than going through text.
    if (std::fabs(value) < 1e11) return std::llround(value * 10000.0);
    if (std::fabs(value) >= 9.2e14)
        throw std::invalid_argument("Valor fora do limite suportado: acima de 9,2 × 10^14");
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    const char* p = buf;
    bool negative = false;
    if (p < r.ptr && *p == '-') {
        negative = true;
        ++p;
    }
    int64_t units = 0;
    for (; p < r.ptr && *p != '.'; ++p) units = units * 10 + (*p - '0');
    int decimals = 0;
    bool roundUp = false;
    if (p < r.ptr && *p == '.') {
        for (++p; p < r.ptr; ++p, ++decimals) {
            if (decimals < 4) {
                units = units * 10 + (*p - '0');
            } else {
                roundUp = decimals == 4 && *p >= '5';
                break;
            }
        }
    }
    for (; decimals < 4; ++decimals) units *= 10;
    if (roundUp) ++units;
    return negative ? -units : units;
}

}  // namespace hostdb::routines
