#pragma once
#include <QString>

namespace framework {
class DBGrid;
}

namespace computation {

// Asks for a spreadsheet file ("Exportar dados do grid"); empty when the user
// cancels or does not want to replace an existing file.
QString EscolheArquivoExcel();

// Writes the grid's rows (its columns and captions) to an XLSX or XLS file
// chosen by the user; any other extension is refused.
void ExportaGridExcel(framework::DBGrid* grid);

}  // namespace computation
