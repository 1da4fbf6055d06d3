/*
 * Saves a report as PDF or its records as a spreadsheet, and opens written files. Both exports ask
 * through podeGravar before touching an existing file, do the work under a wait cursor and turn a
 * standard exception into a message. The spreadsheet path goes on to offer the file to the desktop
 * through abreComAplicativoPadrao.
 */
#include "framework/ExportaRelatorio.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include "framework/DialogScript.h"
#include "framework/Dialogs.h"
#include "framework/TF_Relatorio_Default5.h"
#include "framework/WaitCursor.h"
#include "hostdb/Dataset.h"

namespace framework {

namespace {

// The overwrite question; false when the user keeps the existing file.
bool podeGravar(const QString& caminho) {
    if (!QFileInfo::exists(caminho)) return true;
    // The box has no Cancel button, so closing it counts as No and the existing file is kept.
    return messageDlg("O Arquivo informado já existe. \nDeseja sobrescrever o arquivo existente?",
                      MsgType::Warning, mbYesNo) == mrYes;
}

}  // namespace

// A current DialogScript answers in place of the desktop. Otherwise the path is made absolute
// first, since a file URL needs a full path.
bool abreComAplicativoPadrao(const QString& caminho) {
    if (auto* script = DialogScript::current()) return script->onOpenFile(caminho);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(caminho).absoluteFilePath()));
}

void exportar_pdf(TF_Relatorio_Default5& report, const QString& caminho) {
    if (!podeGravar(caminho)) return;
    try {
        // Declared inside the try block so that it is destroyed before either message opens, on
        // failure as well as on success.
        WaitCursor espera;
        report.salvaPdf(caminho);
    } catch (const std::exception& e) {
        messageDlg("Erro ao Gerar Arquivo!\n" + QString::fromUtf8(e.what()), MsgType::Error, mbOK);
        return;
    }
    messageDlg("Relatório exportado com sucesso", MsgType::Information, mbOK);
}

// Records are read by row and column number without moving the record set's current position. An
// empty record set gives a table with captions and no rows.
util::SpreadsheetTable tabelaDosRegistros(hostdb::Dataset& Q_Registro) {
    util::SpreadsheetTable t;
    t.sheetName = "Relatório";
    for (int i = 0; i < Q_Registro.fieldCount(); ++i) t.captions.push_back(Q_Registro.fieldName(i));
    for (int r = 0; r < Q_Registro.recordCount(); ++r) {
        std::vector<util::SpreadsheetCell> linha;
        for (int i = 0; i < Q_Registro.fieldCount(); ++i)
            linha.push_back(util::cellFromValue(Q_Registro.valueAt(r, i)));
        t.rows.push_back(std::move(linha));
    }
    return t;
}

// Refusing the overwrite or failing to write ends the routine early, so the offer to open is made
// only for a file just written.
void exportar_excel2(hostdb::Dataset& Q_Registro, const QString& caminho) {
    if (!podeGravar(caminho)) return;
    try {
        WaitCursor espera;
        util::writeSpreadsheet(tabelaDosRegistros(Q_Registro), caminho.toStdString());
    } catch (const std::exception& e) {
        // The reason goes with the message: a full disk is no missing program.
        messageDlg(
            "Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou "
            "OpenOffice.\n" +
                QString::fromUtf8(e.what()),
            MsgType::Information, mbOK);
        return;
    }
    if (messageDlg("Exportação concluída! \nDeseja visualizar a planilha?", MsgType::Confirmation,
                   mbYesNo, ".:: Processo Concluído ::.") != mrYes)
        return;
    // A failure to open brings only a warning; the export itself is already complete and the file
    // stays.
    if (!abreComAplicativoPadrao(caminho))
        messageDlg(
            "Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\nVerifique se algum "
            "destes softwares estão instalado!",
            MsgType::Warning, mbOK, ".:: Advertência ::.");
}

}  // namespace framework
