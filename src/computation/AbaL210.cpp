/*
 * Shows and edits the L210 lines of one period and keeps the calculated lines in step with the
 * typed values. prepara() builds the quarter tabs from the stored rows, creating those rows when
 * there are none, and abrePeriodo() loads the grid. A saved value goes through aposGravar(), which
 * writes it, recalculates its period and queues reabre() to show the result. A change of tab posts
 * the pending edit itself, and three flags keep these paths from setting each other off.
 */
#include "computation/AbaL210.h"

#include <QApplication>
#include <QPalette>
#include <QTabBar>
#include <QVBoxLayout>

#include "framework/DBGrid.h"
#include "framework/Guard.h"
#include "framework/SpeedButton.h"
#include "framework/ToolBarPanel.h"
#include "hostdb/Errors.h"
#include "hostdb/Query.h"
#include "hostdb/routines/L210.h"
#include "hostdb/routines/PkgApuracaoContabil.h"

namespace computation {

namespace {

namespace pkg = hostdb::routines::PkgApuracaoContabil;

// The lines of one period in line-number order; only VALOR is written back.
const char* const kSqlLinhas =
    "SELECT A.ID_APURACAO_L210, A.ID_APURACAO_CONTABIL, A.DATA_INICIAL, A.DATA_FINAL,"
    " T.CODIGO_LANCAMENTO, SUBSTR(T.DESCRICAO_LANCAMENTO, 1, 200) AS DESCRICAO_LANCAMENTO,"
    " A.VALOR, T.TIPO FROM APURACAO_L210 A JOIN TIPO_LANCAMENTO_L210 T"
    " ON T.ID_TIPO_LANCAMENTO_L210 = A.ID_TIPO_LANCAMENTO_L210"
    " WHERE A.ID_APURACAO_CONTABIL = :ID_APURACAO_CONTABIL AND A.DATA_INICIAL = :DATA_INICIAL"
    " AND A.DATA_FINAL = :DATA_FINAL"
    " ORDER BY SAFE_TO_NUMBER(T.CODIGO_LANCAMENTO), T.CODIGO_LANCAMENTO";

}  // namespace

AbaL210::AbaL210(hostdb::Dataset& apuracao, std::function<bool()> fechada, QWidget* parent)
    : QWidget(parent), apuracao_(apuracao), fechada_(std::move(fechada)) {
    setObjectName("tsL210");
    auto* l = new QVBoxLayout(this);
    auto* barra = new framework::ToolBarPanel(this, "tbL210");
    l->addWidget(barra);
    SPB_CopyL210 = barra->addButton("SPB_CopyL210", "&Copiar",
                                    "Copiar parametrização do L210 e Registros Filhos");
    TbC_L210 = new QTabBar(this);
    TbC_L210->setObjectName("TbC_L210");
    TbC_L210->setExpanding(false);
    l->addWidget(TbC_L210);

    Q_Movimentos_L210 = std::make_unique<hostdb::Dataset>(apuracao.connection(), kSqlLinhas);
    Q_Movimentos_L210->setUpdateObject(
        {"UPDATE APURACAO_L210 SET VALOR = :VALOR WHERE ID_APURACAO_L210 = :OLD_ID_APURACAO_L210",
         "-- lines are made with their period", "-- lines go with their period"});
    // The official lines are all there: none is added or removed here.
    Q_Movimentos_L210->beforeInsert = [](hostdb::Dataset&) { throw hostdb::Abort{}; };
    Q_Movimentos_L210->beforeDelete = [](hostdb::Dataset&) { throw hostdb::Abort{}; };
    Q_Movimentos_L210->afterPost = [this](hostdb::Dataset&) { aposGravar(); };

    Grid_L210 = new framework::DBGrid(this);
    Grid_L210->setObjectName("Grid_L210");
    Grid_L210->setDataset(Q_Movimentos_L210.get());
    Grid_L210->setColumns({{"CODIGO_LANCAMENTO", "Código", {}, true, 70},
                           {"DESCRICAO_LANCAMENTO", "Descrição", {}, true, 760},
                           {"VALOR", "Valor", ",0.00", false, 140}});
    Grid_L210->setReadOnly(true);
    hostdb::Dataset* ds = Q_Movimentos_L210.get();
    // Styles the row being painted, not the current one, hence valueAt(row). Without a TIPO field
    // the type stays empty and the row plain. Type "R" rows are bold, and the closed state is
    // asked again at each call.
    Grid_L210->dataModel()->cellStyle = [this, ds](int row, const std::string& campo) {
        framework::RowStyle s;
        const int f = ds->fieldIndex("TIPO");
        const std::string tipo = f < 0 ? std::string() : ds->valueAt(row, f).asString();
        s.bold = tipo == "R";
        // The values the user may type stand out while the computation is open.
        if (campo == "VALOR" && tipo == "E" && !fechada_())
            s.background = QApplication::palette().color(QPalette::ToolTipBase);
        return s;
    };
    l->addWidget(Grid_L210, 1);

    connect(TbC_L210, &QTabBar::currentChanged, this, framework::guarded([this](int i) {
                if (!montando_) trocaPeriodo(i);
            }));
    // Whether the grid accepts typing depends on the current row, so it is worked out again on the
    // dataset's events, state changes excepted.
    ouvinte_ = ds->addListener([this](hostdb::DataEvent e, const std::string&) {
        if (e != hostdb::DataEvent::StateChanged) AtivaDesativaBotoes();
    });
}

AbaL210::~AbaL210() {
    // The listener captures this, so it is taken off while the dataset still exists; the dataset
    // member is destroyed only after this body.
    if (ouvinte_) Q_Movimentos_L210->removeListener(ouvinte_);
}

void AbaL210::AtivaDesativaBotoes() {
    const hostdb::Dataset& d = *Q_Movimentos_L210;
    // The grid as a whole is switched between read-only and editable according to the current row:
    // only type "E" lines of an open computation accept a value.
    const bool editavel = !fechada_() && d.isOpen() && d.hasCurrent() && !d.isEmpty() &&
                          d.value("TIPO").asString() == "E";
    if (Grid_L210->readOnly() == editavel) Grid_L210->setReadOnly(!editavel);
}

// Turns a quarter number into its first and last day; 0 or less gives the computation's own dates,
// with the start day standing in for a null end date.
void AbaL210::periodo(int trimestre, hostdb::Date& inicio, hostdb::Date& fim) const {
    const hostdb::Date di = apuracao_.value("DATA_INICIAL").asDate();
    if (trimestre <= 0) {
        inicio = di;
        fim = apuracao_.value("DATA_FINAL").isNull() ? di : apuracao_.value("DATA_FINAL").asDate();
        return;
    }
    // The calendar quarters of the start year, whatever the start day.
    const int ano = di.year();
    // Quarter 2 of 2024 gives month 2 * 3 - 2 = 4, so it starts on 1 April; its end is 1 July (2 *
    // 3 + 1 = 7) less one day, 30 June. Quarter 4 would need month 13, so its end is set directly.
    inicio = hostdb::Date(ano, trimestre * 3 - 2, 1);
    fim = trimestre == 4 ? hostdb::Date(ano, 12, 31)
                         : hostdb::Date(ano, trimestre * 3 + 1, 1).addDays(-1);
}

// The tab position is the quarter number less one: tab 0 is quarter 1. The result 0 means no tabs,
// which periodo() reads as the computation's own period.
int AbaL210::trimestreSelecionado() const {
    return TbC_L210->count() > 0 && TbC_L210->currentIndex() >= 0 ? TbC_L210->currentIndex() + 1
                                                                  : 0;
}

void AbaL210::abrePeriodo(int trimestre) {
    hostdb::Dataset& d = *Q_Movimentos_L210;
    d.close();
    // Remembered apart from the selected tab, because during a tab change the bar already stands
    // on the new quarter while the grid still holds the old one.
    trimestreAberto_ = trimestre;
    if (apuracao_.value("DATA_INICIAL").isNull()) return;
    hostdb::Date inicio, fim;
    periodo(trimestre, inicio, fim);
    d.setParam("ID_APURACAO_CONTABIL", apuracao_.value("ID_APURACAO_CONTABIL"));
    d.setParam("DATA_INICIAL", inicio);
    d.setParam("DATA_FINAL", fim);
    d.open();
    AtivaDesativaBotoes();
}

void AbaL210::montaPeriodos() {
    // Removing and adding tabs emits currentChanged; the flag stops each of those from reopening
    // the grid, which is opened once at the end.
    montando_ = true;
    while (TbC_L210->count() > 0) TbC_L210->removeTab(0);
    int periodos = 0;
    if (!apuracao_.value("DATA_INICIAL").isNull()) {
        hostdb::Query q(apuracao_.connection(),
                        "SELECT DISTINCT DATA_INICIAL, DATA_FINAL FROM APURACAO_L210"
                        " WHERE ID_APURACAO_CONTABIL = :ID ORDER BY DATA_INICIAL");
        q.bind("ID", apuracao_.value("ID_APURACAO_CONTABIL"));
        for (q.open(); !q.eof(); q.next()) ++periodos;
    }
    // Forma "A" gets no tabs even when rows exist. Otherwise four distinct stored periods give
    // tabs 1 to 4.
    if (apuracao_.value("ECF_FORMA_APURACAO").asString() != "A")
        for (int i = 1; i <= periodos; ++i) TbC_L210->addTab(QString("%1º Trimestre").arg(i));
    if (TbC_L210->count() > 0) TbC_L210->setCurrentIndex(0);
    montando_ = false;
    abrePeriodo(trimestreSelecionado());
}

void AbaL210::prepara() {
    if (apuracao_.value("DATA_INICIAL").isNull()) return;
    montaPeriodos();
    // Rows are created only when the query really ran and found nothing; a grid left closed proves
    // nothing about the stored rows.
    if (!Q_Movimentos_L210->isOpen() || !Q_Movimentos_L210->isEmpty()) return;
    hostdb::Connection& db = apuracao_.connection();
    pkg::INSERE_PERIODOS_L210(db, apuracao_.value("ID_APURACAO_CONTABIL").asInt(),
                              apuracao_.value("ECF_FORMA_APURACAO").asString() != "A" ? 1 : 0,
                              apuracao_.value("DATA_INICIAL").asDate());
    // The tabs are counted from the stored rows, so they have to be built again once the rows
    // exist.
    montaPeriodos();
}

// Takes the dates from periodo() and not from the grid, so a quarter that is not on show can be
// recalculated too.
void AbaL210::atualizaCalculadas(int trimestre) {
    hostdb::Date inicio, fim;
    periodo(trimestre, inicio, fim);
    hostdb::Connection& db = apuracao_.connection();
    hostdb::routines::L210::AtualizaCalculadasL210(
        db, apuracao_.value("ID_APURACAO_CONTABIL").asInt(), inicio, fim);
}

void AbaL210::aposGravar() {
    hostdb::Dataset& d = *Q_Movimentos_L210;
    // The routine that recalculates gets only the connection and the period, so the typed value
    // must reach the database before it runs.
    d.applyUpdates();
    d.commitUpdates();
    if (trocando_) return;  // the period change recalculates every quarter
    atualizaCalculadas(trimestreAberto_);
    // The post may come from a move of the cursor, which must end first.
    if (reaberturaPendente_) return;
    // Several posts before the event loop runs again lead to a single reopening.
    reaberturaPendente_ = true;
    QMetaObject::invokeMethod(
        this, [this] { framework::runGuarded([this] { reabre(); }); }, Qt::QueuedConnection);
}

void AbaL210::reabre() {
    // Cleared before the early return, or a skipped reopening would block all later ones.
    reaberturaPendente_ = false;
    hostdb::Dataset& d = *Q_Movimentos_L210;
    // A new edit may have begun since the call was queued; reopening now would discard it.
    if (!d.isOpen() || d.state() != hostdb::DatasetState::Browse) return;
    // Copied before abrePeriodo() closes the dataset, so that the same line can be found again
    // afterwards.
    const hostdb::Value atual = d.hasCurrent() ? d.value("ID_APURACAO_L210") : hostdb::Value();
    Grid_L210->setUpdatesEnabled(false);
    // Turns painting back on even if reopening the period throws.
    struct Libera {
        QWidget* w;
        ~Libera() { w->setUpdatesEnabled(true); }
    } libera{Grid_L210};
    abrePeriodo(trimestreAberto_);
    if (!atual.isNull()) d.locate("ID_APURACAO_L210", atual);
}

void AbaL210::trocaPeriodo(int) {
    hostdb::Dataset& d = *Q_Movimentos_L210;
    if (d.isOpen() &&
        (d.state() == hostdb::DatasetState::Edit || d.state() == hostdb::DatasetState::Insert)) {
        // Makes aposGravar() stop after writing the value, so the post below neither recalculates
        // on its own nor queues a reopening. Volta lowers the flag again even when the post
        // throws.
        trocando_ = true;
        struct Volta {
            bool& b;
            ~Volta() { b = false; }
        } volta{trocando_};
        d.post();
        if (TbC_L210->count() > 0)
            for (int t = 1; t <= 4; ++t) atualizaCalculadas(t);
        else
            atualizaCalculadas(0);
    }
    abrePeriodo(trimestreSelecionado());
}

}  // namespace computation
