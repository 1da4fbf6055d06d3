#include "sped/NumberFormat.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace sped {

namespace {

// Drops trailing zeros of the fraction and a bare separator.
void trimFraction(std::string& s) {
    auto sep = s.find(',');
    if (sep == std::string::npos) return;
    size_t end = s.size();
    while (end > sep + 1 && s[end - 1] == '0') --end;
    if (end == sep + 1) --end;
    s.resize(end);
}

std::string unitsText(int64_t units, int decimals) {
    // units are ten-thousandths; decimals 0..4
    bool negative = units < 0;
    uint64_t magnitude = negative ? uint64_t(0) - uint64_t(units) : uint64_t(units);
    uint64_t whole = magnitude / Decimal::kUnit;
    uint64_t frac = magnitude % Decimal::kUnit;
    std::string s = std::to_string(whole);
    if (decimals > 0) {
        const char digits[4] = {
            static_cast<char>('0' + frac / 1000), static_cast<char>('0' + frac / 100 % 10),
            static_cast<char>('0' + frac / 10 % 10), static_cast<char>('0' + frac % 10)};
        s += ',';
        s.append(digits, static_cast<size_t>(decimals));
    }
    if (negative && magnitude != 0) s.insert(s.begin(), '-');
    return s;
}

}  // namespace

std::string formatGeneral(double value) {
    if (!std::isfinite(value)) return "0";
    if (value == 0) return "0";
    // Amounts of at most four decimals (nearly all): when the double is the
    // nearest one to units / 10^4, its 15 significant digits are exactly
    // those units, so the exact text is the same without printf.
    if (std::fabs(value) < 1e10) {
        int64_t units = std::llround(value * static_cast<double>(Decimal::kUnit));
        if (static_cast<double>(units) / static_cast<double>(Decimal::kUnit) == value)
            return formatGeneral(Decimal::fromUnits(units));
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    std::string s = buf;
    if (s.find('e') != std::string::npos) {
        // Very large or very small: the same 15 significant digits in plain
        // notation, as the layout has no exponent form.
        std::snprintf(buf, sizeof buf, "%.14e", value);
        std::string m = buf;
        bool negative = m[0] == '-';
        if (negative) m.erase(0, 1);
        auto e = m.find('e');
        int exponent = std::stoi(m.substr(e + 1));
        std::string digits = m.substr(0, 1) + m.substr(2, e - 2);  // 15 digits
        std::string plain;
        if (exponent >= 0) {
            if (exponent + 1 >= static_cast<int>(digits.size()))
                plain = digits + std::string(exponent + 1 - digits.size(), '0');
            else
                plain = digits.substr(0, exponent + 1) + "." + digits.substr(exponent + 1);
        } else {
            plain = "0." + std::string(-exponent - 1, '0') + digits;
        }
        s = (negative ? "-" : "") + plain;
    }
    for (char& c : s)
        if (c == '.') c = ',';
    trimFraction(s);
    if (s == "-0") s = "0";
    return s;
}

std::string formatGeneral(int64_t value) {
    return std::to_string(value);
}

std::string formatGeneral(Decimal value) {
    std::string s = unitsText(value.units(), Decimal::kScale);
    trimFraction(s);
    return s;
}

std::string formatFixed(Decimal value, int decimals) {
    if (decimals < 0) decimals = 0;
    if (decimals > Decimal::kScale) decimals = Decimal::kScale;
    return unitsText(value.rounded(decimals).units(), decimals);
}

std::string formatFixed(double value, int decimals) {
    return formatFixed(Decimal::fromDouble(value), decimals);
}

}  // namespace sped
