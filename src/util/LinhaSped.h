#pragma once
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "hostdb/Query.h"
#include "hostdb/Value.h"

namespace util {

// Marks the end of the columns a record query writes when it is written with
// field count 0.
inline constexpr std::string_view kFimDaLinha = "#FIM#";

// The texts of the values a record query writes, each trimmed of blanks and
// control characters: the first quantidade values, or with 0 those before the
// first one that reads "#FIM#" (for writers that count records themselves).
// Errors as LinhaSped.
std::vector<std::string> CamposSped(const std::vector<hostdb::Value>& campos, int quantidade);

// One SPED line (UTF-8): the separator, then each value trimmed of blanks and
// control characters followed by the separator, then CR LF. With quantidade > 0
// the first quantidade values are written; with 0, the values before the first
// one that reads "#FIM#". A row without that column, a count beyond the row or
// a negative count is a UsageError, and nothing is written.
std::string LinhaSped(const std::vector<hostdb::Value>& campos, int quantidade,
                      std::string_view separador);

// Writes the current record of the query as one line in Windows-1252; a failed
// write raises std::ios_base::failure at once.
void GravaLinhaSped(const hostdb::Query& query, int quantidade, std::string_view separador,
                    std::ostream& arquivo);
void GravaLinhaSped(const std::vector<hostdb::Value>& campos, int quantidade,
                    std::string_view separador, std::ostream& arquivo);

}  // namespace util
