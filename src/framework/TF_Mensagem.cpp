#include "framework/TF_Mensagem.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace framework {

TF_Mensagem::TF_Mensagem(QWidget* owner) : QDialog(owner) {
    setObjectName("F_Mensagem");
    setFixedSize(580, 99);
    setStyleSheet("QDialog { background: white; }");
    auto boldLabel = [this](const char* name, const QString& text, QFrame* panel) {
        auto* l = new QLabel(text, panel);
        l->setObjectName(name);
        l->setAlignment(Qt::AlignCenter);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        (new QVBoxLayout(panel))->addWidget(l);
        return l;
    };
    pnlTop = new QFrame(this);
    pnlTop->setObjectName("pnlTop");
    pnlCliente = new QFrame(this);
    pnlCliente->setObjectName("pnlCliente");
    lblMensagem = boldLabel("lblMensagem", "Aguarde...", pnlTop);
    lblMensagem2 = boldLabel("lblMensagem2", "Gerando arquivo...", pnlCliente);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(pnlTop);
    lay->addWidget(pnlCliente);
}

}  // namespace framework
