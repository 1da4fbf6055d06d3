/*
 * Waiting window for a long run that occupies the interface thread. The run calls mostra first,
 * progresso as records are written and esconde at the end, reading cancelado along the way to know
 * whether to stop. The window never interrupts the run itself, and a click on the button is
 * noticed when events are processed, which progresso does not do explicitly.
 */
#include "framework/TF_Mensagem.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace framework {

TF_Mensagem::TF_Mensagem(QWidget* owner) : QDialog(owner), dono_(owner) {
    setObjectName("F_Mensagem");
    setFixedSize(580, 150);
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

    pbProgresso = new QProgressBar(this);
    pbProgresso->setObjectName("pbProgresso");
    pbProgresso->setRange(0, 0);
    pbProgresso->setTextVisible(false);
    lblProgresso = new QLabel(this);
    lblProgresso->setObjectName("lblProgresso");
    btnCancelar = new QPushButton("&Cancelar", this);
    btnCancelar->setObjectName("btnCancelar");
    // The click just records the request; the disabled button and the text show that it was
    // received while the run reaches its next check.
    connect(btnCancelar, &QPushButton::clicked, this, [this] {
        cancelado_ = true;
        btnCancelar->setEnabled(false);
        lblProgresso->setText("Cancelando...");
    });

    auto* baixo = new QHBoxLayout;
    baixo->addWidget(lblProgresso, 1);
    baixo->addWidget(btnCancelar);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(pnlTop);
    lay->addWidget(pnlCliente);
    lay->addWidget(pbProgresso);
    lay->addLayout(baixo);
}

void TF_Mensagem::mostra(const QString& texto) {
    // The same window serves several runs, so what a cancelled or finished run left behind is
    // cleared first.
    cancelado_ = false;
    btnCancelar->setEnabled(true);
    lblProgresso->clear();
    pbProgresso->setRange(0, 0);
    lblMensagem2->setText(texto);
    // A modal dialog blocks every window but its own children: the waiting
    // window becomes one of them for the run.
    QWidget* acima = QApplication::activeModalWidget();
    if (!acima || acima == this) acima = dono_;
    // The flags are passed again because a new parent without them would turn the dialog into an
    // embedded child. Changing the parent also hides the window, so show must come after it.
    if (acima && parentWidget() != acima) setParent(acima, windowFlags());
    show();
    raise();
    activateWindow();
    // Painted before the run takes the thread.
    QApplication::processEvents();
}

void TF_Mensagem::esconde() {
    // dono_ becomes null when the owner is destroyed, and then the parent is left as it is.
    if (isVisible()) hide();
    // Back to the owner: the dialog it stood over may be freed after the run.
    if (dono_ && parentWidget() != dono_) setParent(dono_, windowFlags());
}

void TF_Mensagem::progresso(qint64 atual, qint64 total) {
    if (total > 0) {
        // The bar counts in thousandths because it takes an int while the totals are 64 bits: 250
        // of 2000 gives 125. A count beyond the total stops at 1000.
        pbProgresso->setRange(0, 1000);
        pbProgresso->setValue(static_cast<int>(std::min<qint64>(1000, atual * 1000 / total)));
    }
    // After a cancel the "Cancelando..." text stays, even though records may still be reported.
    if (!cancelado_)
        lblProgresso->setText(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(atual) +
                              " registros gravados");
}

}  // namespace framework
