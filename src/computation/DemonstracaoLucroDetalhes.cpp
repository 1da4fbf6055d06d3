/*
 * Runs the window of one tax-book line. Three datasets hang off the line's row in MainTable: its
 * Part B entries, its accounts, and the journal entries of the current account. One body of code
 * serves both books, because ll::tabelas supplies the table names that are spliced into the SQL.
 * FormShow binds the edits and opens the lists. After that, a change to the breakdown is stored
 * first, then the list it touched is reread through reabre, and recalculaLinha comes last, since
 * the line's value is worked out from the stored rows.
 */
#include "computation/DemonstracaoLucroDetalhes.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>
#include <cstdlib>

#include "computation/Controles.h"
#include "computation/ParteBDetalhes.h"
#include "framework/DBEdit.h"
#include "framework/DBGrid.h"
#include "framework/DBNumberEdit.h"
#include "framework/Dialogs.h"
#include "framework/Guard.h"
#include "framework/MestreDetalhe.h"
#include "framework/SpeedButton.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "framework/ToolBarPanel.h"
#include "hostdb/Query.h"
#include "hostdb/routines/RoutineSupport.h"

namespace computation {

namespace {

namespace ll = hostdb::routines::LalurLacs;

const char* const kPergunta = "Deseja Excluir o Registro?";

// Blanks before a description: four per level below the first.
const char* const kRecuo =
    "SUBSTR('                                                            ', 1,"
    " 4 * (LENGTH(A.CLASSIFICACAO) - LENGTH(REPLACE(A.CLASSIFICACAO, '.', ''))))";

// A date of ours written into a statement (the search dialog takes no values).
std::string literal(const hostdb::Date& d) {
    // The quotes are part of the result, so callers join it to the SQL as it is: 31 March 2024
    // gives '2024-03-31'.
    return "'" + d.toIso() + "'";
}

framework::SpeedButton* botao(framework::ToolBarPanel* barra, const char* nome, const char* texto,
                              const char* dica) {
    return barra->addButton(nome, texto, dica);
}

}  // namespace

// Creates the datasets closed and the controls around them; nothing is read here. The line's edits
// get neither dataset nor field yet, and the lists wait for abreListas, because both need the row
// of MainTable that is current when the window is shown.
DemonstracaoLucroDetalhes::DemonstracaoLucroDetalhes(Livro livro, hostdb::Connection& db,
                                                     int64_t empresa, QWidget* parent)
    : TF_DetailGrid5(parent), livro_(livro), empresa_(empresa), db_(&db) {
    // Table and column names cannot be bound as SQL parameters, so they are joined into the text;
    // the values stay parameters.
    const ll::Tabelas& t = ll::tabelas(livro);
    const bool lalur = livro == Livro::Lalur;
    B_Novo->hide();
    Novo1->setEnabled(false);

    // The account row's own key and CODIGO_CONTA_CONTABIL have no grid column, but they must stay
    // in the select: the link to the journal entries, the deletes and the locate calls read them.
    Q_Contas = std::make_unique<hostdb::Dataset>(
        db, "SELECT K.ID_" + t.contas + ", K.ID_" + t.linha +
                ", K.CODIGO_CONTA_CONTABIL, C.CONTA, C.CLASSIFICACAO, C.DESCRICAO, K.VALOR, K.TIPO"
                " FROM " +
                t.contas +
                " K JOIN CONTA_CONTABIL C ON C.CODIGO_CONTA_CONTABIL = K.CODIGO_CONTA_CONTABIL"
                " WHERE K.ID_" +
                t.linha + " = :ID_LINHA ORDER BY C.CLASSIFICACAO, K.ID_" + t.contas);
    // :ID_CONTA picks the entries stored for the account row, and :CONTA picks the items of each
    // entry that belong to that account. An entry with two items on the account, say 100 and 50,
    // therefore gives two rows with the same key, and deleting either one removes both from the
    // list.
    Q_Lancamentos = std::make_unique<hostdb::Dataset>(
        db, "SELECT X.ID_" + t.lancamentos +
                ", X.NUMERO_LANCAMENTO, L.DOCUMENTO, L.COMPLEMENTO, I.VALOR, I.TIPO FROM " +
                t.lancamentos +
                " X JOIN LANCAMENTO_CONTABIL L ON L.ID_LANCAMENTO_CONTABIL = X.NUMERO_LANCAMENTO"
                " JOIN ITEM_LANCAMENTO_CONTABIL I"
                " ON I.ID_LANCAMENTO_CONTABIL = L.ID_LANCAMENTO_CONTABIL"
                " AND I.CODIGO_CONTA_CONTABIL = :CONTA WHERE X.ID_" +
                t.contas + " = :ID_CONTA ORDER BY X.NUMERO_LANCAMENTO, I.ID_ITEM_LANCAMENTO");
    Q_ParteB = std::make_unique<hostdb::Dataset>(
        db, "SELECT P.ID_" + t.parteB + ", P.ID_" + t.linha + ", P." + t.parteBConta +
                ", B.CODIGO_CONTA, B.DESCRICAO, P.VALOR, P.TIPO FROM " + t.parteB +
                " P JOIN APURACAO_LALUR_CONTAS_PARTEB B ON B.ID_LALUR_CONTAS_PARTEB = P." +
                t.parteBConta + " WHERE P.ID_" + t.linha + " = :ID_LINHA ORDER BY B.CODIGO_CONTA");
    {
        const std::string id = "ID_" + t.parteB, linhaId = "ID_" + t.linha;
        // The select joins the Part B account table, so the writes are spelled out and touch only
        // the entry's own table. CODIGO_CONTA and DESCRICAO are for display and are not stored.
        // The update leaves the line key alone: an entry does not move to another line.
        Q_ParteB->setUpdateObject(
            {"UPDATE " + t.parteB + " SET " + t.parteBConta + " = :" + t.parteBConta +
                 ", VALOR = :VALOR, TIPO = :TIPO WHERE " + id + " = :OLD_" + id,
             "INSERT INTO " + t.parteB + " (" + id + ", " + linhaId + ", " + t.parteBConta +
                 ", VALOR, TIPO) VALUES (:" + id + ", :" + linhaId + ", :" + t.parteBConta +
                 ", :VALOR, :TIPO)",
             "DELETE FROM " + t.parteB + " WHERE " + id + " = :OLD_" + id});
        // A new entry gets its id and its line.
        Q_ParteB->afterInsert = [this](hostdb::Dataset& d) {
            const ll::Tabelas& tb = ll::tabelas(livro_);
            // The constructor's parameter db hides the member function of that name, hence this->.
            // The hook runs at each insert, so idLinha() gives the line that is current at that
            // moment.
            d.setValue("ID_" + tb.parteB, this->db().nextValue("SQ_" + tb.parteB));
            d.setValue("ID_" + tb.linha, idLinha());
        };
    }

    // The line: code, description, history and value on the detail window's line row.
    auto* topo = new QWidget(this);
    auto* g = new QGridLayout(topo);
    edtCodigo = novoEdit(topo, "edtCodigo", nullptr, {});
    edtDescricao = novoEdit(topo, "edtDescricao", nullptr, {});
    edtHistorico = novoEdit(topo, "edtHistorico", nullptr, {});
    edtHistorico->setMaxLength(200);
    edtValor = novoNumero(topo, "edtValor", nullptr, {});
    edtValor->setDisplayFormat(",0.00");
    // Code and description are fixed for good. The value is not marked, because regraValor
    // switches it between typed and calculated.
    marcaFixo(edtCodigo);
    marcaFixo(edtDescricao);
    edtCodigo->setMaximumWidth(100);
    linha(g, 0, 0, "Código", edtCodigo);
    linha(g, 1, 0, "Descrição", edtDescricao);
    linha(g, 2, 0, "Histórico", edtHistorico);
    linha(g, 3, 0, "Valor", edtValor);
    body()->addWidget(topo);

    // The Part B page must be added first and the accounts page second: FormShow selects index 0,
    // and the resize handler takes index 1 for the accounts.
    pgcDetalhes = new QTabWidget(this);
    pgcDetalhes->setObjectName("pgcDetalhes");
    body()->addWidget(pgcDetalhes, 1);

    // Part B entries.
    tsParteB = new QWidget;
    tsParteB->setObjectName("tsParteB");
    auto* lp = new QVBoxLayout(tsParteB);
    auto* barraB = new framework::ToolBarPanel(tsParteB, "tbParteB");
    lp->addWidget(barraB);
    B_AddParteB = botao(barraB, "B_AddParteB", "&Adiciona", "Adicionar um lançamento na Parte B");
    B_ModParteB = botao(barraB, "B_ModParteB", "&Modifica", "Modificar o lançamento na Parte B");
    B_ExcluiParteB = botao(barraB, "B_ExcluiParteB", "&Exclui", "Excluir o lançamento na Parte B");
    grdParteB = new framework::DBGrid(tsParteB);
    grdParteB->setObjectName("grdParteB");
    grdParteB->setDataset(Q_ParteB.get());
    grdParteB->setColumns({{"CODIGO_CONTA", "Conta Parte B", {}, true, 140},
                           {"DESCRICAO", "Descrição", {}, true, 380},
                           {"VALOR", "Valor do Lançamento na Parte B", ",0.00", true, 190},
                           {"TIPO", "D/C", {}, true, 40}});
    // The grid takes no typing: a change has to go through the buttons, whose handlers also reread
    // the list and value the line again.
    grdParteB->setReadOnly(true);
    lp->addWidget(grdParteB, 1);
    pgcDetalhes->addTab(tsParteB, lalur ? "M305 - Parte B" : "M355 - Parte B");

    // Accounting accounts and their entries.
    tsContas = new QWidget;
    tsContas->setObjectName("tsContas");
    auto* lc = new QVBoxLayout(tsContas);
    auto* barraC = new framework::ToolBarPanel(tsContas, "tbContas");
    lc->addWidget(barraC);
    B_AddConta = botao(barraC, "B_AddConta", "&Adiciona", "Adicionar uma conta contábil");
    B_ExcluiConta = botao(barraC, "B_ExcluiConta", "&Exclui", "Excluir a conta contábil");
    grdContas = new framework::DBGrid(tsContas);
    grdContas->setObjectName("grdContas");
    grdContas->setDataset(Q_Contas.get());
    grdContas->setColumns({{"CONTA", "Conta", {}, true, 80},
                           {"CLASSIFICACAO", "Classificação", {}, true, 150},
                           {"DESCRICAO", "Descrição", {}, true, 330},
                           {"VALOR", "Saldo Final", ",0.00", true, 130},
                           {"TIPO", "D/C", {}, true, 40}});
    grdContas->setReadOnly(true);
    lc->addWidget(grdContas, 1);
    gbLancamentos = new QGroupBox(
        lalur ? "M312 - Número de Lançamentos" : "M362 - Número de Lançamentos", tsContas);
    gbLancamentos->setObjectName("gbLancamentos");
    auto* ll2 = new QVBoxLayout(gbLancamentos);
    auto* barraL = new framework::ToolBarPanel(gbLancamentos, "tbLancamentos");
    ll2->addWidget(barraL);
    B_ExcluiLancamento =
        botao(barraL, "B_ExcluiLancamento", "&Exclui", "Excluir o lançamento contábil");
    grdLancamentos = new framework::DBGrid(gbLancamentos);
    grdLancamentos->setObjectName("grdLancamentos");
    grdLancamentos->setDataset(Q_Lancamentos.get());
    grdLancamentos->setColumns(
        {{"NUMERO_LANCAMENTO", "Número do Lançamento Contábil", {}, true, 230},
         {"DOCUMENTO", " Documento", {}, true, 120},
         {"COMPLEMENTO", " Complemento", {}, true, 250},
         {"VALOR", " Valor", ",0.00", true, 120},
         {"TIPO", "D/C", {}, true, 40}});
    grdLancamentos->setReadOnly(true);
    ll2->addWidget(grdLancamentos, 1);
    auto* linhaTotal = new QHBoxLayout;
    linhaTotal->addStretch(1);
    linhaTotal->addWidget(new QLabel("Total", gbLancamentos));
    edtTotalLancamentos = new QLineEdit(gbLancamentos);
    edtTotalLancamentos->setObjectName("edtTotalLancamentos");
    edtTotalLancamentos->setReadOnly(true);
    edtTotalLancamentos->setAlignment(Qt::AlignRight);
    edtTotalLancamentos->setMaximumWidth(140);
    linhaTotal->addWidget(edtTotalLancamentos);
    lblSiglaLancamentos = new QLabel(gbLancamentos);
    lblSiglaLancamentos->setObjectName("lblSiglaLancamentos");
    lblSiglaLancamentos->setMinimumWidth(16);
    linhaTotal->addWidget(lblSiglaLancamentos);
    ll2->addLayout(linhaTotal);
    lc->addWidget(gbLancamentos, 2);
    pgcDetalhes->addTab(tsContas, lalur ? "M310 - Contas Contábeis" : "M360 - Contas Contábeis");

    // Each pair names a field of the current account and the parameter of Q_Lancamentos it feeds.
    // Both are needed: an account row with key 12 for account 345 must give :ID_CONTA = 12 and
    // :CONTA = 345.
    contasLancamentos_ = std::make_unique<framework::MestreDetalhe>(
        *Q_Contas, *Q_Lancamentos,
        framework::MestreDetalhe::Ligacoes{{"ID_" + t.contas, "ID_CONTA"},
                                           {"CODIGO_CONTA_CONTABIL", "CONTA"}});
    // The total depends on which rows are loaded, so it is redone when the list opens, closes or
    // changes its records, including when the user moves to another account. The id is kept so
    // that the destructor can take the listener off.
    ouvinte_ = Q_Lancamentos->addListener([this](hostdb::DataEvent e, const std::string&) {
        if (e == hostdb::DataEvent::Opened || e == hostdb::DataEvent::Closed ||
            e == hostdb::DataEvent::RecordsChanged)
            totalLancamentos();
    });

    using framework::guarded;
    connect(B_AddConta, &QAbstractButton::clicked, this, guarded([this] { B_AddContaClick(); }));
    connect(B_ExcluiConta, &QAbstractButton::clicked, this,
            guarded([this] { B_ExcluiContaClick(); }));
    connect(B_ExcluiLancamento, &QAbstractButton::clicked, this,
            guarded([this] { B_ExcluiLancamentoClick(); }));
    connect(B_ExcluiParteB, &QAbstractButton::clicked, this,
            guarded([this] { B_ExcluiParteBClick(); }));
    connect(B_AddParteB, &QAbstractButton::clicked, this, guarded([this] { B_AddParteBClick(); }));
    connect(B_ModParteB, &QAbstractButton::clicked, this, guarded([this] { B_ModParteBClick(); }));
    // A double click does what the modify button does, and asks that button's state first, so it
    // does nothing while the list is empty.
    grdParteB->OnDblClick = [this] {
        if (B_ModParteB->isEnabled()) framework::runGuarded([this] { B_ModParteBClick(); });
    };
    // Connected after both pages exist, so that adding them does not already resize the window.
    connect(pgcDetalhes, &QTabWidget::currentChanged, this, [this](int i) {
        // Taller while the accounts and their entries are shown.
        resize(width(), i == 1 ? 665 : 491);
    });
    resize(960, 491);
}

// The hook and the listener capture this, and the listener reads Q_Lancamentos, so they are taken
// off while the datasets still exist. The master-detail link was built on two of the datasets and
// has to go before them.
DemonstracaoLucroDetalhes::~DemonstracaoLucroDetalhes() {
    Q_ParteB->afterInsert = nullptr;
    contasLancamentos_.reset();
    if (ouvinte_) Q_Lancamentos->removeListener(ouvinte_);
}

// Reads the key from the current row of MainTable at each call and keeps no copy, so MainTable
// must be open and standing on the line.
int64_t DemonstracaoLucroDetalhes::idLinha() const {
    return MainTable->value("ID_" + ll::tabelas(livro_).linha).asInt();
}

// The edits are bound before the base class does its part of the showing. The lists are opened
// after it, because abreListas takes the line's key from MainTable.
void DemonstracaoLucroDetalhes::FormShow() {
    edtCodigo->setDataSource(MainTable, "CODIGO_LANCAMENTO");
    edtDescricao->setDataSource(MainTable, "DESCRICAO_LANCAMENTO");
    edtHistorico->setDataSource(MainTable, "HISTORICO");
    edtValor->setDataSource(MainTable, "VALOR");
    TF_DetailGrid5::FormShow();
    abreListas();
    pgcDetalhes->setCurrentIndex(0);
    // Repeated here because setCurrentIndex emits no signal when the first page is already the
    // current one, and the handler would then not set the height.
    resize(960, 491);
}

// Each list is closed before its parameter changes and is then opened for the current line.
// Q_Lancamentos is left out because it follows the current account through the link. regraValor
// comes last since it asks both lists whether they are empty.
void DemonstracaoLucroDetalhes::abreListas() {
    for (hostdb::Dataset* d : {Q_Contas.get(), Q_ParteB.get()}) {
        d->close();
        d->setParam("ID_LINHA", idLinha());
        d->open();
    }
    regraValor();
}

// The parameters stay as abreListas set them, so a refresh is enough. The rule is applied again
// because the change may have added the first row or removed the last one.
void DemonstracaoLucroDetalhes::reabre(hostdb::Dataset& d) {
    d.refresh();
    regraValor();
}

// The value is typed only for a line without breakdown; otherwise it is
// worked out from the breakdown.
void DemonstracaoLucroDetalhes::regraValor() {
    // Both lists must be empty: a line with no accounts but one Part B entry already has a
    // calculated value.
    const bool digita = Q_Contas->isEmpty() && Q_ParteB->isEmpty();
    edtValor->setReadOnly(!digita);
    pinta(edtValor, digita ? corJanela() : corBotao());
    B_ExcluiConta->setEnabled(!Q_Contas->isEmpty());
    B_ExcluiParteB->setEnabled(!Q_ParteB->isEmpty());
    B_ModParteB->setEnabled(!Q_ParteB->isEmpty());
    // Unlike the other two lists, this one is not opened by abreListas and may be closed, so
    // isOpen is tested before isEmpty.
    B_ExcluiLancamento->setEnabled(Q_Lancamentos->isOpen() && !Q_Lancamentos->isEmpty());
}

// Adds the entries as whole cents, debits positive and credits negative, reading by row index so
// that the grid's current row does not move. A debit of 100.10 and a credit of 30.05 give 10010 -
// 3005 = 7005, shown as 70,05 with D.
void DemonstracaoLucroDetalhes::totalLancamentos() {
    int64_t soma = 0;
    hostdb::Dataset& d = *Q_Lancamentos;
    if (d.isOpen()) {
        const int valor = d.fieldIndex("VALOR"), tipo = d.fieldIndex("TIPO");
        for (int r = 0; r < d.recordCount(); ++r) {
            // Rounding is needed because a product such as 0.29 * 100 comes out just below 29, and
            // plain truncation would lose a cent.
            int64_t v = std::llround(d.valueAt(r, valor).asDouble() * 100.0);
            soma += d.valueAt(r, tipo).asString() == "C" ? -v : v;
        }
    }
    edtTotalLancamentos->setText(
        QLocale(QLocale::Portuguese, QLocale::Brazil).toString(std::llabs(soma) / 100.0, 'f', 2));
    // The text above carries no sign, so this letter tells the side. A sum of zero, as with an
    // empty list, shows C.
    lblSiglaLancamentos->setText(soma > 0 ? "D" : "C");
    B_ExcluiLancamento->setEnabled(d.isOpen() && !d.isEmpty());
}

// The book's own routine works the value out from the database, so callers must have stored their
// change before they call this.
void DemonstracaoLucroDetalhes::recalculaLinha() {
    const double v = livro_ == Livro::Lalur ? ll::AtualizaValorM300(db(), idLinha())
                                            : ll::AtualizaValorM350(db(), idLinha());
    // The value goes into the line row and is written at once, with the history.
    hostdb::Dataset& q = *MainTable;
    // edit() is called only from Browse. A row already being edited stays as it is, so a history
    // typed but not yet saved is written by the same Grava.
    if (q.state() == hostdb::DatasetState::Browse) q.edit();
    q.setValue("VALOR", v);
    Grava();
    Altera();
}

// The inner query M gives one signed balance per classification, debits positive. The outer query
// joins each account to the classifications that begin with its own, so a parent shows the sum of
// its children: 100 on 3.1.01 and -40 on 3.1.02 give 3.1 a balance of 60, marked D. The number of
// dots sets the indent, so 3.1.01 is moved eight blanks to the right.
std::string DemonstracaoLucroDetalhes::sqlPesquisaContas() const {
    const hostdb::Date ini = MainTable->value("DATA_INICIAL").asDate();
    const hostdb::Date fim = MainTable->value("DATA_FINAL").asDate();
    // This fragment starts inside a select list and ends inside a WHERE, so both branches put the
    // classification before it and further AND conditions after it. The period includes both end
    // dates.
    const std::string saldo =
        "SUM(CASE WHEN I.TIPO = 'C' THEN -I.VALOR ELSE I.VALOR END) AS SALDO"
        " FROM ITEM_LANCAMENTO_CONTABIL I"
        " JOIN LANCAMENTO_CONTABIL L ON L.ID_LANCAMENTO_CONTABIL = I.ID_LANCAMENTO_CONTABIL"
        " JOIN CONTA_CONTABIL C ON C.CODIGO_CONTA_CONTABIL = I.CODIGO_CONTA_CONTABIL"
        " WHERE C.ATIVA = 1 AND L.ORIGEM <> 9 AND L.DATA >= " +
        literal(ini) + " AND L.DATA <= " + literal(fim);
    // The sum is rounded before it is compared, so a remainder below half a cent counts as zero
    // and HAVING drops the account.
    const std::string soma = "ROUND(SUM(M.SALDO), 2)";
    const std::string sigla =
        "CASE WHEN " + soma + " < 0 THEN 'C' WHEN " + soma + " > 0 THEN 'D' ELSE '' END";
    // Numbers of our own (company codes, a flag), never typed text.
    if (livro_ == Livro::Lalur) {
        // An item counts when it has no branch or branch 0, or when its branch is active, marked
        // PADRAO and tied to the company by one of the two COLIGADA cases. The first column is
        // filled for parent accounts too, so they can be chosen here. Classifications are compared
        // as text: >= '3' keeps 3.1 and 4.2 and leaves out 1.1 and 2.1.
        const std::string e = std::to_string(empresa_);
        return "SELECT A.CODIGO_CONTA_CONTABIL AS \"ID\", A.CONTA AS \"Conta\","
               " A.CLASSIFICACAO AS \"Classificação\", SUBSTR(" +
               std::string(kRecuo) + " || A.DESCRICAO, 1, 60) AS \"Descrição\", ABS(" + soma +
               ") AS \"Saldo\", " + sigla +
               " AS \"D/C\" FROM CONTA_CONTABIL A JOIN (SELECT C.CLASSIFICACAO, " + saldo +
               " AND C.CODIGO_EMPRESA = " + e +
               " AND (COALESCE(I.ID_FILIAL, 0) = 0 OR I.ID_FILIAL IN (SELECT F.ID_FILIAL"
               " FROM FILIAL F WHERE F.PADRAO = 1 AND F.ATIVO = 1 AND ((F.CODIGO_EMPRESA = " +
               e + " AND F.COLIGADA = 0) OR (F.CODIGO_EMPRESA_FILIAL = " + e +
               " AND F.COLIGADA = 1))))"
               " GROUP BY C.CLASSIFICACAO) M ON M.CLASSIFICACAO LIKE A.CLASSIFICACAO || '%'"
               " WHERE A.CODIGO_EMPRESA = " +
               e +
               " AND A.ATIVA = 1 AND A.CLASSIFICACAO >= '3'"
               " GROUP BY A.CODIGO_CONTA_CONTABIL, A.CONTA, A.CLASSIFICACAO, A.DESCRICAO"
               " HAVING " +
               soma + " <> 0";
    }
    // LACS: the accounts of the head company; items of the head office count
    // unless the company is an affiliate.
    hostdb::Value matriz =
        db().scalar("SELECT MIN(CODIGO_EMPRESA) FROM FILIAL WHERE CODIGO_EMPRESA_FILIAL = :E",
                    {{"E", empresa_}});
    // MIN over no rows gives null, and the company then stands for itself. With several matching
    // rows the lowest code is taken.
    const std::string h = std::to_string(matriz.isNull() ? empresa_ : matriz.asInt());
    const bool coligada =
        db().scalar("SELECT COUNT(*) FROM FILIAL WHERE CODIGO_EMPRESA_FILIAL = :E AND COLIGADA = 1",
                    {{"E", empresa_}})
            .asInt() > 0;
    // Goes into the SQL as a constant. With 1 the condition "OR 1 = 1" lets items without a branch
    // through; with 0 only items that have a branch are summed.
    const std::string VISUALIZA_MATRIZ = coligada ? "0" : "1";
    return "SELECT CASE WHEN NOT EXISTS (SELECT 1 FROM CONTA_CONTABIL S"
           " WHERE S.SEQUENCIAL_PAI = A.CODIGO_CONTA_CONTABIL) THEN A.CODIGO_CONTA_CONTABIL END"
           " AS \"Conta\", A.CLASSIFICACAO || ' ' AS \"Classificação\", SUBSTR(" +
           std::string(kRecuo) + " || A.DESCRICAO, 1, 90) AS \"Descrição\", ABS(" + soma +
           ") AS \"Saldo\", " + sigla +
           " AS \"Sigla\" FROM CONTA_CONTABIL A JOIN (SELECT C.CLASSIFICACAO, " + saldo +
           " AND C.CODIGO_EMPRESA = " + h + " AND (I.ID_FILIAL IS NOT NULL OR " + VISUALIZA_MATRIZ +
           " = 1) GROUP BY C.CLASSIFICACAO) M ON M.CLASSIFICACAO LIKE A.CLASSIFICACAO || '%'"
           " WHERE A.CODIGO_EMPRESA = " +
           h +
           " AND A.ATIVA = 1 AND A.CLASSIFICACAO >= '3'"
           " GROUP BY A.CODIGO_CONTA_CONTABIL, A.CLASSIFICACAO, A.DESCRICAO HAVING " +
           soma + " <> 0";
}

// The last argument names a result column by its alias, so it must change together with the alias
// in both queries of sqlPesquisaContas.
hostdb::Value DemonstracaoLucroDetalhes::pesquisaConta() {
    framework::TF_PesquisaGlobal5 pesquisa(db(), this);
    return pesquisa.Open(sqlPesquisaContas(), 1, 3, 1, framework::pgStyle::pgWordSearch,
                         "Classificação");
}

void DemonstracaoLucroDetalhes::B_AddContaClick() {
    hostdb::Value conta = pesquisaConta();
    // A LACS account with sub-accounts has no code to take.
    if (conta.isNull() || conta.asString().empty()) return;
    adicionaConta(conta.asInt());
}

// The account row and its journal entries are stored in one atomic step, so a failure between them
// does not leave an account without its entries. The period comes from the line, the balance and
// its D/C letter from ValorMovimentadoPorContaContabilPeriodo.
void DemonstracaoLucroDetalhes::adicionaConta(int64_t conta) {
    if (Q_Contas->locate("CODIGO_CONTA_CONTABIL", conta)) return;
    const ll::Tabelas& t = ll::tabelas(livro_);
    const hostdb::Date ini = MainTable->value("DATA_INICIAL").asDate();
    const hostdb::Date fim = MainTable->value("DATA_FINAL").asDate();
    {
        hostdb::routines::detail::atomically(db(), [&] {
            ll::Movimento m =
                ll::ValorMovimentadoPorContaContabilPeriodo(db(), empresa_, conta, ini, fim);
            // The key is drawn before the insert because the journal entries stored below need it
            // to refer to their account row.
            const int64_t id = db().nextValue("SQ_" + t.contas);
            db().execute(
                "INSERT INTO " + t.contas + " (ID_" + t.contas + ", ID_" + t.linha +
                    ", CODIGO_CONTA_CONTABIL, VALOR, TIPO) VALUES (:ID, :LINHA, :CONTA, :V,"
                    " :T)",
                {{"ID", id},
                 {"LINHA", idLinha()},
                 {"CONTA", conta},
                 {"V", m.valor},
                 {"T", m.sigla}});
            if (livro_ == Livro::Lalur)
                ll::InsereLancamentosM312(db(), empresa_, conta, ini, fim, id);
            else
                ll::InsereLancamentosM362(db(), empresa_, conta, ini, fim, id);
        });
    }
    reabre(*Q_Contas);
    // The reread can leave another row current, so the new account is looked up again and its
    // journal entries are the ones shown.
    Q_Contas->locate("CODIGO_CONTA_CONTABIL", conta);
    recalculaLinha();
}

// The key is read from the current row, so the delete has to come before the reread. When the last
// account goes and the line has no Part B entries, the reread also opens the value for typing
// again.
void DemonstracaoLucroDetalhes::B_ExcluiContaClick() {
    if (Q_Contas->isEmpty()) return;
    if (framework::messageDlg(kPergunta, framework::MsgType::Confirmation, framework::mbYesNo) !=
        framework::mrYes)
        return;
    const ll::Tabelas& t = ll::tabelas(livro_);
    {
        hostdb::routines::detail::atomically(db(), [&] {
            db().execute("DELETE FROM " + t.contas + " WHERE ID_" + t.contas + " = :ID",
                         {{"ID", Q_Contas->value("ID_" + t.contas)}});
        });
    }
    reabre(*Q_Contas);
    recalculaLinha();
}

// Deletes one journal entry from the account's list; the account stays, with a new balance.
void DemonstracaoLucroDetalhes::B_ExcluiLancamentoClick() {
    if (!Q_Lancamentos->isOpen() || !Q_Lancamentos->hasCurrent() || Q_Lancamentos->isEmpty())
        return;
    if (framework::messageDlg(kPergunta, framework::MsgType::Confirmation, framework::mbYesNo) !=
        framework::mrYes)
        return;
    const ll::Tabelas& t = ll::tabelas(livro_);
    // Kept before anything is reread, so that the same account can be found again afterwards.
    const hostdb::Value conta = Q_Contas->value("CODIGO_CONTA_CONTABIL");
    {
        hostdb::routines::detail::atomically(db(), [&] {
            db().execute("DELETE FROM " + t.lancamentos + " WHERE ID_" + t.lancamentos + " = :ID",
                         {{"ID", Q_Lancamentos->value("ID_" + t.lancamentos)}});
            // Runs in the same atomic step as the delete, so the account's stored balance cannot
            // disagree with the entries that remain.
            ll::AtualizaValorConta(db(), livro_, empresa_,
                                   Q_Contas->value("ID_" + t.contas).asInt());
        });
    }
    // The accounts are reread first because the balance has changed, then the account is found
    // again. The entries are reread explicitly, so that the deleted one leaves the grid and the
    // total even though the account is the same as before.
    reabre(*Q_Contas);
    Q_Contas->locate("CODIGO_CONTA_CONTABIL", conta);
    Q_Lancamentos->refresh();
    recalculaLinha();
}

void DemonstracaoLucroDetalhes::B_ExcluiParteBClick() {
    if (Q_ParteB->isEmpty()) return;
    if (framework::messageDlg(kPergunta, framework::MsgType::Confirmation, framework::mbYesNo) !=
        framework::mrYes)
        return;
    const ll::Tabelas& t = ll::tabelas(livro_);
    {
        hostdb::routines::detail::atomically(db(), [&] {
            db().execute("DELETE FROM " + t.parteB + " WHERE ID_" + t.parteB + " = :ID",
                         {{"ID", Q_ParteB->value("ID_" + t.parteB)}});
        });
    }
    // The accounts do not depend on Part B, so only this list is reread before the line is valued.
    reabre(*Q_ParteB);
    recalculaLinha();
}

}  // namespace computation

namespace computation {

void DemonstracaoLucroDetalhes::B_AddParteBClick() {
    editaParteB(true);
}

void DemonstracaoLucroDetalhes::B_ModParteBClick() {
    if (Q_ParteB->isEmpty() || !Q_ParteB->hasCurrent()) return;
    editaParteB(false);
}

// Opens the entry window of the line's book directly on Q_ParteB. Whatever the window did, the
// list is afterwards brought back to the stored rows, so a cancelled entry leaves nothing behind
// in it.
void DemonstracaoLucroDetalhes::editaParteB(bool novo) {
    const int64_t apuracao = MainTable->value("ID_APURACAO_CONTABIL").asInt();
    const hostdb::Date ini = MainTable->value("DATA_INICIAL").asDate();
    const hostdb::Date fim = MainTable->value("DATA_FINAL").asDate();
    std::unique_ptr<ParteBDetalhes> janela;
    if (livro_ == Livro::Lalur)
        janela = std::make_unique<TF_Detalhes_ParteB>(db(), apuracao, idLinha(), ini, fim, this);
    else
        janela =
            std::make_unique<TF_Detalhes_ParteB_Lacs>(db(), apuracao, idLinha(), ini, fim, this);
    // Taken before the window opens, because an insert moves the current row. It is null when the
    // list is empty, and then no row is looked up afterwards.
    const hostdb::Value atual =
        Q_ParteB->isEmpty() ? hostdb::Value() : Q_ParteB->value("ID_" + ll::tabelas(livro_).parteB);
    if (novo)
        janela->NovoRegistro(*Q_ParteB);
    else
        janela->AlteraRegistro(*Q_ParteB);
    // The window works on Q_ParteB, so it is destroyed before the dataset is reset. An edit left
    // open is cancelled first, then pending updates are dropped, and only then are the stored rows
    // read.
    janela.reset();
    if (Q_ParteB->state() != hostdb::DatasetState::Browse) Q_ParteB->cancel();
    Q_ParteB->cancelUpdates();
    reabre(*Q_ParteB);
    // Returns to the row that was current before, also after a new entry was added.
    if (!atual.isNull()) Q_ParteB->locate("ID_" + ll::tabelas(livro_).parteB, atual);
    // The line is valued again from what is stored.
    recalculaLinha();
}

}  // namespace computation
