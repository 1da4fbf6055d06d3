#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "hostdb/Query.h"
#include "hostdb/Value.h"
#include "sped/Decimal.h"
#include "util/Text.h"

namespace sped::ecd {

// The texts of the file as the ECD writes them.

using util::upper;
std::string twoDigits(int64_t v);
std::string leftPad(std::string s, size_t width, char fill);
// An identification code (CNPJ, CPF, IE, IM, NIRE) without its mask: letters
// and digits only, as the layout asks.
std::string identCode(std::string_view s);
Decimal amountOf(const hostdb::Value& v);
// The current row of `q` by upper-case column name.
std::map<std::string, hostdb::Value> rowOf(const hostdb::Query& q);
// A column of such a row; null when the row lacks it.
const hostdb::Value& field(const std::map<std::string, hostdb::Value>& row,
                           const std::string& name);

// History text of an item whose history asks for the entry's own text, built
// in `out` (a buffer reused line after line).
void historyText(std::string& out, std::string_view histDesc, std::string_view documento,
                 std::string_view complLanc, std::string_view complItem);
std::string historyText(std::string_view histDesc, std::string_view documento,
                        std::string_view complLanc, std::string_view complItem);
// DESCR_HIST: at most 100 characters, no line breaks, "<", ">" or TAB; built
// in `out`.
void descrHist(std::string& out, std::string_view base);
std::string descrHist(std::string_view base);

}  // namespace sped::ecd
