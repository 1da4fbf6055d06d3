/*
 * Asks for a free text in a small window that closes with mrOk or mrCancel. The text stays in
 * Memo1, where the caller reads it after an mrOk.
 */
#include "computation/TF_MotivoLancamentoExtemporaneo.h"

#include <QBoxLayout>
#include <QPlainTextEdit>

#include "framework/Dialogs.h"
#include "framework/Guard.h"
#include "framework/SpeedButton.h"
#include "framework/ToolBarPanel.h"

namespace computation {

TF_MotivoLancamentoExtemporaneo::TF_MotivoLancamentoExtemporaneo(QWidget* parent)
    : TF_Single_Form5(parent) {
    setObjectName("F_MotivoLancamentoExtemporaneo");
    setWindowTitle("Motivo Lançamento Extemporaneo");
    btnConfirmar = Panel_ToolBar->addButton("btnConfirmar", "&Confirmar", "Confirmar o motivo");
    // Confirm first, then the way out.
    if (auto* l = Panel_ToolBar->toolBar()->layout()) {
        // Taken out before it is put back at index 0, so that the layout holds the button only
        // once.
        l->removeWidget(btnConfirmar);
        if (auto* box = qobject_cast<QBoxLayout*>(l)) box->insertWidget(0, btnConfirmar);
    }
    B_Sair->setText("&Cancelar");
    B_Sair->setToolTip("Cancelar");
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    body()->addWidget(Memo1, 1);
    resize(520, 300);
    connect(btnConfirmar, &QToolButton::clicked, this,
            framework::guarded([this] { btnConfirmarClick(); }));
}

void TF_MotivoLancamentoExtemporaneo::btnConfirmarClick() {
    closeWith(framework::mrOk);
}

// Replaces the inherited action of the exit button, so that leaving this way reports mrCancel to
// the caller.
void TF_MotivoLancamentoExtemporaneo::B_SairClick() {
    closeWith(framework::mrCancel);
}

}  // namespace computation
