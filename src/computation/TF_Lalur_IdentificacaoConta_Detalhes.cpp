/*
 * Runs the window that edits one Part B account through controls bound to the account dataset
 * passed in. The standard code is the field with the most rules: leaving it, or picking one from
 * the search, ends in DBE_CodigoPadraoParteBExit, which validates the code and then fills in the
 * row id and description. The computation dataset is only read, for the period that limits the
 * search and decides whether the opening balance can be typed. While the table of standard codes
 * has no official rows, typed codes are accepted, and codigoDigitado gives them a row of their
 * own.
 */
#include "computation/TF_Lalur_IdentificacaoConta_Detalhes.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QToolButton>

#include "computation/Controles.h"
#include "framework/DBDateEdit.h"
#include "framework/DBEdit.h"
#include "framework/DBLookupCombo.h"
#include "framework/DBNumberEdit.h"
#include "framework/DBRadioGroup.h"
#include "framework/Dialogs.h"
#include "framework/Guard.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "hostdb/Errors.h"
#include "util/Rotinas.h"
#include "util/Text.h"

namespace computation {

namespace {

const char* const kNaoEncontrado = "Código não encontrado, por favor, verifique!";
const char* const kDigitadoAMao =
    "A tabela de códigos padrão da Parte B não está carregada: digite o código padrão à mão, "
    "como consta na tabela da Receita Federal.";

// Null and blank text both come back empty, so callers test for a missing code with empty() alone.
std::string aparado(const hostdb::Value& v) {
    if (v.isNull()) return {};
    return util::trim(v.asString());
}

}  // namespace

// The window holds references to both datasets, so they must outlive it. Q_Tipos is declared
// before contas_ and is therefore initialised first, which is why it takes its connection from the
// parameter and not from the member.
TF_Lalur_IdentificacaoConta_Detalhes::TF_Lalur_IdentificacaoConta_Detalhes(
    hostdb::Dataset& contas, hostdb::Dataset& apuracao, QWidget* parent)
    : TF_DetailGrid5(parent),
      Q_Tipos(contas.connection(), "SELECT 'C' AS TIPO UNION ALL SELECT 'D' AS TIPO"),
      contas_(contas),
      apuracao_(apuracao) {
    setObjectName("F_Lalur_IdentificacaoConta_Detalhes");
    setWindowTitle("Detalhes Identificação da Conta na parte B do e-Lalur e do e-Lacs");
    MainTable = &contas_;
    hostdb::Dataset* d = &contas_;

    auto* area = new QWidget(this);
    auto* g = new QGridLayout(area);
    DBE_Codigo = novoEdit(area, "DBE_Codigo", d, "CODIGO_CONTA");
    DBE_Codigo->setMaxLength(60);
    DBE_Codigo->setMaximumWidth(220);
    maiusculas(DBE_Codigo);
    DBE_Descricao = novoEdit(area, "DBE_Descricao", d, "DESCRICAO");
    DBE_Descricao->setMaxLength(400);
    maiusculas(DBE_Descricao);
    DTEDT_Criacao = novaData(area, "DTEDT_Criacao", d, "DATA_CRIACAO");
    DTEDT_Criacao->setMaximumWidth(110);

    auto* padrao = new QWidget(area);
    auto* hp = new QHBoxLayout(padrao);
    hp->setContentsMargins(0, 0, 0, 0);
    DBE_CodigoPadraoParteB = novoEdit(padrao, "DBE_CodigoPadraoParteB", d, "CODIGO_TABELA_RFB");
    DBE_CodigoPadraoParteB->setMaxLength(20);
    DBE_CodigoPadraoParteB->setMaximumWidth(110);
    B_CodPadraoParteB = new QToolButton(padrao);
    B_CodPadraoParteB->setObjectName("B_CodPadraoParteB");
    B_CodPadraoParteB->setText("...");
    B_CodPadraoParteB->setToolTip("Pesquisar o Código Padrão da Parte B");
    // Without focus of its own, the button can be clicked while the cursor stays in the code
    // field, so a half-typed code is not checked on the way to the search.
    B_CodPadraoParteB->setFocusPolicy(Qt::NoFocus);
    lblDescricaoPadrao = new QLabel("(Memo)", padrao);
    lblDescricaoPadrao->setObjectName("lblDescricaoPadrao");
    lblDescricaoPadrao->setWordWrap(true);
    hp->addWidget(DBE_CodigoPadraoParteB);
    hp->addWidget(B_CodPadraoParteB);
    hp->addWidget(lblDescricaoPadrao, 1);

    DTEDT_Limite = novaData(area, "DTEDT_Limite", d, "DATA_LIMITE");
    DTEDT_Limite->setMaximumWidth(110);
    DBE_SaldoInicial = novoNumero(area, "DBE_SaldoInicial", d, "SALDO_INICIAL");
    DBE_SaldoInicial->setDisplayFormat(",0.00");
    DBE_SaldoInicial->setAlignment(Qt::AlignRight);
    DBE_SaldoInicial->setMaximumWidth(160);

    auto* tipo = new QWidget(area);
    auto* ht = new QHBoxLayout(tipo);
    ht->setContentsMargins(0, 0, 0, 0);
    DBC_Tipo = novoCombo(tipo, "DBC_Tipo", d, "TIPO", &Q_Tipos, "TIPO", "TIPO");
    DBC_Tipo->setMaximumWidth(60);
    lblTipo = new QLabel("-", tipo);
    lblTipo->setObjectName("lblTipo");
    ht->addWidget(DBC_Tipo);
    ht->addWidget(lblTipo, 1);

    DBE_CNPJ = novoEdit(area, "DBE_CNPJ", d, "CNPJ");
    DBE_CNPJ->setMaximumWidth(160);
    // The 14 digits only, as the ECF takes them.
    DBE_CNPJ->setMaxLength(14);
    // The pattern accepts from zero to 14 digits, so the field can be left empty and passes
    // through every partial length while typing; dots, slashes and dashes are refused.
    DBE_CNPJ->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]{0,14}"), DBE_CNPJ));

    DBRG_TipoTributo = new framework::DBRadioGroup(area);
    DBRG_TipoTributo->setObjectName("DBRG_TipoTributo");
    DBRG_TipoTributo->setItems(
        {"Imposto de Renda Pessoa Jurídica", "Contribuição Social sobre o Lucro Líquido"},
        {hostdb::Value("I"), hostdb::Value("C")});
    DBRG_TipoTributo->setDataSource(d, "TIPO_TRIBUTO");
    // The tribute is shown but cannot be changed here; it comes with the account row.
    DBRG_TipoTributo->setEnabled(false);
    marcaFixo(DBRG_TipoTributo);

    lblTabelaVazia = new QLabel(kDigitadoAMao, area);
    lblTabelaVazia->setObjectName("lblTabelaVazia");
    lblTabelaVazia->setWordWrap(true);
    lblTabelaVazia->setStyleSheet("QLabel { color: #8a1c1c; }");
    // Hidden until FormShow has asked the database whether the official codes are there.
    lblTabelaVazia->hide();

    int l = 0;
    linha(g, l++, 0, "Código Conta no e-Lalur", DBE_Codigo);
    linha(g, l++, 0, "Descrição", DBE_Descricao);
    linha(g, l++, 0, "Data Criação", DTEDT_Criacao);
    linha(g, l++, 0, "Código Padrão da parte B", padrao);
    g->addWidget(lblTabelaVazia, l++, 1);
    linha(g, l++, 0, "Data Limite para uso do Saldo da Conta", DTEDT_Limite);
    linha(g, l++, 0, "Saldo Inicial", DBE_SaldoInicial);
    linha(g, l++, 0, "Tipo", tipo);
    linha(g, l++, 0, "CNPJ", DBE_CNPJ);
    linha(g, l++, 0, "Tipo Tributo", DBRG_TipoTributo);
    g->setColumnStretch(1, 1);
    // After ten rows, 0 to 9, l is 10: the empty row below the last control takes the spare height
    // and keeps the fields together at the top.
    g->setRowStretch(l, 1);
    body()->addWidget(area, 1);
    resize(760, 440);

    using framework::guarded;
    connect(B_CodPadraoParteB, &QToolButton::clicked, this,
            guarded([this] { B_CodPadraoParteBClick(); }));
    DBE_CodigoPadraoParteB->OnExit = [this](QWidget*) { DBE_CodigoPadraoParteBExit(); };
    DTEDT_Criacao->OnExit = [this](QWidget*) { DTEDT_CriacaoExit(); };
    connect(DBC_Tipo, &QComboBox::currentIndexChanged, this, guarded([this] { DBC_TipoChange(); }));
    FirstTabField = DBE_Codigo;
}

// Guards the writes to the account row in the handlers below, so passing through the fields of a
// row that is only being browsed does not change it.
bool TF_Lalur_IdentificacaoConta_Detalhes::editando() const {
    return contas_.state() == hostdb::DatasetState::Edit ||
           contas_.state() == hostdb::DatasetState::Insert;
}

// Queries on each call and keeps no result, so a table loaded while the window is open is noticed
// at the next check.
bool TF_Lalur_IdentificacaoConta_Detalhes::tabelaCarregada(hostdb::Connection& db) {
    // Codes typed by hand are kept without a start of validity; the official
    // table always has one.
    return db.scalar(
                 "SELECT COUNT(*) FROM APURACAO_LALUR_TABELA_RFB"
                 " WHERE DATA_INICIO_VIGENCIA IS NOT NULL")
               .asInt() > 0;
}

// Looks for an existing row before inserting, so a code typed for two accounts shares one id, and
// the tribute stored is that of the first. For example, "1.01" creates a row and " 1.01 " later
// trims to the same code and returns the same id. The insert leaves DATA_INICIO_VIGENCIA null on
// purpose: with a date there, tabelaCarregada would take the typed row for an official one and
// refuse the next typed code.
hostdb::Value TF_Lalur_IdentificacaoConta_Detalhes::codigoDigitado(hostdb::Connection& db,
                                                                   const std::string& codigo,
                                                                   const std::string& tributo) {
    const std::string c = aparado(hostdb::Value(codigo));
    if (c.empty() || tabelaCarregada(db)) return {};
    hostdb::Value id =
        util::BuscaValor(db, "APURACAO_LALUR_TABELA_RFB", "ID_APURACAO_LALUR_TABELA_RFB",
                         "CODIGO_TABELA_RFB", {}, hostdb::Value(c));
    if (!id.isNull()) return id;
    const int64_t novo = util::ProximoSequencial(db, "KALVO_FIS.SQ_APURACAO_LALUR_TABELA_RFB");
    db.execute(
        "INSERT INTO APURACAO_LALUR_TABELA_RFB (ID_APURACAO_LALUR_TABELA_RFB, CODIGO_TABELA_RFB,"
        " TRIBUTO) VALUES (:ID, :C, :T)",
        {{"ID", novo}, {"C", c}, {"T", tributo}});
    return hostdb::Value(novo);
}

void TF_Lalur_IdentificacaoConta_Detalhes::FormShow() {
    Q_Tipos.close();
    Q_Tipos.open();
    TF_DetailGrid5::FormShow();
    if (lblDescricaoPadrao->text() == "(Memo)") lblDescricaoPadrao->clear();
    // Shows the description the row already carries, without a lookup; the exit handler is what
    // refreshes it when the code changes.
    if (!aparado(contas_.value("CODIGO_TABELA_RFB")).empty())
        lblDescricaoPadrao->setText(
            QString::fromStdString(contas_.value("DESCRICAO_RFB").asString()));
    lblTabelaVazia->setVisible(!tabelaCarregada());
    // A closed window comes back with the opening balance open to typing.
    DBE_SaldoInicial->setEnabled(true);
}

// Explains the type already stored in the row, without waiting for the user to change the combo.
void TF_Lalur_IdentificacaoConta_Detalhes::FormActivate() {
    TF_DetailGrid5::FormActivate();
    ConfiguraLabelTipo();
}

// A text other than C or D leaves the label as it is, which on a new window is "-".
void TF_Lalur_IdentificacaoConta_Detalhes::ConfiguraLabelTipo() {
    const QString t = DBC_Tipo->currentText();
    if (t == "C")
        lblTipo->setText("Para valores que aumentam o lucro real em períodos subsequentes");
    else if (t == "D")
        lblTipo->setText(
            "Para prejuízos ou valores que reduzam o lucro real em períodos subsequentes.");
}

void TF_Lalur_IdentificacaoConta_Detalhes::DBC_TipoChange() {
    ConfiguraLabelTipo();
}

// Decides whether the opening balance can be typed. Both ends of the period count as inside: for
// 01/01 to 31/12 of a year, an account created on 31/12 is locked at zero, while one created the
// day before 01/01 keeps its balance open. If any of the three dates is null, the account counts
// as outside.
void TF_Lalur_IdentificacaoConta_Detalhes::DTEDT_CriacaoExit() {
    const hostdb::Value criacao = contas_.value("DATA_CRIACAO");
    const hostdb::Value ini = apuracao_.value("DATA_INICIAL"), fim = apuracao_.value("DATA_FINAL");
    bool dentro = false;
    if (!criacao.isNull() && !ini.isNull() && !fim.isNull()) {
        const hostdb::Date c = criacao.asDate();
        dentro = !(c < ini.asDate()) && !(fim.asDate() < c);
    }
    if (dentro) {
        // An account opened within the period starts from nothing.
        if (editando()) contas_.setValue("SALDO_INICIAL", 0.0);
        // The lock does not depend on the edit state, unlike the zero above. It lasts until this
        // handler finds a date outside the period or FormShow runs again.
        DBE_SaldoInicial->setEnabled(false);
    } else {
        DBE_SaldoInicial->setEnabled(true);
    }
}

// Accepts an empty code and any code with a row in the table, whatever its validity dates or
// tribute. The table is checked for official rows only when the code is unknown, since only then
// does the answer matter.
void TF_Lalur_IdentificacaoConta_Detalhes::ValidaCodigoParteB(const std::string& codigo) {
    if (codigo.empty()) return;
    const int64_t n = contas_.connection()
                          .scalar(
                              "SELECT COUNT(*) FROM APURACAO_LALUR_TABELA_RFB"
                              " WHERE CODIGO_TABELA_RFB = :C",
                              {{"C", codigo}})
                          .asInt();
    if (n > 0) return;
    // Without the official table the code is taken as typed; the save keeps it.
    if (!tabelaCarregada()) return;
    framework::messageDlg(kNaoEncontrado, framework::MsgType::Error, framework::mbOK);
    if (DBE_CodigoPadraoParteB->isVisible() && DBE_CodigoPadraoParteB->isEnabled())
        DBE_CodigoPadraoParteB->setFocus();
    // The message has already been shown, so the exception only has to stop the caller: the exit
    // handler goes no further and the id and description in the row are not touched.
    throw hostdb::Abort{};
}

// The label is cleared before the check, so a refused or emptied code does not keep the
// description of the previous one.
void TF_Lalur_IdentificacaoConta_Detalhes::DBE_CodigoPadraoParteBExit() {
    lblDescricaoPadrao->clear();
    const std::string codigo = aparado(contas_.value("CODIGO_TABELA_RFB"));
    ValidaCodigoParteB(codigo);
    if (codigo.empty()) return;
    hostdb::Connection& db = contas_.connection();
    const hostdb::Value id =
        util::BuscaValor(db, "APURACAO_LALUR_TABELA_RFB", "ID_APURACAO_LALUR_TABELA_RFB",
                         "CODIGO_TABELA_RFB", {}, hostdb::Value(codigo));
    if (!id.isNull() && editando()) contas_.setValue("ID_APURACAO_LALUR_TABELA_RFB", id);
    const hostdb::Value descricao =
        util::BuscaValor(db, "APURACAO_LALUR_TABELA_RFB", "DESCRICAO", "CODIGO_TABELA_RFB", {},
                         hostdb::Value(codigo));
    if (!descricao.isNull()) {
        lblDescricaoPadrao->setText(QString::fromStdString(descricao.asString()));
        // Stored in the row as well as shown, because FormShow reads the description from there.
        if (editando()) contas_.setValue("DESCRICAO_RFB", descricao);
    } else if (id.isNull()) {
        // Typed by hand: the save records it and points the account to it.
        lblDescricaoPadrao->setText("Código informado à mão");
        // Drops the link to the previous code. If the account pointed to id 7 and the user types a
        // code with no row, keeping 7 would join the new code to the old one's row. The null test
        // avoids a needless write.
        if (editando() && !contas_.value("ID_APURACAO_LALUR_TABELA_RFB").isNull())
            contas_.setValue("ID_APURACAO_LALUR_TABELA_RFB", hostdb::Value());
    }
}

// A row with no end date stays valid, because COALESCE puts :FIM in its place and :FIM >= :FIM
// holds; one that ended a day before :FIM is left out. Codes typed by hand do not appear, since
// their null start date never satisfies the first comparison.
std::string TF_Lalur_IdentificacaoConta_Detalhes::sqlPesquisaPadrao() const {
    return "SELECT CODIGO_TABELA_RFB AS \"Código\", SUBSTR(DESCRICAO, 1, 100) AS \"Descricão\","
           " CASE TRIBUTO WHEN 'I' THEN 'IRPJ' WHEN 'C' THEN 'CSLL' WHEN 'A' THEN 'Ambos' END"
           " AS \"Tributo\" FROM APURACAO_LALUR_TABELA_RFB"
           " WHERE DATA_INICIO_VIGENCIA <= :FIM AND COALESCE(DATA_FIM_VIGENCIA, :FIM) >= :FIM";
}

void TF_Lalur_IdentificacaoConta_Detalhes::B_CodPadraoParteBClick() {
    if (!editando()) return;
    try {
        framework::TF_PesquisaGlobal5 pesquisa(contas_.connection(), this);
        const hostdb::Value codigo =
            pesquisa.Open(sqlPesquisaPadrao(), 1, 2, 3, framework::pgStyle::pgWordSearch, "Código",
                          {{"FIM", apuracao_.value("DATA_FINAL")}});
        if (codigo.isNull()) return;
        // The id is looked up before either field is written, so a failure here leaves code and id
        // as a matching pair.
        const hostdb::Value id =
            util::BuscaValor(contas_.connection(), "APURACAO_LALUR_TABELA_RFB",
                             "ID_APURACAO_LALUR_TABELA_RFB", "CODIGO_TABELA_RFB", {}, codigo);
        contas_.setValue("CODIGO_TABELA_RFB", codigo);
        contas_.setValue("ID_APURACAO_LALUR_TABELA_RFB", id);
    } catch (const hostdb::Abort&) {
        return;
    } catch (const std::exception&) {
        // A failed search leaves the fields as they were.
        return;
    }
    // Runs after the writes because it reads the code back from the row, and outside the try so
    // that a refusal by ValidaCodigoParteB is not swallowed with the search errors.
    DBE_CodigoPadraoParteBExit();
}

}  // namespace computation
