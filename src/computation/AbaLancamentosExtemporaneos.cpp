/*
 * Lists the late entries attached to a computation, shows the items of the selected one, and
 * attaches or detaches entries. The two date edits only delimit the search for a new entry and are
 * checked on exit against the computation's start date. Inserting runs from the dates to the
 * search window, the reason window and anexa(), after which the list is read again. Excluding goes
 * through the dataset's own delete statement. The list takes the computation's id each time it
 * opens, and the items follow its current row.
 */
#include "computation/AbaLancamentosExtemporaneos.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <optional>
#include <stdexcept>

#include "computation/TF_MotivoLancamentoExtemporaneo.h"
#include "framework/DBDateEdit.h"
#include "framework/DBGrid.h"
#include "framework/Dialogs.h"
#include "framework/Guard.h"
#include "framework/MestreDetalhe.h"
#include "framework/SpeedButton.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "hostdb/Date.h"
#include "hostdb/Errors.h"
#include "hostdb/Query.h"

namespace computation {

namespace {

// Every late entry of the computation. The history is joined without losing
// an entry that has none: attached entries all go to the ECD, so they all
// stay in sight and can be detached.
const char* const kSqlLista =
    "SELECT X.ID_LANCAMENTO_EXTEMPORANEO, X.ID_APURACAO_CONTABIL, X.ID_LANCAMENTO_CONTABIL,\n"
    "       L.DATA, L.ORIGEM, L.SEQUENCIAL_DIA, H.CODIGO_HISTORICO, H.DESCRICAO, L.DOCUMENTO,\n"
    "       L.COMPLEMENTO, L.VALOR, SUBSTR(X.MOTIVO, 1, 500) AS MOTIVO\n"
    "FROM LANCAMENTO_EXTEMPORANEO X\n"
    "JOIN LANCAMENTO_CONTABIL L ON L.ID_LANCAMENTO_CONTABIL = X.ID_LANCAMENTO_CONTABIL\n"
    "LEFT JOIN HISTORICO H ON H.ID_HISTORICO = L.ID_HISTORICO\n"
    "WHERE X.ID_APURACAO_CONTABIL = :ID_APURACAO_CONTABIL\n"
    "ORDER BY L.DATA, L.ID_LANCAMENTO_CONTABIL";

// An item whose account is not found still shows, with an empty account and description. The
// parameter is filled from the current row of the list by the master-detail link made in the
// constructor.
const char* const kSqlItens =
    "SELECT I.TIPO, I.ID_FILIAL, I.CODIGO_OBJETO_CUSTO, C.CONTA, C.DESCRICAO,\n"
    "       I.ORIGEM_ANALITICA, I.CODIGO_ANALITICO, I.VALOR\n"
    "FROM ITEM_LANCAMENTO_CONTABIL I\n"
    "LEFT JOIN CONTA_CONTABIL C ON C.CODIGO_CONTA_CONTABIL = I.CODIGO_CONTA_CONTABIL\n"
    "WHERE I.ID_LANCAMENTO_CONTABIL = :ID_LANCAMENTO_CONTABIL";

// The company's entries of the period not yet late entries of any
// computation (the id unquoted: the search quotes it as the server reads
// it back). The date goes out as "dd/mm/yyyy" text, so a word search on
// it reads as typed on both databases.
const char* const kSqlPesquisa =
    "SELECT L.ID_LANCAMENTO_CONTABIL AS ID,\n"
    "       SUBSTR(CAST(L.DATA AS VARCHAR(10)), 9, 2) || '/' ||\n"
    "       SUBSTR(CAST(L.DATA AS VARCHAR(10)), 6, 2) || '/' ||\n"
    "       SUBSTR(CAST(L.DATA AS VARCHAR(10)), 1, 4) AS \"Data\",\n"
    "       L.DOCUMENTO AS \"Documento\", L.COMPLEMENTO AS \"Complemento\", L.VALOR AS \"Valor\"\n"
    "FROM LANCAMENTO_CONTABIL L\n"
    "WHERE L.CODIGO_EMPRESA = :EMPRESA AND L.DATA >= :DATA_INICIAL AND L.DATA <= :DATA_FINAL\n"
    "  AND NOT EXISTS (SELECT 1 FROM LANCAMENTO_EXTEMPORANEO X\n"
    "                  WHERE X.ID_LANCAMENTO_CONTABIL = L.ID_LANCAMENTO_CONTABIL)\n"
    "ORDER BY L.DATA, L.ID_LANCAMENTO_CONTABIL";

// The date an unbound date edit holds; none when it is empty. A date that
// does not exist (31/02) is reported as the bound edits do.
std::optional<hostdb::Date> dataDe(const framework::DBDateEdit* e) {
    // The slashes are removed from a copy, so a mask with no digits, such as "  /  /    ", counts
    // as empty, while the untouched text is what gets parsed below.
    QString t = e->text();
    if (t.remove('/').trimmed().isEmpty()) return std::nullopt;
    try {
        return hostdb::Date::parseDmy(e->text().toStdString());
    } catch (...) {
        throw std::runtime_error("'" + e->text().toStdString() + "' não é uma data válida");
    }
}

}  // namespace

AbaLancamentosExtemporaneos::AbaLancamentosExtemporaneos(hostdb::Dataset& apuracao,
                                                         std::function<bool()> fechada,
                                                         QWidget* parent)
    : QWidget(parent),
      qryLancaExtemporaneo(apuracao.connection(), kSqlLista),
      qryItemLancaExtemporaneo(apuracao.connection(), kSqlItens),
      apuracao_(apuracao),
      fechada_(std::move(fechada)) {
    hostdb::UpdateObject u;
    // Only the delete is real SQL here. New rows are written by anexa() with its own INSERT, and
    // the attached rows are not edited, so these two statements are mere SQL comments. The delete
    // finds its row by the original key value.
    u.modifySql = "/* não se altera */";
    u.insertSql = "/* incluído pela pesquisa */";
    u.deleteSql =
        "DELETE FROM LANCAMENTO_EXTEMPORANEO "
        "WHERE ID_LANCAMENTO_EXTEMPORANEO = :OLD_ID_LANCAMENTO_EXTEMPORANEO";
    qryLancaExtemporaneo.setUpdateObject(u);
    // Binding the id in this hook means that each opening follows the record the computation
    // dataset stands on at that moment.
    qryLancaExtemporaneo.beforeOpen = [this](hostdb::Dataset&) {
        qryLancaExtemporaneoBeforeOpen();
    };

    auto* v = new QVBoxLayout(this);
    auto* datas = new QHBoxLayout;
    // Makes one labelled date edit and adds it to the row. No dataset is attached: the dates serve
    // the search and are not stored with the computation.
    auto data = [&](const char* nome, const QString& rotulo) {
        auto* e = new framework::DBDateEdit(this);
        e->setObjectName(nome);
        e->setMaximumWidth(100);
        auto* l = new QLabel(rotulo, this);
        l->setBuddy(e);
        datas->addWidget(l);
        datas->addWidget(e);
        return e;
    };
    edtDataIniExtemporaneo = data("edtDataIniExtemporaneo", "Data Inicial");
    edtDataFimExtemporaneo = data("edtDataFimExtemporaneo", "Data Final");
    datas->addStretch(1);
    v->addLayout(datas);

    gbLancamentos = new QGroupBox("Lançamentos Contabeis", this);
    gbLancamentos->setObjectName("gbLancamentos");
    auto* gl = new QHBoxLayout(gbLancamentos);
    grdLancaExtemporaneo = new framework::DBGrid(gbLancamentos);
    grdLancaExtemporaneo->setObjectName("grdLancaExtemporaneo");
    grdLancaExtemporaneo->setDataset(&qryLancaExtemporaneo);
    // Rows enter and leave this grid only through the two buttons, so no cell accepts typing.
    grdLancaExtemporaneo->setReadOnly(true);
    grdLancaExtemporaneo->setSelectionBehavior(QAbstractItemView::SelectRows);
    const QString valor = "###,###,##0.00";
    grdLancaExtemporaneo->setColumns({{"DATA", "Data", {}, true, 80},
                                      {"ORIGEM", "O", {}, true, 30},
                                      {"SEQUENCIAL_DIA", "Sequencia", {}, true, 70},
                                      {"CODIGO_HISTORICO", "Histórico", {}, true, 70},
                                      {"DESCRICAO", "Descrição", {}, true, 200},
                                      {"DOCUMENTO", "Documento", {}, true, 90},
                                      {"COMPLEMENTO", "Complemento", {}, true, 200},
                                      {"VALOR", "Valor", valor, true, 100},
                                      {"MOTIVO", "Motivo", {}, true, 200}});
    grdLancaExtemporaneo->setToolTip("Duplo clique no motivo mostra o texto inteiro");
    gl->addWidget(grdLancaExtemporaneo, 1);
    auto* botoes = new QVBoxLayout;
    auto botao = [&](const char* nome, const QString& texto, const QString& dica) {
        auto* b = new framework::SpeedButton(nome, texto, dica, gbLancamentos);
        // Changes data: off while the computation is closed.
        b->setProperty("Tag", 1);
        botoes->addWidget(b);
        return b;
    };
    B_InserirLancaExtemporaneo = botao("B_InserirLancaExtemporaneo", "&Inserir",
                                       "Pesquisar e incluir um lançamento extemporâneo");
    B_ExcluirLancaExtemporaneo =
        botao("B_ExcluirLancaExtemporaneo", "E&xcluir", "Excluir o lançamento selecionado");
    botoes->addStretch(1);
    gl->addLayout(botoes);
    v->addWidget(gbLancamentos, 3);

    gbItens = new QGroupBox("Itens do Lançamento", this);
    gbItens->setObjectName("gbItens");
    auto* gi = new QVBoxLayout(gbItens);
    grdItemLancaExtemporaneo = new framework::DBGrid(gbItens);
    grdItemLancaExtemporaneo->setObjectName("grdItemLancaExtemporaneo");
    grdItemLancaExtemporaneo->setDataset(&qryItemLancaExtemporaneo);
    grdItemLancaExtemporaneo->setReadOnly(true);
    grdItemLancaExtemporaneo->setColumns({{"TIPO", "Tipo", {}, true, 40},
                                          {"ID_FILIAL", "Filial", {}, true, 60},
                                          {"CODIGO_OBJETO_CUSTO", "Objeto de Custo", {}, true, 100},
                                          {"CONTA", "Conta", {}, true, 80},
                                          {"DESCRICAO", "Descrição", {}, true, 260},
                                          {"ORIGEM_ANALITICA", "O. Analítica", {}, true, 80},
                                          {"CODIGO_ANALITICO", "Código Analítico", {}, true, 110},
                                          {"VALOR", "Valor", valor, true, 100}});
    gi->addWidget(grdItemLancaExtemporaneo);
    v->addWidget(gbItens, 2);

    // Pairs the entry id of the list with the parameter of the same name in the item query, so the
    // second grid shows the items of the selected entry. It works on both queries, which must
    // outlive it.
    itens_ = std::make_unique<framework::MestreDetalhe>(
        qryLancaExtemporaneo, qryItemLancaExtemporaneo,
        framework::MestreDetalhe::Ligacoes{{"ID_LANCAMENTO_CONTABIL", "ID_LANCAMENTO_CONTABIL"}});

    using framework::guarded;
    edtDataIniExtemporaneo->OnExit = [this](QWidget*) { edtDataIniExtemporaneoExit(); };
    edtDataFimExtemporaneo->OnExit = [this](QWidget*) { edtDataFimExtemporaneoExit(); };
    connect(B_InserirLancaExtemporaneo, &QToolButton::clicked, this,
            guarded([this] { B_InserirLancaExtemporaneoClick(); }));
    connect(B_ExcluirLancaExtemporaneo, &QToolButton::clicked, this,
            guarded([this] { B_ExcluirLancaExtemporaneoClick(); }));
    // Only a double click on the reason column opens the popup; on the other columns it does
    // nothing.
    grdLancaExtemporaneo->OnDblClick = [this] {
        if (grdLancaExtemporaneo->selectedField() == "MOTIVO") mostraMotivo();
    };
}

AbaLancamentosExtemporaneos::~AbaLancamentosExtemporaneos() {
    // The link uses both queries, so it is released while they still exist. The hook captures this
    // and is cleared before the members are destroyed.
    itens_.reset();
    qryLancaExtemporaneo.beforeOpen = nullptr;
}

// Starts afresh: search dates left from an earlier use are emptied before the list loads.
// prepara() alone reloads the list and keeps the dates.
void AbaLancamentosExtemporaneos::abre() {
    edtDataIniExtemporaneo->clear();
    edtDataFimExtemporaneo->clear();
    prepara();
}

void AbaLancamentosExtemporaneos::prepara() {
    // The close makes the following open read the rows again and pass through the beforeOpen hook,
    // which binds the current id.
    qryLancaExtemporaneo.close();
    qryLancaExtemporaneo.open();
}

void AbaLancamentosExtemporaneos::qryLancaExtemporaneoBeforeOpen() {
    qryLancaExtemporaneo.setParam("ID_APURACAO_CONTABIL", apuracao_.value("ID_APURACAO_CONTABIL"));
}

// ---------------------------------------------------------------- search dates

void AbaLancamentosExtemporaneos::edtDataIniExtemporaneoExit() {
    auto ini = dataDe(edtDataIniExtemporaneo);
    const hostdb::Value& inicio = apuracao_.value("DATA_INICIAL");
    // A late entry must be dated before the computation starts. With a start of 01/01/2024,
    // 31/12/2023 passes and 01/01/2024 is refused. An empty date or a computation without a start
    // date is not checked.
    if (!ini || inicio.isNull() || *ini < inicio.asDate()) return;
    framework::messageDlg(kMsgDataIniExtemporaneo, framework::MsgType::Error, framework::mbOK);
    edtDataIniExtemporaneo->setFocus();
}

// Checks the end date against the search start first and the computation's start second, and
// reports at most one error. An empty end date passes here; the Insert button asks for both dates.
void AbaLancamentosExtemporaneos::edtDataFimExtemporaneoExit() {
    auto fim = dataDe(edtDataFimExtemporaneo);
    if (!fim) return;
    auto ini = dataDe(edtDataIniExtemporaneo);
    const hostdb::Value& inicio = apuracao_.value("DATA_INICIAL");
    const char* erro = nullptr;
    // Equal dates are allowed and search a single day. With a computation starting on 01/01/2024
    // and a search start of 10/12/2023, an end of 05/12/2023 gives the first message, 05/01/2024
    // the second, and 20/12/2023 none.
    if (ini && *fim < *ini)
        erro = kMsgDataFimAntesIni;
    else if (!inicio.isNull() && !(*fim < inicio.asDate()))
        erro = kMsgDataFimExtemporaneo;
    if (!erro) return;
    framework::messageDlg(erro, framework::MsgType::Error, framework::mbOK);
    edtDataFimExtemporaneo->setFocus();
}

// ---------------------------------------------------------------- attaching

void AbaLancamentosExtemporaneos::B_InserirLancaExtemporaneoClick() {
    // The closed state is asked again at the click, so the action does not depend on the button's
    // state alone.
    if (!B_InserirLancaExtemporaneo->isEnabled() || fechada()) return;
    auto ini = dataDe(edtDataIniExtemporaneo);
    auto fim = dataDe(edtDataFimExtemporaneo);
    // Both limits are bound in the search, which includes the entries of both days.
    if (!ini || !fim) {
        framework::messageDlg(kMsgDatasPesquisa, framework::MsgType::Warning, framework::mbOK);
        return;
    }
    hostdb::Value lancamento;
    {
        // The braces end the life of the search window before the reason window opens; only the
        // chosen id leaves the block.
        framework::TF_PesquisaGlobal5 pesquisa(apuracao_.connection(), this);
        lancamento = pesquisa.Open(kSqlPesquisa, 1, 2, 3, framework::pgStyle::pgWordSearch, {},
                                   {{"EMPRESA", apuracao_.value("CODIGO_EMPRESA")},
                                    {"DATA_INICIAL", *ini},
                                    {"DATA_FINAL", *fim}});
    }
    // A null value means there is no entry to attach, so the reason is not asked.
    if (lancamento.isNull()) return;
    // Owned here, not by this window: released after its modal run.
    auto motivo = std::make_unique<TF_MotivoLancamentoExtemporaneo>();
    if (framework::execModal(motivo.get()) != framework::mrOk) return;
    // The text is copied out before the window that holds it is released.
    const std::string texto = motivo->Memo1->toPlainText().toStdString();
    motivo.reset();
    // Declared only once the user has confirmed everything, so giving up earlier does not reload
    // the list. From here on the list is read again however anexa() ends: inserted, already
    // attached, or with an exception. The reload is guarded because an exception leaving a
    // destructor would end the program.
    struct Reabre {
        AbaLancamentosExtemporaneos* a;
        ~Reabre() {
            framework::runGuarded([this] { a->prepara(); });
        }
    } reabre{this};
    anexa(lancamento, texto);
}

// Writes the link between the entry and the computation with its reason. Returns true when the row
// was inserted and false when the entry turned out to be attached already, which the user is told;
// other database errors go on to the caller.
bool AbaLancamentosExtemporaneos::anexa(const hostdb::Value& lancamento,
                                        const std::string& motivo) {
    hostdb::Connection& db = apuracao_.connection();
    try {
        hostdb::TransactionScope t(db);
        const int64_t id = db.nextValue("SQ_LANCAMENTO_EXTEMPORANEO");
        db.execute(
            "INSERT INTO LANCAMENTO_EXTEMPORANEO (ID_LANCAMENTO_EXTEMPORANEO, "
            "ID_APURACAO_CONTABIL, ID_LANCAMENTO_CONTABIL, MOTIVO) VALUES (:id, :apuracao, "
            ":lancamento, :motivo)",
            {{"id", id},
             {"apuracao", apuracao_.value("ID_APURACAO_CONTABIL")},
             {"lancamento", lancamento},
             {"motivo", motivo}});
        // Reached only when the insert succeeded. If it throws, the transaction scope is left
        // without a commit, and it has already ended when the handler below runs its count.
        t.commit();
    } catch (const hostdb::DatabaseError&) {
        // The unique key on the entry: someone attached it after the search.
        const bool anexado =
            db.scalar(
                  "SELECT COUNT(*) FROM LANCAMENTO_EXTEMPORANEO WHERE ID_LANCAMENTO_CONTABIL = :l",
                  {{"l", lancamento}})
                .asInt() > 0;
        // The count is not limited to this computation, because an entry attached to another one
        // is taken as well. A count of zero means the error had a different cause, so it is passed
        // on unchanged.
        if (!anexado) throw;
        framework::messageDlg(kMsgLancamentoJaExtemporaneo, framework::MsgType::Warning,
                              framework::mbOK);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- detaching

void AbaLancamentosExtemporaneos::B_ExcluirLancaExtemporaneoClick() {
    if (!B_ExcluirLancaExtemporaneo->isEnabled() || fechada()) return;
    auto& q = qryLancaExtemporaneo;
    // With no current row there is nothing to delete, and the question would make no sense.
    if (!q.isOpen() || !q.hasCurrent() || q.isEmpty()) return;
    if (framework::messageDlg("Atenção! Tem certeza que deseja excluir o registro selecionado?",
                              framework::MsgType::Confirmation,
                              framework::mbYesNo) != framework::mrYes)
        return;
    // The row leaves the dataset first; applyUpdates() then sends the DELETE set up in the
    // constructor.
    q.remove();
    try {
        q.applyUpdates();
    } catch (...) {
        // Drops the pending removal when the server refuses it, so the dataset does not keep a
        // deletion that never happened. The error is still reported by the rethrow.
        q.cancelUpdates();
        throw;
    }
    q.commitUpdates();
}

void AbaLancamentosExtemporaneos::mostraMotivo() {
    auto& q = qryLancaExtemporaneo;
    if (!q.isOpen() || !q.hasCurrent() || q.isEmpty()) return;
    // The popup is created at the first use and found again by its object name afterwards. It is a
    // child of this tab, which deletes it.
    auto* memo = findChild<QPlainTextEdit*>("memMotivo");
    if (!memo) {
        memo = new QPlainTextEdit(this);
        memo->setObjectName("memMotivo");
        // A popup window closes by itself when the user clicks outside it, so it needs no button.
        memo->setWindowFlags(Qt::Popup);
        memo->setReadOnly(true);
        memo->resize(550, 160);
    }
    memo->setPlainText(QString::fromStdString(q.value("MOTIVO").asString()));
    // visualRect() answers in viewport coordinates, so the position is mapped through the viewport
    // and not the grid, whose headers would shift it. The popup opens just under the current cell.
    const QRect r = grdLancaExtemporaneo->visualRect(grdLancaExtemporaneo->currentIndex());
    memo->move(grdLancaExtemporaneo->viewport()->mapToGlobal(r.bottomLeft()));
    memo->show();
}

}  // namespace computation
