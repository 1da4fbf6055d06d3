/*
 * Formats document numbers and reads decimal numbers typed as text. The routines on string_view do
 * the work: they trim or strip the text, test whether its digits fit a mask and fill the mask, and
 * a text that does not fit comes back trimmed rather than as an error. The functions ending in
 * Value wrap them for database values and settle what null gives. No state is kept between calls.
 * The same rules are written again as SQL in PgFunctions.cpp, so a change to a mask or a test here
 * belongs there too.
 */
#include "hostdb/routines/Formatacao.h"

#include "util/Text.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace hostdb::routines {
namespace {

// Compares with the plain ASCII range, so the result does not depend on the locale and a negative
// char, such as a byte of an accented letter in UTF-8, is simply not a digit.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The result is a view into the caller's buffer, valid only while that buffer lives. A text of
// nothing but blanks gives an empty view. The four characters removed are the same ones the SQL
// functions pass to btrim.
std::string_view trim(std::string_view s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

using util::upper;

// Fills '#' of the mask with the digits in order; the caller checks the count.
std::string applyMask(std::string_view mask, std::string_view digits) {
    std::string out;
    // Moves on only at a '#', so it counts the characters used, not the position in the mask:
    // "##.###.###-#" with "12345678X" gives "12.345.678-X". With fewer characters than '#' signs
    // it would index past the end of the view.
    size_t d = 0;
    for (char m : mask) out += m == '#' ? digits[d++] : m;
    return out;
}

// The number of characters a mask consumes, which is how a registration finds its mask:
// "######-##" takes 8.
size_t maskDigits(std::string_view mask) {
    return static_cast<size_t>(std::count(mask.begin(), mask.end(), '#'));
}

// Restores leading zeros that were lost, for example when the number was kept in a numeric column.
// With width 11, "1234567890" becomes "01234567890" and then "012.345.678-90".
std::string padded(std::string_view text, size_t width, std::string_view mask) {
    std::string digits = SO_NUMERO(text);
    // Must come before the padding: the sizes are unsigned, so width - digits.size() would wrap to
    // a huge count for a text with too many digits.
    if (digits.empty() || digits.size() > width) return std::string(trim(text));
    digits.insert(0, width - digits.size(), '0');
    return applyMask(mask, digits);
}

// State registration masks by state and number of digits.
struct IeMask {
    const char* uf;
    const char* mask;
};
// A state may have several rows as long as their digit counts differ, as BA has with 8 and 9; of
// two rows with the same state and count, only the first would be used. The CASE in the SQL
// FORMATA_RG_INSCRICAO holds the same masks.
constexpr IeMask kIeMasks[] = {
    {"AC", "##.###.###/###-##"},  {"AL", "#########"},        {"AP", "#########"},
    {"AM", "##.###.###-#"},       {"BA", "######-##"},        {"BA", "#######-##"},
    {"CE", "########-#"},         {"DF", "##.######.###-##"}, {"ES", "########-#"},
    {"GO", "##.###.###-#"},       {"MA", "########-#"},       {"MT", "##########-#"},
    {"MS", "##.###.###-#"},       {"MG", "###.###.###/####"}, {"PA", "##-######-#"},
    {"PB", "########-#"},         {"PR", "########-##"},      {"PE", "#######-##"},
    {"PE", "##.#.###.#######-#"}, {"PI", "########-#"},       {"RJ", "##.###.##-#"},
    {"RN", "##.###.###-#"},       {"RN", "##.#.###.###-#"},   {"RS", "###/#######"},
    {"RO", "#############-#"},    {"RR", "########-#"},       {"SC", "###.###.###"},
    {"SP", "###.###.###.###"},    {"SE", "########-#"},       {"TO", "########-#"},
    {"TO", "##.##.######-#"},
};

}  // namespace

// Signs and decimal separators are dropped like any other character, so "-1.50" gives "150". A
// text without digits gives an empty string.
std::string SO_NUMERO(std::string_view text) {
    std::string out;
    for (char c : text)
        if (isDigit(c)) out += c;
    return out;
}

std::string FORMATA_CNPJ(std::string_view text) {
    return padded(text, 14, "##.###.###/####-##");
}

std::string FORMATA_CPF(std::string_view text) {
    return padded(text, 11, "###.###.###-##");
}

// Type J takes the state registration path; any other type, blank included, is handled as an
// identity card. Whatever fits no known form is returned trimmed, so unusual input is kept and not
// lost.
std::string FORMATA_RG_INSCRICAO(std::string_view inscricao, std::string_view tipoPessoa,
                                 std::string_view uf) {
    std::string_view t = trim(inscricao);
    // The exempt word is matched in any case but returned as typed. Leaving here on an empty text
    // is also what makes t.front() valid further down.
    if (t.empty() || upper(t) == "ISENTO") return std::string(t);
    std::string digits = SO_NUMERO(t);
    std::string tipo = upper(trim(tipoPessoa));
    if (tipo != "J") {
        // Identity cards end in a digit or in the check letter X.
        std::string rg = upper(t);
        // Only these three separators are removed, so a slash or any other letter stays in rg and
        // fails the test below. Upper case was applied first so that a final "x" also counts as
        // the check letter.
        rg.erase(std::remove_if(rg.begin(), rg.end(),
                                [](char c) { return c == '.' || c == '-' || c == ' '; }),
                 rg.end());
        // The size test has to come first: a text such as "--" leaves rg empty, and end() - 1 and
        // back() need at least one character.
        bool fits = rg.size() == 9 && std::all_of(rg.begin(), rg.end() - 1, isDigit) &&
                    (isDigit(rg.back()) || rg.back() == 'X');
        return fits ? applyMask("##.###.###-#", rg) : std::string(t);
    }
    // Other letters than the rural producer's leading P mean a text we do not know.
    std::string state = upper(trim(uf));
    bool rural = state == "SP" && (t.front() == 'P' || t.front() == 'p');
    // The cast to unsigned char is required because std::isalpha is undefined for negative values
    // other than EOF, which bytes of accented text can be.
    size_t letters = static_cast<size_t>(std::count_if(
        t.begin(), t.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }));
    if (letters > (rural ? 1u : 0u)) return std::string(t);
    // The P is not among the digits and is put back in upper case: "p123456789012" gives
    // "P-12345678.9/012".
    if (rural)
        return digits.size() == 12 ? "P-" + applyMask("########.#/###", digits) : std::string(t);
    // For BA, "12345678" has 8 digits and gives "123456-78", while "123456789" has 9 and gives
    // "1234567-89". No zeros are added here, so a count without a mask, or an unlisted state,
    // falls through to the trimmed text.
    for (const auto& m : kIeMasks)
        if (state == m.uf && maskDigits(m.mask) == digits.size()) return applyMask(m.mask, digits);
    return std::string(t);
}

// Takes an optional sign, digits and at most one comma or point; anything else gives no value.
// "1,5" gives 1.5, but "1.234,56" has two separators and is refused, since thousands separators
// are not understood.
std::optional<double> SAFE_TO_NUMBER(std::string_view text) {
    std::string_view t = trim(text);
    if (t.empty()) return std::nullopt;
    std::string s(t);
    size_t start = (s[0] == '-' || s[0] == '+') ? 1 : 0;
    int separators = 0, digits = 0;
    for (size_t i = start; i < s.size(); ++i) {
        if (s[i] == ',' || s[i] == '.') {
            ++separators;
            // std::from_chars reads only a point as the decimal separator, whatever the locale.
            s[i] = '.';
        } else if (isDigit(s[i])) {
            ++digits;
        } else {
            // Also keeps out exponents and words such as "inf" and "nan", which std::from_chars
            // would accept.
            return std::nullopt;
        }
    }
    if (digits == 0 || separators > 1) return std::nullopt;
    // std::from_chars accepts a leading minus but not a plus.
    if (s[0] == '+') s.erase(0, 1);
    double value = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // A number outside the range of double sets ec and gives no value; the pointer test makes sure
    // the whole text was read.
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return value;
}

// Null stays null instead of becoming an empty text, which matches STRICT on the SQL side. The
// CNPJ and CPF wrappers follow the same rule.
Value soNumeroValue(const Value& text) {
    return text.isNull() ? Value() : Value(SO_NUMERO(text.asString()));
}

Value formataCnpjValue(const Value& text) {
    return text.isNull() ? Value() : Value(FORMATA_CNPJ(text.asString()));
}

Value formataCpfValue(const Value& text) {
    return text.isNull() ? Value() : Value(FORMATA_CPF(text.asString()));
}

// Only a null inscricao makes the result null; the type and the state are passed on without a null
// test of their own.
Value formataRgInscricaoValue(const Value& inscricao, const Value& tipoPessoa, const Value& uf) {
    if (inscricao.isNull()) return Value();
    return Value(FORMATA_RG_INSCRICAO(inscricao.asString(), tipoPessoa.asString(), uf.asString()));
}

// Values that are already numbers skip the parsing and come back through asDouble(). Text that is
// not a number gives null, as does any other type of value.
Value safeToNumberValue(const Value& text) {
    switch (text.type()) {
        case Value::Type::Integer:
        case Value::Type::Floating:
            return Value(text.asDouble());
        case Value::Type::Text: {
            auto n = SAFE_TO_NUMBER(text.asString());
            return n ? Value(*n) : Value();
        }
        default:
            return Value();
    }
}

}  // namespace hostdb::routines
