#pragma once
#include <QDialog>
#include <exception>
#include <functional>
#include <optional>
#include <string>

class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QAction;

namespace module {

// Portuguese for an error of the system or the database driver that no
// translation covered; none for the module's own errors.
std::optional<std::string> ErroDoSistema(std::exception_ptr error);

// The single error window: shows the host's translation of an error that
// escaped a window's handler and keeps the untranslated text for copying.
class TF_Erro : public QDialog {
    Q_OBJECT
  public:
    explicit TF_Erro(QWidget* owner = nullptr);

    // The host's translation of a database text (MENSAGEM_ERRO).
    std::function<std::string(const std::string&)> MensagemErro;
    // The accounting-posting path for "CTB_ONLINE" errors.
    std::function<void()> ProcessaInconsistencias;

    // Application exception handler installed by DBSync.
    void Translate(QObject* sender, std::exception_ptr error);

    QString sMensagemTecnica;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Copiarinformaestcnicas1 = nullptr;
    QAction* Fechar1 = nullptr;

    QString TextoInformacoesTecnicas() const;
    void SpeedButton1Click();
    void Copiarinformaestcnicas1Click();

  private:
    bool showing_ = false;
};

}  // namespace module
