/*
 * Exports a grid to a spreadsheet file and loads the company logo from the database.
 * ExportaGridExcel asks for the file name first, then builds the table from the grid's model and
 * writes it, so cancelling costs no work. LogotipoEmpresa stands apart from that path and turns
 * each failure into an empty result.
 */
#include "framework/ExportaGridExcel.h"

#include <QFileInfo>

#include "framework/DBGrid.h"
#include "framework/Dialogs.h"
#include "hostdb/Errors.h"
#include "hostdb/Query.h"
#include "hostdb/routines/PkgKalvo.h"

namespace framework {

QString EscolheArquivoExcel() {
    QString nome = saveFileDialog("Exportar dados do grid",
                                  "Excel XLSX (*.xlsx)|*.XLSX|Excel XLS (*.xls)|*.XLS", "xlsx");
    if (nome.isEmpty()) return {};
    // A name typed without extension gets the default one.
    if (QFileInfo(nome).suffix().isEmpty()) nome += ".xlsx";
    // Tested after the extension is added, so typing "dados" asks about "dados.xlsx", the name
    // that will be written.
    if (QFileInfo::exists(nome) && messageDlg("Arquivo já existe. Deseja substituí-lo?",
                                              MsgType::Confirmation, mbYesNo) != mrYes)
        return {};
    return nome;
}

// Cells are looked up through each column's field in the order of the captions, so captions and
// cells stay aligned by position.
util::SpreadsheetTable TabelaDoGrid(const DBGrid& grid) {
    util::SpreadsheetTable t;
    const DatasetTableModel* model = grid.dataModel();
    const auto& cols = model->columns();
    for (int c = 0; c < static_cast<int>(cols.size()); ++c)
        t.captions.push_back(
            model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toStdString());
    for (int r = 0; r < model->rowCount(); ++r) {
        std::vector<util::SpreadsheetCell> row;
        for (const auto& col : cols)
            row.push_back(util::cellFromValue(model->valueAt(r, col.field)));
        t.rows.push_back(std::move(row));
    }
    return t;
}

// An exception from building or writing the table goes on to the caller, and the closing message
// is then not shown.
void ExportaGridExcel(const DBGrid& grid) {
    QString nome = EscolheArquivoExcel();
    if (nome.isEmpty()) return;
    QString ext = "." + QFileInfo(nome).suffix().toUpper();
    // The suffix is upper-cased before the comparison, so "dados.xlsx" passes, while "dados.csv"
    // throws before anything is written.
    if (ext != ".XLS" && ext != ".XLSX")
        throw hostdb::UsageError("Extensão de arquivo não suportada!");
    util::writeSpreadsheet(TabelaDoGrid(grid), nome.toStdString());
    messageDlg("Exportação do grid concluída.", MsgType::Information, mbOK);
}

std::optional<QPixmap> LogotipoEmpresa(hostdb::Connection& db) {
    try {
        hostdb::Query q(db,
                        "SELECT LOGOTIPO FROM EMPRESA\n"
                        " WHERE CODIGO_EMPRESA = :EMPRESA");
        auto empresa = hostdb::routines::PkgKalvo::GET_EMPRESA(db);
        // Without a current company a null is bound; in SQL an equality with null matches no row,
        // so the result is empty.
        q.bind("EMPRESA", empresa ? hostdb::Value(*empresa) : hostdb::Value());
        q.open();
        if (q.eof() || q.field(0).isNull()) return std::nullopt;
        const auto& bytes = q.field(0).asBlob().bytes;
        QPixmap p;
        // Bytes that Qt cannot decode as an image count as no logo.
        if (!p.loadFromData(bytes.data(), static_cast<uint>(bytes.size()))) return std::nullopt;
        return p;
    } catch (...) {
        return std::nullopt;  // a logo is never worth an error
    }
}

}  // namespace framework
