/*
 * Appends two modulo-11 check digits to a CNPJ or CPF base, the second computed over the first as
 * well.
 */
#include "hostdb/demo/DemoRandom.h"

namespace hostdb::demo {

namespace {
// The weights' count sets how many digits are read. For 111444777 with weights 10 to 2, the sum is
// 162, rest 8, digit 3.
char checkDigit(const std::string& digits, const std::vector<int>& weights) {
    int sum = 0;
    for (size_t i = 0; i < weights.size(); ++i) sum += (digits[i] - '0') * weights[i];
    int rest = sum % 11;
    return static_cast<char>('0' + (rest < 2 ? 0 : 11 - rest));
}
}  // namespace

std::string cnpjWithCheckDigits(const std::string& twelveDigits) {
    std::string s = twelveDigits;
    s += checkDigit(s, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
    s += checkDigit(s, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
    return s;
}

std::string cpfWithCheckDigits(const std::string& nineDigits) {
    std::string s = nineDigits;
    s += checkDigit(s, {10, 9, 8, 7, 6, 5, 4, 3, 2});
    s += checkDigit(s, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2});
    return s;
}

}  // namespace hostdb::demo
