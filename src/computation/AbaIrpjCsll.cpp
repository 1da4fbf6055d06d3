/*
 * Hosts the LALUR, LACS and L210 pages in one tab widget and coordinates what they share: the
 * computation record, its saving before a page is prepared, and the copy windows. Choosing an
 * inner tab runs prepara(), which saves a pending edit and then hands over to the page. The copy
 * buttons of the three pages all end in copia(), which runs a modal window and then refreshes the
 * page concerned. entra() resets the selection while holding back the prepara() that the tab
 * change would trigger.
 */
#include "computation/AbaIrpjCsll.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include <QTabBar>
#include "computation/AbaL210.h"
#include "computation/AbaParteA.h"
#include "computation/TF_Copiar_Parametrizacao.h"
#include "framework/Dialogs.h"
#include "framework/Guard.h"
#include "framework/SpeedButton.h"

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
    // The index is captured by value, so each button keeps its own period: the third LALUR page
    // calls copia(0, 2), the third LACS page copia(1, 2).
    for (int i = 0; i < 4; ++i) {
        connect(tsLalur->periodos[i].B_Copia, &QAbstractButton::clicked, this,
                framework::guarded([this, i] { copia(0, i); }));
        connect(tsLacs->periodos[i].B_Copia, &QAbstractButton::clicked, this,
                framework::guarded([this, i] { copia(1, i); }));
    }
    // The period is read at the click. An annual computation has no quarter tabs, so
    // currentIndex() is -1 and max() turns it into 0.
    connect(tsL210->SPB_CopyL210, &QAbstractButton::clicked, this, framework::guarded([this] {
                copia(2, std::max(0, tsL210->TbC_L210->currentIndex()));
            }));
    // Connected after the addTab() calls, because adding the first tab already emits
    // currentChanged and would run prepara() during construction.
    connect(pgcIrpjCsll, &QTabWidget::currentChanged, this, framework::guarded([this] {
                if (!entrando_) prepara();
            }));
}

void AbaIrpjCsll::entra() {
    // setCurrentIndex() emits its signal before it returns, so the flag must stay up until the
    // selection is finished.
    entrando_ = true;
    pgcIrpjCsll->setCurrentIndex(0);
    tsLalur->selecionaPrimeiroPeriodo();
    tsLacs->selecionaPrimeiroPeriodo();
    entrando_ = false;
}

void AbaIrpjCsll::prepara() {
    QWidget* atual = pgcIrpjCsll->currentWidget();
    // Leaves only the three known pages, which the static_cast below relies on: whatever is not
    // tsL210 is then an AbaParteA.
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

void AbaIrpjCsll::copia(int livro, int periodo) {
    CopiaParametrizacao::Origem o;
    o.idApuracao = apuracao_.value("ID_APURACAO_CONTABIL").asInt();
    o.dataInicial = apuracao_.value("DATA_INICIAL").asDate();
    // Without an end date the period is the single start day.
    o.dataFinal = apuracao_.value("DATA_FINAL").isNull() ? o.dataInicial
                                                         : apuracao_.value("DATA_FINAL").asDate();
    o.forma = apuracao_.value("ECF_FORMA_APURACAO").asString();
    o.periodo = periodo;
    // Editing restarts only from Browse; a record already being edited or inserted is left as it
    // is.
    auto retoma = [this] {
        if (apuracao_.state() == hostdb::DatasetState::Browse) apuracao_.edit();
    };
    std::unique_ptr<CopiaParametrizacao> janela;
    if (livro == 0)
        janela = std::make_unique<TF_Copiar_Parametrizacao_M300>(
            apuracao_.connection(), o,
            [this](int64_t e, const hostdb::Date& di, const hostdb::Date& df, int64_t id) {
                AtualizaTotalizadoresLaLur(e, di, df, id);
            },
            retoma, this);
    else if (livro == 1)
        janela = std::make_unique<TF_Copiar_Parametrizacao_M350>(
            apuracao_.connection(), o,
            [this](int64_t e, const hostdb::Date& di, const hostdb::Date& df, int64_t id) {
                AtualizaTotalizadoresLacs(e, di, df, id);
            },
            retoma, this);
    else
        janela = std::make_unique<TF_Copiar_Parametrizacao_L210>(
            apuracao_.connection(), o,
            [this](int64_t e, const hostdb::Date& di, const hostdb::Date& df, int64_t id) {
                AtualizaTotalizadoresL210(e, di, df, id);
            },
            retoma, this);
    framework::execModal(janela.get());
    // The window goes before the grids are refreshed. The refresh runs however the window was
    // closed, as its result is not looked at.
    janela.reset();
    if (livro == 2) {
        tsL210->reabre();
        return;
    }
    AbaParteA* aba = livro == 0 ? tsLalur : tsLacs;
    aba->montaGrades();
    aba->AtualizaTotais();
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
