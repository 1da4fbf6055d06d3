#pragma once
#include <string>
#include <vector>

#include "hostdb/Connection.h"

namespace module {

// Reads and consumes the host's session parameter rows ("*BDE*" + key) in
// N_VALUE order; returns one "KEY=VALUE" line per row.
std::vector<std::string> LeParametrosSessao(hostdb::Connection& db);

// Value of the first line whose key is `key` (keys compare as written, blanks
// around them ignored); empty when missing.
std::string ValorParametro(const std::vector<std::string>& lines, const std::string& key);
bool ExisteParametro(const std::vector<std::string>& lines, const std::string& key);

// Integer value of `key`, or `fallback` when missing or not a whole number.
int ParametroInteiro(const std::vector<std::string>& lines, const std::string& key, int fallback);

}  // namespace module
