#pragma once
#include <QString>

class QDialog;

namespace framework {

// Every question, message, file dialog and modal run of the module goes through
// these functions, so tests can answer them (see DialogScript).

enum class MsgType { Warning, Error, Information, Confirmation, Custom };

// Buttons of a message dialog (combine with |).
enum MsgButton : int {
    mbYes = 0x01,
    mbNo = 0x02,
    mbOK = 0x04,
    mbCancel = 0x08,
    mbAbort = 0x10,
    mbRetry = 0x20,
    mbIgnore = 0x40,
};
constexpr int mbYesNo = mbYes | mbNo;
constexpr int mbYesNoCancel = mbYes | mbNo | mbCancel;
constexpr int mbOKCancel = mbOK | mbCancel;

// Results of message dialogs and modal runs.
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
};

// Shows a message with the given buttons and returns the result of the one
// pressed; closing the box without a button gives the escape result (Cancel,
// else No, else OK).
int messageDlg(const QString& text, MsgType type, int buttons, const QString& caption = {});

// Result a message box gives when closed without pressing a button.
int escapeResult(int buttons);

// File dialogs; an empty text when the user cancels. The filter uses the
// "Description|*.EXT|Description|*.EXT" form; defaultExt is added to a name
// typed without extension. A save dialog proposes a name without folder in the
// folder the user saved into last (kept per user), else the documents folder.
QString saveFileDialog(const QString& title, const QString& filter, const QString& defaultExt = {},
                       const QString& initialName = {});
QString openFileDialog(const QString& title, const QString& filter,
                       const QString& initialName = {});

// The folder a save dialog proposes.
QString ultimaPasta();
// "1,2 MB" and the like.
QString tamanhoLegivel(qint64 bytes);
// The success message of a generation, followed by the file's name and size
// and the offer to open its folder.
void informaArquivoGerado(const QString& mensagem, const QString& arquivo);

// Runs a window modally and returns its modal result.
int execModal(QDialog* window);

}  // namespace framework
