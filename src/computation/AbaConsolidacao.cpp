/*
 * Lets the user maintain the companies that enter a consolidated bookkeeping and see how far each
 * account of the chart is mapped to them. Two queries feed two grids, and both depend on the
 * current computation record, from which prepara takes their parameters. Buttons, menu items and
 * double clicks lead to the same click methods, which check the button's enabled state before
 * acting. Editing itself happens in two separate windows, while this tab supplies the defaults and
 * the checks for a company row.
 */
#include "computation/AbaConsolidacao.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

#include "computation/Controles.h"
#include "computation/PesquisasConsolidacao.h"
#include "computation/TF_ApuracaoContabilEmpresaConsolidada.h"
#include "computation/TF_ApuracaoContabilPlanoContasConsolidado.h"
#include "framework/DBCheckBox.h"
#include "framework/DBGrid.h"
#include "framework/Dialogs.h"
#include "framework/Guard.h"
#include "framework/SpeedButton.h"
#include "hostdb/Errors.h"
#include "hostdb/routines/PkgApuracaoContabil.h"

namespace computation {

namespace {

// The left join keeps a consolidated company in the list even when EMPRESA has no record for it,
// with the name and CNPJ empty. Both columns are for display and come from EMPRESA.
const char* kEmpresas =
    "SELECT C.ID_ECD_EMPRESA_CONSOLIDADA, C.ID_APURACAO_CONTABIL, C.CODIGO_EMPRESA,"
    " E.RAZAO_SOCIAL, SUBSTR(FORMATA_CNPJ(E.CGC), 1, 20) AS CGC, C.PARTICIPACAO,"
    " C.DATA_INICIAL, C.DATA_FINAL, C.PERCENTUAL_CONSOLIDACAO"
    " FROM ECD_EMPRESA_CONSOLIDADA C LEFT JOIN EMPRESA E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA"
    " WHERE C.ID_APURACAO_CONTABIL = :ID ORDER BY C.CODIGO_EMPRESA";

// Writes go to ECD_EMPRESA_CONSOLIDADA alone, so the joined RAZAO_SOCIAL and CGC are left out. The
// WHERE clauses use the :OLD_ key because the update sets the key column too, and the row must be
// found by the value it had when read.
hostdb::UpdateObject updEmpresas() {
    hostdb::UpdateObject u;
    u.modifySql =
        "UPDATE ECD_EMPRESA_CONSOLIDADA SET ID_ECD_EMPRESA_CONSOLIDADA ="
        " :ID_ECD_EMPRESA_CONSOLIDADA, ID_APURACAO_CONTABIL = :ID_APURACAO_CONTABIL,"
        " CODIGO_EMPRESA = :CODIGO_EMPRESA, DATA_INICIAL = :DATA_INICIAL,"
        " DATA_FINAL = :DATA_FINAL, PARTICIPACAO = :PARTICIPACAO,"
        " PERCENTUAL_CONSOLIDACAO = :PERCENTUAL_CONSOLIDACAO"
        " WHERE ID_ECD_EMPRESA_CONSOLIDADA = :OLD_ID_ECD_EMPRESA_CONSOLIDADA";
    u.insertSql =
        "INSERT INTO ECD_EMPRESA_CONSOLIDADA (ID_ECD_EMPRESA_CONSOLIDADA, ID_APURACAO_CONTABIL,"
        " CODIGO_EMPRESA, DATA_INICIAL, DATA_FINAL, PARTICIPACAO, PERCENTUAL_CONSOLIDACAO)"
        " VALUES (:ID_ECD_EMPRESA_CONSOLIDADA, :ID_APURACAO_CONTABIL, :CODIGO_EMPRESA,"
        " :DATA_INICIAL, :DATA_FINAL, :PARTICIPACAO, :PERCENTUAL_CONSOLIDACAO)";
    u.deleteSql =
        "DELETE FROM ECD_EMPRESA_CONSOLIDADA"
        " WHERE ID_ECD_EMPRESA_CONSOLIDADA = :OLD_ID_ECD_EMPRESA_CONSOLIDADA";
    return u;
}

// The active accounts of the computation's company. An analytic account is
// complete when every consolidated company has a mapping for it (the company's
// own account counts as one, hence the + 1 on both sides).
const char* kPlanoContas =
    "SELECT C.CODIGO_EMPRESA, C.CODIGO_CONTA_CONTABIL, C.CONTA, C.DESCRICAO, C.CLASSIFICACAO,"
    " NIVEL(C.CLASSIFICACAO) AS NIVEL, P.POSSUI_FILHOS,"
    " CASE WHEN P.POSSUI_FILHOS = 0 THEN P.MANUAIS + 1 END AS MAPEAMENTO,"
    " P.ELIMINADO_C, P.ELIMINADO_D, P.QTDE_EMPRESAS_CONSOLIDADAS,"
    " CASE WHEN P.POSSUI_FILHOS = 0 AND P.MANUAIS + 1 < P.QTDE_EMPRESAS_CONSOLIDADAS + 1"
    " THEN 'I' ELSE 'C' END AS SITUACAO"
    " FROM CONTA_CONTABIL C JOIN (SELECT A.CODIGO_CONTA_CONTABIL,"
    "  POSSUI_FILHOS(A.CODIGO_CONTA_CONTABIL) AS POSSUI_FILHOS,"
    "  (SELECT COUNT(*) FROM ECD_CONTA_CONSOLIDADA M WHERE M.ID_APURACAO_CONTABIL = :ID1"
    "   AND M.CODIGO_CONTA_CONTABIL = A.CODIGO_CONTA_CONTABIL) AS MANUAIS,"
    "  (SELECT SUM(V.VALOR) FROM ECD_VALOR_ELIMINADO V WHERE V.ID_APURACAO_CONTABIL = :ID2"
    "   AND V.CODIGO_CONTA_CONTABIL = A.CODIGO_CONTA_CONTABIL AND V.TIPO = 'C') AS ELIMINADO_C,"
    "  (SELECT SUM(V.VALOR) FROM ECD_VALOR_ELIMINADO V WHERE V.ID_APURACAO_CONTABIL = :ID3"
    "   AND V.CODIGO_CONTA_CONTABIL = A.CODIGO_CONTA_CONTABIL AND V.TIPO = 'D') AS ELIMINADO_D,"
    "  (SELECT COUNT(*) FROM ECD_EMPRESA_CONSOLIDADA E WHERE E.ID_APURACAO_CONTABIL = :ID4)"
    "   AS QTDE_EMPRESAS_CONSOLIDADAS"
    "  FROM CONTA_CONTABIL A WHERE A.CODIGO_EMPRESA = :EMPRESA1 AND A.ATIVA = 1) P"
    " ON P.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL"
    " WHERE C.CODIGO_EMPRESA = :EMPRESA2 AND C.ATIVA = 1 ORDER BY C.CLASSIFICACAO";

// True while the record has unsaved input, whether it is an existing row being changed or a new
// one.
bool editando(const hostdb::Dataset& ds) {
    return ds.state() == hostdb::DatasetState::Edit || ds.state() == hostdb::DatasetState::Insert;
}

}  // namespace

// Only wires things up: the queries get their SQL here but stay closed until prepara supplies the
// parameters. The computation dataset is held by reference and must outlive the tab. salvaRegistro
// lets the tab have the pending record saved without knowing how that is done.
AbaConsolidacao::AbaConsolidacao(hostdb::Dataset& apuracao, std::function<void()> salvaRegistro,
                                 QWidget* parent)
    : QWidget(parent),
      Q_EmpresaConsolidada(apuracao.connection(), kEmpresas),
      Q_PlanoContasConsolidado(apuracao.connection(), kPlanoContas),
      apuracao_(apuracao),
      salvaRegistro_(std::move(salvaRegistro)) {
    auto* l = new QVBoxLayout(this);
    DBCheckBox1 = new framework::DBCheckBox(this);
    DBCheckBox1->setObjectName("DBCheckBox1");
    DBCheckBox1->setText("Possui Escrituração Consolidada");
    DBCheckBox1->setValues(1, 0);
    DBCheckBox1->setDataSource(&apuracao_, "ESCRITURACAO_CONSOLIDADA");
    l->addWidget(DBCheckBox1);
    // clicked comes from the user alone. With toggled, showing another record's value in the box
    // would also start the generation in DBCheckBox1Click.
    connect(DBCheckBox1, &QCheckBox::clicked, this,
            framework::guarded([this] { DBCheckBox1Click(); }));

    Q_EmpresaConsolidada.setUpdateObject(updEmpresas());
    Q_EmpresaConsolidada.afterInsert = [this](hostdb::Dataset& ds) {
        Q_EmpresaConsolidadaAfterInsert(ds);
    };
    Q_EmpresaConsolidada.beforePost = [this](hostdb::Dataset& ds) {
        Q_EmpresaConsolidadaBeforePost(ds);
    };
    // The edit button depends on the current account, so the rule is evaluated again whenever the
    // cursor moves.
    Q_PlanoContasConsolidado.afterScroll = [this](hostdb::Dataset&) { regraPlanoContas(); };

    montaEmpresas();
    montaPlanoContas();
    // A few companies, a long chart: the chart gets the room.
    gridEmpresas->setMaximumHeight(130);
    l->addWidget(gbEmpresas);
    l->addWidget(gbPlanoContas, 1);

    // Built last, since the first window receives this tab itself and should find its queries,
    // grids and buttons in place.
    F_ApuracaoContabilEmpresaConsolidada =
        std::make_unique<TF_ApuracaoContabilEmpresaConsolidada>(*this);
    F_ApuracaoContabilPlanoContasConsolidado =
        std::make_unique<TF_ApuracaoContabilPlanoContasConsolidado>(apuracao_,
                                                                    Q_PlanoContasConsolidado);
}

// Destroying the owned windows needs their complete types, which are included here.
AbaConsolidacao::~AbaConsolidacao() = default;

void AbaConsolidacao::montaEmpresas() {
    gbEmpresas = new QGroupBox("Empresas Consolidadas", this);
    gbEmpresas->setObjectName("gbEmpresas");
    auto* l = new QHBoxLayout(gbEmpresas);
    gridEmpresas = new framework::DBGrid(gbEmpresas);
    gridEmpresas->setObjectName("gridEmpresas");
    // The grid only shows the rows. Changes go through the record window, and from there through
    // the dataset's insert and post hooks.
    gridEmpresas->setReadOnly(true);
    gridEmpresas->setDataset(&Q_EmpresaConsolidada);
    const QString pct = "##,###,##0.00%";
    gridEmpresas->setColumns({{"CODIGO_EMPRESA", "Código", {}, true, 60},
                              {"RAZAO_SOCIAL", "Razão Social", {}, true, 260},
                              {"CGC", "CNPJ", {}, true, 140},
                              {"PARTICIPACAO", "Participação", pct, true, 90},
                              {"DATA_INICIAL", "Data Inicial", {}, true, 85},
                              {"DATA_FINAL", "Data Final", {}, true, 85},
                              {"PERCENTUAL_CONSOLIDACAO", "Consolidação", pct, true, 90}});
    // Goes through the button's method, so a double click on a tab that may not be edited has no
    // effect.
    gridEmpresas->OnDblClick = framework::guarded([this] { B_AlterarEmpConsolidadaClick(); });
    l->addWidget(gridEmpresas, 1);

    auto* botoes = new QVBoxLayout;
    B_InserirEmpConsolidada = new framework::SpeedButton("B_InserirEmpConsolidada", "Inserir",
                                                         "Inserir Empresa Consolidada", gbEmpresas);
    B_AlterarEmpConsolidada = new framework::SpeedButton("B_AlterarEmpConsolidada", "Alterar",
                                                         "Alterar Empresa Consolidada", gbEmpresas);
    B_ExcluirEmpConsolidada = new framework::SpeedButton("B_ExcluirEmpConsolidada", "Excluir",
                                                         "Excluir Empresa Consolidada", gbEmpresas);
    for (auto* b : {B_InserirEmpConsolidada, B_AlterarEmpConsolidada, B_ExcluirEmpConsolidada})
        botoes->addWidget(b);
    botoes->addStretch(1);
    l->addLayout(botoes);
    connect(B_InserirEmpConsolidada, &QToolButton::clicked, this,
            framework::guarded([this] { B_InserirEmpConsolidadaClick(); }));
    connect(B_AlterarEmpConsolidada, &QToolButton::clicked, this,
            framework::guarded([this] { B_AlterarEmpConsolidadaClick(); }));
    connect(B_ExcluirEmpConsolidada, &QToolButton::clicked, this,
            framework::guarded([this] { B_ExcluirEmpConsolidadaClick(); }));

    PopupEmpresas = new QMenu(this);
    // The menu entries carry the keyboard shortcuts as well: Insert adds, Return modifies and
    // Ctrl+Delete removes.
    MenuItem1 =
        itemDeGrade(PopupEmpresas, gridEmpresas, "MenuItem1", "&Adiciona",
                    QKeySequence(Qt::Key_Insert), [this] { B_InserirEmpConsolidadaClick(); });
    MenuItem2 =
        itemDeGrade(PopupEmpresas, gridEmpresas, "MenuItem2", "&Modifica",
                    QKeySequence(Qt::Key_Return), [this] { B_AlterarEmpConsolidadaClick(); });
    MenuItem3 = itemDeGrade(PopupEmpresas, gridEmpresas, "MenuItem3", "&Exclui",
                            QKeySequence(Qt::CTRL | Qt::Key_Delete),
                            [this] { B_ExcluirEmpConsolidadaClick(); });
    ligaMenuDeGrade(PopupEmpresas, gridEmpresas);
}

void AbaConsolidacao::montaPlanoContas() {
    gbPlanoContas = new QGroupBox("Plano de Contas Consolidado", this);
    gbPlanoContas->setObjectName("gbPlanoContas");
    auto* l = new QHBoxLayout(gbPlanoContas);
    gridPlanoContas = new framework::DBGrid(gbPlanoContas);
    gridPlanoContas->setObjectName("gridPlanoContas");
    gridPlanoContas->setReadOnly(true);
    gridPlanoContas->setDataset(&Q_PlanoContasConsolidado);
    gridPlanoContas->setColumns({{"CONTA", "Código", {}, true, 70},
                                 {"CLASSIFICACAO", "Classificação", {}, true, 130},
                                 {"DESCRICAO_CONTA", "Descrição Conta", {}, true, 380},
                                 {"MAPEAMENTO", "Mapeamento", {}, true, 90},
                                 {"ELIMINADO_C", "Eliminado\nCrédito", "#,0.00", true, 100},
                                 {"ELIMINADO_D", "Eliminado\nDébito", "#,0.00", true, 100}});
    // The description indented four blanks a level, cut to 120 characters.
    gridPlanoContas->dataModel()->setCalculated("DESCRICAO_CONTA", [this](int row) {
        const auto& q = Q_PlanoContasConsolidado;
        int nivel = static_cast<int>(q.valueAt(row, q.fieldIndex("NIVEL")).asInt());
        // A negative level would turn into a huge unsigned length for the string, hence the lower
        // bound of 0. Level 3, for example, puts 12 blanks in front of the description.
        std::string d = std::string(4 * std::max(nivel, 0), ' ') +
                        q.valueAt(row, q.fieldIndex("DESCRICAO")).asString();
        // The cut includes the indentation, so an account at level 3 keeps at most 108 characters
        // of its own text. It is done on a QString because cutting the UTF-8 bytes could split an
        // accented letter.
        return hostdb::Value(QString::fromStdString(d).left(120).toStdString());
    });
    // An incomplete mapping stands out in red bold.
    gridPlanoContas->dataModel()->cellStyle = [this](int row, const std::string& campo) {
        framework::RowStyle s;
        if (campo != "MAPEAMENTO") return s;
        const auto& q = Q_PlanoContasConsolidado;
        bool incompleta = q.valueAt(row, q.fieldIndex("SITUACAO")).asString() == "I";
        s.bold = incompleta;
        s.foreground = incompleta ? QColor(Qt::red) : QColor(Qt::black);
        return s;
    };
    gridPlanoContas->OnDblClick = framework::guarded([this] { B_AlterarPlanoContasClick(); });
    PopupPlanoContas = new QMenu(this);
    MenuItem5 = itemDeGrade(PopupPlanoContas, gridPlanoContas, "MenuItem5", "&Modifica",
                            QKeySequence(Qt::Key_Return), [this] { B_AlterarPlanoContasClick(); });
    ligaMenuDeGrade(PopupPlanoContas, gridPlanoContas);
    l->addWidget(gridPlanoContas, 1);
    auto* botoes = new QVBoxLayout;
    B_AlterarPlanoContas = new framework::SpeedButton("B_AlterarPlanoContas", "Alterar",
                                                      "Alterar Plano de Contas", gbPlanoContas);
    botoes->addWidget(B_AlterarPlanoContas);
    botoes->addStretch(1);
    l->addLayout(botoes);
    connect(B_AlterarPlanoContas, &QToolButton::clicked, this,
            framework::guarded([this] { B_AlterarPlanoContasClick(); }));
}

// Reads the record and not the check box. The two can differ while a click is being handled, which
// is why DBCheckBox1Click looks at both.
bool AbaConsolidacao::consolidada() const {
    return apuracao_.value("ESCRITURACAO_CONSOLIDADA").asInt() == 1;
}

void AbaConsolidacao::fechaGrades() {
    Q_EmpresaConsolidada.close();
    Q_PlanoContasConsolidado.close();
}

// Brings the tab in line with the current computation and is run again after its companies are
// generated. Without consolidated bookkeeping both queries are closed, which empties the grids.
// Otherwise each is closed, given its parameters and reopened, so that no rows of a previous
// computation remain.
void AbaConsolidacao::prepara(bool editavel) {
    editavel_ = editavel;
    if (!consolidada()) {
        fechaGrades();
        ativaBotoes(editavel);
        return;
    }
    const hostdb::Value id = apuracao_.value("ID_APURACAO_CONTABIL");
    const hostdb::Value empresa = apuracao_.value("CODIGO_EMPRESA");
    Q_EmpresaConsolidada.close();
    Q_EmpresaConsolidada.setParam("ID", id);
    Q_EmpresaConsolidada.open();
    Q_PlanoContasConsolidado.close();
    // The query names the same computation four times and the same company twice under different
    // parameters, so each one has to be set.
    for (const char* p : {"ID1", "ID2", "ID3", "ID4"}) Q_PlanoContasConsolidado.setParam(p, id);
    Q_PlanoContasConsolidado.setParam("EMPRESA1", empresa);
    Q_PlanoContasConsolidado.setParam("EMPRESA2", empresa);
    Q_PlanoContasConsolidado.open();
    // Comes last because the buttons are enabled only when the company query is open.
    ativaBotoes(editavel);
}

// The permission is stored because regraPlanoContas needs it later, on scrolls where no caller
// passes it. The company buttons need all three conditions: permission, a consolidated record and
// an open list.
void AbaConsolidacao::ativaBotoes(bool editavel) {
    editavel_ = editavel;
    const bool on = editavel && consolidada() && Q_EmpresaConsolidada.isOpen();
    for (QWidget* b : {static_cast<QWidget*>(B_InserirEmpConsolidada),
                       static_cast<QWidget*>(B_AlterarEmpConsolidada),
                       static_cast<QWidget*>(B_ExcluirEmpConsolidada)})
        b->setEnabled(on);
    // MenuItem5 belongs to the chart but follows the company condition. On an account with
    // children it may look enabled, yet its method still stops at the disabled button.
    for (QAction* a : {MenuItem1, MenuItem2, MenuItem3, MenuItem5}) a->setEnabled(on);
    regraPlanoContas();
}

// Mappings are edited on accounts without children, so a parent account disables the button. The
// open and current-row tests stand before the read of POSSUI_FILHOS, so that no value is asked of
// a closed or empty query.
void AbaConsolidacao::regraPlanoContas() {
    const auto& q = Q_PlanoContasConsolidado;
    B_AlterarPlanoContas->setEnabled(editavel_ && DBCheckBox1->isChecked() && q.isOpen() &&
                                     q.hasCurrent() && q.value("POSSUI_FILHOS").asInt() == 0);
}

void AbaConsolidacao::DBCheckBox1Click() {
    // A click that arrives while the tab is not on screen must neither save nor generate anything.
    if (!isVisible()) return;
    // Saving first puts the new choice into the record that consolidada reads, and means that the
    // routine below works on a saved computation. If the save throws, nothing is generated.
    if (editando(apuracao_)) salvaRegistro_();
    // Leaves early only when record and box agree that there is no consolidation. If either says
    // yes, the companies are generated and prepara then decides by the record what to show.
    if (!consolidada() && !DBCheckBox1->isChecked()) {
        fechaGrades();
        ativaBotoes(editavel_);
        return;
    }
    hostdb::Connection& db = apuracao_.connection();
    // Receives the computation's key, company and period. The grids know nothing of the rows it
    // produces until prepara reopens the queries.
    hostdb::routines::PkgApuracaoContabil::geraempresaconsolidada(
        db, apuracao_.value("ID_APURACAO_CONTABIL").asInt(),
        apuracao_.value("CODIGO_EMPRESA").asInt(), apuracao_.value("DATA_INICIAL").asDate(),
        apuracao_.value("DATA_FINAL").asDate());
    prepara(editavel_);
}

void AbaConsolidacao::B_InserirEmpConsolidadaClick() {
    // The check is needed although a disabled button cannot be clicked, because the grid's menu
    // and its shortcut call this method directly.
    if (!B_InserirEmpConsolidada->isEnabled()) return;
    F_ApuracaoContabilEmpresaConsolidada->NovoRegistro(Q_EmpresaConsolidada);
}

void AbaConsolidacao::B_AlterarEmpConsolidadaClick() {
    if (!B_AlterarEmpConsolidada->isEnabled()) return;
    // On an empty list this starts a new row, as the record window does.
    if (Q_EmpresaConsolidada.isEmpty())
        F_ApuracaoContabilEmpresaConsolidada->NovoRegistro(Q_EmpresaConsolidada);
    else
        F_ApuracaoContabilEmpresaConsolidada->AlteraRegistro(Q_EmpresaConsolidada);
}

void AbaConsolidacao::B_ExcluirEmpConsolidadaClick() {
    // An open list may still be empty, so a current row is required as well as the enabled button.
    if (!B_ExcluirEmpConsolidada->isEnabled() || !Q_EmpresaConsolidada.hasCurrent()) return;
    F_ApuracaoContabilEmpresaConsolidada->ExcluiRegistro(Q_EmpresaConsolidada, true, 0);
    // The chart counts the consolidated companies, so removing one can change the state of many
    // accounts. With one mapping, two companies give 2 < 3 and an incomplete account, while one
    // company gives 2 < 2 and a complete one.
    Q_PlanoContasConsolidado.refresh();
}

void AbaConsolidacao::B_AlterarPlanoContasClick() {
    if (!B_AlterarPlanoContas->isEnabled()) return;
    // Taken before the window opens, because reopening the query to show changed mappings and
    // eliminated amounts loses the cursor. locate then returns to the same account. The parameters
    // set in prepara are still in force.
    const hostdb::Value conta = Q_PlanoContasConsolidado.value("CODIGO_CONTA_CONTABIL");
    F_ApuracaoContabilPlanoContasConsolidado->mostra();
    Q_PlanoContasConsolidado.close();
    Q_PlanoContasConsolidado.open();
    Q_PlanoContasConsolidado.locate("CODIGO_CONTA_CONTABIL", conta);
}

// Fills a new row so that it belongs to the current computation from the start. The key comes from
// the sequence, and the dates default to the computation's whole period, which passes the period
// check in the before-post method when both are filled in.
void AbaConsolidacao::Q_EmpresaConsolidadaAfterInsert(hostdb::Dataset& ds) {
    hostdb::Connection& db = ds.connection();
    ds.setValue("ID_ECD_EMPRESA_CONSOLIDADA", db.nextValue("SQ_ECD_EMPRESA_CONSOLIDADA"));
    ds.setValue("ID_APURACAO_CONTABIL", apuracao_.value("ID_APURACAO_CONTABIL"));
    ds.setValue("DATA_INICIAL", apuracao_.value("DATA_INICIAL"));
    ds.setValue("DATA_FINAL", apuracao_.value("DATA_FINAL"));
    ds.setValue("PARTICIPACAO", 0);
    ds.setValue("PERCENTUAL_CONSOLIDACAO", 0);
}

// Last check before a company row is written. Each failure shows its message and throws Abort,
// which stops the post and leaves the row unwritten.
void AbaConsolidacao::Q_EmpresaConsolidadaBeforePost(hostdb::Dataset& ds) {
    const hostdb::Value codigo = ds.value("CODIGO_EMPRESA");
    // A null or zero code skips the lookup, so this block does not enforce that a company is
    // chosen. A code that is given must be one empresaMatriz finds.
    if (!codigo.isNull() && codigo.asInt() > 0) {
        auto e = empresaMatriz(ds.connection(), codigo.asInt());
        if (!e) {
            framework::messageDlg(kEmpresaNaoMatriz, framework::MsgType::Error, framework::mbOK);
            throw hostdb::Abort{};
        }
        // These two columns are not in the insert or update statements. Setting them here lets the
        // grid show the right name and CNPJ without running the query again, and the cut at 20
        // characters matches the SUBSTR in it.
        ds.setValue("RAZAO_SOCIAL", e->razaoSocial);
        ds.setValue("CGC", e->cnpj.substr(0, 20));
    }
    // Only the bounds against the computation's period; the row's own start
    // is not compared with its end.
    const hostdb::Value ini = ds.value("DATA_INICIAL"), fim = ds.value("DATA_FINAL");
    const hostdb::Value aIni = apuracao_.value("DATA_INICIAL"),
                        aFim = apuracao_.value("DATA_FINAL");
    // The null tests come first so that asDate is reached only with four real values; a missing
    // date counts as outside. The bounds are inclusive: for a computation from 1 January to 31
    // December, a row from 1 March to 31 December passes, while one ending on 31 January of the
    // next year fails.
    bool dentro = !ini.isNull() && !fim.isNull() && !aIni.isNull() && !aFim.isNull() &&
                  ini.asDate() >= aIni.asDate() && ini.asDate() <= aFim.asDate() &&
                  fim.asDate() <= aFim.asDate() && fim.asDate() >= aIni.asDate();
    if (!dentro) {
        framework::messageDlg(
            "O Período de Consolidação deverá pertencer ao Período da Apuração! Por favor, "
            "verifique! ",
            framework::MsgType::Error, framework::mbOK);
        throw hostdb::Abort{};
    }
}

}  // namespace computation
