/*
 * Writes a grid's columns and rows to an Excel file chosen by the user. The name is settled first,
 * then the data is copied into a plain table, and the extension picks the writer.
 */
#include "computation/ExportaGrid.h"

#include <QFileInfo>
#include <stdexcept>

#include "framework/DBGrid.h"
#include "framework/Dialogs.h"
#include "util/Spreadsheet.h"

namespace computation {

// A cancelled dialog and a refused overwrite both give an empty name, so callers have one case to
// test.
QString EscolheArquivoExcel() {
    QString nome = framework::saveFileDialog(
        "Exportar dados do grid", "Excel XLSX (*.xlsx)|*.XLSX|Excel XLS (*.xls)|*.XLS", "Null");
    if (nome.isEmpty()) return {};
    if (QFileInfo::exists(nome) && framework::messageDlg("Arquivo já existe. Deseja substituí-lo?",
                                                         framework::MsgType::Confirmation,
                                                         framework::mbYesNo) != framework::mrYes)
        return {};
    return nome;
}

void ExportaGridExcel(framework::DBGrid* grid) {
    QString nome = EscolheArquivoExcel();
    if (nome.isEmpty()) return;
    // Upper case makes .xlsx and .XLSX equal. Other extensions are refused before any data is
    // read.
    QString ext = QFileInfo(nome).suffix().toUpper();
    if (ext != "XLS" && ext != "XLSX")
        throw std::runtime_error("Extensão de arquivo não suportada!");

    util::SpreadsheetTable tabela;
    const auto* modelo = grid->dataModel();
    const auto& colunas = modelo->columns();
    for (const auto& c : colunas)
        tabela.captions.push_back(c.caption.isEmpty() ? c.field : c.caption.toStdString());
    // Cells are taken in column order, so they line up with the captions above them.
    for (int r = 0; r < modelo->rowCount(); ++r) {
        std::vector<util::SpreadsheetCell> linha;
        for (const auto& c : colunas)
            linha.push_back(util::cellFromValue(modelo->valueAt(r, c.field)));
        tabela.rows.push_back(std::move(linha));
    }
    if (ext == "XLSX")
        util::writeXlsx(tabela, nome.toStdString());
    else
        util::writeXls(tabela, nome.toStdString());
    framework::messageDlg("Exportação do grid concluída.", framework::MsgType::Information,
                          framework::mbOK);
}

}  // namespace computation
