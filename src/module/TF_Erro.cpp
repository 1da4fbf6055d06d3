/*
 * Turns an exception that reached the application into a message the user can read, and shows it
 * in one reusable modal window. Translate() takes the exception's text, tries the host's
 * translation, then ErroDoSistema(), and falls back on the raw text. The window shows the result
 * in Memo1, while sMensagemTecnica keeps the raw text for the clipboard. The showing_ flag keeps
 * the window from being opened again while it is already up.
 */
#include "module/TF_Erro.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <new>
#include <system_error>

#include "framework/Dialogs.h"
#include "framework/Guard.h"
#include "hostdb/Errors.h"

namespace module {

// Rethrows the exception to sort it by type, because an exception_ptr can't be inspected directly.
// The pointer must hold an exception: rethrowing a null one is undefined. Types without a handler
// of their own end in the empty catch and give nullopt, which lets the caller keep its own text.
std::optional<std::string> ErroDoSistema(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return "Memória insuficiente para concluir a operação. Feche outras janelas e tente "
               "novamente.";
    } catch (const std::system_error& e) {
        // Messages of the operating system arrive in English: the common
        // ones are said here, any other is wrapped with its original text.
        static const std::pair<std::errc, const char*> conhecidos[] = {
            {std::errc::no_such_file_or_directory, "O arquivo ou a pasta não existe"},
            {std::errc::permission_denied, "Sem permissão para acessar o arquivo ou a pasta"},
            {std::errc::operation_not_permitted, "Operação não permitida pelo sistema"},
            {std::errc::no_space_on_device, "Não há espaço livre no disco"},
            {std::errc::read_only_file_system, "O disco está protegido contra gravação"},
            {std::errc::file_exists, "O arquivo já existe"},
            {std::errc::not_a_directory, "O caminho informado não é uma pasta"},
            {std::errc::is_a_directory, "O caminho informado é uma pasta, não um arquivo"},
            {std::errc::filename_too_long, "O nome do arquivo é longo demais"},
            {std::errc::too_many_files_open, "Há arquivos abertos demais"},
            {std::errc::io_error, "Erro de leitura ou gravação no disco"},
        };
        // The comparison goes through std::error_condition, so a native system code matches the
        // portable condition it maps to. A match replaces what() entirely; the original text
        // remains only in the caller's technical message.
        for (const auto& [codigo, texto] : conhecidos)
            if (e.code() == codigo) return std::string(texto) + ".";
        return "Erro do sistema: " + std::string(e.what());
    } catch (const hostdb::DatabaseError& e) {
        return "Erro do banco de dados: " + std::string(e.what());
    } catch (...) {
    }
    return std::nullopt;
}

TF_Erro::TF_Erro(QWidget* owner) : QDialog(owner, Qt::FramelessWindowHint | Qt::Dialog) {
    setObjectName("F_Erro");
    setWindowTitle("Mensagem");
    setFixedSize(479, 208);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // The selector is the object name set above, which keeps the border on the dialog and off its
    // children. Renaming the object would drop the border.
    setStyleSheet("#F_Erro { border: 1px solid #1f3a93; }");

    auto* Image2 = new QLabel(this);
    Image2->setObjectName("Image2");
    Image2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(40, 40));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setStyleSheet("QPlainTextEdit { color: navy; background: white; }");
    // Replaces the editor's built-in menu with a signal, which opens PopupMenu1 below.
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    Copiarinformaestcnicas1 = PopupMenu1->addAction("Copiar informações técnicas");
    Copiarinformaestcnicas1->setObjectName("Copiarinformaestcnicas1");
    Fechar1 = PopupMenu1->addAction("Fechar");
    Fechar1->setObjectName("Fechar1");
    Fechar1->setShortcut(QKeySequence(Qt::Key_Return));
    // The actions are added to the dialog as well as to the menu so that the Return shortcut works
    // while the menu is closed.
    addAction(Copiarinformaestcnicas1);
    addAction(Fechar1);
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->exec(Memo1->mapToGlobal(p)); });
    connect(Copiarinformaestcnicas1, &QAction::triggered, this,
            framework::guarded([this] { Copiarinformaestcnicas1Click(); }));
    connect(Fechar1, &QAction::triggered, this,
            framework::guarded([this] { SpeedButton1Click(); }));

    SpeedButton1 = new QPushButton("&OK", this);
    SpeedButton1->setObjectName("SpeedButton1");
    SpeedButton1->setDefault(true);
    SpeedButton1->setStyleSheet("QPushButton { color: navy; font-weight: bold; }");
    connect(SpeedButton1, &QPushButton::clicked, this,
            framework::guarded([this] { SpeedButton1Click(); }));

    auto* top = new QHBoxLayout;
    top->addWidget(Image2, 0, Qt::AlignTop);
    top->addWidget(Memo1, 1);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(top, 1);
    lay->addWidget(SpeedButton1, 0, Qt::AlignRight);
}

// Shared by the OK button and the Fechar action. done() hides the dialog and ends its modal run
// but doesn't destroy it, so the same object can show the next error.
void TF_Erro::SpeedButton1Click() {
    done(framework::mrOk);
}

// Reads the displayed half back from Memo1, so it describes the last error shown. For a displayed
// "A" and a raw "B" the lines are the first heading, A, a blank line, the second heading, B.
QString TF_Erro::TextoInformacoesTecnicas() const {
    return QStringList{"****** Mensagem Exibida ******", Memo1->toPlainText(), "",
                       "****** Mensagem Técnica ******", sMensagemTecnica}
        .join("\n");
}

void TF_Erro::Copiarinformaestcnicas1Click() {
    QApplication::clipboard()->setText(TextoInformacoesTecnicas());
}

void TF_Erro::Translate(QObject*, std::exception_ptr error) {
    const std::string text = framework::exceptionText(error);
    // Tested before showing_, so an accounting error takes its own path even while the window is
    // up.
    if (text.find("CTB_ONLINE") != std::string::npos) {
        if (ProcessaInconsistencias) ProcessaInconsistencias();
        return;
    }
    // A second error while this window is up, or a failing translation, is
    // shown untranslated in a plain box rather than lost.
    if (showing_) {
        framework::messageDlg(QString::fromStdString(text), framework::MsgType::Error,
                              framework::mbOK);
        return;
    }
    std::string shown;
    try {
        shown = MensagemErro ? MensagemErro(text) : text;
        // A translation equal to its input counts as no translation, and so does an unset
        // MensagemErro. Only then is the system's wording tried, so a host translation takes
        // precedence over it.
        if (shown == text) shown = ErroDoSistema(error).value_or(text);
    } catch (...) {
        framework::messageDlg(QString::fromStdString(text), framework::MsgType::Error,
                              framework::mbOK);
        return;
    }
    sMensagemTecnica = QString::fromStdString(text);
    Memo1->setPlainText(QString::fromStdString(shown));
    // Must be cleared on both ways out of the modal run. If it stayed set after an exception,
    // later errors would get only the plain box.
    showing_ = true;
    try {
        framework::execModal(this);
    } catch (...) {
        showing_ = false;
        throw;
    }
    showing_ = false;
}

}  // namespace module
