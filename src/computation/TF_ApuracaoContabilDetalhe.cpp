/*
 * Edits one computation in tabbed pages, working directly on the list's MainTable through
 * apuracao_. The constructor builds the pages before wiring their events; FormShow then loads the
 * lookups and versions and runs the field rules once. After that each rule runs when the user
 * changes the field it depends on: it reads the record, enables and paints controls and empties
 * columns that no longer apply. Those writes go through atribui, which does nothing unless the
 * record is in edit or insert. Closing and reopening also go through salva, so the list's save
 * checks apply. mudandoAba_ silences the tab handlers while code changes a page.
 */
#include "computation/TF_ApuracaoContabilDetalhe.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

#include "computation/AbaAssinantes.h"
#include "computation/AbaConsolidacao.h"
#include "computation/AbaFechamento.h"
#include "computation/AbaGerais.h"
#include "computation/AbaIrpjCsll.h"
#include "computation/AbaLancamentosExtemporaneos.h"
#include "computation/AbaY600.h"
#include "computation/Controles.h"
#include "computation/PainelSimNao.h"
#include "computation/services/ApuracaoFechada.h"
#include "framework/DBCheckBox.h"
#include "framework/DBDateEdit.h"
#include "framework/DBEdit.h"
#include "framework/DBLookupCombo.h"
#include "framework/DBMemo.h"
#include "framework/DBNumberEdit.h"
#include "framework/DBRadioGroup.h"
#include "framework/Dialogs.h"
#include "framework/Guard.h"
#include "framework/SomenteLeitura.h"
#include "framework/SpeedButton.h"
#include "framework/TF_Mensagem.h"
#include "hostdb/Errors.h"
#include "hostdb/Query.h"
#include "hostdb/routines/Formatacao.h"
#include "hostdb/routines/PkgApuracaoContabil.h"
#include "util/CpfCnpj.h"
#include "util/Rotinas.h"

namespace computation {

namespace {

// These values are used as tab indexes of pgcParametros, so their order must match the addTab
// calls in montaAbas: kIrpj is 5 because "IRPJ e CSLL" is the sixth tab.
enum AbaParametros { kGerais, kConsolidacao, kLancamentos, kQuestionario, kProgramas, kIrpj };

namespace pkg = hostdb::routines::PkgApuracaoContabil;

// Same order as the cnpj array in ligaEventos, which pairs column and edit by index.
const char* const kCnpjCpf[] = {"ECF_CONTADOR_CNPJ_CPF", "ECF_PROCURADOR_CNPJ_CPF",
                                "ECD_RESP_TERMO_CNPJ_CPF"};

QScrollArea* rolagem(QWidget* conteudo, const QString& nome) {
    auto* s = new QScrollArea;
    s->setObjectName(nome);
    // The scroll area takes ownership of the page. Being resizable, the page fills the area and
    // scroll bars appear only when its minimum size does not fit.
    s->setWidget(conteudo);
    s->setWidgetResizable(true);
    s->setFrameShape(QFrame::NoFrame);
    return s;
}

// The number without its punctuation; the alphanumeric CNPJ keeps its letters.
std::string digitos(const hostdb::Value& v) {
    return util::documentoSemMascara(v.asString());
}

// The CNPJ mask with its first twelve positions taking letters too.
QString mascaraAlfanumerica(QString mascara) {
    // "99.999.999/9999-99;_" becomes ">NN.NNN.NNN/NNNN-99;_": twelve positions take letters or
    // digits, the two check digits stay numeric, and ">" puts letters in upper case.
    int trocados = 0;
    for (int i = 0; i < mascara.size() && trocados < 12; ++i)
        if (mascara[i] == '9') {
            mascara[i] = 'N';
            ++trocados;
        }
    return ">" + mascara;
}

}  // namespace

TF_ApuracaoContabilDetalhe::TF_ApuracaoContabilDetalhe(const OrigemDetalhe& lista, QWidget* parent)
    : TF_DetailGrid5(parent),
      consultas(lista.Data_Base),
      lista_(lista),
      apuracao_(lista.MainTable) {
    setObjectName("F_ApuracaoContabilDetalhe");
    setWindowTitle("Apuração Contábil Detalhe");
    // The base class gets the list's own dataset, not a copy, so changes made here show in the
    // list's record at once.
    MainTable = &apuracao_;
    montaCabecalho(this);
    // The pages must exist before ligaEventos, which reaches into their controls to connect them.
    montaAbas();
    ligaEventos();
    ligaArquivos();
    F_Mensagem = new framework::TF_Mensagem(this);
    F_Mensagem->setWindowTitle("Apuração Contábil");
    // Single border, the system menu only.
    F_Mensagem->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint);
    // Resizable: a smaller screen scrolls the pages instead of cutting them.
    setWindowFlags(windowFlags() & ~Qt::MSWindowsFixedSizeDialogHint);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(1180, 700);
}

TF_ApuracaoContabilDetalhe::~TF_ApuracaoContabilDetalhe() {
    // The dataset belongs to the list and outlives this window. Its validators capture this
    // window, so they are replaced by ones that do nothing, and the listener is removed for the
    // same reason.
    auto nada = [](hostdb::Dataset&, const hostdb::Value&) {};
    apuracao_.setValidator("ECF_FORMA_APURACAO", nada);
    for (const char* c : kCnpjCpf) apuracao_.setValidator(c, nada);
    if (ouvinte_) apuracao_.removeListener(ouvinte_);
}

// ---------------------------------------------------------------- building

void TF_ApuracaoContabilDetalhe::montaCabecalho(QWidget* pai) {
    auto* cab = new QWidget(pai);
    cab->setObjectName("pnlCabecalho");
    auto* g = new QGridLayout(cab);
    g->setContentsMargins(0, 0, 0, 0);
    hostdb::Dataset* d = &apuracao_;
    edtApuracao = novoEdit(cab, "edtApuracao", d, "ID_APURACAO_CONTABIL");
    marcaFixo(edtApuracao);
    lblEmpresa = new QLabel(cab);
    lblEmpresa->setObjectName("lblEmpresa");
    edtDataInicial = novaData(cab, "edtDataInicial", d, "DATA_INICIAL");
    edtDataFinal = novaData(cab, "edtDataFinal", d, "DATA_FINAL");
    marcaFixo(edtDataFinal);
    edtDataCriacao = novaData(cab, "edtDataCriacao", d, "DATA_CRIACAO");
    marcaFixo(edtDataCriacao);
    edtUsuarioCriacao = novoEdit(cab, "edtUsuarioCriacao", d, "USUARIO_CRIACAO");
    marcaFixo(edtUsuarioCriacao);
    linha(g, 0, 0, "Apuração", edtApuracao);
    linha(g, 0, 2, "Empresa", lblEmpresa);
    linha(g, 1, 0, "Data Inicial", edtDataInicial);
    linha(g, 1, 2, "Data Final", edtDataFinal);
    linha(g, 1, 4, "Data Criação", edtDataCriacao);
    linha(g, 1, 6, "Usuário", edtUsuarioCriacao);
    // Open or closed, and since when and by whom, always in sight.
    lblSituacao = new QLabel(cab);
    lblSituacao->setObjectName("lblSituacao");
    lblSituacao->setTextInteractionFlags(Qt::TextSelectableByMouse);
    g->addWidget(lblSituacao, 0, 4, 1, 4);

    gbConsolidadaCnpj = new QGroupBox("  Apuração Consolidada por CNPJ e Inscrição Estadual", cab);
    gbConsolidadaCnpj->setObjectName("gbConsolidadaCnpj");
    auto* gc = new QGridLayout(gbConsolidadaCnpj);
    lblCnpjMatriz = new QLabel(gbConsolidadaCnpj);
    lblCnpjMatriz->setObjectName("lblCnpjMatriz");
    memFiliais = new QPlainTextEdit(gbConsolidadaCnpj);
    memFiliais->setObjectName("memFiliais");
    memFiliais->setReadOnly(true);
    memFiliais->setMaximumHeight(40);
    memFiliais->setProperty("fixo", true);
    linha(gc, 0, 0, "CNPJ/I.E. Matriz:", lblCnpjMatriz);
    linha(gc, 1, 0, "Filiais:", memFiliais);
    g->addWidget(gbConsolidadaCnpj, 2, 0, 1, 8);
    // Hidden until montaFiliais finds more than one distinct branch entry.
    gbConsolidadaCnpj->hide();
    body()->addWidget(cab);
}

void TF_ApuracaoContabilDetalhe::montaAbas() {
    hostdb::Dataset* d = &apuracao_;
    pgcPrincipal = new QTabWidget(this);
    pgcPrincipal->setObjectName("pgcPrincipal");
    tsParametros = new QWidget;
    tsParametros->setObjectName("tsParametros");
    auto* vp = new QVBoxLayout(tsParametros);
    pgcParametros = new QTabWidget(tsParametros);
    pgcParametros->setObjectName("pgcParametros");
    vp->addWidget(pgcParametros);

    gerais = new AbaGerais(d, consultas);
    gerais->setObjectName("tsGerais");
    // The page gets salva as a callback, so a save it asks for takes the same route as one made by
    // this window.
    consolidacao = new AbaConsolidacao(apuracao_, [this] { salva(); });
    consolidacao->setObjectName("tsConsolidacao");
    tsConsolidacao = consolidacao;
    y600 = new AbaY600(
        apuracao_,
        [this] { return ApuracaoFechada(apuracao_.value("ID_APURACAO_CONTABIL").asInt()); },
        lista_.MASK_CPF, lista_.MASK_CNPJ);
    (new QVBoxLayout(gerais->tsY600))->addWidget(y600);
    tsLancamentosExtemporaneos = new QWidget;
    tsLancamentosExtemporaneos->setObjectName("tsLancamentosExtemporaneos");
    extemporaneos = new AbaLancamentosExtemporaneos(apuracao_, [this] {
        return ApuracaoFechada(apuracao_.value("ID_APURACAO_CONTABIL").asInt());
    });
    (new QVBoxLayout(tsLancamentosExtemporaneos))->addWidget(extemporaneos);
    questionario = new PainelSimNao(computation::questionario(), d);
    questionario->setObjectName("pnlQuestionario");
    tsQuestionario = rolagem(questionario, "tsQuestionario");
    tiposPrograma = new PainelSimNao(computation::tiposPrograma(), d);
    tiposPrograma->setObjectName("pnlTiposPrograma");
    tsTiposPrograma = rolagem(tiposPrograma, "tsTiposPrograma");
    // This page reads the cached apFechada instead of asking again, so it depends on FormShow and
    // AtivaDesativaCampos keeping that flag current.
    irpjCsll = new AbaIrpjCsll(
        apuracao_, [this] { return apFechada; }, [this] { salva(); });
    tsIrpjCsll = irpjCsll;
    tsIrpjCsll->setObjectName("tsIrpjCsll");

    // Every page scrolls: the window fits a 1366x768 screen and every field
    // stays reachable.
    pgcParametros->addTab(rolagem(gerais, "rolGerais"), "Gerais");
    pgcParametros->addTab(rolagem(tsConsolidacao, "rolConsolidacao"), "Consolidação");
    pgcParametros->addTab(rolagem(tsLancamentosExtemporaneos, "rolLancamentosExtemporaneos"),
                          "Lançamentos Extemporâneos");
    pgcParametros->addTab(tsQuestionario, "Questionário");
    pgcParametros->addTab(tsTiposPrograma, "Identificação dos Tipos de Programa");
    pgcParametros->addTab(rolagem(tsIrpjCsll, "rolIrpjCsll"), "IRPJ e CSLL");

    fechamento = new AbaFechamento(d, consultas);
    fechamento->setObjectName("pnlFechamento");
    tsFechamento = rolagem(fechamento, "tsFechamento");
    pgcPrincipal->addTab(tsParametros, "Parâmetros");
    pgcPrincipal->addTab(tsFechamento, "Fechamento");
    body()->addWidget(pgcPrincipal, 1);
}

void TF_ApuracaoContabilDetalhe::ligaEventos() {
    using framework::guarded;
    auto* g = gerais;
    auto saida = [this](framework::DataAwareControl* c, std::function<void()> regra) {
        c->OnExit = [regra](QWidget*) { regra(); };
    };
    // The filter notes the date text when the edit gains focus. regraPeriodo, run when focus
    // leaves, compares with it to tell whether the date really changed.
    edtDataInicial->installEventFilter(this);
    saida(edtDataInicial, [this] { regraPeriodo(); });
    saida(g->edtDataSitEspecial, [this] { regraPeriodo(); });

    connect(fechamento->btnFechar, &QPushButton::clicked, this,
            guarded([this] { btnFecharClick(); }));
    // activated is sent for a choice made by the user, not for a value set by code. Loading a
    // record therefore does not trigger these rules, and FormShow has to call them itself.
    connect(g->cbxTipoEcdEcf, &QComboBox::activated, this, guarded([this] { regraScp(); }));
    connect(g->cbxSituacaoEspecial, &QComboBox::activated, this,
            guarded([this] { regraDataSituacao(); }));
    connect(g->cbxFormaTributacao, &QComboBox::activated, this, guarded([this] {
                regraEscrituracao();
                gerenciaCriterioReceita();
            }));
    connect(g->cbxCriterioReceita, &QComboBox::activated, this,
            guarded([this] { regraEscrituracao(); }));
    saida(g->cbxFormaTributacao, [this] { regraEscrituracao(); });
    saida(g->cbxCriterioReceita, [this] { regraEscrituracao(); });
    saida(g->cbxFormaTribPeriodo, [this] { regraAbaIrpj(); });

    auto* pjHab = questionario->radio("ECF_IND_PJ_HAB");
    // clicked, like activated above, reports the user's action and not a button checked by code.
    for (int i = 0; i < 2; ++i)
        connect(pjHab->button(i), &QRadioButton::clicked, this,
                guarded([this] { regraAbaProgramas(); }));
    for (int i = 0; i < 2; ++i)
        connect(fechamento->rdgFinalidadeECD->button(i), &QRadioButton::clicked, this,
                guarded([this] { regraSubstituta(); }));

    auto* a = g->tsAssinantes;
    connect(a->contador.cbxQualificacao, &QComboBox::activated, this,
            guarded([this] { regraQualificacao(0); }));
    connect(a->procurador.cbxQualificacao, &QComboBox::activated, this,
            guarded([this] { regraQualificacao(1); }));
    connect(fechamento->cbxTermoQualificacao, &QComboBox::activated, this,
            guarded([this] { regraQualificacao(2); }));

    // The positions must match kCnpjCpf, since the loop takes the edit and its column from the
    // same index.
    framework::DBEdit* cnpj[] = {a->contador.edtCnpjCpf, a->procurador.edtCnpjCpf,
                                 fechamento->edtTermoCnpjCpf};
    for (int i = 0; i < 3; ++i) {
        auto* e = cnpj[i];
        e->installEventFilter(this);
        // The letters of an alphanumeric CNPJ are kept in upper case.
        connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            // textEdited is not sent by setText, so this handler does not call itself. setText
            // moves the cursor to the end, hence the saved position: typing "b" in the middle of a
            // number leaves the cursor where it was.
            if (t == t.toUpper()) return;
            int pos = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(pos);
        });
        saida(e, [this, e] { aplicaMascara(e); });
        // The validator sits on the column, so it checks a new value whatever route it takes to
        // the record, not just typing in this edit.
        apuracao_.setValidator(kCnpjCpf[i], [this, e](hostdb::Dataset&, const hostdb::Value& v) {
            validaCnpjCpf(e, v);
        });
    }

    // The returned handle is kept for the destructor. Clearing ECF_DIF_FCONT inside the rule may
    // come back here, as it is one of the watched columns; the second pass ends in atribui, which
    // finds it null already.
    ouvinte_ = apuracao_.addListener([this](hostdb::DataEvent ev, const std::string& campo) {
        if (ev != hostdb::DataEvent::FieldChanged) return;
        for (const char* c :
             {"ECF_OPT_EXT_RTT", "ECF_DIF_FCONT", "ECF_IND_DEREX", "ECF_IND_PR_TRANSF"})
            if (campo == c) framework::runGuarded([&] { regraRttFcont(campo); });
    });

    connect(pgcParametros, &QTabWidget::currentChanged, this,
            guarded([this](int i) { pgcParametrosChange(i); }));
    connect(g->pgcAssinantes, &QTabWidget::currentChanged, this,
            guarded([this](int i) { pgcAssinantesChange(i); }));
}

void TF_ApuracaoContabilDetalhe::FormCreate() {
    TF_DetailGrid5::FormCreate();
    // Without the flag, selecting the first tab could run pgcParametrosChange before there is a
    // record to work on.
    mudandoAba_ = true;
    pgcParametros->setCurrentIndex(kGerais);
    mudandoAba_ = false;
}

// ---------------------------------------------------------------- show

void TF_ApuracaoContabilDetalhe::FormShow() {
    TF_DetailGrid5::FormShow();
    // Put back on each show, because hideEvent replaces it with an empty validator.
    apuracao_.setValidator("ECF_FORMA_APURACAO", [this](hostdb::Dataset&, const hostdb::Value& v) {
        ValidaOuApagaApuracao(v);
    });
    fechamento->edtCaminhoECD->clear();
    fechamento->edtCaminhoECF->clear();
    fechamento->lblVersaoECD->clear();
    fechamento->lblVersaoECF->clear();
    versaoEcd_.clear();
    versaoEcf_.clear();

    // Old and new start as the same text, so the first regraPeriodo does not take the loaded date
    // for a change and reset the CSLL rate.
    OldDataInicial = NewDataInicial = edtDataInicial->text();
    apFechada = ApuracaoFechada(apuracao_.value("ID_APURACAO_CONTABIL").asInt());

    // The lookup lists must be open before regraQualificacao, which searches them for the code of
    // the chosen row.
    consultas.abreTodas();
    mudandoAba_ = true;
    pgcPrincipal->setCurrentIndex(0);
    pgcParametros->setCurrentIndex(kGerais);
    mudandoAba_ = false;
    AtivaDesativaCampos();

    // The version has to be determined first, because the next call reopens the version-dependent
    // lists with versaoEcf_.
    atualizaVersoes();
    consultas.reabreVersao(versaoEcf_.toStdString());
    preparaConsolidacao();
    extemporaneos->abre();

    auto* a = gerais->tsAssinantes;
    for (auto* e : {a->contador.edtCnpjCpf, a->procurador.edtCnpjCpf, fechamento->edtTermoCnpjCpf})
        aplicaMascara(e);
    // These rules may empty dependent columns, for example the SCP code when the type is 0. They
    // return without effect on a closed computation.
    regraScp();
    regraDataSituacao();
    regraEscrituracao();

    // The buttons are loaded from the record here, since the next save writes their state back as
    // "S" or "N". Skipping this step would store whatever the previous record left in them.
    carregaResponsaveis();
    regraQualificacao(0);
    regraQualificacao(1);
    regraSubstituta();
    gerenciaCriterioReceita();
    regraAbaIrpj();
    preparaLalurLacs();

    // With no current company the labels are emptied instead of keeping the text of the previous
    // record.
    int linhaEmpresa = lista_.Q_Empresa.hasCurrent() ? 1 : 0;
    lblEmpresa->setText(
        linhaEmpresa ? QString::fromStdString(lista_.Q_Empresa.value("razao_social").asString())
                     : QString());
    lblCnpjMatriz->setText(linhaEmpresa
                               ? QString::fromStdString(lista_.Q_Empresa.value("cgc").asString())
                               : QString());
    montaFiliais();

    regraAbaProgramas();
    preparaY600();
    mudandoAba_ = true;
    gerais->pgcAssinantes->setCurrentIndex(0);
    mudandoAba_ = false;
}

bool TF_ApuracaoContabilDetalhe::FormClose() {
    // The running generation still uses the record.
    if (gerando_) return false;
    return TF_DetailGrid5::FormClose();
}

void TF_ApuracaoContabilDetalhe::hideEvent(QHideEvent* event) {
    // The form-of-computation rule belongs to this window only while it is open.
    apuracao_.setValidator("ECF_FORMA_APURACAO", [](hostdb::Dataset&, const hostdb::Value&) {});
    TF_DetailGrid5::hideEvent(event);
}

void TF_ApuracaoContabilDetalhe::montaFiliais() {
    QStringList filiais;
    hostdb::Query q(lista_.Data_Base,
                    "SELECT DISTINCT E.CGC, E.TIPO_PESSOA, E.INSCRICAO_ESTADUAL, E.UF\n"
                    "FROM FILIAL F JOIN EMPRESA E ON E.CODIGO_EMPRESA = F.CODIGO_EMPRESA_FILIAL\n"
                    "WHERE F.CODIGO_EMPRESA = :empresa ORDER BY E.CGC");
    q.bind("empresa", apuracao_.value("CODIGO_EMPRESA"));
    for (q.open(); !q.eof(); q.next()) {
        std::string cgc = q.field(0).asString(), tipo = q.field(1).asString();
        std::string ie = q.field(2).asString();
        namespace r = hostdb::routines;
        QString item = QString::fromStdString(
            (tipo == "J" ? r::FORMATA_CNPJ(cgc) : r::FORMATA_CPF(cgc)) + " / " +
            r::FORMATA_RG_INSCRICAO(QString::fromStdString(ie).trimmed().toStdString(), tipo,
                                    q.field(3).asString()));
        // The query's DISTINCT compares the stored values. This second test works on the formatted
        // text, where values stored with and without spaces can turn out equal.
        if (!filiais.contains(item)) filiais << item;
    }
    memFiliais->setPlainText(filiais.join(", "));
    // A single entry keeps the box hidden; two or more show it.
    gbConsolidadaCnpj->setVisible(filiais.size() > 1);
}

void TF_ApuracaoContabilDetalhe::carregaResponsaveis() {
    auto* a = gerais->tsAssinantes;
    // Both are cleared first so that a mark from the previous record does not survive when this
    // one has "N" or null.
    a->contador.rbResponsavel->setChecked(false);
    a->procurador.rbResponsavel->setChecked(false);
    if (apuracao_.value("ECF_CONTADOR_RESP_LEGAL").asString() == "S")
        a->contador.rbResponsavel->setChecked(true);
    if (apuracao_.value("ECF_PROCURADOR_RESP_LEGAL").asString() == "S")
        a->procurador.rbResponsavel->setChecked(true);
}

void TF_ApuracaoContabilDetalhe::atualizaVersoes() {
    // Cleared before the lookup, so a record without a start date shows no version at all.
    versaoEcd_.clear();
    versaoEcf_.clear();
    const hostdb::Value& inicio = apuracao_.value("DATA_INICIAL");
    bool outros = false;
    if (!inicio.isNull()) {
        hostdb::Date di = inicio.asDate();
        const hostdb::Value& sit = apuracao_.value("ECF_SIT_ESPECIAL");
        auto ecd = pkg::BuscaVersaoECD(lista_.Data_Base, di);
        // The ECF version depends on the special situation as well as the date. A null situation
        // is passed on as none and not as 0.
        auto ecf =
            pkg::BuscaVersaoECF(lista_.Data_Base, di,
                                sit.isNull() ? std::nullopt : std::optional<int64_t>(sit.asInt()));
        versaoEcd_ = QString::fromStdString(ecd.value_or(""));
        versaoEcf_ = QString::fromStdString(ecf.value_or(""));
        // The IND_OUTROS question is shown up to version 9 and hidden from 10 on. A version that
        // is empty or not a whole number counts as 0 and shows it, while a missing start date
        // hides it.
        bool numero = false;
        int v = versaoEcf_.toInt(&numero);
        outros = (numero ? v : 0) <= 9;
    }
    fechamento->lblVersaoECD->setText(versaoEcd_);
    fechamento->lblVersaoECF->setText(versaoEcf_);
    tiposPrograma->rotulo("IND_OUTROS")->setVisible(outros);
    tiposPrograma->radio("IND_OUTROS")->setVisible(outros);
}

// ---------------------------------------------------------------- state

bool TF_ApuracaoContabilDetalhe::editando() const {
    // The field rules may be called while the record is merely browsed, and this test keeps them
    // from writing to it then.
    return apuracao_.state() == hostdb::DatasetState::Edit ||
           apuracao_.state() == hostdb::DatasetState::Insert;
}

void TF_ApuracaoContabilDetalhe::atribui(const char* campo, const hostdb::Value& valor) {
    if (!editando()) return;
    const hostdb::Value& atual = apuracao_.value(campo);
    // An equal value is not written, which avoids needless change events and ends chains of rules
    // that set each other's fields. Null and empty text count as different, although both read as
    // "".
    if (atual.isNull() == valor.isNull() && atual.asString() == valor.asString()) return;
    apuracao_.setValue(campo, valor);
}

int TF_ApuracaoContabilDetalhe::anoInicial() const {
    // Takes the year from the text of the edit, so "31/12/2023" gives 2023. An empty date gives 0,
    // which AtivaDesativaCampos rules out before comparing years.
    return edtDataInicial->text().mid(6, 4).toInt();
}

void TF_ApuracaoContabilDetalhe::salva() {
    // Saves and goes back to editing, so the user can carry on and the rules keep working. If the
    // save throws, the second step is not reached and the exception goes to the caller.
    Grava();
    Altera();
}

bool TF_ApuracaoContabilDetalhe::ApuracaoFechada(int64_t idApuracao) {
    return services::apuracaoFechada(lista_.Data_Base, idApuracao);
}

bool TF_ApuracaoContabilDetalhe::ExisteApuracaoAnterior() {
    // Looks for an open computation of the same company that ends before this one starts: for a
    // start on 01/01/2024, one ending on 31/12/2023 counts. btnFecharClick refuses to close while
    // one exists, so periods close in order of time.
    hostdb::Query q(lista_.Data_Base,
                    "SELECT COUNT(*) FROM APURACAO_CONTABIL WHERE CODIGO_EMPRESA = :empresa "
                    "AND ID_APURACAO_CONTABIL <> :id AND DATA_FINAL < :inicio "
                    "AND DATA_FECHAMENTO IS NULL");
    q.bind("empresa", apuracao_.value("CODIGO_EMPRESA"));
    q.bind("id", apuracao_.value("ID_APURACAO_CONTABIL"));
    q.bind("inicio", apuracao_.value("DATA_INICIAL"));
    q.open();
    return q.field(0).asInt() > 0;
}

bool TF_ApuracaoContabilDetalhe::ExisteApuracaoPosterior() {
    // The mirror of ExisteApuracaoAnterior: a closed computation that starts after this one ends.
    // It blocks reopening, so the latest closed period has to be reopened first.
    hostdb::Query q(lista_.Data_Base,
                    "SELECT COUNT(*) FROM APURACAO_CONTABIL WHERE CODIGO_EMPRESA = :empresa "
                    "AND ID_APURACAO_CONTABIL <> :id AND DATA_INICIAL > :fim "
                    "AND DATA_FECHAMENTO IS NOT NULL");
    q.bind("empresa", apuracao_.value("CODIGO_EMPRESA"));
    q.bind("id", apuracao_.value("ID_APURACAO_CONTABIL"));
    q.bind("fim", apuracao_.value("DATA_FINAL"));
    q.open();
    return q.field(0).asInt() > 0;
}

void TF_ApuracaoContabilDetalhe::AtivaDesativaCampos() {
    // The state is read again here because this also runs after closing and reopening. The rest of
    // the method and the IRPJ page rely on the refreshed flag.
    apFechada = ApuracaoFechada(apuracao_.value("ID_APURACAO_CONTABIL").asInt());
    const bool f = apFechada;
    fechamento->btnFechar->setText(f ? "Reabrir" : "Fechar");
    mostraSituacao();
    const QColor cor = f ? corFechada() : corJanela();

    // A closed computation is read, not edited: its fields stay legible
    // (normal text, selectable, copyable) instead of being drawn disabled.
    for (QWidget* w : findChildren<QWidget*>()) {
        if (ehFixo(w)) continue;
        // The exact class is compared, so a class derived from one of these does not match and is
        // left as it is. A new kind of control needs its own entry here.
        const QMetaObject* m = w->metaObject();
        if (m == &framework::DBLookupCombo::staticMetaObject) {
            // Enabled first, since a field rule may have disabled it earlier. The rules called
            // after the loop disable again what does not apply.
            w->setEnabled(true);
            framework::somenteLeitura(w, f);
            pinta(w, cor);
        } else if (m == &framework::DBEdit::staticMetaObject ||
                   m == &framework::DBNumberEdit::staticMetaObject ||
                   m == &framework::DBDateEdit::staticMetaObject) {
            w->setEnabled(true);
            // The term file name is never typed; it only follows the state.
            if (w->property("Tag").toInt() != 0) continue;
            framework::somenteLeitura(w, f);
            pinta(w, cor);
        } else if (m == &framework::DBCheckBox::staticMetaObject ||
                   m == &QRadioButton::staticMetaObject ||
                   m == &framework::DBRadioGroup::staticMetaObject) {
            w->setEnabled(true);
            framework::somenteLeitura(w, f);
        } else if (w == fechamento->rdgFinalidadeECF) {
            w->setEnabled(true);
        } else if (m == &framework::SpeedButton::staticMetaObject &&
                   w->property("Tag").toInt() > 0) {
            w->setEnabled(!f);
        }
    }
    consolidacao->ativaBotoes(!f);
    // These must come after the loop, which has just made the controls editable. On a closed
    // computation they are not needed, as its fields are read-only.
    if (!f) {
        regraScp();
        regraDataSituacao();
        regraEscrituracao();
    }
    irpjCsll->AtivaDesativaBotoes();
    // An empty date edit still shows its slashes, so they are removed before testing for blank.
    // With no date the year is unknown and neither branch applies.
    if (!edtDataInicial->text().remove('/').trimmed().isEmpty()) {
        auto* c = gerais->cbxCriterioReceita;
        auto* rtt = questionario->radio("ECF_OPT_EXT_RTT");
        auto* fcont = questionario->radio("ECF_DIF_FCONT");
        // From 2016 on the two questions are disabled and the revenue criterion follows its own
        // rule. For 2015 the criterion combo is disabled instead, and the questions keep the state
        // set above.
        if (anoInicial() >= 2016) {
            // Closed: read-only like the rest; open: its own rule.
            if (!f) gerenciaCriterioReceita();
            rtt->setEnabled(false);
            fcont->setEnabled(false);
        } else {
            // Questions of those years only.
            c->setEnabled(false);
            pinta(c, corMenu());
        }
    }
}

void TF_ApuracaoContabilDetalhe::mostraSituacao() {
    // Reads the stored row and not the record being edited, so a closing date not yet saved does
    // not show as closed. A new computation has no row yet and reads "Em aberto".
    hostdb::Query q(lista_.Data_Base,
                    "SELECT DATA_FECHAMENTO, USUARIO_FECHAMENTO FROM APURACAO_CONTABIL "
                    "WHERE ID_APURACAO_CONTABIL = :id");
    q.bind("id", apuracao_.value("ID_APURACAO_CONTABIL"));
    q.open();
    if (!q.eof() && !q.field(0).isNull() && !q.field(1).isNull()) {
        lblSituacao->setText(QString("Fechada em %1 por %2")
                                 .arg(QString::fromStdString(q.field(0).asDate().toDmy()),
                                      QString::fromStdString(q.field(1).asString())));
        lblSituacao->setStyleSheet("QLabel { color: #8a1c1c; font-weight: bold; }");
    } else {
        lblSituacao->setText("Em aberto");
        lblSituacao->setStyleSheet("QLabel { color: #1d5e20; font-weight: bold; }");
    }
}

// ---------------------------------------------------------------- field rules

void TF_ApuracaoContabilDetalhe::regraScp() {
    if (fechada()) return;
    // Type 0 is the one without SCP. The two fields then become read-only, take the grey menu
    // colour and drop out of the tab order.
    bool scp = apuracao_.value("ECF_ECD_TIPO").asInt() != 0;
    for (framework::DBEdit* e : {static_cast<framework::DBEdit*>(gerais->edtCodigoScp),
                                 static_cast<framework::DBEdit*>(gerais->edtQtdScp)}) {
        e->setReadOnly(!scp);
        pinta(e, scp ? corJanela() : corMenu());
        e->setFocusPolicy(scp ? Qt::StrongFocus : Qt::NoFocus);
    }
    // The values are emptied too, so that a type changed back to 0 does not save a code the user
    // can no longer edit.
    if (!scp) {
        atribui("ECF_ECD_COD_SCP", {});
        atribui("ECF_IND_QTE_SCP", {});
    }
}

void TF_ApuracaoContabilDetalhe::regraDataSituacao() {
    if (fechada()) return;
    // Situation 0 or none needs no date. The date is also emptied, because regraPeriodo and the
    // save use it to work out the end of the period.
    bool especial = apuracao_.value("ECF_SIT_ESPECIAL").asInt() != 0;
    auto* e = gerais->edtDataSitEspecial;
    e->setReadOnly(!especial);
    pinta(e, especial ? corJanela() : corMenu());
    e->setFocusPolicy(especial ? Qt::StrongFocus : Qt::NoFocus);
    if (!especial) atribui("ECD_DATA_SIT_ESP", {});
}

void TF_ApuracaoContabilDetalhe::regraEscrituracao() {
    if (fechada()) return;
    QString forma = QString::fromStdString(apuracao_.value("ECF_FORMA_TRIBUTACAO").asString());
    // Only these four forms of taxation use the bookkeeping combo. Changing from 3 to 1, for
    // example, disables it and empties ECF_TIP_ESC_PRE.
    bool usa = forma == "3" || forma == "4" || forma == "5" || forma == "7";
    auto* c = gerais->cbxEscrituracao;
    c->setEnabled(usa);
    pinta(c, usa ? corJanela() : corMenu());
    if (!usa) atribui("ECF_TIP_ESC_PRE", {});
}

void TF_ApuracaoContabilDetalhe::gerenciaCriterioReceita() {
    auto* c = gerais->cbxCriterioReceita;
    auto desliga = [c] {
        c->setEnabled(false);
        pinta(c, corMenu());
    };
    // When the record is not being edited, or is closed, the combo is switched off but its stored
    // value stays. The value is emptied only for the forms listed in the switch.
    if (!editando() || !apuracao_.value("DATA_FECHAMENTO").isNull()) return desliga();
    const hostdb::Value& forma = apuracao_.value("ECF_FORMA_TRIBUTACAO");
    if (forma.isNull()) return desliga();
    switch (forma.asInt()) {
        case 1:
        case 2:
        case 6:
        case 8:
        case 9:
            atribui("ECF_IND_REC_RECEITA", {});
            return desliga();
        default:
            // A disabled combo means the criterion is only now becoming applicable, so it starts
            // at 1. Going from form 1 to 3 sets 1; going from 3 to 4 finds it enabled and keeps
            // the user's choice. Enabling it before this test would skip the default.
            if (!c->isEnabled()) atribui("ECF_IND_REC_RECEITA", 1);
            c->setEnabled(true);
            c->setReadOnly(false);
            pinta(c, corJanela());
    }
}

void TF_ApuracaoContabilDetalhe::regraAbaIrpj() {
    QString trib = QString::fromStdString(apuracao_.value("ECF_FORMA_TRIB_PER").asString());
    // The tab is hidden, not just disabled, when the tax period is neither "R" nor "E". The other
    // tabs keep their indexes, so AbaParametros remains valid.
    pgcParametros->setTabVisible(kIrpj, trib == "R" || trib == "E");
}

void TF_ApuracaoContabilDetalhe::regraAbaProgramas() {
    auto* r = questionario->radio("ECF_IND_PJ_HAB");
    // Follows the first button itself and not the column, so the tab appears as soon as the user
    // clicks.
    pgcParametros->setTabVisible(kProgramas, r->button(0)->isChecked());
}

void TF_ApuracaoContabilDetalhe::regraRttFcont(const std::string&) {
    if (fechada() || !editando()) return;
    // With "S" in ECF_OPT_EXT_RTT the FCONT answer is emptied, including one given afterwards,
    // because the listener also watches ECF_DIF_FCONT.
    if (apuracao_.value("ECF_OPT_EXT_RTT").asString() == "S") atribui("ECF_DIF_FCONT", {});
}

void TF_ApuracaoContabilDetalhe::regraQualificacao(int assinante) {
    // The argument picks the person: 0 the accountant, 1 the attorney, 2 the one responsible for
    // the term. Outside an open record in edit the three CRC controls keep their present state.
    if (fechada() || !editando() || !apuracao_.value("DATA_FECHAMENTO").isNull()) return;
    auto* a = gerais->tsAssinantes;
    QWidget* campos[3];
    hostdb::Value codigo;
    bool habilita;
    if (assinante < 2) {
        const auto& g = assinante == 0 ? a->contador : a->procurador;
        campos[0] = g.cbxUf;
        campos[1] = g.edtValidade;
        campos[2] = g.edtCrc;
        // The chosen row is looked up first because the code column is brought up to date only on
        // saving, by copiaCodigosQualificacao. The stored code serves when no row is chosen or
        // found.
        codigo =
            codigoDaQualificacao(consultas.Q_QualifAssinante,
                                 apuracao_.value(assinante == 0 ? "ID_ECF_COD_QUALIFICACAO"
                                                                : "ID_ECF_PROC_COD_QUALIFICACAO"));
        if (codigo.isNull())
            codigo = apuracao_.value(assinante == 0 ? "ECF_CONTADOR_COD_QUALIF"
                                                    : "ECF_PROCURADOR_COD_QUALIF");
        // The code is searched as text, so "900" enables the CRC fields and so does "0900" with a
        // leading zero.
        habilita = QString::fromStdString(codigo.asString()).contains("900");
    } else {
        // The term responsible needs the CRC when qualified as accountant (910).
        campos[0] = fechamento->cbxTermoUf;
        campos[1] = fechamento->edtTermoValidade;
        campos[2] = fechamento->edtTermoCrc;
        codigo = codigoDaQualificacao(consultas.Q_QualifTermo,
                                      apuracao_.value("ID_ECD_RESP_TERMO_COD_QUALIF"));
        if (codigo.isNull()) codigo = apuracao_.value("ECD_RESP_TERMO_COD_QUALIF");
        habilita = codigo.asInt() == 910;
    }
    // Only the controls change here; the values stay. For the accountant and the attorney the
    // list's beforePost empties the CRC columns when the code does not call for them.
    for (QWidget* w : campos) {
        w->setEnabled(habilita);
        pinta(w, habilita ? corJanela() : corBotao());
    }
}

void TF_ApuracaoContabilDetalhe::regraSubstituta() {
    // The panel follows the second button directly, so it can be refreshed both on a click and
    // when the record is shown.
    fechamento->pnlSubstituta->setVisible(fechamento->rdgFinalidadeECD->button(1)->isChecked());
}

void TF_ApuracaoContabilDetalhe::aplicaMascara(framework::DBEdit* e) {
    // Rows typed elsewhere may hold the number with its punctuation.
    std::string v = digitos(e->link().value());
    // Digits come before 'A' in ASCII, so one character from 'A' up marks the number as
    // alphanumeric and selects the mask that takes letters.
    const bool letras = std::any_of(v.begin(), v.end(), [](char c) { return c >= 'A'; });
    // An empty value gets no mask, so the edit shows no stray punctuation. Up to 11 characters use
    // the CPF mask and longer values the CNPJ one.
    if (v.empty())
        e->setInputMask("");
    else if (v.size() < 12)
        e->setInputMask(lista_.MASK_CPF);
    else
        e->setInputMask(letras ? mascaraAlfanumerica(lista_.MASK_CNPJ) : lista_.MASK_CNPJ);
    // The text goes in after the mask, because changing the mask reshapes what the edit holds.
    e->setText(QString::fromStdString(v));
}

void TF_ApuracaoContabilDetalhe::validaCnpjCpf(framework::DBEdit* e, const hostdb::Value& novo) {
    // An emptied field is accepted: null is not checked, so a wrong number can be cleared.
    if (!editando() || novo.isNull()) return;
    // Check digits too: a number the official validator rejects must not
    // reach the file.
    const std::string erro = util::mensagemDocumentoInvalido(novo.asString());
    if (erro.empty()) return;
    framework::messageDlg(QString::fromStdString(erro), framework::MsgType::Warning,
                          framework::mbOK);
    // Focus returns to the edit before the throw, which ends the method. The abort refuses the
    // value, so the column keeps the previous one.
    e->setFocus();
    throw hostdb::Abort{};
}

bool TF_ApuracaoContabilDetalhe::eventFilter(QObject* watched, QEvent* event) {
    auto* a = gerais ? gerais->tsAssinantes : nullptr;
    auto* e = qobject_cast<framework::DBEdit*>(watched);
    bool cnpj = e && a &&
                (e == a->contador.edtCnpjCpf || e == a->procurador.edtCnpjCpf ||
                 e == fechamento->edtTermoCnpjCpf);
    // The mask comes off on entry, since a field masked for a CPF could not take the 14 characters
    // of a CNPJ. aplicaMascara puts the fitting one back when focus leaves.
    if (cnpj && event->type() == QEvent::FocusIn && !e->inputMask().isEmpty()) {
        // Typed without the mask: only the digits reach the field.
        e->setInputMask("");
        e->setText(QString::fromStdString(digitos(e->link().value())));
    } else if (cnpj && event->type() == QEvent::KeyPress) {
        // Digits, and the letters of the alphanumeric CNPJ.
        QString t = static_cast<QKeyEvent*>(event)->text();
        // Keys without printable text, such as Backspace and the arrows, go through. A typed "."
        // or "/" is swallowed by returning true, while "a" passes and is put in upper case by the
        // textEdited handler.
        if (!t.isEmpty() && t[0].isPrint() && !t[0].isDigit() &&
            !(t[0].toUpper() >= 'A' && t[0].toUpper() <= 'Z'))
            return true;
    } else if (watched == edtDataInicial && event->type() == QEvent::FocusIn) {
        edtDataInicialEnter();
    } else if (event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(event)->key() == Qt::Key_F3 &&
               (watched == fechamento->edtCaminhoECD || watched == fechamento->edtCaminhoECF)) {
        // F3 in a path edit is its path button.
        (watched == fechamento->edtCaminhoECD ? fechamento->btnCaminhoECD
                                              : fechamento->btnCaminhoECF)
            ->click();
        // The key counts as handled, so neither the edit nor the window acts on F3 as well.
        return true;
    }
    return TF_DetailGrid5::eventFilter(watched, event);
}

// ---------------------------------------------------------------- period

void TF_ApuracaoContabilDetalhe::edtDataInicialEnter() {
    OldDataInicial = edtDataInicial->text();
}

void TF_ApuracaoContabilDetalhe::regraPeriodo() {
    const hostdb::Value& inicio = apuracao_.value("DATA_INICIAL");
    if (inicio.isNull()) return;
    hostdb::Date di = inicio.asDate();
    // The period normally ends on 31 December. For a start on 01/01/2023 and a situation dated
    // 15/08/2023, situation 9 ends it on 14/08/2023 and others on 15/08/2023. A date not after the
    // start is ignored, leaving 31/12/2023.
    hostdb::Date df(di.year(), 12, 31);
    int64_t sit = apuracao_.value("ECF_SIT_ESPECIAL").asInt();
    const hostdb::Value& dataSit = apuracao_.value("ECD_DATA_SIT_ESP");
    if (sit > 0 && !dataSit.isNull() && dataSit.asDate() > di)
        df = sit == 9 ? dataSit.asDate().addDays(-1) : dataSit.asDate();
    atribui("DATA_FINAL", df);

    // The versions depend on the new date, and reabreVersao below needs them. The field states are
    // also refreshed, because the year decides which questions are available.
    atualizaVersoes();
    NewDataInicial = edtDataInicial->text();
    AtivaDesativaCampos();
    consultas.reabreVersao(versaoEcf_.toStdString());

    // This rule also runs when the situation date loses focus. The comparison keeps that from
    // resetting a CSLL rate the user has chosen.
    if (NewDataInicial != OldDataInicial) {
        OpcoesAliquotaCsll o = aliquotaCsllAoMudarData(anoInicial());
        // The choices are rebuilt for the new year before the default is written, so the radio
        // group already has the option that the value stands for.
        configuraAliquotaCsll(o);
        atribui("ECF_IND_ALIQ_CSLL", o.valorPadrao.toStdString());
        // Taken as the new starting point, so leaving another edit later does
        // not set the rate back to its default.
        OldDataInicial = NewDataInicial;
    }
}

void TF_ApuracaoContabilDetalhe::configuraAliquotaCsll(const OpcoesAliquotaCsll& o) {
    questionario->refazRadio("ECF_IND_ALIQ_CSLL", o.caption, o.itens, o.valores, o.largura);
}

// ---------------------------------------------------------------- form of computation

void TF_ApuracaoContabilDetalhe::ValidaOuApagaApuracao(const hostdb::Value& novo) {
    // The validator runs before the new value is stored, so the record still holds the old one to
    // compare with. Writing the same value again asks nothing.
    if (novo.asString() == apuracao_.value("ECF_FORMA_APURACAO").asString()) return;
    hostdb::Connection& db = lista_.Data_Base;
    const hostdb::Value id = apuracao_.value("ID_APURACAO_CONTABIL");
    const hostdb::Value inicio = apuracao_.value("DATA_INICIAL");
    // "A" is the annual form; another value counts as quarterly and selects the other question.
    const bool trimestral = novo.asString() != "A";
    // One row per book: its table, the question for each direction and the routine that deletes
    // its periods. The loop treats them alike, so a further book needs just a new row.
    struct Livro {
        const char* tabela;
        const char* paraTrimestral;
        const char* paraAnual;
        void (*apaga)(hostdb::Connection&, int64_t, const hostdb::Date&);
    };
    static const Livro livros[] = {
        {"APURACAO_LALUR",
         "Já existe apuração Anual, deseja apagá-la para gerar de forma trimestral para LALUR?",
         "Já existem apurações Trimestrais, deseja apagá-las para gerar de forma anual para LALUR?",
         &pkg::apagaperiodoslalur},
        {"APURACAO_LACS",
         "Já existe apuração Anual, deseja apagá-la para gerar de forma trimestral para LACS??",
         "Já existem apurações Trimestrais, deseja apagá-las para gerar de forma anual para LACS?",
         &pkg::apagaperiodoslacs},
        {"APURACAO_L210",
         "Já existe apuração Anual, deseja apagá-la para gerar de forma trimestral para L210?",
         "Já existem apurações Trimestrais, deseja apagá-las para gerar de forma anual para L210?",
         &pkg::APAGA_PERIODOS_L210},
    };
    for (const Livro& l : livros) {
        // A table name cannot be a bound parameter, so it is joined in from the fixed list above;
        // the key is bound. A book without rows is passed over without a question.
        hostdb::Value linhas = db.scalar(
            std::string("SELECT COUNT(*) FROM ") + l.tabela + " WHERE ID_APURACAO_CONTABIL = :id",
            {{"id", id}});
        if (linhas.asInt() == 0) continue;
        int r = framework::messageDlg(trimestral ? l.paraTrimestral : l.paraAnual,
                                      framework::MsgType::Warning, framework::mbYesNo);
        if (r == framework::mrYes) {
            // The deletion takes place as soon as the user agrees, before the next book is asked
            // about. Without a start date a default Date is passed.
            l.apaga(db, id.asInt(), inicio.isNull() ? hostdb::Date() : inicio.asDate());
            continue;
        }
        // On a refusal the user is taken back to the field that caused the question. The flag
        // keeps the tab handler from running on the way, and the abort leaves the old form of
        // computation in the record.
        mudandoAba_ = true;
        pgcPrincipal->setCurrentIndex(0);
        pgcParametros->setCurrentIndex(kGerais);
        mudandoAba_ = false;
        gerais->rdgFormaApuracao->setFocus();
        throw hostdb::Abort{};
    }
}

// ---------------------------------------------------------------- closing

void TF_ApuracaoContabilDetalhe::btnFecharClick() {
    // Refreshes the window on each way out of the method, whether by return or by exception. The
    // call is guarded because an exception leaving a destructor would end the program.
    struct AoFim {
        TF_ApuracaoContabilDetalhe* w;
        ~AoFim() {
            framework::runGuarded([this] { w->AtivaDesativaCampos(); });
        }
    } aoFim{this};

    // Copies and not references, because the columns are overwritten before these values are
    // needed to restore them.
    const hostdb::Value antesData = apuracao_.value("DATA_FECHAMENTO");
    const hostdb::Value antesUsuario = apuracao_.value("USUARIO_FECHAMENTO");
    auto salvaOuDesfaz = [&] {
        // The save can be refused by the list's beforePost, which throws hostdb::Abort. Whatever
        // the exception, both columns are put back and it is thrown on, so the caller still
        // handles it.
        try {
            salva();
        } catch (...) {
            // A refused save leaves the record as it was before the button.
            atribui("DATA_FECHAMENTO", antesData);
            atribui("USUARIO_FECHAMENTO", antesUsuario);
            throw;
        }
    };

    // The stored state decides what the button does: a closed computation is reopened here, an
    // open one goes on to the closing steps below.
    if (ApuracaoFechada(apuracao_.value("ID_APURACAO_CONTABIL").asInt())) {
        if (ExisteApuracaoPosterior()) throw std::runtime_error(kMsgApuracaoPosteriorFechada);
        if (!editando()) return;
        atribui("DATA_FECHAMENTO", {});
        atribui("USUARIO_FECHAMENTO", {});
        salvaOuDesfaz();
        return;
    }
    if (!editando()) return;
    if (ExisteApuracaoAnterior()) throw std::runtime_error(kMsgApuracaoAnteriorAberta);
    // With "S" in ECF_IND_PJ_HAB at least one programme type must also be "S". The test comes
    // before the closing date is set, so a refusal has nothing to undo.
    if (apuracao_.value("ECF_IND_PJ_HAB").asString() == "S") {
        bool algum = false;
        for (const auto& q : computation::tiposPrograma())
            algum = algum || apuracao_.value(q.coluna).asString() == "S";
        if (!algum) {
            const auto& pj = computation::questionario();
            QString l1, l2;
            // The wording is taken from the question list, so the message quotes the same text the
            // user sees on the page.
            for (const auto& q : pj)
                if (std::string(q.coluna) == "ECF_IND_PJ_HAB") {
                    l1 = q.linha1;
                    l2 = q.linha2;
                }
            QString texto = "O campo \"" + l1 + " " + l2 + "\"\r" +
                            "da aba \"Questionário\" estiver valendo 'Sim', é necessário que ao "
                            "menos um do campos da aba \"Identificação dos Tipos de Programa\" "
                            "também esteja valendo 'Sim'!";
            framework::messageDlg(texto, framework::MsgType::Error, framework::mbOK,
                                  "Apuração Contábil");
            throw hostdb::Abort{};
        }
    }
    hostdb::Connection& db = lista_.Data_Base;
    // Date and user come from the database session, not from this computer's clock or login.
    atribui("DATA_FECHAMENTO", util::DataServidor(db).date());
    atribui("USUARIO_FECHAMENTO", util::UsuarioAtual(db));
    // With the closing date now filled, the list's beforePost runs its closing checks during this
    // save. A failure there takes the date and the user back out.
    salvaOuDesfaz();
}

// ---------------------------------------------------------------- tabs

void TF_ApuracaoContabilDetalhe::preparaConsolidacao() {
    consolidacao->prepara(!fechada());
}

void TF_ApuracaoContabilDetalhe::pgcParametrosChange(int indice) {
    // Set while code moves the tabs. Without it, the return to the first tab below would enter
    // this handler again.
    if (mudandoAba_) return;
    if (apuracao_.value("DATA_INICIAL").isNull()) {
        // The first tab stays reachable without a start date; the others send the user back to the
        // date field.
        if (indice == kGerais) return;
        framework::messageDlg("ATENÇÃO! Informe a data inicial.", framework::MsgType::Warning,
                              framework::mbOK);
        mudandoAba_ = true;
        pgcParametros->setCurrentIndex(kGerais);
        mudandoAba_ = false;
        edtDataInicial->setFocus();
        return;
    }
    // On the first visit of a new consolidated computation the record is saved before the routine
    // generates its rows from the last one. salva leaves it in edit and no longer in insert, so a
    // second visit does not generate them again.
    if (indice == kConsolidacao && apuracao_.state() == hostdb::DatasetState::Insert &&
        apuracao_.value("ESCRITURACAO_CONSOLIDADA").asInt() == 1) {
        salva();
        pkg::geranovoregistro(lista_.Data_Base, lista_.v_ultima_apuracao,
                              apuracao_.value("ID_APURACAO_CONTABIL").asInt(),
                              apuracao_.value("DATA_INICIAL").asDate(),
                              apuracao_.value("DATA_FINAL").asDate());
        preparaConsolidacao();
    }
    // entra runs on a real change to this tab, while preparaLalurLacs is also called from FormShow
    // and checks the current tab itself.
    if (indice == kIrpj) irpjCsll->entra();
    preparaLalurLacs();
}

void TF_ApuracaoContabilDetalhe::preparaY600() {
    y600->prepara();
}

void TF_ApuracaoContabilDetalhe::preparaLalurLacs() {
    // Only on the tab itself: preparing writes the record, which leaving for
    // another tab must not do.
    if (pgcParametros->currentIndex() == kIrpj) irpjCsll->prepara();
}

void TF_ApuracaoContabilDetalhe::pgcAssinantesChange(int indice) {
    // Only the second page, the Y600 one, needs preparing; going back to the first neither saves
    // nor reloads.
    if (mudandoAba_ || indice != 1) return;
    // Saved before the page loads, so a new computation already has its stored row when partners
    // are read or added for it.
    if (editando()) salva();
    preparaY600();
}

// ---------------------------------------------------------------- read by the list

bool TF_ApuracaoContabilDetalhe::contadorResponsavelLegal() const {
    // Read by the list's beforePost, which stores the answer as "S" or "N".
    return gerais->tsAssinantes->contador.rbResponsavel->isChecked();
}

bool TF_ApuracaoContabilDetalhe::procuradorResponsavelLegal() const {
    return gerais->tsAssinantes->procurador.rbResponsavel->isChecked();
}

QString TF_ApuracaoContabilDetalhe::versaoECD() const {
    // Returns the label text set by atualizaVersoes, such as "7.00", which the list compares when
    // it checks the substitution reason. It is empty when there is no start date.
    return fechamento->lblVersaoECD->text();
}

QString TF_ApuracaoContabilDetalhe::versaoECF() const {
    return fechamento->lblVersaoECF->text();
}

void TF_ApuracaoContabilDetalhe::copiaCodigosQualificacao(hostdb::Dataset& t) {
    // The list's beforePost can call this before the window has been shown, so it opens the lists
    // itself and does not count on FormShow.
    consultas.Q_QualifAssinante.open();
    consultas.Q_QualifTermo.open();
    struct Par {
        hostdb::Dataset* lista;
        const char* id;
        const char* codigo;
    } pares[] = {
        {&consultas.Q_QualifAssinante, "ID_ECF_COD_QUALIFICACAO", "ECF_CONTADOR_COD_QUALIF"},
        {&consultas.Q_QualifAssinante, "ID_ECF_PROC_COD_QUALIFICACAO", "ECF_PROCURADOR_COD_QUALIF"},
        {&consultas.Q_QualifTermo, "ID_ECD_RESP_TERMO_COD_QUALIF", "ECD_RESP_TERMO_COD_QUALIF"},
    };
    for (const auto& p : pares) {
        const hostdb::Value& id = t.value(p.id);
        // No chosen row leaves the code as it is, so a code copied from an earlier computation is
        // not lost.
        if (id.asInt() <= 0) continue;
        hostdb::Value codigo = codigoDaQualificacao(*p.lista, id);
        // Written only when a code was found and differs, so an unknown row does not empty the
        // column.
        if (!codigo.isNull() && !codigo.sameAs(t.value(p.codigo))) t.setValue(p.codigo, codigo);
    }
}

void TF_ApuracaoContabilDetalhe::focaEstimativaMensal() {
    // Called by the list after its message when the closing check blames this field.
    gerais->cbxEstimativaMensal->setFocus();
}

}  // namespace computation
