#pragma once
#include <string>
#include <vector>

#include "hostdb/Connection.h"

namespace framework {

// Marker lines of the module's SQL texts: filter conditions go after the first,
// the ordering tail starts at the second.
inline const std::string kClausulaWhere = "/* Clausula WHERE */";
inline const std::string kClausulaOrderBy = "/* Clausula ORDER BY */";

std::vector<std::string> sqlLines(const std::string& sql);
std::string joinSqlLines(const std::vector<std::string>& lines);
// Index of the last line holding the text, -1 when none.
int lastLineWith(const std::vector<std::string>& lines, const std::string& text);

// A column name as a quoted identifier (embedded double quotes doubled).
std::string quotedName(const std::string& name);
// A column name as the database reads back from its result's field name:
// PostgreSQL folds unquoted names to lower case, and its field names come back
// in upper case, so such a name is quoted in lower case there.
std::string quotedColumn(hostdb::Backend backend, const std::string& fieldName);

// When the WHERE marker is added by a title sort: the list adds it when the SQL
// lacks it anywhere; record and consultation windows whenever no ordering
// marker was found.
enum class WhereMarkerRule { WhenMissing, WhenNoOrderMarker };

// The SQL ordered by a clicked title: the old ordering tail is replaced by the
// ORDER BY marker and "ORDER BY "<field>"[ direction]".
std::string sqlOrderedBy(hostdb::Backend backend, const std::string& sql, const std::string& field,
                         WhereMarkerRule rule, const std::string& direction = {});

}  // namespace framework
