/*
 * Writes a spreadsheet table to an .xlsx file with libxlsxwriter: column widths, then bold
 * captions in row 0, then the data from row 1 on, where the type a cell holds decides how it is
 * written. The library's error codes meet in one variable, which keeps the first failure and stops
 * the loops. Closing the workbook is what puts the file on disk, so success is known only after
 * that call; a failure up to then removes the file and ends in an exception.
 */
#include <xlsxwriter.h>

#include <filesystem>
#include <stdexcept>

#include "util/Spreadsheet.h"

namespace util {

namespace {

lxw_datetime toLxw(const hostdb::DateTime& dt) {
    lxw_datetime out{};
    out.year = dt.date().year();
    out.month = dt.date().month();
    out.day = dt.date().day();
    out.hour = dt.hour();
    out.min = dt.minute();
    out.sec = dt.second();
    return out;
}

}  // namespace

void writeXlsx(const SpreadsheetTable& table, const std::string& path) {
    lxw_workbook* book = workbook_new(path.c_str());
    if (!book) throw std::runtime_error("Não foi possível criar a planilha " + path + ".");
    // The first failure is kept; the workbook is always closed so it frees itself.
    lxw_error failure = LXW_NO_ERROR;
    auto check = [&](lxw_error e) {
        if (failure == LXW_NO_ERROR) failure = e;
    };
    lxw_worksheet* sheet = workbook_add_worksheet(book, detail::sheetName(table.sheetName).c_str());
    lxw_format* captionFormat = workbook_add_format(book);
    format_set_bold(captionFormat);
    // Excel keeps a date as a plain number; without one of these two formats the cell would show
    // that number instead of a date.
    lxw_format* dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "dd/mm/yyyy");
    lxw_format* dateTimeFormat = workbook_add_format(book);
    format_set_num_format(dateTimeFormat, "dd/mm/yyyy hh:mm:ss");

    if (sheet) {
        auto widths = detail::columnWidths(table);
        // Tested before the casts below, which narrow the indexes to the library's smaller types.
        // The added row is the caption row: a sheet has 1048576 rows, so 1048575 data rows pass
        // and one more sets the error that skips the loops.
        if (widths.size() > LXW_COL_MAX || table.rows.size() + 1 > LXW_ROW_MAX)
            check(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
        for (size_t c = 0; c < widths.size() && failure == LXW_NO_ERROR; ++c)
            check(worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                       widths[c], nullptr));
        for (size_t c = 0; c < table.captions.size() && failure == LXW_NO_ERROR; ++c)
            check(worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c),
                                         detail::cellText(table.captions[c]).c_str(),
                                         captionFormat));
        for (size_t r = 0; r < table.rows.size() && failure == LXW_NO_ERROR; ++r) {
            auto row = static_cast<lxw_row_t>(r + 1);
            const auto& cells = table.rows[r];
            // A failure does not end the row at once: its other cells are still tried, and check
            // keeps the first error.
            for (size_t c = 0; c < cells.size(); ++c) {
                auto col = static_cast<lxw_col_t>(c);
                const SpreadsheetCell cell = detail::writable(cells[c]);
                if (auto* s = std::get_if<std::string>(&cell)) {
                    // An empty text writes nothing, so the cell stays blank.
                    if (!s->empty())
                        check(worksheet_write_string(sheet, row, col, detail::cellText(*s).c_str(),
                                                     nullptr));
                } else if (auto* d = std::get_if<double>(&cell)) {
                    check(worksheet_write_number(sheet, row, col, *d, nullptr));
                } else if (auto* dt = std::get_if<hostdb::Date>(&cell)) {
                    lxw_datetime v = toLxw(hostdb::DateTime(*dt));
                    check(worksheet_write_datetime(sheet, row, col, &v, dateFormat));
                } else if (auto* dtt = std::get_if<hostdb::DateTime>(&cell)) {
                    lxw_datetime v = toLxw(*dtt);
                    check(worksheet_write_datetime(sheet, row, col, &v, dateTimeFormat));
                }
            }
        }
    } else {
        check(LXW_ERROR_SHEETNAME_LENGTH_EXCEEDED);
    }
    lxw_error closed = workbook_close(book);
    if (failure == LXW_NO_ERROR) failure = closed;
    if (failure != LXW_NO_ERROR) {
        // With an error_code a removal that fails does not throw, so the exception below still
        // reports the real cause.
        std::error_code ignored;
        std::filesystem::remove(path, ignored);  // no half-written sheet under the user's name
        throw std::runtime_error("Não foi possível gravar a planilha " + path + ": " +
                                 lxw_strerror(failure));
    }
}

}  // namespace util
