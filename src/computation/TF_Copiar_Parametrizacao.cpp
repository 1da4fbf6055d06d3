/*
 * Copies one period's parametrization from the computation in Origem into a period of an open
 * computation, for the book livro_ selects. Leaving the destination edit, or picking from the
 * search, runs leDestino(true), which checks the computation, stores its id, company and dates in
 * the destination members and rebuilds the period list. B_CopiarClick runs leDestino(false) to
 * check again without losing the chosen period, turns both periods into codes, asks before copying
 * over existing values, then copies, commits and calls recalcula_. temValorNoDestino and the copy
 * read those members, so leDestino must succeed first.
 */
#include "computation/TF_Copiar_Parametrizacao.h"

#include <QGridLayout>
#include <QGroupBox>
#include <algorithm>

#include "framework/Dialogs.h"
#include "framework/Guard.h"
#include "framework/HabilitaControle.h"
#include "framework/SpeedButton.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "hostdb/Query.h"
#include "hostdb/routines/PkgApuracaoContabil.h"

namespace computation {

namespace {

namespace pkg = hostdb::routines::PkgApuracaoContabil;

// The position is the quarter less one and the first character is the quarter's digit.
// B_CopiarClick builds the source code from the position and the destination code from the digit,
// so reordering or rewording these texts changes the codes sent to the database.
const char* const kTrimestres[] = {"1o Trimestre", "2o Trimestre", "3o Trimestre", "4o Trimestre"};

QString dma(const hostdb::Date& d) {
    return QString::fromStdString(d.toDmy());
}

}  // namespace

// Builds and connects the controls; the source data goes in later, in FormShow. The connection is
// held by reference and must outlive the window. `recalcula` is called without a test, so it must
// hold a function, while `retoma` may be empty.
CopiaParametrizacao::CopiaParametrizacao(Livro livro, hostdb::Connection& db, Origem origem,
                                         Recalculo recalcula, std::function<void()> retoma,
                                         QWidget* parent)
    : TF_Single_Form5(parent),
      livro_(livro),
      db_(db),
      origem_(std::move(origem)),
      recalcula_(std::move(recalcula)),
      retoma_(std::move(retoma)) {
    // Both arrays are indexed by the value of Livro, so their order has to stay that of the enum:
    // M300, M350, L210.
    const char* nomes[] = {"TF_Copiar_Parametrizacao_M300", "TF_Copiar_Parametrizacao_M350",
                           "TF_Copiar_Parametrizacao_L210"};
    const char* titulos[] = {"Copiar parametrização do M300 e Registros Filhos",
                             "Copiar parametrização do M350 e Registros Filhos",
                             "Copiar parametrização do L210"};
    setObjectName(nomes[static_cast<int>(livro)]);
    setWindowTitle(titulos[static_cast<int>(livro)]);
    B_Copiar = Panel_ToolBar->addButton("B_Copiar", "&Copiar", "Copiar Parametrização");

    auto* origemBox = new QGroupBox("Origem", this);
    auto* lo = new QGridLayout(origemBox);
    EDT_Apuracao = new QLineEdit(origemBox);
    EDT_Apuracao->setObjectName("EDT_Apuracao");
    EDT_Apuracao->setReadOnly(true);  // readable, not greyed
    LBLDataApuracao = new QLabel(origemBox);
    LBLDataApuracao->setObjectName("LBLDataApuracao");
    CMB_Periodo = new framework::ComboBox(origemBox);
    CMB_Periodo->setObjectName("CMB_Periodo");
    lo->addWidget(new QLabel("Apuração"), 0, 0);
    lo->addWidget(EDT_Apuracao, 0, 1);
    lo->addWidget(LBLDataApuracao, 0, 2);
    lo->addWidget(new QLabel("Período"), 1, 0);
    lo->addWidget(CMB_Periodo, 1, 1);
    // The ids are short: the room goes to the period's dates beside them.
    lo->setColumnStretch(2, 1);

    auto* destinoBox = new QGroupBox("Destino", this);
    auto* ld = new QGridLayout(destinoBox);
    EDT_ApuracaoDestino = new QLineEdit(destinoBox);
    EDT_ApuracaoDestino->setObjectName("EDT_ApuracaoDestino");
    B_ApuracaoDestino = new framework::SpeedButton("B_ApuracaoDestino", "...",
                                                   "Pesquisar apuração de destino", destinoBox);
    LBLDescApuracaoDestino = new QLabel(destinoBox);
    LBLDescApuracaoDestino->setObjectName("LBLDescApuracaoDestino");
    CMB_PeriodoDestino = new framework::ComboBox(destinoBox);
    CMB_PeriodoDestino->setObjectName("CMB_PeriodoDestino");
    ld->addWidget(new QLabel("Apuração"), 0, 0);
    ld->addWidget(EDT_ApuracaoDestino, 0, 1);
    ld->addWidget(B_ApuracaoDestino, 0, 2);
    ld->addWidget(LBLDescApuracaoDestino, 0, 3);
    ld->addWidget(new QLabel("Período"), 1, 0);
    ld->addWidget(CMB_PeriodoDestino, 1, 1);
    ld->setColumnStretch(3, 1);
    body()->addWidget(origemBox);
    body()->addWidget(destinoBox);
    body()->addStretch(1);
    resize(560, 260);

    connect(B_Copiar, &QAbstractButton::clicked, this,
            framework::guarded([this] { B_CopiarClick(); }));
    connect(B_ApuracaoDestino, &QAbstractButton::clicked, this,
            framework::guarded([this] { B_ApuracaoDestinoClick(); }));
    connect(EDT_ApuracaoDestino, &QLineEdit::editingFinished, this,
            framework::guarded([this] { EDT_ApuracaoDestinoExit(); }));
}

void CopiaParametrizacao::FormShow() {
    TF_Single_Form5::FormShow();
    EDT_Apuracao->setText(QString::number(origem_.idApuracao));
    LBLDataApuracao->setText(dma(origem_.dataInicial) + " a " + dma(origem_.dataFinal));
    CMB_Periodo->clear();
    if (origem_.forma == "A") {
        CMB_Periodo->addItem("Ano");
    } else {
        for (const char* t : kTrimestres) CMB_Periodo->addItem(t);
        // A page outside 0 to 3 is brought to the nearest quarter: 2 selects "3o Trimestre", 7
        // would select the fourth.
        CMB_Periodo->setCurrentIndex(std::clamp(origem_.periodo, 0, 3));
    }
    // Fixed, the period stays readable: read-only, not disabled.
    framework::HabilitaControle(
        CMB_Periodo, livro_ == Livro::M300 || (livro_ == Livro::M350 && origem_.forma != "A"));
    // Until a destination is read its form is unknown, so the list offers the quarters and the
    // year; leDestino(true) replaces it with the periods that fit.
    CMB_PeriodoDestino->clear();
    for (const char* t : kTrimestres) CMB_PeriodoDestino->addItem(t);
    CMB_PeriodoDestino->addItem("Ano");
    CMB_PeriodoDestino->setCurrentIndex(0);
}

// Offers the computations without a closing date. A null result leaves the typed id and everything
// read for it as they were. Setting the text from code does not emit editingFinished, so the exit
// handler is called by hand to read the chosen computation.
void CopiaParametrizacao::B_ApuracaoDestinoClick() {
    framework::TF_PesquisaGlobal5 pesquisa(db_, this);
    const hostdb::Value v = pesquisa.Open(
        "SELECT ID_APURACAO_CONTABIL AS \"Apuração\", DATA_INICIAL AS \"Data Inicial\","
        " DATA_FINAL AS \"Data Final\", CODIGO_EMPRESA AS \"Código Empresa\""
        " FROM APURACAO_CONTABIL WHERE DATA_FECHAMENTO IS NULL",
        1, 1, 1, framework::pgStyle::pgWordSearch, "ID_APURACAO_CONTABIL");
    if (v.isNull()) return;
    EDT_ApuracaoDestino->setText(QString::fromStdString(v.asString()));
    EDT_ApuracaoDestinoExit();
}

// Both refusals come before the first assignment, so after a false result the destination members
// still describe the last computation accepted, not the id now in the edit. Callers must stop on
// false.
bool CopiaParametrizacao::leDestino(bool montaPeriodos) {
    bool ok = false;
    const int64_t id = EDT_ApuracaoDestino->text().trimmed().toLongLong(&ok);
    hostdb::Query q(db_,
                    "SELECT ECF_FORMA_APURACAO, DATA_INICIAL, DATA_FINAL, DATA_FECHAMENTO,"
                    " CODIGO_EMPRESA FROM APURACAO_CONTABIL WHERE ID_APURACAO_CONTABIL = :ID");
    // Text that is not a number still runs the query, with -1, and is then refused through `ok`
    // whatever the query finds.
    q.bind("ID", ok ? id : -1).open();
    auto recusa = [this](const char* texto) {
        framework::messageDlg(texto, framework::MsgType::Error, framework::mbOK);
        if (EDT_ApuracaoDestino->isEnabled()) EDT_ApuracaoDestino->setFocus();
        return false;
    };
    if (!ok || q.eof()) return recusa("Apuração não encontrada! Por favor, verifique.");
    // The search lists open computations, but a typed id can be that of a closed one, so the
    // closing date is tested here too.
    if (!q.field(3).isNull())
        return recusa("Apuração de Destino esta Fechada! Por favor, verifique.");
    const std::string forma = q.field(0).asString();
    FIdApuracaoContabilDestino = id;
    FDataInicialDestino = q.field(1).asDate();
    // A computation without an end date is taken as ending on the day it starts, so the label and
    // recalcula_ get two dates.
    FDataFinalDestino = q.field(2).isNull() ? FDataInicialDestino : q.field(2).asDate();
    FIdEmpresa = q.field(4).asInt();
    FAnoDestino = FDataInicialDestino.year();
    LBLDescApuracaoDestino->setText(dma(FDataInicialDestino) + " a " + dma(FDataFinalDestino));
    // B_CopiarClick stops here: rebuilding the list would put the user's choice back to the first
    // item just before the copy.
    if (!montaPeriodos) return true;
    CMB_PeriodoDestino->clear();
    framework::HabilitaControle(CMB_PeriodoDestino, forma != "A");
    // A form other than "A" or "T" leaves the list empty, and B_CopiarClick then returns without
    // copying.
    if (forma == "A") {
        CMB_PeriodoDestino->addItem("Ano");
    } else if (forma == "T") {
        for (const char* t : kTrimestres) CMB_PeriodoDestino->addItem(t);
        // Copying a quarter onto itself makes no sense.
        if (livro_ == Livro::L210 && id == origem_.idApuracao)
            CMB_PeriodoDestino->removeItem(
                CMB_PeriodoDestino->findText(CMB_Periodo->currentText()));
    }
    CMB_PeriodoDestino->setCurrentIndex(0);
    return true;
}

// An empty edit is left without a message, so the user can move through the window before
// choosing; B_CopiarClick is where an id becomes compulsory.
void CopiaParametrizacao::EDT_ApuracaoDestinoExit() {
    if (EDT_ApuracaoDestino->text().trimmed().isEmpty()) return;
    leDestino(true);
}

// Takes "A" or "T1" to "T4" and looks in the book's own table for rows that start with that
// period. Null and zero values do not count, so a period whose lines exist but hold no amounts
// raises no question.
bool CopiaParametrizacao::temValorNoDestino(const std::string& periodo) const {
    const char* tabela = livro_ == Livro::M300   ? "APURACAO_LALUR"
                         : livro_ == Livro::M350 ? "APURACAO_LACS"
                                                 : "APURACAO_L210";
    // The digit gives the quarter's first month: "T1" is 1 * 3 - 2 = 1, January, and "T3" is 3 * 3
    // - 2 = 7, July, in the year the destination starts.
    const hostdb::Date inicio = periodo == "A"
                                    ? FDataInicialDestino
                                    : hostdb::Date(FAnoDestino, (periodo[1] - '0') * 3 - 2, 1);
    return db_.scalar(std::string("SELECT COUNT(*) FROM ") + tabela +
                          " WHERE ID_APURACAO_CONTABIL = :ID AND DATA_INICIAL = :I"
                          " AND COALESCE(VALOR, 0) <> 0",
                      {{"ID", FIdApuracaoContabilDestino}, {"I", inicio}})
               .asInt() > 0;
}

void CopiaParametrizacao::B_CopiarClick() {
    if (EDT_ApuracaoDestino->text().trimmed().isEmpty()) {
        framework::messageDlg("Por favor, informe a apuração de destino!",
                              framework::MsgType::Warning, framework::mbOK);
        EDT_ApuracaoDestino->setFocus();
        return;
    }
    // Reads the row again at the moment of copying, so a computation closed since the edit was
    // left is refused.
    if (!leDestino(false)) return;
    if (CMB_PeriodoDestino->count() == 0) return;  // a destination without a form of computation
    // Both lists take their texts from the same quarters and "Ano", so equal texts within one
    // computation mean the same period.
    if (FIdApuracaoContabilDestino == origem_.idApuracao &&
        CMB_Periodo->currentText() == CMB_PeriodoDestino->currentText()) {
        framework::messageDlg("Os períodos de apuração não podem ser iguais! Por favor, verifique.",
                              framework::MsgType::Warning, framework::mbOK);
        return;
    }
    // The source list is complete and in order, so the index is enough: index 2 gives "T3".
    const std::string periodoOrigem =
        origem_.forma == "A" ? "A" : "T" + std::to_string(CMB_Periodo->currentIndex() + 1);
    // The index would mislead here, because leDestino may have removed a quarter: without the
    // second, "3o Trimestre" sits at index 1. The text still gives "T3", and "Ano" gives "A".
    const QString textoDestino = CMB_PeriodoDestino->currentText();
    const std::string periodoDestino =
        textoDestino.startsWith("A") ? "A" : "T" + textoDestino.left(1).toStdString();
    if (temValorNoDestino(periodoDestino) &&
        framework::messageDlg("Já possui valores informados no periodo destino, deseja prosseguir?",
                              framework::MsgType::Warning, framework::mbYesNo) != framework::mrYes)
        return;
    try {
        // A caller's open transaction is joined and left to the caller.
        hostdb::TransactionScope t(db_);
        switch (livro_) {
            case Livro::M300:
                pkg::copiaperiodolalur(db_, origem_.idApuracao, periodoOrigem,
                                       FIdApuracaoContabilDestino, periodoDestino);
                break;
            case Livro::M350:
                pkg::copiaperiodolacs(db_, origem_.idApuracao, periodoOrigem,
                                      FIdApuracaoContabilDestino, periodoDestino);
                break;
            case Livro::L210:
                pkg::Copia_Periodos_L210(db_, origem_.idApuracao, periodoOrigem,
                                         FIdApuracaoContabilDestino, periodoDestino);
                break;
        }
        t.commit();
        // Runs after the commit call, on the company and dates leDestino stored. An error in it
        // skips the success message and goes through the handler below.
        recalcula_(FIdEmpresa, FDataInicialDestino, FDataFinalDestino, FIdApuracaoContabilDestino);
    } catch (...) {
        // The detail record goes back into edit after a failure too, before the error travels on.
        if (retoma_) retoma_();
        throw;
    }
    framework::messageDlg("Cópia efetuada com sucesso!", framework::MsgType::Information,
                          framework::mbOK);
    if (retoma_) retoma_();
}

}  // namespace computation
