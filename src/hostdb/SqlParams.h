#pragma once
#include <functional>
#include <string>
#include <vector>

namespace hostdb {

// Named parameters (":name", ":OLD_name") of an SQL text turned into numbered
// placeholders. Quoted strings, quoted identifiers, comments and "::" casts are
// left alone. Names compare case-insensitively; a repeated name shares its number.
struct ParsedSql {
    std::string text;                             // with placeholders
    std::vector<std::string> names;               // upper-case, index = number - 1
    int numberOf(const std::string& name) const;  // 0 when absent
};

ParsedSql parseNamedParams(const std::string& sql,
                           const std::function<std::string(int)>& placeholder);

// True when the text holds nothing but blanks and comments.
bool isOnlyComments(const std::string& sql);

std::string toUpper(std::string s);

}  // namespace hostdb
