/*
 * Shows the official lines of one book, LALUR or LACS, on period pages, lets the editable ones be
 * changed and has the automatic ones recalculated. prepara is the entry: it opens the grids
 * through montaGrades, has the rows created when the first page comes back empty, then opens them
 * again. An edit goes from the grid row to Q_Atualiza, a one-row dataset handed to the detail
 * window, and a changed VALOR sets off the recalculation for that row's dates. Table names come
 * from ll::tabelas, so both books share the SQL builders.
 */
#include "computation/AbaParteA.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "computation/AbaContasParteB.h"
#include "computation/TF_Lacs_DemonstracaoLucro_Detalhes.h"
#include "computation/TF_Lalur_DemonstracaoLucro_Detalhes.h"
#include "framework/DBGrid.h"
#include "framework/Guard.h"
#include "framework/SpeedButton.h"
#include "framework/ToolBarPanel.h"
#include "hostdb/routines/PkgApuracaoContabil.h"

namespace computation {

namespace {

namespace ll = hostdb::routines::LalurLacs;
namespace pkg = hostdb::routines::PkgApuracaoContabil;

const char* const kAguarde = "Esse processo leva algum tempo, por favor, aguarde...";
const char* const kTrimestres[] = {"1º Trimestre", "2º Trimestre", "3º Trimestre", "4º Trimestre"};

// The rows of one period, in line-number order; a LACS line without a kind
// counts as an exclusion.
std::string sqlLinhas(AbaParteA::Livro livro) {
    const ll::Tabelas& t = ll::tabelas(livro);
    const std::string tipo =
        livro == AbaParteA::Livro::Lacs ? "COALESCE(T.TIPO_LANCAMENTO, 'E')" : "T.TIPO_LANCAMENTO";
    // The order reads the code as a number, its point turned into a comma, so "2" comes before
    // "10", which text order would reverse; the plain text settles ties. The description is cut to
    // 200 characters here, while sqlLinha reads it whole.
    return "SELECT A.ID_" + t.linha +
           ", A.ID_APURACAO_CONTABIL, A.DATA_INICIAL, A.DATA_FINAL, A.ID_" + t.tipo +
           ", T.CODIGO_LANCAMENTO, SUBSTR(T.DESCRICAO_LANCAMENTO, 1, 200)" +
           " AS DESCRICAO_LANCAMENTO, A.VALOR, A.HISTORICO, T.TIPO, " + tipo +
           " AS TIPO_LANCAMENTO FROM " + t.linha + " A JOIN " + t.tipo + " T ON T.ID_" + t.tipo +
           " = A.ID_" + t.tipo +
           " WHERE A.ID_APURACAO_CONTABIL = :ID_APURACAO_CONTABIL AND A.DATA_INICIAL = "
           ":DATA_INICIAL"
           " AND A.DATA_FINAL = :DATA_FINAL"
           " ORDER BY SAFE_TO_NUMBER(REPLACE(T.CODIGO_LANCAMENTO, '.', ',')), T.CODIGO_LANCAMENTO";
}

// The single line row the line window edits; it writes VALOR and HISTORICO back.
std::string sqlLinha(AbaParteA::Livro livro) {
    const ll::Tabelas& t = ll::tabelas(livro);
    return "SELECT A.ID_" + t.linha +
           ", A.ID_APURACAO_CONTABIL, A.DATA_INICIAL, A.DATA_FINAL, A.ID_" + t.tipo +
           ", A.VALOR, A.HISTORICO, T.CODIGO_LANCAMENTO, T.DESCRICAO_LANCAMENTO, "
           "T.TIPO_LANCAMENTO FROM " +
           t.linha + " A JOIN " + t.tipo + " T ON T.ID_" + t.tipo + " = A.ID_" + t.tipo +
           " WHERE A.ID_APURACAO_CONTABIL = :ID_APURACAO_CONTABIL AND A.ID_" + t.linha +
           " = :ID_LINHA";
}

}  // namespace

AbaParteA::AbaParteA(Livro livro, hostdb::Dataset& apuracao, std::function<bool()> fechada,
                     QWidget* parent)
    : QWidget(parent), livro_(livro), apuracao_(apuracao), fechada_(std::move(fechada)) {
    const bool lalur = livro == Livro::Lalur;
    const QString sufixo = lalur ? "Lalur" : "Lacs";
    setObjectName("tsParteA" + sufixo);
    auto* l = new QVBoxLayout(this);
    pgcSubAbas = new QTabWidget(this);
    pgcSubAbas->setObjectName("pgc" + sufixo);
    l->addWidget(pgcSubAbas, 1);
    auto* m300 = new QWidget;
    m300->setObjectName(lalur ? "tsM300" : "tsM350");
    pgcSubAbas->addTab(m300, lalur ? "M300 - Demonstração do Lucro Real"
                                   : "M350 - Demonstração da Base de Cálculo da CSLL");
    auto* lm = new QVBoxLayout(m300);
    lblAguarde = new QLabel(kAguarde, m300);
    lblAguarde->setObjectName("lblAguarde" + sufixo);
    lblAguarde->setStyleSheet("QLabel { color: #8a1c1c; font-weight: bold; }");
    lblAguarde->hide();
    lm->addWidget(lblAguarde);
    pgcPeriodos = new QTabWidget(m300);
    pgcPeriodos->setObjectName("pgcPeriodos" + sufixo);
    lm->addWidget(pgcPeriodos, 1);
    // The pages' listeners call AtivaDesativaBotoes, which uses tsM010, so no dataset of these
    // pages may be opened until that tab exists below; montaPagina only builds them.
    for (int i = 0; i < 4; ++i) montaPagina(i);
    tsM010 = new AbaContasParteB(livro, apuracao, fechada_);
    pgcSubAbas->addTab(tsM010, lalur ? "M010 - Identificação da Conta na parte B do e-Lalur"
                                     : "M010 - Identificação da Conta na Parte B do e-Lacs");

    Q_Atualiza = std::make_unique<hostdb::Dataset>(apuracao.connection(), sqlLinha(livro));
    const ll::Tabelas& t = ll::tabelas(livro);
    // Posting writes VALOR and HISTORICO alone, to the row found by its key as read (OLD_). The
    // other two slots hold just an SQL comment, not a statement, so this dataset must not be used
    // to add or remove lines.
    Q_Atualiza->setUpdateObject(
        {"UPDATE " + t.linha + " SET VALOR = :VALOR, HISTORICO = :HISTORICO WHERE ID_" + t.linha +
             " = :OLD_ID_" + t.linha,
         "-- lines are made with their period", "-- lines go with their period"});
}

AbaParteA::~AbaParteA() {
    // The listeners capture this, so they are detached before the datasets and widgets they touch
    // are torn down. A zero in ouvintes_ marks a page without one.
    for (int i = 0; i < 4; ++i)
        if (ouvintes_[i]) periodos[i].linhas->removeListener(ouvintes_[i]);
}

void AbaParteA::montaPagina(int i) {
    const QString sufixo = (livro_ == Livro::Lalur ? "Lalur" : "Lacs") + QString::number(i + 1);
    Periodo& p = periodos[i];
    p.pagina = new QWidget;
    p.pagina->setObjectName("tsPeriodo" + sufixo);
    auto* l = new QVBoxLayout(p.pagina);
    l->setContentsMargins(0, 0, 0, 0);
    auto* barra = new framework::ToolBarPanel(p.pagina, "tbPeriodo" + sufixo);
    l->addWidget(barra);
    p.B_Altera = barra->addButton("B_Altera" + sufixo, "&Altera", "Alterar a linha selecionada");
    p.B_AtualizaTotais =
        barra->addButton("B_AtualizaTotais" + sufixo, "Atualiza Totais",
                         "Força a Atualização dos Totais da no Trimestre Habilitado");
    p.B_AtualizaTotais->setMinimumWidth(110);
    const bool lalur = livro_ == Livro::Lalur;
    QString dica = i == 0 ? (lalur ? "Copiar parametrização do M300, M310 e M312"
                                   : " Copiar parametrização do M350 e Registros Filhos")
                          : "Copiar parametrização do M300 e Registros Filhos";
    p.B_Copia = barra->addButton("B_Copia" + sufixo, "&Copiar", dica);

    p.linhas = std::make_unique<hostdb::Dataset>(apuracao_.connection(), sqlLinhas(livro_));
    p.grade = new framework::DBGrid(p.pagina);
    p.grade->setObjectName("grdPeriodo" + sufixo);
    p.grade->setDataset(p.linhas.get());
    p.grade->setColumns({{"CODIGO_LANCAMENTO", "Código", {}, true, 70},
                         {"DESCRICAO_LANCAMENTO", "Descrição", {}, true, 760},
                         {"VALOR", "Valor", ",0.00", true, 140}});
    p.grade->setReadOnly(true);
    hostdb::Dataset* ds = p.linhas.get();
    // The style is asked for by row index, so the value is read with valueAt and not from the
    // current record. A negative field index means the column is not there, and the row keeps its
    // normal weight.
    p.grade->dataModel()->rowStyle = [ds](int row) {
        framework::RowStyle s;
        const int f = ds->fieldIndex("TIPO_LANCAMENTO");
        const std::string t = f < 0 ? std::string() : ds->valueAt(row, f).asString();
        s.bold = t == "R" || t == "L";
        return s;
    };
    l->addWidget(p.grade, 1);
    pgcPeriodos->addTab(p.pagina, kTrimestres[i]);

    connect(p.B_Altera, &QAbstractButton::clicked, this,
            framework::guarded([this, i] { editaLinha(i); }));
    connect(p.B_AtualizaTotais, &QAbstractButton::clicked, this,
            framework::guarded([this] { AtualizaTotais(); }));
    // A double-click does not pass through the button, so its enabled state is checked by hand,
    // and the closed state is asked again since it may have changed after the last
    // AtivaDesativaBotoes.
    p.grade->OnDblClick = [this, i] {
        if (periodos[i].B_Altera->isEnabled() && !fechada_()) editaLinha(i);
    };
    // Moving in one grid, or opening, closing or changing its rows, re-evaluates the buttons of
    // all pages. The returned number is kept so that the destructor can detach the listener.
    ouvintes_[i] = ds->addListener([this](hostdb::DataEvent e, const std::string&) {
        if (e == hostdb::DataEvent::Scrolled || e == hostdb::DataEvent::Opened ||
            e == hostdb::DataEvent::Closed || e == hostdb::DataEvent::RecordsChanged ||
            e == hostdb::DataEvent::FieldChanged)
            AtivaDesativaBotoes();
    });
}

// TIPO decides, not TIPO_LANCAMENTO: the "E" that COALESCE may supply in sqlLinhas belongs to the
// other column. The state of the dataset is tested first, so the value is read only on a current
// row.
bool AbaParteA::linhaEditavel(int pagina) const {
    const hostdb::Dataset& d = *periodos[pagina].linhas;
    return d.isOpen() && d.hasCurrent() && !d.isEmpty() && d.value("TIPO").asString() == "E";
}

void AbaParteA::AtivaDesativaBotoes() {
    const bool aberta = !fechada_();
    for (int i = 0; i < 4; ++i) {
        periodos[i].B_Altera->setEnabled(aberta && linhaEditavel(i));
        periodos[i].B_AtualizaTotais->setEnabled(aberta);
        periodos[i].B_Copia->setEnabled(aberta);
    }
    tsM010->AtivaDesativaBotoes();
}

void AbaParteA::selecionaPrimeiroPeriodo() {
    pgcSubAbas->setCurrentIndex(0);
    pgcPeriodos->setCurrentIndex(0);
}

// Gives the dates by which sqlLinhas finds a page's rows. The query compares with equality, so
// they must match the stored dates to the day or the grid stays empty. DATA_INICIAL must not be
// null.
void AbaParteA::periodoDaPagina(int pagina, hostdb::Date& inicio, hostdb::Date& fim) const {
    const std::string forma = apuracao_.value("ECF_FORMA_APURACAO").asString();
    const hostdb::Value& di = apuracao_.value("DATA_INICIAL");
    if (forma == "A") {
        inicio = di.asDate();
        fim = apuracao_.value("DATA_FINAL").isNull() ? inicio
                                                     : apuracao_.value("DATA_FINAL").asDate();
        return;
    }
    // The calendar quarters of the start year, whatever the start day.
    const int ano = di.asDate().year();
    // For page 1 of 2023 the start month is 1 * 3 + 1 = 4 and the end is the day before month 1 *
    // 3 + 4 = 7: 1 April to 30 June. Page 3 would ask for month 13, hence its fixed 31 December.
    inicio = hostdb::Date(ano, pagina * 3 + 1, 1);
    fim =
        pagina == 3 ? hostdb::Date(ano, 12, 31) : hostdb::Date(ano, pagina * 3 + 4, 1).addDays(-1);
}

void AbaParteA::montaGrades() {
    const bool anual = apuracao_.value("ECF_FORMA_APURACAO").asString() == "A";
    pgcPeriodos->setTabText(0, anual ? "Anual" : kTrimestres[0]);
    for (int i = 1; i < 4; ++i) pgcPeriodos->setTabVisible(i, !anual);
    if (anual && pgcPeriodos->currentIndex() != 0) pgcPeriodos->setCurrentIndex(0);
    for (int i = 0; i < 4; ++i) {
        hostdb::Dataset& d = *periodos[i].linhas;
        // Closed before the test below, so a page not in use, or a computation without a start
        // date, shows no rows left from the previous one.
        d.close();
        if (apuracao_.value("DATA_INICIAL").isNull() || (anual && i > 0)) continue;
        hostdb::Date inicio, fim;
        periodoDaPagina(i, inicio, fim);
        d.setParam("ID_APURACAO_CONTABIL", apuracao_.value("ID_APURACAO_CONTABIL"));
        d.setParam("DATA_INICIAL", inicio);
        d.setParam("DATA_FINAL", fim);
        d.open();
    }
    AtivaDesativaBotoes();
}

// The first montaGrades tells whether the rows exist: only an open and empty first grid leads to
// the insert routine, so a first page that has its rows does not get them again. The second one
// reads what the routine made.
void AbaParteA::prepara() {
    if (apuracao_.value("DATA_INICIAL").isNull()) return;
    tsM010->prepara();
    montaGrades();
    if (!periodos[0].linhas->isOpen() || !periodos[0].linhas->isEmpty()) return;
    const int tipo = apuracao_.value("ECF_FORMA_APURACAO").asString() != "A" ? 1 : 0;
    const int64_t id = apuracao_.value("ID_APURACAO_CONTABIL").asInt();
    const hostdb::Date inicio = apuracao_.value("DATA_INICIAL").asDate();
    if (livro_ == Livro::Lalur)
        pkg::InserePeriodosLalur(db(), id, tipo, inicio);
    else
        pkg::InserePeriodosLacs(db(), id, tipo, inicio);
    montaGrades();
}

void AbaParteA::atualizaTotalizadores(int64_t empresa, const hostdb::Date& inicio,
                                      const hostdb::Date& fim, int64_t idApuracao) {
    if (livro_ == Livro::Lalur)
        ll::AtualizaTotalizadoresLaLur(db(), empresa, inicio, fim, idApuracao);
    else
        ll::AtualizaTotalizadoresLacs(db(), empresa, inicio, fim, idApuracao);
}

void AbaParteA::AtualizaTotais() {
    if (fechada_()) return;
    lblAguarde->show();
    // The recalculation below blocks the event loop, so the label is painted now or it would not
    // be seen.
    QApplication::processEvents();
    // Hides the label on every way out, the early returns and exceptions included.
    struct AoFim {
        QLabel* l;
        ~AoFim() {
            l->hide();
            QApplication::processEvents();
        }
    } aoFim{lblAguarde};
    const std::string forma = apuracao_.value("ECF_FORMA_APURACAO").asString();
    const int64_t empresa = apuracao_.value("CODIGO_EMPRESA").asInt();
    const int64_t id = apuracao_.value("ID_APURACAO_CONTABIL").asInt();
    int pagina = 0;
    if (forma == "A") {
        atualizaTotalizadores(empresa, apuracao_.value("DATA_INICIAL").asDate(),
                              apuracao_.value("DATA_FINAL").asDate(), id);
    } else if (forma == "T") {
        // The active quarter, as its grid holds it.
        pagina = std::max(0, pgcPeriodos->currentIndex());
        // The dates are taken from a row of the quarter, not worked out again, so the page is
        // reread first; with no rows there are no dates and nothing to recalculate.
        hostdb::Dataset& d = *periodos[pagina].linhas;
        d.refresh();
        if (d.isEmpty()) return;
        atualizaTotalizadores(empresa, d.value("DATA_INICIAL").asDate(),
                              d.value("DATA_FINAL").asDate(), id);
    } else {
        return;
    }
    periodos[pagina].linhas->refresh();
}

void AbaParteA::editaLinha(int pagina) {
    if (fechada_() || !linhaEditavel(pagina)) return;
    hostdb::Dataset& linhas = *periodos[pagina].linhas;
    const ll::Tabelas& t = ll::tabelas(livro_);
    hostdb::Dataset& q = *Q_Atualiza;
    q.close();
    q.setParam("ID_APURACAO_CONTABIL", apuracao_.value("ID_APURACAO_CONTABIL"));
    q.setParam("ID_LINHA", linhas.value("ID_" + t.linha));
    q.open();
    if (q.isEmpty()) return;
    const hostdb::Value antes = q.value("VALOR");
    const int64_t empresa = apuracao_.value("CODIGO_EMPRESA").asInt();
    {
        std::unique_ptr<DemonstracaoLucroDetalhes> janela;
        if (livro_ == Livro::Lalur)
            janela = std::make_unique<TF_Lalur_DemonstracaoLucro_Detalhes>(db(), empresa, this);
        else
            janela = std::make_unique<TF_Lacs_DemonstracaoLucro_Detalhes>(db(), empresa, this);
        janela->AlteraRegistro(q);
    }
    // Reread before comparing, so what counts is the stored value: an edit that was not saved, or
    // one that touched only HISTORICO, triggers no recalculation.
    q.refresh();
    const bool mudou = !q.isEmpty() && !q.value("VALOR").sameAs(antes);
    // Declared before the recalculation so that the grid is reread even when that fails, and also
    // when only HISTORICO changed. The refresh goes through runGuarded because an exception
    // leaving a destructor would end the program.
    struct AoFim {
        QLabel* l;
        hostdb::Dataset& d;
        ~AoFim() {
            l->hide();
            framework::runGuarded([this] { d.refresh(); });
        }
    } aoFim{lblAguarde, linhas};
    if (mudou) {
        lblAguarde->show();
        QApplication::processEvents();
        // The grid has not been refreshed yet, so linhas still stands on the edited row and gives
        // its period.
        atualizaTotalizadores(empresa, linhas.value("DATA_INICIAL").asDate(),
                              linhas.value("DATA_FINAL").asDate(),
                              apuracao_.value("ID_APURACAO_CONTABIL").asInt());
        QApplication::processEvents();
    }
}

}  // namespace computation
