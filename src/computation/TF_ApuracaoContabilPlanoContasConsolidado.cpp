/*
 * Maintains, for one account of the consolidated chart, the accounts it maps to in other companies
 * and the values eliminated in consolidation, each list in its own grid. FormShow loads both
 * queries for the current rows of the two datasets given to the constructor. Buttons, menus and
 * double clicks lead to the same handlers, which put a row into insert or edit; validators then
 * turn typed codes into ids and names. Each post or delete is written at once by the dataset
 * events, so there is no save step, and a refusal is a message followed by Abort.
 */
#include "computation/TF_ApuracaoContabilPlanoContasConsolidado.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QStyledItemDelegate>

#include "computation/Controles.h"
#include "computation/PesquisasConsolidacao.h"
#include "framework/DBGrid.h"
#include "framework/Dialogs.h"
#include "framework/GravaRegistros.h"
#include "framework/Guard.h"
#include "framework/SpeedButton.h"
#include "hostdb/Errors.h"

namespace computation {

namespace {

// Joins the stored mappings with one computed row for the account itself, which has id 0 and the
// origin 'Automático'. The left joins keep a mapping whose company or account is not found. ORDER
// BY 4 sorts the whole union by its fourth column, CODIGO_EMPRESA. Each half has its own parameter
// names, so ID and ID2, and CONTA and CONTA2, must be given the same values.
const char* kMapeamento =
    "SELECT M.ID_ECD_CONTA_CONSOLIDADA, M.ID_APURACAO_CONTABIL, M.CODIGO_CONTA_CONTABIL,"
    " M.CODIGO_EMPRESA, E.RAZAO_SOCIAL, M.CONTA_CONSOLIDADA, C.CONTA, 'Manual' AS ORIGEM"
    " FROM ECD_CONTA_CONSOLIDADA M"
    " LEFT JOIN EMPRESA E ON E.CODIGO_EMPRESA = M.CODIGO_EMPRESA"
    " LEFT JOIN CONTA_CONTABIL C ON C.CODIGO_CONTA_CONTABIL = M.CONTA_CONSOLIDADA"
    " WHERE M.ID_APURACAO_CONTABIL = :ID AND M.CODIGO_CONTA_CONTABIL = :CONTA"
    " UNION ALL"
    " SELECT 0, CAST(:ID2 AS BIGINT), A.CODIGO_CONTA_CONTABIL, A.CODIGO_EMPRESA, E.RAZAO_SOCIAL,"
    " A.CODIGO_CONTA_CONTABIL, A.CONTA, 'Automático'"
    " FROM CONTA_CONTABIL A JOIN EMPRESA E ON E.CODIGO_EMPRESA = A.CODIGO_EMPRESA"
    " WHERE A.CODIGO_CONTA_CONTABIL = :CONTA2"
    " ORDER BY 4";

// The statements write the columns of ECD_CONTA_CONSOLIDADA alone; RAZAO_SOCIAL, CONTA and ORIGEM
// come from the query for display. The update leaves computation and account out, so an edit
// cannot move a row to another account. The row is found by the OLD_ value of its key.
hostdb::UpdateObject updMapeamento() {
    hostdb::UpdateObject u;
    u.modifySql =
        "UPDATE ECD_CONTA_CONSOLIDADA SET CODIGO_EMPRESA = :CODIGO_EMPRESA,"
        " CONTA_CONSOLIDADA = :CONTA_CONSOLIDADA"
        " WHERE ID_ECD_CONTA_CONSOLIDADA = :OLD_ID_ECD_CONTA_CONSOLIDADA";
    u.insertSql =
        "INSERT INTO ECD_CONTA_CONSOLIDADA (ID_ECD_CONTA_CONSOLIDADA, ID_APURACAO_CONTABIL,"
        " CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA_CONSOLIDADA)"
        " VALUES (:ID_ECD_CONTA_CONSOLIDADA, :ID_APURACAO_CONTABIL, :CODIGO_CONTA_CONTABIL,"
        " :CODIGO_EMPRESA, :CONTA_CONSOLIDADA)";
    u.deleteSql =
        "DELETE FROM ECD_CONTA_CONSOLIDADA"
        " WHERE ID_ECD_CONTA_CONSOLIDADA = :OLD_ID_ECD_CONTA_CONSOLIDADA";
    return u;
}

// Sorted by id, which afterInsert draws from a sequence. CONTRA_PARTIDA is the id of the account,
// while CONTA and DESCRICAO_CONTRA_PARTIDA are what the user sees of it.
const char* kValores =
    "SELECT V.ID_ECD_VALOR_ELIMINADO, V.ID_APURACAO_CONTABIL, V.CODIGO_CONTA_CONTABIL,"
    " V.EMPRESA_PARTICIPANTE, E.RAZAO_SOCIAL, V.CONTRA_PARTIDA, C.CONTA,"
    " C.DESCRICAO AS DESCRICAO_CONTRA_PARTIDA, V.VALOR, V.TIPO"
    " FROM ECD_VALOR_ELIMINADO V"
    " LEFT JOIN EMPRESA E ON E.CODIGO_EMPRESA = V.EMPRESA_PARTICIPANTE"
    " LEFT JOIN CONTA_CONTABIL C ON C.CODIGO_CONTA_CONTABIL = V.CONTRA_PARTIDA"
    " WHERE V.ID_APURACAO_CONTABIL = :ID AND V.CODIGO_CONTA_CONTABIL = :CONTA"
    " ORDER BY V.ID_ECD_VALOR_ELIMINADO";

// Stores the id in CONTRA_PARTIDA and not the account number shown; validaContraPartida keeps the
// two in step.
hostdb::UpdateObject updValores() {
    hostdb::UpdateObject u;
    u.modifySql =
        "UPDATE ECD_VALOR_ELIMINADO SET EMPRESA_PARTICIPANTE = :EMPRESA_PARTICIPANTE,"
        " CONTRA_PARTIDA = :CONTRA_PARTIDA, VALOR = :VALOR, TIPO = :TIPO"
        " WHERE ID_ECD_VALOR_ELIMINADO = :OLD_ID_ECD_VALOR_ELIMINADO";
    u.insertSql =
        "INSERT INTO ECD_VALOR_ELIMINADO (ID_ECD_VALOR_ELIMINADO, ID_APURACAO_CONTABIL,"
        " CODIGO_CONTA_CONTABIL, EMPRESA_PARTICIPANTE, CONTRA_PARTIDA, VALOR, TIPO)"
        " VALUES (:ID_ECD_VALOR_ELIMINADO, :ID_APURACAO_CONTABIL, :CODIGO_CONTA_CONTABIL,"
        " :EMPRESA_PARTICIPANTE, :CONTRA_PARTIDA, :VALOR, :TIPO)";
    u.deleteSql =
        "DELETE FROM ECD_VALOR_ELIMINADO WHERE ID_ECD_VALOR_ELIMINADO = "
        ":OLD_ID_ECD_VALOR_ELIMINADO";
    return u;
}

// True for a changed row as well as for a new one that has not been posted.
bool editando(const hostdb::Dataset& ds) {
    return ds.state() == hostdb::DatasetState::Edit || ds.state() == hostdb::DatasetState::Insert;
}

// A typed code: none when empty, not a number or not positive.
std::optional<int64_t> codigo(const hostdb::Value& v) {
    if (v.isNull()) return std::nullopt;
    bool ok = false;
    // Goes through text, so a number and a typed string are treated alike: " 12 " gives 12, while
    // "12a", "0", "-3" and a number too large for 64 bits give none.
    qlonglong n = QString::fromStdString(v.asString()).trimmed().toLongLong(&ok);
    if (!ok || n <= 0) return std::nullopt;
    return static_cast<int64_t>(n);
}

// Never returns, so callers may use the looked-up result on the next line without a further test.
// The Abort also stops the post or the assignment that was being checked.
[[noreturn]] void recusa(const QString& texto) {
    framework::messageDlg(texto, framework::MsgType::Error, framework::mbOK);
    throw hostdb::Abort{};
}

// The "D/C" cell offers its two values only.
class DebitoCredito : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The editor is a child of the view's widget, as Qt expects of a delegate.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        auto* c = new QComboBox(parent);
        c->addItems({"D", "C"});
        return c;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* c = static_cast<QComboBox*>(editor);
        int i = c->findText(index.data(Qt::EditRole).toString());
        // A text that is neither "D" nor "C", such as the empty cell of a new row, shows "D"
        // instead of a blank choice.
        c->setCurrentIndex(i < 0 ? 0 : i);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        // Writes the shown letter back, so a new row whose cell was opened and left unchanged gets
        // "D".
        model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
    }
};

}  // namespace

// Both queries use the connection of `apuracao` but stay closed until FormShow. The two datasets
// are kept by reference, so they must outlive the form and stand on the wanted computation and
// account when it is shown.
TF_ApuracaoContabilPlanoContasConsolidado::TF_ApuracaoContabilPlanoContasConsolidado(
    hostdb::Dataset& apuracao, hostdb::Dataset& plano, QWidget* parent)
    : TF_DetailGrid5(parent),
      Q_Mapeamento(apuracao.connection(), kMapeamento),
      Q_ValoresElimindados(apuracao.connection(), kValores),
      apuracao_(apuracao),
      plano_(plano) {
    setObjectName("F_ApuracaoContabilPlanoContasConsolidado");
    setWindowTitle("Detalhes - Plano de Contas Consolidado");
    // Only "&Sair": every row is written as it is posted.
    for (QWidget* w :
         {static_cast<QWidget*>(B_Novo), static_cast<QWidget*>(B_Grava), Template_Separator2})
        w->setVisible(false);
    Novo1->setVisible(false);
    Grava1->setVisible(false);
    // Disabled as well as hidden, so that the two actions cannot be reached by a shortcut either.
    Novo1->setEnabled(false);
    Grava1->setEnabled(false);

    auto* cab = new QWidget(this);
    auto* lc = new QGridLayout(cab);
    lblCodigo = new QLabel(cab);
    lblClassificacao = new QLabel(cab);
    lblDescricao = new QLabel(cab);
    lblCodigo->setObjectName("lblCodigo");
    lblClassificacao->setObjectName("lblClassificacao");
    lblDescricao->setObjectName("lblDescricao");
    // Each pass puts a title in row 0 and its value below it in row 1. `col` moves on in the
    // second addWidget, after both have used it.
    int col = 0;
    for (auto [rotulo, valor] :
         {std::pair{"Código", lblCodigo}, std::pair{"Classificação", lblClassificacao},
          std::pair{"Descrição", lblDescricao}}) {
        lc->addWidget(new QLabel(rotulo, cab), 0, col);
        valor->setTextInteractionFlags(Qt::TextSelectableByMouse);
        valor->setStyleSheet("QLabel { font-weight: bold; }");
        lc->addWidget(valor, 1, col++);
    }
    // Column 2 is the description, the longest text, and takes the spare width.
    lc->setColumnStretch(2, 1);
    body()->addWidget(cab);

    // Without these the datasets would have no statements for writing a query that joins several
    // tables.
    Q_Mapeamento.setUpdateObject(updMapeamento());
    Q_ValoresElimindados.setUpdateObject(updValores());
    // Each call adds its group to the body, so the order of the calls is the order on screen.
    montaMapeamento(this);
    montaValores(this);
    resize(900, 600);
}

// The company that owns the computation. Contra accounts are looked up in its chart, and a new
// mapping must not name it.
int64_t TF_ApuracaoContabilPlanoContasConsolidado::empresaApuracao() const {
    return apuracao_.value("CODIGO_EMPRESA").asInt();
}

void TF_ApuracaoContabilPlanoContasConsolidado::montaMapeamento(QWidget* pai) {
    auto* gb = new QGroupBox("Mapeamento de Contas", pai);
    gb->setObjectName("gbMapeamento");
    auto* l = new QHBoxLayout(gb);
    gridMapeamento = new framework::DBGrid(gb);
    gridMapeamento->setObjectName("gridMapeamento");
    gridMapeamento->setDataset(&Q_Mapeamento);
    gridMapeamento->setColumns({{"CODIGO_EMPRESA", "Código", {}, false, 70},
                                {"RAZAO_SOCIAL", "Razão Social", {}, true, 340},
                                {"CONTA", "Conta", {}, false, 90},
                                {"ORIGEM", "Origem", {}, true, 90}});
    // Goes through the button's handler, so a double click on the automatic row does nothing, just
    // like the disabled button.
    gridMapeamento->OnDblClick = framework::guarded([this] { SpeedButton2Click(); });
    // "&Modifica" has no key here: Enter moves to the next cell.
    Modifica1->setShortcut({});
    usePopupMenu2(gridMapeamento);
    connect(Adiciona1, &QAction::triggered, this,
            framework::guarded([this] { SpeedButton1Click(); }));
    connect(Modifica1, &QAction::triggered, this,
            framework::guarded([this] { SpeedButton2Click(); }));
    connect(Exclui1, &QAction::triggered, this,
            framework::guarded([this] { SpeedButton3Click(); }));
    l->addWidget(gridMapeamento, 1);
    auto* b = new QVBoxLayout;
    SpeedButton1 = new framework::SpeedButton("SpeedButton1", "Inserir", "Inserir item", gb);
    SpeedButton2 = new framework::SpeedButton("SpeedButton2", "Alterar", "Alterar item", gb);
    SpeedButton3 = new framework::SpeedButton("SpeedButton3", "Excluir", "Excluir item", gb);
    B_PesquisaMapeamento =
        new framework::SpeedButton("B_PesquisaMapeamento", "Pesquisa", "Pesquisar (F3)", gb);
    for (auto* x : {SpeedButton1, SpeedButton2, SpeedButton3, B_PesquisaMapeamento})
        b->addWidget(x);
    b->addStretch(1);
    l->addLayout(b);
    body()->addWidget(gb, 1);
    connect(SpeedButton1, &QToolButton::clicked, this,
            framework::guarded([this] { SpeedButton1Click(); }));
    connect(SpeedButton2, &QToolButton::clicked, this,
            framework::guarded([this] { SpeedButton2Click(); }));
    connect(SpeedButton3, &QToolButton::clicked, this,
            framework::guarded([this] { SpeedButton3Click(); }));
    connect(B_PesquisaMapeamento, &QToolButton::clicked, this,
            framework::guarded([this] { pesquisaMapeamento(); }));

    // Fills what the user does not type. The id is drawn as soon as the row is added, so a row
    // given up later leaves a gap in the numbers. ORIGEM has to be set here because the query
    // supplies it only for rows it has read; without it the new row would not count as manual.
    Q_Mapeamento.afterInsert = [this](hostdb::Dataset& ds) {
        ds.setValue("ID_ECD_CONTA_CONSOLIDADA",
                    ds.connection().nextValue("SQ_ECD_CONTA_CONSOLIDADA"));
        ds.setValue("ID_APURACAO_CONTABIL", apuracao_.value("ID_APURACAO_CONTABIL"));
        ds.setValue("CODIGO_CONTA_CONTABIL", plano_.value("CODIGO_CONTA_CONTABIL"));
        ds.setValue("ORIGEM", "Manual");
    };
    // The account's own row stands for the company itself: never changed.
    Q_Mapeamento.beforeEdit = [](hostdb::Dataset& ds) {
        if (ds.value("ORIGEM").asString() != "Manual") throw hostdb::Abort{};
    };
    // Deleting follows the same rule, so the automatic row is refused even if the call does not
    // come from the button.
    Q_Mapeamento.beforeDelete = Q_Mapeamento.beforeEdit;
    Q_Mapeamento.beforePost = [this](hostdb::Dataset& ds) { Q_MapeamentoBeforePost(ds); };
    // The row is written as soon as it is posted, since the form has no save button. beforePost
    // has run by then, so a refused row does not get here.
    Q_Mapeamento.afterPost = [](hostdb::Dataset& ds) {
        framework::gravaRegistros(ds.connection(), {&ds});
    };
    // A removed row is written the same way, so a delete is final at once.
    Q_Mapeamento.afterDelete = Q_Mapeamento.afterPost;
    Q_Mapeamento.afterScroll = [this](hostdb::Dataset&) { regraMapeamento(); };
    // Also run on opening, so that the buttons match the first row, or an empty list, before the
    // user moves.
    Q_Mapeamento.afterOpen = Q_Mapeamento.afterScroll;
    Q_Mapeamento.setValidator("CODIGO_EMPRESA",
                              [this](hostdb::Dataset& ds, const hostdb::Value& v) {
                                  validaEmpresa(ds, "RAZAO_SOCIAL", v);
                              });
    // The validator is on CONTA, the number the user types, though the column stored is
    // CONTA_CONSOLIDADA; validaConta fills the second from the first.
    Q_Mapeamento.setValidator(
        "CONTA", [this](hostdb::Dataset& ds, const hostdb::Value& v) { validaConta(ds, v); });
}

void TF_ApuracaoContabilPlanoContasConsolidado::montaValores(QWidget* pai) {
    auto* gb = new QGroupBox("Valores Eliminados", pai);
    gb->setObjectName("gbValores");
    auto* l = new QHBoxLayout(gb);
    gridValores = new framework::DBGrid(gb);
    gridValores->setObjectName("gridValores");
    gridValores->setDataset(&Q_ValoresElimindados);
    gridValores->setColumns({{"EMPRESA_PARTICIPANTE", "Empresa Participante", {}, false, 140},
                             {"RAZAO_SOCIAL", "Razão Social", {}, true, 200},
                             {"CONTA", "Contra Partida", {}, false, 90},
                             {"DESCRICAO_CONTRA_PARTIDA", "Descrição", {}, true, 160},
                             {"VALOR", "Valor", "#,0.00", false, 100},
                             {"TIPO", "D/C", {}, false, 45}});
    // Column 5, counted from 0, is TIPO in the list above; the number has to follow if the columns
    // are rearranged. The view does not take over a delegate, so the grid is given as its parent
    // to own it.
    gridValores->setItemDelegateForColumn(5, new DebitoCredito(gridValores));
    gridValores->OnDblClick = framework::guarded([this] { SpeedButton5Click(); });
    l->addWidget(gridValores, 1);
    auto* b = new QVBoxLayout;
    SpeedButton4 = new framework::SpeedButton("SpeedButton4", "Inserir", "Inserir item", gb);
    SpeedButton5 = new framework::SpeedButton("SpeedButton5", "Alterar", "Alterar item", gb);
    SpeedButton6 = new framework::SpeedButton("SpeedButton6", "Excluir", "Excluir item", gb);
    B_PesquisaValores =
        new framework::SpeedButton("B_PesquisaValores", "Pesquisa", "Pesquisar (F3)", gb);
    for (auto* x : {SpeedButton4, SpeedButton5, SpeedButton6, B_PesquisaValores}) b->addWidget(x);
    b->addStretch(1);
    l->addLayout(b);
    body()->addWidget(gb, 1);
    connect(SpeedButton4, &QToolButton::clicked, this,
            framework::guarded([this] { SpeedButton4Click(); }));
    connect(SpeedButton5, &QToolButton::clicked, this,
            framework::guarded([this] { SpeedButton5Click(); }));
    connect(SpeedButton6, &QToolButton::clicked, this,
            framework::guarded([this] { SpeedButton6Click(); }));
    connect(B_PesquisaValores, &QToolButton::clicked, this,
            framework::guarded([this] { pesquisaValores(); }));

    // Its own pop-up: PopupMenu2 already serves the mapping grid.
    auto* menu = new QMenu(gridValores);
    itemDeGrade(menu, gridValores, "Adiciona2", "&Adiciona", QKeySequence(Qt::Key_Insert),
                [this] { SpeedButton4Click(); });
    // Has no shortcut, for the same reason as in the mapping grid.
    itemDeGrade(menu, gridValores, "Modifica2", "&Modifica", {}, [this] { SpeedButton5Click(); });
    itemDeGrade(menu, gridValores, "Exclui2", "&Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete),
                [this] { SpeedButton6Click(); });
    ligaMenuDeGrade(menu, gridValores);

    // Ties the new row to the computation and the account and gives it its key. Company, contra
    // account, value and D/C are left to the user.
    Q_ValoresElimindados.afterInsert = [this](hostdb::Dataset& ds) {
        ds.setValue("ID_ECD_VALOR_ELIMINADO", ds.connection().nextValue("SQ_ECD_VALOR_ELIMINADO"));
        ds.setValue("ID_APURACAO_CONTABIL", apuracao_.value("ID_APURACAO_CONTABIL"));
        ds.setValue("CODIGO_CONTA_CONTABIL", plano_.value("CODIGO_CONTA_CONTABIL"));
    };
    // Written at once on post and on delete, as with the mapping rows.
    Q_ValoresElimindados.afterPost = [](hostdb::Dataset& ds) {
        framework::gravaRegistros(ds.connection(), {&ds});
    };
    Q_ValoresElimindados.afterDelete = Q_ValoresElimindados.afterPost;
    Q_ValoresElimindados.setValidator("EMPRESA_PARTICIPANTE",
                                      [this](hostdb::Dataset& ds, const hostdb::Value& v) {
                                          validaEmpresa(ds, "RAZAO_SOCIAL", v);
                                      });
    Q_ValoresElimindados.setValidator("CONTA", [this](hostdb::Dataset& ds, const hostdb::Value& v) {
        validaContraPartida(ds, v);
    });
}

// Blocks until the form is closed, by which time the accepted rows are already in the database.
void TF_ApuracaoContabilPlanoContasConsolidado::mostra() {
    framework::execModal(this);
}

void TF_ApuracaoContabilPlanoContasConsolidado::FormShow() {
    TF_DetailGrid5::FormShow();
    lblCodigo->setText(QString::fromStdString(plano_.value("CONTA").asString()));
    lblClassificacao->setText(QString::fromStdString(plano_.value("CLASSIFICACAO").asString()));
    lblDescricao->setText(QString::fromStdString(plano_.value("DESCRICAO").asString()));
    const hostdb::Value id = apuracao_.value("ID_APURACAO_CONTABIL");
    const hostdb::Value conta = plano_.value("CODIGO_CONTA_CONTABIL");
    // Closed and opened again at each showing, so the same form can be shown for another account
    // without keeping the rows of the previous one.
    Q_Mapeamento.close();
    Q_Mapeamento.setParam("ID", id);
    // Both halves of the union must speak of the same computation and account; a pair set apart
    // would mix the rows of two accounts.
    Q_Mapeamento.setParam("ID2", id);
    Q_Mapeamento.setParam("CONTA", conta);
    Q_Mapeamento.setParam("CONTA2", conta);
    Q_Mapeamento.open();
    Q_ValoresElimindados.close();
    Q_ValoresElimindados.setParam("ID", id);
    Q_ValoresElimindados.setParam("CONTA", conta);
    Q_ValoresElimindados.open();
    gridMapeamento->setFocus();
}

bool TF_ApuracaoContabilPlanoContasConsolidado::FormClose() {
    // A row still being typed is posted (and so written) before leaving.
    bool ok = framework::runGuarded([this] {
        // The mapping row is posted first. If its check refuses it, the exception skips the other
        // list and the function returns false, with the row still open for correction.
        for (hostdb::Dataset* ds : {&Q_Mapeamento, &Q_ValoresElimindados})
            if (editando(*ds)) ds->post();
    });
    return ok;
}

bool TF_ApuracaoContabilPlanoContasConsolidado::FormKeyPress(QKeyEvent* event) {
    if (event->key() == Qt::Key_F3) {
        // The focused grid decides which search is run. F3 is used up even when neither has the
        // focus, so it does not reach the base form.
        if (gridMapeamento->hasFocus()) framework::runGuarded([this] { pesquisaMapeamento(); });
        if (gridValores->hasFocus()) framework::runGuarded([this] { pesquisaValores(); });
        return true;
    }
    return TF_DetailGrid5::FormKeyPress(event);
}

void TF_ApuracaoContabilPlanoContasConsolidado::regraMapeamento() {
    // False for the automatic row and for an empty list, so changing and deleting are offered for
    // stored mappings alone.
    const bool manual =
        Q_Mapeamento.hasCurrent() && Q_Mapeamento.value("ORIGEM").asString() == "Manual";
    SpeedButton2->setEnabled(manual);
    SpeedButton3->setEnabled(manual);
}

void TF_ApuracaoContabilPlanoContasConsolidado::SpeedButton1Click() {
    // A row still being typed must be finished first; the click is ignored rather than adding
    // another.
    if (editando(Q_Mapeamento)) return;
    Q_Mapeamento.append();
    gridMapeamento->setFocus();
}

void TF_ApuracaoContabilPlanoContasConsolidado::SpeedButton2Click() {
    // The button state carries the rule set by regraMapeamento, and the test is needed because
    // menu and double click come here without the button.
    if (editando(Q_Mapeamento) || !SpeedButton2->isEnabled()) return;
    Q_Mapeamento.edit();
    gridMapeamento->setFocus();
}

void TF_ApuracaoContabilPlanoContasConsolidado::SpeedButton3Click() {
    if (!SpeedButton3->isEnabled() || !Q_Mapeamento.hasCurrent()) return;
    // The last chance to stop: remove() triggers afterDelete, which writes the deletion at once.
    if (framework::messageDlg("Deseja excluir registro?", framework::MsgType::Confirmation,
                              framework::mbYesNo) != framework::mrYes)
        return;
    Q_Mapeamento.remove();
}

void TF_ApuracaoContabilPlanoContasConsolidado::SpeedButton4Click() {
    if (editando(Q_ValoresElimindados)) return;
    Q_ValoresElimindados.append();
    gridValores->setFocus();
}

void TF_ApuracaoContabilPlanoContasConsolidado::SpeedButton5Click() {
    // There is no automatic row in this list, so any current row may be changed and the button
    // state need not be asked.
    if (editando(Q_ValoresElimindados) || !Q_ValoresElimindados.hasCurrent()) return;
    Q_ValoresElimindados.edit();
    gridValores->setFocus();
}

void TF_ApuracaoContabilPlanoContasConsolidado::SpeedButton6Click() {
    if (!Q_ValoresElimindados.hasCurrent()) return;
    if (framework::messageDlg("Deseja excluir registro?", framework::MsgType::Confirmation,
                              framework::mbYesNo) != framework::mrYes)
        return;
    Q_ValoresElimindados.remove();
}

void TF_ApuracaoContabilPlanoContasConsolidado::pesquisaMapeamento() {
    // The choice is set into the current row, which must therefore be in edit or insert.
    if (!editando(Q_Mapeamento)) return;
    const std::string campo = gridMapeamento->selectedField();
    hostdb::Connection& db = Q_Mapeamento.connection();
    hostdb::Value v;
    if (campo == "CODIGO_EMPRESA") {
        // The computation's own company is passed along because Q_MapeamentoBeforePost does not
        // accept it for a new mapping.
        v = pesquisaEmpresaMatriz(db, this, empresaApuracao());
    } else if (campo == "CONTA") {
        // Accounts belong to a company, so the search has nothing to look in until a valid company
        // code is in the row.
        auto empresa = codigo(Q_Mapeamento.value("CODIGO_EMPRESA"));
        if (!empresa) return;
        v = pesquisaConta(db, this, *empresa);
    } else {
        return;
    }
    // Null means that nothing was chosen, and the cell keeps its value.
    if (!v.isNull()) Q_Mapeamento.setValue(campo, v);
}

void TF_ApuracaoContabilPlanoContasConsolidado::pesquisaValores() {
    if (!editando(Q_ValoresElimindados)) return;
    // The selected column decides what is searched. The contra account is looked for in the chart
    // of the computation's company, not in that of the participant named in the row.
    const std::string campo = gridValores->selectedField();
    hostdb::Connection& db = Q_ValoresElimindados.connection();
    hostdb::Value v;
    if (campo == "EMPRESA_PARTICIPANTE")
        v = pesquisaEmpresaMatriz(db, this);
    else if (campo == "CONTA")
        v = pesquisaConta(db, this, empresaApuracao());
    else
        return;
    if (!v.isNull()) Q_ValoresElimindados.setValue(campo, v);
}

// Serves both grids: looks up the typed company and writes its name into `campoNome`, so code and
// name always belong together.
void TF_ApuracaoContabilPlanoContasConsolidado::validaEmpresa(hostdb::Dataset& ds,
                                                              const char* campoNome,
                                                              const hostdb::Value& v) {
    auto c = codigo(v);
    if (!c) {
        // An empty or unusable code clears the name, so that the name of the previous company does
        // not stay beside it.
        ds.setValue(campoNome, {});
        return;
    }
    auto e = empresaMatriz(ds.connection(), *c);
    if (!e) recusa(kEmpresaNaoMatriz);
    ds.setValue(campoNome, e->razaoSocial);
}

// Turns the typed account number into the id that is stored: for company 7 and number 120,
// contaAtiva(db, 7, 120) is asked and the id it finds goes into CONTA_CONSOLIDADA.
void TF_ApuracaoContabilPlanoContasConsolidado::validaConta(hostdb::Dataset& ds,
                                                            const hostdb::Value& v) {
    auto c = codigo(v);
    if (!c) {
        ds.setValue("CONTA_CONSOLIDADA", {});
        return;
    }
    auto empresa = codigo(ds.value("CODIGO_EMPRESA"));
    // The number is looked up within the company of the row. Without a valid company the result is
    // empty and the account is refused, so the company has to be entered first.
    auto conta = empresa ? contaAtiva(ds.connection(), *empresa, *c) : std::nullopt;
    if (!conta) recusa(kContaNaoEncontrada);
    // A synthetic account only groups others and takes no entries of its own, so it cannot be the
    // target of a mapping.
    if (conta->sintetica) recusa(kContaSintetica);
    ds.setValue("CONTA_CONSOLIDADA", conta->id);
}

void TF_ApuracaoContabilPlanoContasConsolidado::validaContraPartida(hostdb::Dataset& ds,
                                                                    const hostdb::Value& v) {
    auto c = codigo(v);
    if (!c) {
        // Id and description go together, so that neither is left over from the account entered
        // before.
        ds.setValue("CONTRA_PARTIDA", {});
        ds.setValue("DESCRICAO_CONTRA_PARTIDA", {});
        return;
    }
    // Unlike validaConta, this looks in the chart of the computation's company, whatever
    // participant the row names.
    auto conta = contaAtiva(ds.connection(), empresaApuracao(), *c);
    if (!conta) recusa(kContaNaoEncontrada);
    if (conta->sintetica) recusa(kContaSintetica);
    ds.setValue("CONTRA_PARTIDA", conta->id);
    ds.setValue("DESCRICAO_CONTRA_PARTIDA", conta->descricao);
}

// The last check before a mapping is written. A refusal throws, so the row is not posted and
// afterPost does not write it.
void TF_ApuracaoContabilPlanoContasConsolidado::Q_MapeamentoBeforePost(hostdb::Dataset& ds) {
    if (ds.value("CONTA").isNull())
        recusa("É necessário informar a Conta Contábil para o Mapeamento de Contas! ");
    // For a new row the company must be another one, since the automatic row already stands for
    // the computation's own. If that is company 5, a new row for 5 is refused and one for 7
    // passes. The first codigo() test makes sure there is a value before it is read.
    if (ds.state() == hostdb::DatasetState::Insert && codigo(ds.value("CODIGO_EMPRESA")) &&
        *codigo(ds.value("CODIGO_EMPRESA")) == empresaApuracao())
        recusa(
            "A Empresa informada deverá ser diferente da Empresa da Apuração! Por favor, "
            "verifique! ");
}

}  // namespace computation
