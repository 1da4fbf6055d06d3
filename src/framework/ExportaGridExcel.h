#pragma once
#include <QPixmap>
#include <QString>
#include <optional>

#include "hostdb/Connection.h"
#include "util/Spreadsheet.h"

namespace framework {

class DBGrid;

// Asks where to export a grid ("Exportar dados do grid"); empty when the user
// cancels or refuses to replace an existing file.
QString EscolheArquivoExcel();

// The grid's captions and rows with their types kept (numbers as numbers,
// dates as dates), ready for the spreadsheet writers.
util::SpreadsheetTable TabelaDoGrid(const DBGrid& grid);

// Exports the grid to the XLS or XLSX file the user picks.
void ExportaGridExcel(const DBGrid& grid);

// The current company's logo, or nothing (never fails).
std::optional<QPixmap> LogotipoEmpresa(hostdb::Connection& db);

}  // namespace framework
