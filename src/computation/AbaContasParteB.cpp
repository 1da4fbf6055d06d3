/*
 * Lists the Part B accounts of one book, for the computation row held by another dataset, and
 * sends each add, change or deletion through a detail window. The constructor only builds the
 * query and its hooks; prepara must run whenever the computation row changes, since it binds the
 * id and tax letter and opens the list. Inserts and posts made by the detail window on the shared
 * dataset come back here, where Q_M010AfterInsert fills in defaults and Q_M010BeforePost can
 * refuse the row. A dataset listener keeps the buttons in step with the list and with the answer
 * of fechada_.
 */
#include "computation/AbaContasParteB.h"

#include <QVBoxLayout>

#include "computation/TF_Lalur_IdentificacaoConta_Detalhes.h"
#include "framework/DBGrid.h"
#include "framework/Dialogs.h"
#include "framework/Guard.h"
#include "framework/SpeedButton.h"
#include "framework/ToolBarPanel.h"
#include "hostdb/Errors.h"
#include "util/Rotinas.h"

namespace computation {

namespace {

// Columns of the accounts table itself, from which updM010 builds its statements.
// CODIGO_TABELA_RFB and DESCRICAO_RFB are left out on purpose: they come from the joined table,
// and naming them here would put columns the target table lacks into the UPDATE and INSERT.
const char* const kColunas[] = {"ID_LALUR_CONTAS_PARTEB",
                                "ID_APURACAO_CONTABIL",
                                "CODIGO_CONTA",
                                "DESCRICAO",
                                "DATA_CRIACAO",
                                "ID_APURACAO_LALUR_TABELA_RFB",
                                "DATA_LIMITE",
                                "SALDO_INICIAL",
                                "TIPO",
                                "CNPJ",
                                "TIPO_TRIBUTO"};

// An account still without its standard code is listed too, so that it can
// be given one (the ECF leaves it out until then).
const char* const kSqlM010 =
    "SELECT P.ID_LALUR_CONTAS_PARTEB, P.ID_APURACAO_CONTABIL, P.CODIGO_CONTA, P.DESCRICAO,"
    " P.DATA_CRIACAO, P.ID_APURACAO_LALUR_TABELA_RFB, R.CODIGO_TABELA_RFB,"
    " R.DESCRICAO AS DESCRICAO_RFB, P.DATA_LIMITE, P.SALDO_INICIAL, P.TIPO, P.CNPJ,"
    " P.TIPO_TRIBUTO FROM APURACAO_LALUR_CONTAS_PARTEB P"
    " LEFT JOIN APURACAO_LALUR_TABELA_RFB R"
    " ON R.ID_APURACAO_LALUR_TABELA_RFB = P.ID_APURACAO_LALUR_TABELA_RFB"
    " WHERE P.ID_APURACAO_CONTABIL = :ID_APURACAO_CONTABIL AND P.TIPO_TRIBUTO = :TIPO_TRIBUTO"
    " ORDER BY P.ID_LALUR_CONTAS_PARTEB";

// Builds the three statements from kColunas, so a new stored column has to be added there and in
// the SELECT. After two columns, cols is "ID_LALUR_CONTAS_PARTEB, ID_APURACAO_CONTABIL", while set
// is only "ID_APURACAO_CONTABIL = :ID_APURACAO_CONTABIL".
hostdb::UpdateObject updM010() {
    std::string set, cols, vals;
    for (const char* c : kColunas) {
        const std::string n = c;
        // The key identifies the row and is not rewritten. Because it is skipped, the comma
        // depends on whether set is still empty and not on the position in the array; otherwise
        // the SET list would begin with a comma.
        if (n != "ID_LALUR_CONTAS_PARTEB") set += (set.empty() ? "" : ", ") + n + " = :" + n;
        cols += (cols.empty() ? "" : ", ") + n;
        vals += (vals.empty() ? ":" : ", :") + n;
    }
    hostdb::UpdateObject u;
    u.modifySql = "UPDATE APURACAO_LALUR_CONTAS_PARTEB SET " + set +
                  " WHERE ID_LALUR_CONTAS_PARTEB = :OLD_ID_LALUR_CONTAS_PARTEB";
    u.insertSql = "INSERT INTO APURACAO_LALUR_CONTAS_PARTEB (" + cols + ") VALUES (" + vals + ")";
    u.deleteSql =
        "DELETE FROM APURACAO_LALUR_CONTAS_PARTEB"
        " WHERE ID_LALUR_CONTAS_PARTEB = :OLD_ID_LALUR_CONTAS_PARTEB";
    return u;
}

// Null, empty text and text made only of spaces or tabs all count as not filled in: "  " gives
// true, "0" gives false.
bool vazio(const hostdb::Value& v) {
    if (v.isNull()) return true;
    const std::string s = v.asString();
    return s.find_first_not_of(" \t") == std::string::npos;
}

}  // namespace

// Q_M010 is declared before apuracao_ and is therefore initialised first, so its connection has to
// come from the parameter and not from the member. The caller's dataset is kept by reference and
// must outlive this tab.
AbaContasParteB::AbaContasParteB(Livro livro, hostdb::Dataset& apuracao,
                                 std::function<bool()> fechada, QWidget* parent)
    : QWidget(parent),
      Q_M010(apuracao.connection(), kSqlM010),
      livro_(livro),
      apuracao_(apuracao),
      fechada_(std::move(fechada)) {
    const bool lalur = livro == Livro::Lalur;
    setObjectName(lalur ? "tsM010" : "tsM010_Lacs");
    Q_M010.setUpdateObject(updM010());
    // Both hooks capture this, which is why the destructor clears them.
    Q_M010.afterInsert = [this](hostdb::Dataset&) { Q_M010AfterInsert(); };
    Q_M010.beforePost = [this](hostdb::Dataset&) { Q_M010BeforePost(); };

    auto* l = new QVBoxLayout(this);
    const QString s = lalur ? "" : "_Lacs";
    auto* barra = new framework::ToolBarPanel(this, "tbM010" + s);
    l->addWidget(barra);
    B_AddM010 = barra->addButton("B_AddM010" + s, "&Adiciona", "Adicionar uma conta da Parte B");
    B_ModM010 = barra->addButton("B_ModM010" + s, "&Modifica", "Modificar a conta da Parte B");
    B_ExcluiM010 = barra->addButton("B_ExcluiM010" + s, "&Exclui", "Excluir a conta da Parte B");
    CXG_M010 = new framework::DBGrid(this);
    CXG_M010->setObjectName(lalur ? "CXG_M010" : "CX_M010_Lacs");
    CXG_M010->setDataset(&Q_M010);
    CXG_M010->setColumns({{"CODIGO_CONTA",
                           lalur ? "Código Conta no e-Lalur" : "Código Conta no e-Lacs",
                           {},
                           true,
                           160},
                          {"DESCRICAO", "Descrição", {}, true, 330},
                          {"DATA_CRIACAO", "Data Criação", {}, true, 90},
                          {"CODIGO_TABELA_RFB", "Código Parte B", {}, true, 100},
                          {"DESCRICAO_RFB", "Descrição", {}, true, 300},
                          {"SALDO_INICIAL", "Saldo Inicial", ",0.00", true, 130},
                          {"TIPO", "D/C", {}, true, 40}});
    CXG_M010->setReadOnly(true);
    l->addWidget(CXG_M010, 1);

    using framework::guarded;
    connect(B_AddM010, &QAbstractButton::clicked, this, guarded([this] { B_AddM010Click(); }));
    connect(B_ModM010, &QAbstractButton::clicked, this, guarded([this] { B_ModM010Click(); }));
    connect(B_ExcluiM010, &QAbstractButton::clicked, this,
            guarded([this] { B_ExcluiM010Click(); }));
    // A double click takes the same path as the modify button. It asks fechada_ again, since the
    // computation may have been closed after the buttons were last updated, and needs its own
    // runGuarded because it does not pass through the guarded connections above.
    CXG_M010->OnDblClick = [this] {
        if (!fechada_() && B_ModM010->isEnabled())
            framework::runGuarded([this] { B_ModM010Click(); });
    };
    // Only events that can change whether there is a row to edit refresh the buttons; the others
    // are ignored. The returned number is kept because the destructor needs it to detach the
    // listener.
    ouvinte_ = Q_M010.addListener([this](hostdb::DataEvent e, const std::string&) {
        if (e == hostdb::DataEvent::Opened || e == hostdb::DataEvent::Closed ||
            e == hostdb::DataEvent::RecordsChanged)
            AtivaDesativaBotoes();
    });
}

// Members are destroyed in reverse order of declaration, so fechada_ is gone before Q_M010.
// Detaching first ensures that no late dataset event reaches a callback that uses destroyed
// members.
AbaContasParteB::~AbaContasParteB() {
    Q_M010.removeListener(ouvinte_);
    Q_M010.afterInsert = nullptr;
    Q_M010.beforePost = nullptr;
}

const char* AbaContasParteB::tributo() const {
    return livro_ == Livro::Lalur ? "I" : "C";
}

// The query is closed before its parameters change and then reopened, so the rows always belong to
// the current computation and book. With a null computation id the SQL comparison matches nothing
// and the list is empty.
void AbaContasParteB::prepara() {
    Q_M010.close();
    Q_M010.setParam("ID_APURACAO_CONTABIL", apuracao_.value("ID_APURACAO_CONTABIL"));
    Q_M010.setParam("TIPO_TRIBUTO", tributo());
    Q_M010.open();
    AtivaDesativaBotoes();
}

bool AbaContasParteB::temLinha() const {
    return Q_M010.isOpen() && Q_M010.hasCurrent() && !Q_M010.isEmpty();
}

// Adding needs only an open computation, while changing and deleting also need a current row.
void AbaContasParteB::AtivaDesativaBotoes() {
    const bool aberta = !fechada_();
    B_AddM010->setEnabled(aberta);
    B_ModM010->setEnabled(aberta && temLinha());
    B_ExcluiM010->setEnabled(aberta && temLinha());
}

void AbaContasParteB::B_AddM010Click() {
    if (fechada_() || !Q_M010.isOpen()) return;
    // Reloads the list on every way out, including a cancelled window or an exception. It is
    // declared before the window, so it runs after the window is destroyed. The reload goes
    // through runGuarded because an exception escaping a destructor would end the program.
    struct AoFim {
        AbaContasParteB* a;
        ~AoFim() {
            framework::runGuarded([this] { a->prepara(); });
        }
    } aoFim{this};
    TF_Lalur_IdentificacaoConta_Detalhes janela(Q_M010, apuracao_, this);
    janela.NovoRegistro(Q_M010);
}

void AbaContasParteB::B_ModM010Click() {
    if (fechada_() || !temLinha()) return;
    TF_Lalur_IdentificacaoConta_Detalhes janela(Q_M010, apuracao_, this);
    janela.AlteraRegistro(Q_M010);
    AtivaDesativaBotoes();
}

void AbaContasParteB::B_ExcluiM010Click() {
    if (fechada_() || !temLinha()) return;
    struct AoFim {
        AbaContasParteB* a;
        ~AoFim() {
            // A refused deletion puts the row back from the database.
            framework::runGuarded([this] { a->prepara(); });
        }
    } aoFim{this};
    TF_Lalur_IdentificacaoConta_Detalhes janela(Q_M010, apuracao_, this);
    janela.ExcluiRegistro(Q_M010, true, 0);
}

// Runs for each new row before the user sees it. The balance, type and creation date start filled,
// so their checks in Q_M010BeforePost fail only after something clears them. The tax letter ties
// the row to this book; without it the filter in prepara would not find the account again.
void AbaContasParteB::Q_M010AfterInsert() {
    hostdb::Connection& db = Q_M010.connection();
    // The accounts share their sequence with the accounts of the lines.
    Q_M010.setValue("ID_LALUR_CONTAS_PARTEB",
                    util::ProximoSequencial(db, "KALVO_FIS.SQ_APURACAO_LALUR_CONTAS"));
    Q_M010.setValue("ID_APURACAO_CONTABIL", apuracao_.value("ID_APURACAO_CONTABIL"));
    Q_M010.setValue("SALDO_INICIAL", 0.0);
    Q_M010.setValue("TIPO", "C");
    // Read once, so both dates agree even if the insert happens around midnight.
    const hostdb::Date hoje = hostdb::DateTime::now().date();
    Q_M010.setValue("DATA_CRIACAO", hoje);
    Q_M010.setValue("DATA_LIMITE", hoje);
    Q_M010.setValue("TIPO_TRIBUTO", tributo());
}

// Checks run in order and stop at the first failure: recusa shows its message and throws Abort, so
// nothing after it runs and the post does not go ahead.
void AbaContasParteB::Q_M010BeforePost() {
    auto recusa = [](const char* texto) {
        framework::messageDlg(texto, framework::MsgType::Warning, framework::mbOK);
        throw hostdb::Abort{};
    };
    if (vazio(Q_M010.value("CODIGO_CONTA"))) recusa("Por favor, informe o Código Conta!");
    if (vazio(Q_M010.value("DESCRICAO"))) recusa("Por favor, informe a Descrição!");
    if (Q_M010.value("DATA_CRIACAO").isNull()) recusa("Por favor, informe a Data de Criação!");
    // This has to come before the check on the id below. A typed code that is found supplies the
    // id and passes; one that is not found leaves it null and is refused there. An id already
    // present is kept, whatever the code text says.
    if (Q_M010.value("ID_APURACAO_LALUR_TABELA_RFB").isNull() &&
        !vazio(Q_M010.value("CODIGO_TABELA_RFB"))) {
        // A code typed by hand while the official table is not loaded.
        const hostdb::Value id = TF_Lalur_IdentificacaoConta_Detalhes::codigoDigitado(
            Q_M010.connection(), Q_M010.value("CODIGO_TABELA_RFB").asString(), tributo());
        if (!id.isNull()) Q_M010.setValue("ID_APURACAO_LALUR_TABELA_RFB", id);
    }
    if (Q_M010.value("ID_APURACAO_LALUR_TABELA_RFB").isNull())
        recusa("Por favor, informe o Código Padrão da Parte B!");
    if (vazio(Q_M010.value("SALDO_INICIAL"))) recusa("Por favor, informe o Saldo Inicial!");
    if (vazio(Q_M010.value("TIPO"))) recusa("Por favor, informe o Tipo!");
}

}  // namespace computation
