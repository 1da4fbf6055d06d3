/*
 * Prepares grid data for the two spreadsheet formats and picks the writer by file extension. Field
 * values become typed cells, and the detail helpers then bring names, cells, texts and column
 * widths within what both formats accept. Dates end up as serial day numbers, with the time of day
 * as the fraction. Text limits are counted in UTF-8 characters, not bytes, so a cut never splits a
 * character.
 */
#include "util/Spreadsheet.h"

#include "util/Text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace util {

SpreadsheetCell cellFromValue(const hostdb::Value& value) {
    using T = hostdb::Value::Type;
    switch (value.type()) {
        // Both kinds become a double, which holds whole numbers exactly up to 2^53.
        case T::Integer:
        case T::Floating:
            return value.asDouble();
        case T::Text:
            return value.asString();
        case T::Date:
            return value.asDate();
        case T::DateTime:
            return value.asDateTime();
        case T::Null:
        case T::Blob:
            break;
    }
    return std::monostate{};
}

void writeSpreadsheet(const SpreadsheetTable& table, const std::string& path) {
    // The extension includes its dot and is empty for a name without one, which then falls through
    // to the error.
    const std::string ext = upper(std::filesystem::path(path).extension().string());
    if (ext == ".XLS") return writeXls(table, path);
    if (ext == ".XLSX") return writeXlsx(table, path);
    throw std::runtime_error("Extensão de arquivo não suportada!");
}

double spreadsheetSerial(const hostdb::Date& date) {
    // Day 25569 of the 1900 system is 1970-01-01. The system counts a 29th of
    // February 1900, so the days before it are one lower.
    int64_t serial = date.toDays() + 25569;
    // 1900-03-01 is 25508 days before 1970, giving 61; the day before gives 60, lowered to 59.
    // Serial 60, the day that never existed, is therefore never produced, and 1900-01-01 is 1.
    if (date < hostdb::Date(1900, 3, 1)) --serial;
    return static_cast<double>(serial);
}

// Dividing by a floating 86400.0 keeps the fraction: 06:00:00 is 21600 seconds, or 0.25 of a day.
double spreadsheetSerial(const hostdb::DateTime& dateTime) {
    return spreadsheetSerial(dateTime.date()) +
           (dateTime.hour() * 3600 + dateTime.minute() * 60 + dateTime.second()) / 86400.0;
}

}  // namespace util

namespace util::detail {

namespace {

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx): "ção" has 5 bytes but counts
// 3.
size_t charCount(const std::string& s) {
    size_t n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// Byte length of the first `chars` characters of UTF-8 text.
size_t prefixBytes(const std::string& s, size_t chars) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            // The cut falls just before the first character that is too many: for "ação" and 2
            // characters it returns 3, the bytes of "aç".
            if (n == chars) return i;
            ++n;
        }
    }
    return s.size();
}

}  // namespace

std::string sheetName(const std::string& wanted) {
    std::string name;
    for (char c : wanted)
        name += std::string_view("[]:*?/\\").find(c) == std::string_view::npos ? c : '_';
    // The cut comes before the apostrophes are stripped, because it can leave one at the end.
    name.resize(prefixBytes(name, 31));
    // Apostrophes quote sheet names in formulas, so none may open or close one.
    while (!name.empty() && name.front() == '\'') name.erase(0, 1);
    while (!name.empty() && name.back() == '\'') name.pop_back();
    return name.empty() ? "Plan1" : name;
}

SpreadsheetCell writable(const SpreadsheetCell& cell) {
    static const hostdb::Date kFirstDay(1900, 1, 1);
    if (auto* d = std::get_if<double>(&cell); d && !std::isfinite(*d)) return std::monostate{};
    if (auto* d = std::get_if<hostdb::Date>(&cell); d && *d < kFirstDay) return d->toDmy();
    if (auto* d = std::get_if<hostdb::DateTime>(&cell); d && d->date() < kFirstDay)
        return d->toDmy();
    return cell;
}

std::string cellText(const std::string& text) {
    return text.substr(0, prefixBytes(text, kMaxCellChars));
}

// Values other than text count a fixed length, 10 and 19 being the lengths of "dd/mm/yyyy" and
// "dd/mm/yyyy hh:mm:ss". Two characters of margin are added and the result is held between 8 and
// 60, so a date column gets 12 and a text of 100 characters gets 60.
std::vector<double> columnWidths(const SpreadsheetTable& table) {
    size_t columns = table.captions.size();
    for (const auto& row : table.rows) columns = std::max(columns, row.size());
    std::vector<size_t> chars(columns, 0);
    for (size_t c = 0; c < table.captions.size(); ++c) chars[c] = charCount(table.captions[c]);
    for (const auto& row : table.rows) {
        for (size_t c = 0; c < row.size(); ++c) {
            size_t n = 0;
            if (auto* s = std::get_if<std::string>(&row[c]))
                n = charCount(*s);
            else if (std::holds_alternative<double>(row[c]))
                n = 12;
            else if (std::holds_alternative<hostdb::Date>(row[c]))
                n = 10;
            else if (std::holds_alternative<hostdb::DateTime>(row[c]))
                n = 19;
            chars[c] = std::max(chars[c], n);
        }
    }
    std::vector<double> widths;
    for (size_t n : chars) widths.push_back(static_cast<double>(std::clamp<size_t>(n + 2, 8, 60)));
    return widths;
}

}  // namespace util::detail
