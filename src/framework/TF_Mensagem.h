#pragma once
#include <QDialog>
#include <QPointer>

class QLabel;
class QFrame;
class QProgressBar;
class QPushButton;

namespace framework {

// Small waiting window shown while files are generated: the file being
// written, a progress bar (running back and forth while the total is not
// known) and "Cancelar", which asks the run to stop.
class TF_Mensagem : public QDialog {
    Q_OBJECT
  public:
    explicit TF_Mensagem(QWidget* owner = nullptr);
    QFrame* pnlTop = nullptr;
    QFrame* pnlCliente = nullptr;
    QLabel* lblMensagem = nullptr;
    QLabel* lblMensagem2 = nullptr;
    QProgressBar* pbProgresso = nullptr;
    QLabel* lblProgresso = nullptr;
    QPushButton* btnCancelar = nullptr;

    // Shows the window above the window the user is working in (the modal
    // dialog that started the run, else the owner), so it is never hidden
    // behind it and its button takes clicks during the run.
    void mostra(const QString& texto);
    void esconde();

    // Records written so far; total 0 when unknown.
    void progresso(qint64 atual, qint64 total = 0);
    // The user asked the run to stop.
    bool cancelado() const { return cancelado_; }

  private:
    QPointer<QWidget> dono_;
    bool cancelado_ = false;
};

}  // namespace framework
