/*
 * Edits one Part B entry of a line and shows beside it the balance of the account it uses.
 * FormShow binds the controls to MainTable and fills the balance rows. An account picked in the
 * search or typed in the code field goes through edtCodigoExit, which looks it up with saldo and
 * copies its id and description into the entry. B_GravaClick repeats the lookup before it hands
 * over to the base class. Sums are kept in signed cents, and the entry on screen is left out of
 * its own balance.
 */
#include "computation/ParteBDetalhes.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>
#include <cmath>
#include <cstdlib>

#include "computation/Controles.h"
#include "framework/DBEdit.h"
#include "framework/DBLookupCombo.h"
#include "framework/DBNumberEdit.h"
#include "framework/Dialogs.h"
#include "framework/Guard.h"
#include "framework/HabilitaControle.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "hostdb/Errors.h"
#include "hostdb/Query.h"

namespace computation {

namespace {

namespace ll = hostdb::routines::LalurLacs;

// Sums run on whole cents so that binary fractions do not pile up: 0.1 and 0.2 become 10 and 20,
// which add to exactly 30. A null counts as zero.
int64_t centavos(const hostdb::Value& v) {
    return v.isNull() ? 0 : std::llround(v.asDouble() * 100.0);
}

// The format is Brazilian whatever the system's locale: 1234.5 gives "1.234,50".
QString valor(double v) {
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', 2);
}

QLineEdit* somenteLeitura(QWidget* pai, const char* nome) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(160);
    return e;
}

// Hands back two things: the wrapper to put in the grid, and through `letra` the new label, which
// mostra fills later. Field and label both become children of the wrapper.
QWidget* comLetra(QWidget* pai, QWidget* campo, QLabel*& letra, const char* nome) {
    auto* w = new QWidget(pai);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    campo->setParent(w);
    h->addWidget(campo);
    letra = new QLabel(w);
    letra->setObjectName(nome);
    letra->setMinimumWidth(16);
    h->addWidget(letra);
    h->addStretch(1);
    return w;
}

}  // namespace

// Q_Tipos is declared before db_ and so is built before it; it must take the parameter `db`, since
// the member is not set yet at that point. The body only builds controls and does not read
// MainTable, whose columns are bound in FormShow.
ParteBDetalhes::ParteBDetalhes(Livro livro, hostdb::Connection& db, int64_t idApuracao,
                               int64_t idLinha, const hostdb::Date& inicio, const hostdb::Date& fim,
                               QWidget* parent)
    : TF_DetailGrid5(parent),
      Q_Tipos(db, "SELECT 'C' AS TIPO UNION ALL SELECT 'D' AS TIPO"),
      livro_(livro),
      db_(db),
      idApuracao_(idApuracao),
      idLinha_(idLinha),
      inicio_(inicio),
      fim_(fim) {
    B_Novo->hide();
    Novo1->setEnabled(false);
    auto* area = new QWidget(this);
    auto* g = new QGridLayout(area);

    auto* conta = new QWidget(area);
    auto* hc = new QHBoxLayout(conta);
    hc->setContentsMargins(0, 0, 0, 0);
    edtCodigo = novoEdit(conta, "edtCodigo", nullptr, {});
    edtCodigo->setMaximumWidth(150);
    B_CodPadraoParteB = new QToolButton(conta);
    B_CodPadraoParteB->setObjectName("B_CodPadraoParteB");
    B_CodPadraoParteB->setText("...");
    B_CodPadraoParteB->setToolTip("Pesquisar a conta da Parte B");
    B_CodPadraoParteB->setFocusPolicy(Qt::NoFocus);
    edtDescricao = novoEdit(conta, "edtDescricao", nullptr, {});
    marcaFixo(edtDescricao);
    hc->addWidget(edtCodigo);
    hc->addWidget(B_CodPadraoParteB);
    hc->addWidget(edtDescricao, 1);

    edtSaldoInicial = somenteLeitura(area, "edtSaldoInicial");
    edtLancamentos = somenteLeitura(area, "edtLancamentos");
    edtDisponivel = somenteLeitura(area, "edtDisponivel");
    QWidget* saldo = comLetra(area, edtSaldoInicial, lblTipoSaldo, "lblTipoSaldo");
    QWidget* lanc = comLetra(area, edtLancamentos, lblLetraLancamentos, "lblLetraLancamentos");
    QWidget* disp = comLetra(area, edtDisponivel, lblLetraDisponivel, "lblLetraDisponivel");

    auto* valorW = new QWidget(area);
    auto* hv = new QHBoxLayout(valorW);
    hv->setContentsMargins(0, 0, 0, 0);
    edtValor = novoNumero(valorW, "edtValor", nullptr, {});
    edtValor->setDisplayFormat(",0.00");
    edtValor->setAlignment(Qt::AlignRight);
    edtValor->setMaximumWidth(160);
    cmbTipo = novoCombo(valorW, "cmbTipo", nullptr, {}, &Q_Tipos, "TIPO", "TIPO");
    cmbTipo->setMaximumWidth(60);
    hv->addWidget(edtValor);
    hv->addWidget(cmbTipo);
    hv->addStretch(1);

    int l = 0;
    linha(g, l++, 0, "Código Padrão da Parte B", conta);
    linha(g, l++, 0, "Saldo Inicial", saldo);
    linha(g, l++, 0, "Lançamentos Já Realizados", lanc);
    linha(g, l++, 0, "Saldo Disponível", disp);
    linha(g, l++, 0, "Valor do Lançamento na Parte B", valorW);
    g->setColumnStretch(1, 1);
    // After the five rows l is 5, an empty row that takes the spare height.
    g->setRowStretch(l, 1);
    body()->addWidget(area, 1);
    resize(720, 300);

    using framework::guarded;
    connect(B_CodPadraoParteB, &QToolButton::clicked, this,
            guarded([this] { B_CodPadraoParteBClick(); }));
    edtCodigo->OnExit = [this](QWidget*) { edtCodigoExit(); };
    FirstTabField = edtCodigo;
}

// Also false while no MainTable is set, so it can be asked at any time.
bool ParteBDetalhes::novo() const {
    return MainTable && MainTable->state() == hostdb::DatasetState::Insert;
}

// Gives the id that the queries exclude with "<> :ESTA". It must not be null: in SQL a comparison
// with null is never true, so the NOT EXISTS test would find every account free and the sum of
// entries would come out empty. The value -1 excludes nothing as long as no stored row has that
// id.
hostdb::Value ParteBDetalhes::idEntrada() const {
    const hostdb::Value id = MainTable->value("ID_" + ll::tabelas(livro_).parteB);
    // A new entry is not stored yet.
    return novo() || id.isNull() ? hostdb::Value(int64_t{-1}) : id;
}

// Works in two queries: the first finds the account and its opening balance, the second adds up
// the entries made on it. An account already used by another entry of this line is treated like
// one that does not exist, and the result then has a null conta. The conditions on the account
// must stay the same as in sqlPesquisaContas, or the search would offer accounts that this lookup
// rejects.
SaldoParteB ParteBDetalhes::saldo(const std::string& codigo) const {
    const ll::Tabelas& t = ll::tabelas(livro_);
    SaldoParteB s;
    hostdb::Query q(db_,
                    "SELECT P.ID_LALUR_CONTAS_PARTEB, P.SALDO_INICIAL, P.DESCRICAO, P.TIPO"
                    " FROM APURACAO_LALUR_CONTAS_PARTEB P"
                    " WHERE P.ID_APURACAO_CONTABIL = :AP AND P.CODIGO_CONTA = :COD"
                    " AND P.TIPO_TRIBUTO = :TRIB AND NOT EXISTS (SELECT 1 FROM " +
                        t.parteB + " X WHERE X.ID_" + t.linha + " = :LINHA AND X." + t.parteBConta +
                        " = P.ID_LALUR_CONTAS_PARTEB AND X.ID_" + t.parteB +
                        " <> :ESTA) ORDER BY P.ID_LALUR_CONTAS_PARTEB");
    q.bind("AP", idApuracao_);
    q.bind("COD", codigo);
    q.bind("TRIB", livro_ == Livro::Lalur ? "I" : "C");
    q.bind("LINHA", idLinha_);
    q.bind("ESTA", idEntrada());
    q.open();
    // The defaults of SaldoParteB stand for "not found"; callers test conta for null. If several
    // accounts share the code, the ORDER BY makes the one with the lowest id win.
    if (q.eof()) return s;
    s.conta = q.field(0);
    s.saldoInicial = q.field(1).isNull() ? 0 : q.field(1).asDouble();
    s.descricao = q.field(2).isNull() ? "" : q.field(2).asString();
    s.tipo = q.field(3).isNull() ? "" : q.field(3).asString();
    const int64_t inicial = centavos(q.field(1));
    // The opening balance is stored with its side in TIPO, so a credit is turned negative here.
    // Any other type, an empty one included, keeps its sign.
    const int64_t S = s.tipo == "C" ? -inicial : inicial;
    // Entries of the account on any line of the same period, this one left out.
    hostdb::Query e(db_, "SELECT X.VALOR, X.TIPO FROM " + t.parteB + " X JOIN " + t.linha +
                             " A ON A.ID_" + t.linha + " = X.ID_" + t.linha + " WHERE X." +
                             t.parteBConta +
                             " = :CONTA AND A.ID_APURACAO_CONTABIL = :AP"
                             " AND A.DATA_INICIAL = :DI AND A.DATA_FINAL = :DF AND X.ID_" +
                             t.parteB + " <> :ESTA");
    // The sum is tied to the account's id and not to its code, and both period dates must match
    // exactly; a line of the same computation with other dates does not count.
    e.bind("CONTA", s.conta);
    e.bind("AP", idApuracao_);
    e.bind("DI", inicio_);
    e.bind("DF", fim_);
    e.bind("ESTA", idEntrada());
    int64_t E = 0;
    for (e.open(); !e.eof(); e.next()) {
        const int64_t v = centavos(e.field(0));
        // Credits lower the sum and the rest raise it: a credit of 50.00 and a debit of 80.00 give
        // -5000 + 8000 = 3000, shown as 30.00 "D".
        E += e.field(1).asString() == "C" ? -v : v;
    }
    // The sign moves into the letter and the amount is shown without it. A sum of zero has no
    // letter.
    s.lancamento = std::llabs(E) / 100.0;
    s.letraLancamento = E < 0 ? "C" : E > 0 ? "D" : "";
    // What is left on the account, on its side.
    const int64_t D = S + E;
    s.disponivel = std::llabs(D) / 100.0;
    s.letraDisponivel = D < 0 ? "C" : D > 0 ? "D" : "";
    return s;
}

void ParteBDetalhes::mostra(const SaldoParteB& s) {
    edtSaldoInicial->setText(valor(s.saldoInicial));
    lblTipoSaldo->setText(QString::fromStdString(s.tipo));
    edtLancamentos->setText(valor(s.lancamento));
    lblLetraLancamentos->setText(QString::fromStdString(s.letraLancamento));
    edtDisponivel->setText(valor(s.disponivel));
    lblLetraDisponivel->setText(QString::fromStdString(s.letraDisponivel));
}

// Quiet counterpart of edtCodigoExit: it gives no message and does not throw. With no code in the
// entry the rows stay as they are; with a code that finds no account they go to zero.
void ParteBDetalhes::AtualizaSaldos() {
    const std::string codigo = MainTable->value("CODIGO_CONTA").isNull()
                                   ? ""
                                   : MainTable->value("CODIGO_CONTA").asString();
    if (codigo.empty()) return;
    const SaldoParteB s = saldo(codigo);
    // The account id is written only while the dataset is being edited or inserted into, and only
    // when it differs, so that just opening the window does not change the entry.
    if (!s.conta.isNull() && (MainTable->state() == hostdb::DatasetState::Edit || novo()) &&
        !MainTable->value(ll::tabelas(livro_).parteBConta).sameAs(s.conta))
        MainTable->setValue(ll::tabelas(livro_).parteBConta, s.conta);
    mostra(s);
}

void ParteBDetalhes::FormShow() {
    edtCodigo->setDataSource(MainTable, "CODIGO_CONTA");
    edtDescricao->setDataSource(MainTable, "DESCRICAO");
    edtValor->setDataSource(MainTable, "VALOR");
    cmbTipo->setDataSource(MainTable, "TIPO");
    Q_Tipos.close();
    Q_Tipos.open();
    TF_DetailGrid5::FormShow();
    // AtualizaSaldos returns early when there is no code, so the rows are first set to zero; a new
    // entry would otherwise show them blank.
    mostra(SaldoParteB{});
    AtualizaSaldos();
    // The account of a stored entry stays.
    framework::HabilitaControle(edtCodigo, novo());
    B_CodPadraoParteB->setEnabled(novo());
}

// Has the same conditions as saldo apart from the code. Whoever runs it must bind AP, TRIB, LINHA
// and ESTA, as B_CodPadraoParteBClick does.
std::string ParteBDetalhes::sqlPesquisaContas() const {
    const ll::Tabelas& t = ll::tabelas(livro_);
    return "SELECT P.CODIGO_CONTA AS \"Código\", P.DESCRICAO AS \"Descrição\","
           " P.SALDO_INICIAL AS \"Saldo Inicial\" FROM APURACAO_LALUR_CONTAS_PARTEB P"
           " WHERE P.ID_APURACAO_CONTABIL = :AP AND P.TIPO_TRIBUTO = :TRIB"
           " AND NOT EXISTS (SELECT 1 FROM " +
           t.parteB + " X WHERE X.ID_" + t.linha + " = :LINHA AND X." + t.parteBConta +
           " = P.ID_LALUR_CONTAS_PARTEB AND X.ID_" + t.parteB + " <> :ESTA)";
}

void ParteBDetalhes::B_CodPadraoParteBClick() {
    // The account can be changed only on a new entry, the same rule by which FormShow enables the
    // button.
    if (!novo()) return;
    hostdb::Value codigo;
    try {
        framework::TF_PesquisaGlobal5 pesquisa(db_, this);
        codigo = pesquisa.Open(sqlPesquisaContas(), 1, 2, 3, framework::pgStyle::pgWordSearch, {},
                               {{"AP", idApuracao_},
                                {"TRIB", livro_ == Livro::Lalur ? "I" : "C"},
                                {"LINHA", idLinha_},
                                {"ESTA", idEntrada()}});
    } catch (const std::exception&) {
        // A failed search leaves the entry as it was.
        return;
    }
    if (codigo.isNull()) return;
    MainTable->setValue("CODIGO_CONTA", codigo);
    // Setting the code alone would leave the description, the account id and the balance rows
    // behind. The call stands outside the try, so its Abort reaches the caller instead of being
    // swallowed with the search errors.
    edtCodigoExit();
}

// Checks the code in the entry and brings the columns that depend on it into line. An empty code
// passes without a message here; B_GravaClick is where it is refused.
void ParteBDetalhes::edtCodigoExit() {
    const hostdb::Value v = MainTable->value("CODIGO_CONTA");
    if (v.isNull() || v.asString().empty()) return;
    const SaldoParteB s = saldo(v.asString());
    const bool editando = MainTable->state() == hostdb::DatasetState::Edit || novo();
    if (s.conta.isNull()) {
        framework::messageDlg("Código de Conta Inválido", framework::MsgType::Warning,
                              framework::mbOK);
        if (editando) {
            // The books differ in what they empty: LALUR drops the code, LACS drops the
            // description and keeps the code.
            if (livro_ == Livro::Lalur)
                MainTable->setValue("CODIGO_CONTA", hostdb::Value());
            else
                MainTable->setValue("DESCRICAO", hostdb::Value());
            // No account behind the code any more.
            MainTable->setValue(ll::tabelas(livro_).parteBConta, hostdb::Value());
        }
        mostra(SaldoParteB{});
        if (edtCodigo->isVisible() && edtCodigo->isEnabled()) edtCodigo->setFocus();
        // Stops the caller too, so that nothing after this check runs with an unknown account.
        throw hostdb::Abort{};
    }
    if (editando) {
        MainTable->setValue("DESCRICAO", s.descricao);
        MainTable->setValue(ll::tabelas(livro_).parteBConta, s.conta);
    }
    mostra(s);
}

// Each failed check shows its message and throws Abort, so the base class is reached only when
// account, value and type are all in place. The dataset is checked, not the controls.
void ParteBDetalhes::B_GravaClick() {
    ExecutaOnExit();
    AtualizaSaldos();
    if (edtValor->isVisible()) edtValor->setFocus();
    auto erro = [](const char* texto) {
        framework::messageDlg(texto, framework::MsgType::Error, framework::mbOK);
        throw hostdb::Abort{};
    };
    // An entry needs an account of this book free on the line.
    const std::string codigo = MainTable->value("CODIGO_CONTA").isNull()
                                   ? ""
                                   : MainTable->value("CODIGO_CONTA").asString();
    // The lookup is made afresh because AtualizaSaldos does not report a missing account. It also
    // catches an account that another entry of the line has taken.
    if (codigo.empty() || saldo(codigo).conta.isNull()) {
        framework::messageDlg("Código de Conta Inválido", framework::MsgType::Warning,
                              framework::mbOK);
        throw hostdb::Abort{};
    }
    // Only a missing value is refused here; a zero goes on to the base class.
    if (MainTable->value("VALOR").isNull()) erro("Obrigatório informar o valor!");
    const hostdb::Value tipo = MainTable->value("TIPO");
    if (tipo.isNull() || tipo.asString().empty())
        erro("Obrigatório informar se é crédito ou débito!");
    TF_DetailGrid5::B_GravaClick();
}

}  // namespace computation
