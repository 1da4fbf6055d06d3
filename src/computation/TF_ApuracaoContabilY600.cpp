/*
 * Edits one row of the Y600 dataset: the row's fields are bound to data-aware controls, so what
 * the user enters goes into the dataset the window was given. Two lookup queries feed the
 * qualification combos; their parameters are filled just before each opening, so changing the
 * country or the kind only needs a close and an open. Leaving the country field turns the typed
 * code into the country's id and description before the first list is reopened. The document
 * fields drop their mask on entry and get it back on exit, after a check that only warns. Writes
 * and checks on exit happen only while the row is in edit or insert.
 */
#include "computation/TF_ApuracaoContabilY600.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

#include "computation/Controles.h"
#include "computation/RegrasY600.h"
#include "framework/DBDateEdit.h"
#include "framework/DBEdit.h"
#include "framework/DBLookupCombo.h"
#include "framework/DBNumberEdit.h"
#include "framework/DBRadioGroup.h"
#include "framework/Dialogs.h"
#include "framework/Guard.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "hostdb/Errors.h"
#include "util/CpfCnpj.h"

namespace computation {

namespace {

// Rows match either by country and kind, where the kind FI accepts rows of every kind for that
// country, or by the SOCIO flag alone when :SOCIO is 1, whatever the country and kind. DISTINCT
// keeps a code from being listed twice when several rows carry it with the same description.
const char* const kSqlQualificacaoSocio =
    "SELECT DISTINCT CODIGO, CODIGO || ' - ' || DESCRICAO AS DESCRICAO_COMPLETA\n"
    "FROM V_ECF_QUALIFICACAO_SOCIO\n"
    "WHERE (PAIS = :PAIS AND (IND_QUALIF_SOCIO = :IND_QUALIF_SOCIO OR :IND_QUALIF_SOCIO = 'FI'))\n"
    "   OR (:SOCIO = 1 AND SOCIO = 1)\n"
    "ORDER BY 1, 2";

// Unlike the list above, this one depends on the kind alone, so a change of country does not
// require reopening it.
const char* const kSqlQualificacaoRespLegal =
    "SELECT CODIGO, DESCRICAO, IND_QUALIF_SOCIO, CODIGO || ' - ' || DESCRICAO AS "
    "DESCRICAO_COMPLETA\n"
    "FROM V_ECF_QUALIFICACAO_RESP_LEGAL\n"
    "WHERE IND_QUALIF_SOCIO = :IND_QUALIF_SOCIO\n"
    "ORDER BY CODIGO, IND_QUALIF_SOCIO";

// The code as text: the word search compares text on both databases.
const char* const kSqlPaises =
    "SELECT CODIGO_PAIS AS \"Código Pais\",\n"
    "       CAST(CODIGO_SISCOMEX AS VARCHAR(10)) AS \"Código SISCOMEX\",\n"
    "       DESCRICAO AS \"Descrição\"\n"
    "FROM PAIS WHERE CODIGO_SISCOMEX IS NOT NULL ORDER BY DESCRICAO";

}  // namespace

// Both datasets are kept by reference, so they must outlive the window: the destructor still uses
// y600_ to remove its listener. The lookup queries run on the connection of the Y600 dataset.
TF_ApuracaoContabilY600::TF_ApuracaoContabilY600(hostdb::Dataset& Ds_Y600,
                                                 hostdb::Dataset& apuracao, QString mascaraCpf,
                                                 QString mascaraCnpj, QWidget* parent)
    : TF_DetailGrid5(parent),
      Q_ECF_QUALIFICACAO_SOCIO(Ds_Y600.connection(), kSqlQualificacaoSocio),
      Q_ECF_QUALIFICACAO_RESP_LEGAL(Ds_Y600.connection(), kSqlQualificacaoRespLegal),
      y600_(Ds_Y600),
      apuracao_(apuracao),
      mascaraCpf_(std::move(mascaraCpf)),
      mascaraCnpj_(std::move(mascaraCnpj)) {
    setObjectName("F_ApuracaoContabilY600");
    setWindowTitle(
        "Detalhe Y600 - Identificação e Remuneração de Sócios; Titulares; Dirigentes e "
        "Conselheiros");
    MainTable = &y600_;
    hostdb::Dataset* d = &y600_;
    // The hooks run on each opening, so no caller sets parameters itself. They read y600_,
    // apuracao_ and the radio group, and are therefore cleared in the destructor.
    Q_ECF_QUALIFICACAO_SOCIO.beforeOpen = [this](hostdb::Dataset&) {
        Q_ECF_QUALIFICACAO_SOCIOBeforeOpen();
    };
    Q_ECF_QUALIFICACAO_RESP_LEGAL.beforeOpen = [this](hostdb::Dataset&) {
        Q_ECF_QUALIFICACAO_RESP_LEGALBeforeOpen();
    };

    auto* area = new QWidget(this);
    auto* g = new QGridLayout(area);
    edtdt_alt_soc = novaData(area, "edtdt_alt_soc", d, "DT_ALT_SOC");
    edtdt_fim_soc = novaData(area, "edtdt_fim_soc", d, "DT_FIM_SOC");

    auto* pais = new QWidget(area);
    auto* hp = new QHBoxLayout(pais);
    hp->setContentsMargins(0, 0, 0, 0);
    edtPais = novoEdit(pais, "edtPais", d, "PAIS_CODIGO_SISCOMEX");
    edtPais->setMaximumWidth(70);
    edtPais->setToolTip("F3 pesquisa o país");
    btnPais = new QToolButton(pais);
    btnPais->setObjectName("btnPais");
    btnPais->setText("...");
    btnPais->setToolTip("Pesquisar País");
    // Without a focus policy, clicking the button does not take the focus from the field being
    // edited; btnPaisClick moves it to the code field itself.
    btnPais->setFocusPolicy(Qt::NoFocus);
    edtPaisDescricao = novoEdit(pais, "edtPaisDescricao", d, "PAIS_DESCRICAO");
    marcaFixo(edtPaisDescricao);
    hp->addWidget(edtPais);
    hp->addWidget(btnPais);
    hp->addWidget(edtPaisDescricao, 1);

    rbtind_qualif = new framework::DBRadioGroup(area);
    rbtind_qualif->setObjectName("rbtind_qualif");
    // Qt refuses a second layout on a widget that already has one, so the group's own layout goes
    // first and the horizontal one takes its place.
    delete rbtind_qualif->layout();
    new QHBoxLayout(rbtind_qualif);
    // The order of the values matters: Q_ECF_QUALIFICACAO_SOCIOBeforeOpen maps the item index back
    // to FI, PF and PJ with a table in this same order.
    rbtind_qualif->setItems({"Fundo de Investimento", "Pessoa Física", "Pessoa Jurídica"},
                            {hostdb::Value("FI"), hostdb::Value("PF"), hostdb::Value("PJ")});
    rbtind_qualif->setDataSource(d, "IND_QUALIF");

    edtCNPJ_CPF = novoEdit(area, "edtCNPJ_CPF", d, "CPF_CNPJ");
    edtCNPJ_CPF->setMaximumWidth(180);
    edtnom_emp = novoEdit(area, "edtnom_emp", d, "NOM_EMP");
    edtnom_emp->setMaxLength(150);
    maiusculas(edtnom_emp);
    cmbqualif = novoCombo(area, "cmbqualif", d, "QUALIF", &Q_ECF_QUALIFICACAO_SOCIO, "CODIGO",
                          "DESCRICAO_COMPLETA");
    // Returns two widgets: the number edit, which the member keeps, and the wrapper holding it
    // beside the "%" label, which is what goes into the grid.
    auto percentual = [&](const QString& nome, const std::string& campo) {
        auto* e = novoNumero(area, nome, d, campo);
        e->setDisplayFormat("##,###,##0.0000");
        auto* w = new QWidget(area);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(e);
        h->addWidget(new QLabel("%", w));
        h->addStretch(1);
        e->setParent(w);
        return std::pair{e, w};
    };
    auto [tot, totW] = percentual("edtperc_cap_tot", "PERC_CAP_TOT");
    auto [vot, votW] = percentual("edtperc_cap_vot", "PERC_CAP_VOT");
    edtperc_cap_tot = tot;
    edtperc_cap_vot = vot;
    edtcpf_rep_leg = novoEdit(area, "edtcpf_rep_leg", d, "CPF_REP_LEG");
    edtcpf_rep_leg->setMaximumWidth(180);
    cmbqualif_rep_leg = novoCombo(area, "cmbqualif_rep_leg", d, "QUALIF_REP_LEG",
                                  &Q_ECF_QUALIFICACAO_RESP_LEGAL, "CODIGO", "DESCRICAO_COMPLETA");
    auto valor = [&](const QString& nome, const std::string& campo) {
        auto* e = novoNumero(area, nome, d, campo);
        e->setDisplayFormat("##,###,##0.00");
        e->setAlignment(Qt::AlignRight);
        return e;
    };
    edtvl_rem_trab = valor("edtvl_rem_trab", "VL_REM_TRAB");
    edtvl_luc_div = valor("edtvl_luc_div", "VL_LUC_DIV");
    edtvl_jur_cap = valor("edtvl_jur_cap", "VL_JUR_CAP");
    edtvl_dem_rend = valor("edtvl_dem_rend", "VL_DEM_REND");
    edtvl_ir_ret = valor("edtvl_ir_ret", "VL_IR_RET");

    int l = 0;
    linha(g, l++, 0, "Data Alteração no Quadro Societário", edtdt_alt_soc);
    linha(g, l++, 0, "Data Fim Societário", edtdt_fim_soc);
    linha(g, l++, 0, "País", pais);
    linha(g, l++, 0, "Indicador de Qualificação do Sócio", rbtind_qualif);
    linha(g, l++, 0, "CNPJ/CPF", edtCNPJ_CPF);
    linha(g, l++, 0, "Nome", edtnom_emp);
    linha(g, l++, 0, "Qualificação", cmbqualif);
    linha(g, l++, 0, "Percentual s/ Capital Total", totW);
    linha(g, l++, 0, "Percentual s/ Capital Vontante", votW);
    linha(g, l++, 0, "CPF Representante Legal", edtcpf_rep_leg);
    linha(g, l++, 0, "Qualificação do Representante Legal", cmbqualif_rep_leg);
    linha(g, l++, 0, "Remuneração do Trabalho", edtvl_rem_trab);
    linha(g, l++, 0, "Lucros/Dividendos", edtvl_luc_div);
    linha(g, l++, 0, "Juros sobre o Capital Próprio", edtvl_jur_cap);
    linha(g, l++, 0, "Demais Rendimentos", edtvl_dem_rend);
    linha(g, l++, 0, "IR retido na Fonte", edtvl_ir_ret);
    g->setColumnStretch(1, 1);
    // After the sixteen rows above, l is 16, an empty row; giving it the stretch makes it take the
    // spare height and keeps the fields together at the top.
    g->setRowStretch(l, 1);
    body()->addWidget(area, 1);
    resize(720, 560);

    using framework::guarded;
    connect(btnPais, &QToolButton::clicked, this, guarded([this] { btnPaisClick(); }));
    edtPais->OnExit = [this](QWidget*) { edtPaisExit(); };
    // A click on the kind reaches the row after the button's own signal: the
    // lists follow the row's kind instead.
    ouvinte_ = y600_.addListener([this](hostdb::DataEvent e, const std::string& campo) {
        // Changes made while the window is hidden are skipped, because FormShow reopens both lists
        // anyway. The field name is compared without regard to case.
        if (e == hostdb::DataEvent::FieldChanged &&
            QString::fromStdString(campo).compare("IND_QUALIF", Qt::CaseInsensitive) == 0 &&
            isVisible())
            framework::runGuarded([this] { rbtind_qualifClick(); });
    });
    edtCNPJ_CPF->OnExit = [this](QWidget*) { edtCNPJ_CPFExit(); };
    edtcpf_rep_leg->OnExit = [this](QWidget*) { edtcpf_rep_legExit(); };
    maiusculas(edtCNPJ_CPF);
    for (QWidget* w : {static_cast<QWidget*>(edtPais), static_cast<QWidget*>(edtCNPJ_CPF),
                       static_cast<QWidget*>(edtcpf_rep_leg), static_cast<QWidget*>(rbtind_qualif),
                       static_cast<QWidget*>(cmbqualif_rep_leg)})
        w->installEventFilter(this);
    // The focus goes to the individual buttons, so each of the three items needs the filter for
    // eventFilter to notice that the group is being left.
    for (int i = 0; i < 3; ++i) rbtind_qualif->button(i)->installEventFilter(this);
    FirstTabField = edtdt_alt_soc;
}

// The listener and both hooks capture this. The listener sits in a dataset that outlives the
// window, so leaving it there would make a later field change call into a destroyed object.
TF_ApuracaoContabilY600::~TF_ApuracaoContabilY600() {
    y600_.removeListener(ouvinte_);
    Q_ECF_QUALIFICACAO_SOCIO.beforeOpen = nullptr;
    Q_ECF_QUALIFICACAO_RESP_LEGAL.beforeOpen = nullptr;
}

// Guards the exit handlers and the country search: fields can be left while the row is merely
// being browsed, and nothing may be written or checked then.
bool TF_ApuracaoContabilY600::editando() const {
    return y600_.state() == hostdb::DatasetState::Edit ||
           y600_.state() == hostdb::DatasetState::Insert;
}

void TF_ApuracaoContabilY600::FormShow() {
    TF_DetailGrid5::FormShow();
    reabreQualificacoes();
    aplicaMascaras();
}

// Each query is closed first so that its opening runs the hook again and picks up the current
// country and kind.
void TF_ApuracaoContabilY600::reabreQualificacoes() {
    Q_ECF_QUALIFICACAO_SOCIO.close();
    Q_ECF_QUALIFICACAO_SOCIO.open();
    Q_ECF_QUALIFICACAO_RESP_LEGAL.close();
    Q_ECF_QUALIFICACAO_RESP_LEGAL.open();
}

// The country is reduced to two cases: code 105 passes "105", while another code, such as 249, or
// no current row passes "0". The comparison is on text, which is why resolvePais stores the code
// in its numeric form before the list is reopened.
void TF_ApuracaoContabilY600::Q_ECF_QUALIFICACAO_SOCIOBeforeOpen() {
    const bool brasil = y600_.isOpen() && y600_.hasCurrent() &&
                        y600_.value("PAIS_CODIGO_SISCOMEX").asString() == "105";
    Q_ECF_QUALIFICACAO_SOCIO.setParam("PAIS", brasil ? "105" : "0");
    // Either of the two fields holding 203 or 205 is enough to bring in the SOCIO rows. With "205"
    // in the first and nothing in the second, :SOCIO is 1; with the dataset closed it is 0.
    auto dirigente = [this](const char* campo) {
        const std::string c = apuracao_.isOpen() ? apuracao_.value(campo).asString() : "";
        return c == "203" || c == "205";
    };
    Q_ECF_QUALIFICACAO_SOCIO.setParam(
        "SOCIO",
        int64_t(dirigente("ID_ECF_COD_QUALIFICACAO") || dirigente("ID_ECF_PROC_COD_QUALIFICACAO")
                    ? 1
                    : 0));
    // The kind as the radio shows it (the row's value once it is chosen).
    const int i = rbtind_qualif->itemIndex();
    // Must stay in the order of the radio items: index 1 gives PF. A negative index means no item
    // is chosen.
    static const char* const kinds[] = {"FI", "PF", "PJ"};
    Q_ECF_QUALIFICACAO_SOCIO.setParam("IND_QUALIF_SOCIO", i >= 0 ? kinds[i] : "");
}

// Takes the kind from the row, not from the radio. A null kind is passed as it is, and an SQL
// equality with NULL matches nothing, so the list stays empty until a kind is set.
void TF_ApuracaoContabilY600::Q_ECF_QUALIFICACAO_RESP_LEGALBeforeOpen() {
    const bool linha = y600_.isOpen() && y600_.hasCurrent();
    Q_ECF_QUALIFICACAO_RESP_LEGAL.setParam("IND_QUALIF_SOCIO",
                                           linha ? y600_.value("IND_QUALIF") : hostdb::Value(""));
}

// ---------------------------------------------------------------- country

void TF_ApuracaoContabilY600::btnPaisClick() {
    // The search writes to the row, so it does nothing outside edit or insert. A search that
    // returns null leaves the row as it was. Otherwise the code is stored and edtPaisExit is
    // called directly, to resolve it at once instead of waiting for the field to be left.
    if (!editando()) return;
    edtPais->setFocus();
    framework::TF_PesquisaGlobal5 pesquisa(y600_.connection(), this);
    hostdb::Value v = pesquisa.Open(kSqlPaises, 2, 2, 3, framework::pgStyle::pgWordSearch);
    if (v.isNull()) return;
    y600_.setValue("PAIS_CODIGO_SISCOMEX", v);
    edtPaisExit();
}

void TF_ApuracaoContabilY600::edtPaisExit() {
    if (!editando()) return;
    // Resolving comes first because the list's parameter is read from the code it may rewrite.
    // When the country is not found, the exception leaves here and the list is not reopened.
    resolvePais();
    Q_ECF_QUALIFICACAO_SOCIO.close();
    Q_ECF_QUALIFICACAO_SOCIO.open();
}

// Keeps the id, description and code of the country in step, starting from the code. The two
// clearing writes are skipped when the field is already null, so leaving an empty field does not
// touch the row needlessly.
void TF_ApuracaoContabilY600::resolvePais() {
    const hostdb::Value codigo = y600_.value("PAIS_CODIGO_SISCOMEX");
    if (codigo.isNull() || codigo.asString().empty()) {
        // No country: the row keeps none either (and is refused when saved).
        if (!y600_.value("ID_PAIS").isNull()) y600_.setValue("ID_PAIS", {});
        if (!y600_.value("PAIS_DESCRICAO").isNull()) y600_.setValue("PAIS_DESCRICAO", {});
        return;
    }
    auto pais = paisPorSiscomex(y600_.connection(), codigo);
    if (!pais) {
        framework::messageDlg(kMsgPaisNaoEncontrado, framework::MsgType::Error, framework::mbOK);
        edtPais->setFocus();
        // Abort follows the message already shown and stops the caller, with the focus back on the
        // code.
        throw hostdb::Abort{};
    }
    y600_.setValue("ID_PAIS", pais->id);
    y600_.setValue("PAIS_DESCRICAO", pais->descricao);
    // The code as the host keeps it (a number), so the lookups compare it.
    if (!codigo.sameAs(hostdb::Value(pais->codigo)))
        y600_.setValue("PAIS_CODIGO_SISCOMEX", pais->codigo);
}

// ---------------------------------------------------------------- kind

void TF_ApuracaoContabilY600::rbtind_qualifClick() {
    // Reached through the dataset listener once the row holds the new kind, which the legal
    // representative's list needs since it reads the row.
    reabreQualificacoes();
}

void TF_ApuracaoContabilY600::rbtind_qualifExit() {
    reabreQualificacoes();
}

void TF_ApuracaoContabilY600::cmbqualif_rep_legClick() {
    // A list that already has rows is kept. An empty or closed one is tried again with the row's
    // present kind; eventFilter calls this on the mouse press, before the combo handles it, so the
    // new rows are there when it drops down.
    if (Q_ECF_QUALIFICACAO_RESP_LEGAL.isOpen() && !Q_ECF_QUALIFICACAO_RESP_LEGAL.isEmpty()) return;
    Q_ECF_QUALIFICACAO_RESP_LEGAL.close();
    Q_ECF_QUALIFICACAO_RESP_LEGAL.open();
}

// ---------------------------------------------------------------- CPF and CNPJ

void TF_ApuracaoContabilY600::aplicaMascaras() {
    aplicaMascara(edtCNPJ_CPF);
    aplicaMascara(edtcpf_rep_leg);
}

// The mask is chosen from the bare number in the field, not from the displayed text, and is set
// before the text so that the characters are laid into it.
void TF_ApuracaoContabilY600::aplicaMascara(framework::DBEdit* e) {
    const std::string v = util::documentoSemMascara(e->link().value().asString());
    e->setInputMask(mascaraDocumento(v, mascaraCpf_, mascaraCnpj_));
    e->setText(QString::fromStdString(v));
}

void TF_ApuracaoContabilY600::tiraMascara(framework::DBEdit* e) {
    // No mask means the text is already bare. Returning here also keeps a second focus event from
    // replacing what is being typed.
    if (e->inputMask().isEmpty()) return;
    e->setInputMask("");
    e->setText(QString::fromStdString(util::documentoSemMascara(e->link().value().asString())));
}

void TF_ApuracaoContabilY600::edtCNPJ_CPFEnter() {
    tiraMascara(edtCNPJ_CPF);
}

void TF_ApuracaoContabilY600::edtcpf_rep_legEnter() {
    tiraMascara(edtcpf_rep_leg);
}

void TF_ApuracaoContabilY600::edtCNPJ_CPFExit() {
    // An empty number, or a row not being edited, is not checked and only gets its mask back.
    if (!editando() || y600_.value("CPF_CNPJ").asString().empty())
        return aplicaMascara(edtCNPJ_CPF);
    const std::string erro = mensagemDocumentoSocio(y600_.value("IND_QUALIF").asString(),
                                                    y600_.value("CPF_CNPJ").asString());
    if (!erro.empty()) {
        // Only a warning: the save refuses the number.
        framework::messageDlg(QString::fromStdString(erro), framework::MsgType::Warning,
                              framework::mbOK);
        // The mask stays off when the number is refused, so the user returns to the bare text to
        // correct it. The check depends on the row's kind as well as on the number.
        edtCNPJ_CPF->setFocus();
        return;
    }
    aplicaMascara(edtCNPJ_CPF);
}

// Works like edtCNPJ_CPFExit, but the check takes the number alone: the representative's document
// is a CPF whatever the kind of the row.
void TF_ApuracaoContabilY600::edtcpf_rep_legExit() {
    if (!editando() || y600_.value("CPF_REP_LEG").asString().empty())
        return aplicaMascara(edtcpf_rep_leg);
    const std::string erro = mensagemCpfRepresentante(y600_.value("CPF_REP_LEG").asString());
    if (!erro.empty()) {
        framework::messageDlg(QString::fromStdString(erro), framework::MsgType::Warning,
                              framework::mbOK);
        edtcpf_rep_leg->setFocus();
        return;
    }
    aplicaMascara(edtcpf_rep_leg);
}

// Returning true swallows the event. The focus and mouse branches only react and let the event go
// on to the base class, so the widget still handles it.
bool TF_ApuracaoContabilY600::eventFilter(QObject* watched, QEvent* event) {
    const auto tipo = event->type();
    if (tipo == QEvent::FocusIn) {
        if (watched == edtCNPJ_CPF) framework::runGuarded([this] { edtCNPJ_CPFEnter(); });
        if (watched == edtcpf_rep_leg) framework::runGuarded([this] { edtcpf_rep_legEnter(); });
    } else if (tipo == QEvent::FocusOut && watched->parent() == rbtind_qualif) {
        // The group itself never has the focus: leaving one of its items is leaving it.
        framework::runGuarded([this] { rbtind_qualifExit(); });
    } else if (tipo == QEvent::MouseButtonPress && watched == cmbqualif_rep_leg) {
        framework::runGuarded([this] { cmbqualif_rep_legClick(); });
    } else if (tipo == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // F3 goes through the button's click, so the search runs under the same guard as a mouse
        // click.
        if (watched == edtPais && k->key() == Qt::Key_F3) {
            btnPais->click();
            return true;
        }
        const QString t = k->text();
        // Keys such as Backspace carry no printable text and pass untouched; only characters that
        // would be inserted are filtered. In the representative's CPF, "7" passes while "." and
        // "a" are dropped.
        const bool imprime = !t.isEmpty() && t[0].isPrint();
        if (watched == edtcpf_rep_leg && imprime && !t[0].isDigit()) return true;
        if (watched == edtCNPJ_CPF && imprime && !t[0].isDigit()) {
            // The letters of an alphanumeric CNPJ, never in a CPF.
            const QChar c = t[0].toUpper();
            const bool letra = c >= 'A' && c <= 'Z';
            // The row's kind decides at the moment of typing: "b" is accepted with PJ and dropped
            // with PF, while "-" is dropped with either.
            if (!letra || y600_.value("IND_QUALIF").asString() == "PF") return true;
        }
    }
    return TF_DetailGrid5::eventFilter(watched, event);
}

}  // namespace computation
