#pragma once
#include <cctype>
#include <string>
#include <string_view>

// Text helpers for names, codes and messages: SQL words, field names, file
// extensions, options typed on a command line, values read from the database.
// Case changes touch ASCII letters only (no locale is consulted); see
// util::upperLatin for accented letters.
//
// Header only and depending on nothing of the project, so every layer uses
// this one copy, hostdb included.
namespace util {

inline std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

inline std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Blanks are spaces, tabs, line ends and the other control characters: none
// of them belongs at either end of a name, a code or a field of a file.
inline bool isBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

// Without the blanks at either end.
inline std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

inline std::string trim(std::string_view s) {
    return std::string(trimmed(s));
}

// Without the blanks at the end.
inline std::string trimRight(std::string s) {
    while (!s.empty() && isBlank(s.back())) s.pop_back();
    return s;
}

inline bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace util
