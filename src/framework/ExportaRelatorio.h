#pragma once
#include <QString>

#include "util/Spreadsheet.h"

namespace hostdb {
class Dataset;
}

namespace framework {

class TF_Relatorio_Default5;

// The export routines of the report windows. Each asks before replacing an
// existing file (No ends quietly), reports its own failure and leaves the
// report or the records untouched.

// The report as a PDF file at `caminho`.
void exportar_pdf(TF_Relatorio_Default5& report, const QString& caminho);

// The records as a spreadsheet (XLSX, or XLS by the extension): the field
// names on the first row, then one row per record keeping numbers and dates;
// then offers to open it with the desktop's spreadsheet program.
void exportar_excel2(hostdb::Dataset& Q_Registro, const QString& caminho);

// The sheet exportar_excel2 writes.
util::SpreadsheetTable tabelaDosRegistros(hostdb::Dataset& Q_Registro);

// Opens a written file with the desktop's default program; false when none
// could be started (tests record it instead).
bool abreComAplicativoPadrao(const QString& caminho);

}  // namespace framework
