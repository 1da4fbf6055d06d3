#pragma once
#include <QDialog>

class QLabel;
class QFrame;

namespace framework {

// Small waiting window shown while files are generated.
class TF_Mensagem : public QDialog {
    Q_OBJECT
  public:
    explicit TF_Mensagem(QWidget* owner = nullptr);
    QFrame* pnlTop = nullptr;
    QFrame* pnlCliente = nullptr;
    QLabel* lblMensagem = nullptr;
    QLabel* lblMensagem2 = nullptr;
};

}  // namespace framework
