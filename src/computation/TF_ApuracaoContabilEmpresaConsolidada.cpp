/*
 * Edits one consolidated company in a form whose fields are bound straight to the dataset of the
 * consolidation tab. The code field drives the rest: leaving it, or picking a company in the
 * search, looks the company up and fills in name and CNPJ, which cannot be typed. FormShow decides
 * from the dataset state whether the code may be changed at all, and the click handler checks the
 * button again because F3 reaches it without the button.
 */
#include "computation/TF_ApuracaoContabilEmpresaConsolidada.h"

#include <QGridLayout>
#include <QKeyEvent>

#include "computation/AbaConsolidacao.h"
#include "computation/Controles.h"
#include "computation/PesquisasConsolidacao.h"
#include "framework/DBDateEdit.h"
#include "framework/DBEdit.h"
#include "framework/DBNumberEdit.h"
#include "framework/Dialogs.h"
#include "framework/Guard.h"
#include "framework/SpeedButton.h"
#include "hostdb/Errors.h"

namespace computation {

TF_ApuracaoContabilEmpresaConsolidada::TF_ApuracaoContabilEmpresaConsolidada(AbaConsolidacao& aba,
                                                                             QWidget* parent)
    : TF_DetailGrid5(parent) {
    setObjectName("F_ApuracaoContabilEmpresaConsolidada");
    setWindowTitle("Detalhes da Empresa Consolidada");
    // The fields keep a pointer to the tab's dataset, so the tab must outlive this form.
    hostdb::Dataset* d = &aba.Q_EmpresaConsolidada;
    auto* w = new QWidget(this);
    auto* g = new QGridLayout(w);
    DBEdit1 = novoEdit(w, "DBEdit1", d, "CODIGO_EMPRESA");
    SpeedButton8 = new framework::SpeedButton("SpeedButton8", "...", "Pesquisar Cliente", w);
    SpeedButton8->setFixedWidth(28);
    edtRazaoSocial = novoEdit(w, "edtRazaoSocial", d, "RAZAO_SOCIAL");
    edtCnpj = novoEdit(w, "edtCnpj", d, "CGC");
    // DBEdit1Exit fills both fields from the company found, so they take neither typing nor focus.
    for (auto* e : {edtRazaoSocial, edtCnpj}) {
        marcaFixo(e);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    edtParticipacao = novoNumero(w, "edtParticipacao", d, "PARTICIPACAO");
    edtConsolidacao = novoNumero(w, "edtConsolidacao", d, "PERCENTUAL_CONSOLIDACAO");
    edtDataInicial = novaData(w, "edtDataInicial", d, "DATA_INICIAL");
    edtDataFinal = novaData(w, "edtDataFinal", d, "DATA_FINAL");

    auto* codigo = new QWidget(w);
    auto* lc = new QHBoxLayout(codigo);
    lc->setContentsMargins(0, 0, 0, 0);
    lc->addWidget(DBEdit1);
    lc->addWidget(SpeedButton8);
    lc->addStretch(1);
    linha(g, 0, 0, "Código", codigo);
    linha(g, 1, 0, "Razão Social", edtRazaoSocial);
    linha(g, 2, 0, "CNPJ", edtCnpj);
    linha(g, 3, 0, "Participação", edtParticipacao);
    linha(g, 4, 0, "Consolidação", edtConsolidacao);
    linha(g, 5, 0, "Data Inicial", edtDataInicial);
    linha(g, 6, 0, "Data Final", edtDataFinal);
    g->setColumnStretch(1, 1);
    body()->addWidget(w);
    resize(560, 300);

    connect(SpeedButton8, &QToolButton::clicked, this,
            framework::guarded([this] { SpeedButton8Click(); }));
    DBEdit1->OnExit = [this](QWidget*) { DBEdit1Exit(); };
    FirstTabField = DBEdit1;
}

// False also while no table is attached, so the handlers may call it at any time.
bool TF_ApuracaoContabilEmpresaConsolidada::editando() const {
    return MainTable && (MainTable->state() == hostdb::DatasetState::Edit ||
                         MainTable->state() == hostdb::DatasetState::Insert);
}

void TF_ApuracaoContabilEmpresaConsolidada::FormShow() {
    TF_DetailGrid5::FormShow();
    const bool novo = MainTable && MainTable->state() == hostdb::DatasetState::Insert;
    DBEdit1->setReadOnly(!novo);
    DBEdit1->setFocusPolicy(novo ? Qt::StrongFocus : Qt::NoFocus);
    pinta(DBEdit1, novo ? corJanela() : corMenu());
    SpeedButton8->setEnabled(novo);
    // On a saved row the code field takes no focus, so the first field that can be changed gets
    // it.
    if (!novo) edtParticipacao->setFocus();
}

bool TF_ApuracaoContabilEmpresaConsolidada::FormKeyPress(QKeyEvent* event) {
    // F3 searches from the code field alone; elsewhere the key goes to the base form. True tells
    // the caller that the key is used up.
    if (event->key() == Qt::Key_F3 && focusWidget() == DBEdit1) {
        framework::runGuarded([this] { SpeedButton8Click(); });
        return true;
    }
    return TF_DetailGrid5::FormKeyPress(event);
}

void TF_ApuracaoContabilEmpresaConsolidada::SpeedButton8Click() {
    // On a saved row the dataset may be in edit while the button is off; without the second test
    // F3 could still change the company.
    if (!editando() || !SpeedButton8->isEnabled()) return;
    DBEdit1->setFocus();
    hostdb::Value v = pesquisaEmpresaMatriz(MainTable->connection(), this);
    if (v.isNull()) return;
    MainTable->setValue("CODIGO_EMPRESA", v.asInt());
    // Setting the value in code does not leave the field, so the lookup is started by hand.
    DBEdit1Exit();
}

void TF_ApuracaoContabilEmpresaConsolidada::DBEdit1Exit() {
    if (!editando()) return;
    const hostdb::Value codigo = MainTable->value("CODIGO_EMPRESA");
    // An empty, zero or negative code is not looked up, so the user can leave the field without
    // choosing a company.
    if (codigo.isNull() || codigo.asInt() <= 0) return;
    auto e = empresaMatriz(MainTable->connection(), codigo.asInt());
    if (!e) {
        framework::messageDlg("Empresa não encontrada ou não é uma Empresa Matiz!",
                              framework::MsgType::Error, framework::mbOK);
        // Stops the action that led here after the user was told, before name and CNPJ are
        // touched.
        throw hostdb::Abort{};
    }
    MainTable->setValue("RAZAO_SOCIAL", e->razaoSocial);
    // Keeps at most 20 characters. A CNPJ with its punctuation has 18 and passes whole, and an
    // empty one stays empty.
    MainTable->setValue("CGC", e->cnpj.substr(0, 20));
}

}  // namespace computation
