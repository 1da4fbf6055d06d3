/*
 * Turns ":name" parameters into the numbered placeholders of a backend and tells whether a text
 * holds any statement at all. Both scans lean on skipLiteral, which jumps over quoted text and
 * comments so that a colon inside them is not taken for a parameter.
 */
#include "hostdb/SqlParams.h"

#include "util/Text.h"

#include <cctype>

namespace hostdb {

std::string toUpper(std::string s) {
    return util::upper(s);
}

int ParsedSql::numberOf(const std::string& name) const {
    std::string up = toUpper(name);
    // Numbers start at 1, which leaves 0 free to mean absent.
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == up) return static_cast<int>(i) + 1;
    return 0;
}

namespace {
bool identStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool identChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Skips a quoted run or comment starting at i; returns the index after it, or i.
size_t skipLiteral(const std::string& s, size_t i) {
    char c = s[i];
    if (c == '\'' || c == '"') {
        size_t j = i + 1;
        while (j < s.size()) {
            if (s[j] == c) {
                // A doubled quote is a quote inside the text, so 'it''s :x' is skipped as one run.
                if (j + 1 < s.size() && s[j + 1] == c) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        // An unclosed quote runs to the end of the text.
        return s.size();
    }
    if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
        size_t e = s.find('\n', i);
        // The newline is not part of the comment; the caller copies it as ordinary text.
        return e == std::string::npos ? s.size() : e;
    }
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
        size_t e = s.find("*/", i + 2);
        return e == std::string::npos ? s.size() : e + 2;
    }
    return i;
}
}  // namespace

ParsedSql parseNamedParams(const std::string& s,
                           const std::function<std::string(int)>& placeholder) {
    ParsedSql out;
    out.text.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        size_t after = skipLiteral(s, i);
        if (after != i) {
            out.text.append(s, i, after - i);
            i = after;
            continue;
        }
        // Tested before the single colon, or the second colon of "a::date" would start a parameter
        // named DATE.
        if (s[i] == ':' && i + 1 < s.size() && s[i + 1] == ':') {
            out.text += "::";
            i += 2;
            continue;
        }
        if (s[i] == ':' && i + 1 < s.size() && identStart(s[i + 1])) {
            size_t j = i + 1;
            while (j < s.size() && identChar(s[j])) ++j;
            std::string name = toUpper(s.substr(i + 1, j - i - 1));
            // In "a = :X OR b = :x OR c = :Y" the numbers are 1, 1 and 2, and names holds X and Y.
            int n = out.numberOf(name);
            if (n == 0) {
                out.names.push_back(name);
                n = static_cast<int>(out.names.size());
            }
            out.text += placeholder(n);
            i = j;
            continue;
        }
        out.text += s[i++];
    }
    return out;
}

bool isOnlyComments(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        if (std::isspace(static_cast<unsigned char>(s[i]))) {
            ++i;
            continue;
        }
        // Quoted text is content, yet skipLiteral would jump over it like a comment, so it has to
        // be caught first.
        if (s[i] == '\'' || s[i] == '"') return false;
        size_t after = skipLiteral(s, i);
        if (after == i) return false;
        i = after;
    }
    return true;
}

}  // namespace hostdb
