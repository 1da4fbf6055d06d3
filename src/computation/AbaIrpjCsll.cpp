#include "computation/AbaIrpjCsll.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "computation/AbaL210.h"
#include "computation/AbaParteA.h"
#include "framework/Guard.h"

namespace computation {

AbaIrpjCsll::AbaIrpjCsll(hostdb::Dataset& apuracao, std::function<bool()> fechada,
                         std::function<void()> salva, QWidget* parent)
    : QWidget(parent), apuracao_(apuracao), salva_(std::move(salva)) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    pgcIrpjCsll = new QTabWidget(this);
    pgcIrpjCsll->setObjectName("pgcIrpjCsll");
    l->addWidget(pgcIrpjCsll);
    tsLalur = new AbaParteA(AbaParteA::Livro::Lalur, apuracao, fechada);
    tsLacs = new AbaParteA(AbaParteA::Livro::Lacs, apuracao, fechada);
    tsL210 = new AbaL210(apuracao, fechada);
    pgcIrpjCsll->addTab(tsLalur, "LALUR");
    pgcIrpjCsll->addTab(tsLacs, "LACS");
    pgcIrpjCsll->addTab(tsL210, "L210 - Informativo da Composição de Custos");
    connect(pgcIrpjCsll, &QTabWidget::currentChanged, this, framework::guarded([this] {
                if (!entrando_) prepara();
            }));
}

void AbaIrpjCsll::entra() {
    entrando_ = true;
    pgcIrpjCsll->setCurrentIndex(0);
    tsLalur->selecionaPrimeiroPeriodo();
    tsLacs->selecionaPrimeiroPeriodo();
    entrando_ = false;
}

void AbaIrpjCsll::prepara() {
    QWidget* atual = pgcIrpjCsll->currentWidget();
    if (atual != tsLalur && atual != tsLacs && atual != tsL210) return;
    if (apuracao_.state() == hostdb::DatasetState::Edit ||
        apuracao_.state() == hostdb::DatasetState::Insert)
        salva_();
    if (atual == tsL210)
        tsL210->prepara();
    else
        static_cast<AbaParteA*>(atual)->prepara();
}

void AbaIrpjCsll::AtivaDesativaBotoes() {
    tsLalur->AtivaDesativaBotoes();
    tsLacs->AtivaDesativaBotoes();
    tsL210->AtivaDesativaBotoes();
}

void AbaIrpjCsll::AtualizaTotalizadoresLaLur(int64_t e, const hostdb::Date& di,
                                             const hostdb::Date& df, int64_t id) {
    tsLalur->atualizaTotalizadores(e, di, df, id);
}

void AbaIrpjCsll::AtualizaTotalizadoresLacs(int64_t e, const hostdb::Date& di,
                                            const hostdb::Date& df, int64_t id) {
    tsLacs->atualizaTotalizadores(e, di, df, id);
}

void AbaIrpjCsll::AtualizaTotalizadoresL210(int64_t e, const hostdb::Date& di,
                                            const hostdb::Date& df, int64_t id) {
    tsLacs->atualizaTotalizadores(e, di, df, id);
}

}  // namespace computation
