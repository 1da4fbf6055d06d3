#pragma once
#include <string>
#include <variant>
#include <vector>

#include "hostdb/Date.h"
#include "hostdb/Value.h"

namespace util {

// One cell of an exported sheet: empty, text, number, date or date and time.
using SpreadsheetCell =
    std::variant<std::monostate, std::string, double, hostdb::Date, hostdb::DateTime>;

// What a grid hands to the spreadsheet writers: the column captions for the
// first row, then one vector of cells per grid row (shorter rows leave the
// remaining cells empty).
struct SpreadsheetTable {
    std::string sheetName = "Plan1";
    std::vector<std::string> captions;
    std::vector<std::vector<SpreadsheetCell>> rows;
};

// The cell that keeps a field's type (null and blobs give an empty cell).
SpreadsheetCell cellFromValue(const hostdb::Value& value);

// Both raise std::runtime_error with the reason when the file cannot be
// written or the table does not fit the format.
void writeXlsx(const SpreadsheetTable& table, const std::string& path);
void writeXls(const SpreadsheetTable& table, const std::string& path);

// Chooses the format by the file's extension, in any case: ".xls" or ".xlsx";
// any other raises "Extensão de arquivo não suportada!" and writes nothing.
void writeSpreadsheet(const SpreadsheetTable& table, const std::string& path);

// Serial day number of the 1900 date system of spreadsheets.
double spreadsheetSerial(const hostdb::Date& date);
double spreadsheetSerial(const hostdb::DateTime& dateTime);

// Text cells hold at most this many characters in both formats.
inline constexpr size_t kMaxCellChars = 32767;

// Shared by the two writers.
namespace detail {
// A name both formats accept: at most 31 characters, none of []:*?/\, not empty.
std::string sheetName(const std::string& wanted);
// The cell as both formats can hold it: numbers that are not finite become
// empty and dates before 1900 (outside the serial day range) become text.
SpreadsheetCell writable(const SpreadsheetCell& cell);
// The text cut at kMaxCellChars characters.
std::string cellText(const std::string& text);
// Column widths in characters, wide enough for the captions and the values.
std::vector<double> columnWidths(const SpreadsheetTable& table);
}  // namespace detail

}  // namespace util
