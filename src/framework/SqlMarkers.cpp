/*
 * Edits SQL texts as lists of lines, so that an ordering tail can be found by its marker and
 * replaced. sqlOrderedBy splits the text, cuts the old tail, appends the markers and the new ORDER
 * BY, and joins the lines again.
 */
#include "framework/SqlMarkers.h"

#include "util/Text.h"

#include <cctype>

namespace framework {

std::vector<std::string> sqlLines(const std::string& sql) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        size_t nl = sql.find('\n', start);
        std::string line =
            sql.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    // A final line break adds no line: "a\n" gives one line and "a\n\n" gives two. Empty text
    // still gives one empty line.
    if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
    return lines;
}

std::string joinSqlLines(const std::vector<std::string>& lines) {
    std::string sql;
    for (size_t i = 0; i < lines.size(); ++i) sql += (i ? "\n" : "") + lines[i];
    return sql;
}

int lastLineWith(const std::vector<std::string>& lines, const std::string& text) {
    for (int i = static_cast<int>(lines.size()) - 1; i >= 0; --i)
        if (lines[i].find(text) != std::string::npos) return i;
    return -1;
}

std::string quotedName(const std::string& name) {
    std::string q = "\"";
    for (char c : name) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

std::string quotedColumn(hostdb::Backend backend, const std::string& fieldName) {
    if (backend != hostdb::Backend::Postgres) return quotedName(fieldName);
    // On PostgreSQL "NOME" is quoted as "nome", while "Nome" keeps its spelling, since a
    // lower-case letter shows the name was not merely returned in upper case.
    bool hasLower = false;
    for (char c : fieldName) hasLower = hasLower || std::islower(static_cast<unsigned char>(c));
    if (hasLower) return quotedName(fieldName);
    return quotedName(util::lower(fieldName));
}

std::string sqlOrderedBy(hostdb::Backend backend, const std::string& sql, const std::string& field,
                         WhereMarkerRule rule, const std::string& direction) {
    auto lines = sqlLines(sql);
    int order = lastLineWith(lines, kClausulaOrderBy);
    bool found = order > 0;
    if (found) lines.erase(lines.begin() + order, lines.end());
    bool addWhere = rule == WhereMarkerRule::WhenMissing
                        ? sql.find(kClausulaWhere) == std::string::npos
                        : !found;
    // Example: "SELECT * FROM T" sorted by NOME, outside PostgreSQL, becomes the SELECT, the WHERE
    // marker, the ORDER BY marker and ORDER BY "NOME". A second sort cuts from the ORDER BY marker
    // at index 2, so tails do not pile up.
    if (addWhere) lines.push_back(kClausulaWhere);
    lines.push_back(kClausulaOrderBy);
    lines.push_back("ORDER BY " + quotedColumn(backend, field) +
                    (direction.empty() ? "" : " " + direction));
    return joinSqlLines(lines);
}

}  // namespace framework
