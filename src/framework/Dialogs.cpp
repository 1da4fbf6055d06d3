/*
 * Puts message boxes, file dialogs and modal runs behind free functions. messageDlg(),
 * saveFileDialog(), openFileDialog() and execModal() ask DialogScript::current() first and open a
 * real window only when no script is living. File dialogs return an empty name on cancel. The
 * folder of the last saved file is kept in QSettings and becomes the starting folder of the next
 * save.
 */
#include "framework/Dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

#include "framework/DialogScript.h"

namespace framework {

namespace {

QString defaultCaption(MsgType type) {
    switch (type) {
        case MsgType::Warning:
            return QStringLiteral("Aviso");
        case MsgType::Error:
            return QStringLiteral("Erro");
        case MsgType::Information:
            return QStringLiteral("Informação");
        case MsgType::Confirmation:
            return QStringLiteral("Confirmação");
        case MsgType::Custom:
            break;
    }
    // Custom messages have no caption of their own and show the application's name.
    return QApplication::applicationDisplayName();
}

QMessageBox::Icon iconOf(MsgType type) {
    switch (type) {
        case MsgType::Warning:
            return QMessageBox::Warning;
        case MsgType::Error:
            return QMessageBox::Critical;
        case MsgType::Information:
            return QMessageBox::Information;
        case MsgType::Confirmation:
            return QMessageBox::Question;
        case MsgType::Custom:
            break;
    }
    return QMessageBox::NoIcon;
}

// "Excel XLSX (*.xlsx)|*.XLSX|..." -> "Excel XLSX (*.XLSX);;..."
QString qtFilter(const QString& filter) {
    // Parts come in pairs of description and patterns: "Texto (*.txt)|*.TXT;*.CSV" gives "Texto
    // (*.TXT *.CSV)". The patterns come from the second part, and a last part without a partner is
    // dropped.
    QStringList parts = filter.split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i];
        int paren = desc.indexOf('(');
        if (paren > 0) desc = desc.left(paren).trimmed();
        out << desc + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    }
    return out.join(";;");
}

const char* const kUltimaPasta = "arquivos/ultimaPasta";

// A name without folder goes into the folder used last (or the documents
// folder), never the process's working folder.
QString comPasta(const QString& initialName) {
    if (!initialName.isEmpty() && initialName.contains('/')) return initialName;
    QDir pasta(ultimaPasta());
    // Without a name the folder itself is proposed.
    return initialName.isEmpty() ? pasta.path() : pasta.filePath(initialName);
}

void lembraPasta(const QString& arquivo) {
    // A cancelled dialog leaves the remembered folder as it was.
    if (arquivo.isEmpty()) return;
    QString pasta = QFileInfo(arquivo).absolutePath();
    if (QDir(pasta).exists()) QSettings().setValue(kUltimaPasta, pasta);
}

}  // namespace

QString ultimaPasta() {
    QString pasta = QSettings().value(kUltimaPasta).toString();
    // The remembered folder may have been removed since, so it is checked on each call.
    if (!pasta.isEmpty() && QDir(pasta).exists()) return pasta;
    pasta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Not every user has that folder.
    if (pasta.isEmpty() || !QDir(pasta).exists()) pasta = QDir::homePath();
    return pasta;
}

QString tamanhoLegivel(qint64 bytes) {
    // The fixed locale gives a decimal comma on any system, and units step by 1024: 1536 bytes
    // read as 1,5 kilobytes.
    return QLocale(QLocale::Portuguese, QLocale::Brazil)
        .formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

void informaArquivoGerado(const QString& mensagem, const QString& arquivo) {
    QFileInfo fi(arquivo);
    QString texto = mensagem;
    if (fi.exists())
        texto += "\n\nArquivo: " + QDir::toNativeSeparators(fi.absoluteFilePath()) +
                 "\nTamanho: " + tamanhoLegivel(fi.size()) + "\n\nDeseja abrir a pasta do arquivo?";
    // Without the file there is no folder to offer, so the message is shown alone with OK.
    if (!fi.exists()) {
        messageDlg(texto, MsgType::Information, mbOK);
        return;
    }
    if (messageDlg(texto, MsgType::Information, mbYesNo) != mrYes) return;
    if (DialogScript::current()) return;  // tests open no file manager
    QDesktopServices::openUrl(QUrl::fromLocalFile(fi.absolutePath()));
}

int escapeResult(int buttons) {
    // The order decides what dismissing a dialog means: a Yes/No question gives mrNo, OK alone
    // gives mrOk, and Yes alone falls through to mrCancel.
    if (buttons & mbCancel) return mrCancel;
    if (buttons & mbNo) return mrNo;
    if (buttons & mbOK) return mrOk;
    return mrCancel;
}

int messageDlg(const QString& text, MsgType type, int buttons, const QString& caption) {
    // The script gets the caption as passed, so an empty one is recorded empty and not as the
    // default title.
    if (auto* script = DialogScript::current())
        return script->onMessage(type, text, caption, buttons);

    QMessageBox box(iconOf(type), caption.isEmpty() ? defaultCaption(type) : caption, text,
                    QMessageBox::NoButton, QApplication::activeWindow());
    struct Map {
        int flag;
        QMessageBox::StandardButton button;
        int result;
    };
    // Used both ways: flags choose the buttons to add, and the clicked button is turned back into
    // its result.
    static const Map kMap[] = {
        {mbYes, QMessageBox::Yes, mrYes},
        {mbNo, QMessageBox::No, mrNo},
        {mbOK, QMessageBox::Ok, mrOk},
        {mbCancel, QMessageBox::Cancel, mrCancel},
        {mbAbort, QMessageBox::Abort, mrAbort},
        {mbRetry, QMessageBox::Retry, mrRetry},
        {mbIgnore, QMessageBox::Ignore, mrIgnore},
    };
    for (const auto& m : kMap)
        if (buttons & m.flag) box.addButton(m.button);
    // A box asked for without buttons still needs one to be closed with.
    if (buttons == 0) box.addButton(QMessageBox::Ok);
    box.exec();
    auto* clicked = box.clickedButton();
    for (const auto& m : kMap)
        if (clicked && box.standardButton(clicked) == m.button) return m.result;
    // Reached when no button of the table was clicked.
    return escapeResult(buttons);
}

QString saveFileDialog(const QString& title, const QString& filter, const QString& defaultExt,
                       const QString& initialName) {
    // Worked out before the script is asked, so a test sees the same proposal as a user.
    const QString proposta = comPasta(initialName);
    QString nome;
    if (auto* script = DialogScript::current()) {
        nome = script->onFileDialog(title, proposta);
    } else {
        QFileDialog dlg(QApplication::activeWindow(), title, proposta, qtFilter(filter));
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        // Qt adds this suffix when the typed name has none.
        if (!defaultExt.isEmpty()) dlg.setDefaultSuffix(defaultExt);
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
            nome = dlg.selectedFiles().first();
    }
    // Runs for scripted names too, so a test can change the remembered folder.
    lembraPasta(nome);
    return nome;
}

QString openFileDialog(const QString& title, const QString& filter, const QString& initialName) {
    // Unlike saving, opening passes initialName on unchanged and neither reads nor updates the
    // remembered folder.
    if (auto* script = DialogScript::current()) return script->onFileDialog(title, initialName);
    QFileDialog dlg(QApplication::activeWindow(), title, initialName, qtFilter(filter));
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return dlg.selectedFiles().first();
}

int execModal(QDialog* window) {
    if (auto* script = DialogScript::current()) return script->onModal(window);
    return window->exec();
}

}  // namespace framework
