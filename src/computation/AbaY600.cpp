/*
 * Lists the partner rows stored for one computation in a read-only grid and has them added,
 * changed and removed through a record window that shares the same dataset, Q_Y600. Buttons, popup
 * menu, keys and double-click end in the same three click methods, which first check that editing
 * is allowed. The rules sit in the dataset's hooks: a new row gets its key and defaults after
 * insert, and a post is checked and normalized before it goes on. prepara must run to load the
 * rows of the current computation.
 */
#include "computation/AbaY600.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QVBoxLayout>

#include "computation/RegrasY600.h"
#include "computation/TF_ApuracaoContabilY600.h"
#include "framework/DBEdit.h"
#include "framework/DBGrid.h"
#include "framework/DBLookupCombo.h"
#include "framework/DBNumberEdit.h"
#include "framework/Dialogs.h"
#include "framework/Guard.h"
#include "framework/SpeedButton.h"
#include "hostdb/Errors.h"
#include "util/CpfCnpj.h"
#include "util/Rotinas.h"

namespace computation {

namespace {

// One list feeds the SELECT, the INSERT and the UPDATE, and each bound parameter bears its
// column's name, so a column added here is read and written at once. The country's code and
// description are not in it: they come through the join and are not stored in this table.
const char* const kColunas[] = {"ID_APURACAO_CONTABIL_SOCIOS",
                                "ID_APURACAO_CONTABIL",
                                "DT_ALT_SOC",
                                "DT_FIM_SOC",
                                "ID_PAIS",
                                "IND_QUALIF",
                                "CPF_CNPJ",
                                "NOM_EMP",
                                "QUALIF",
                                "PERC_CAP_TOT",
                                "PERC_CAP_VOT",
                                "CPF_REP_LEG",
                                "QUALIF_REP_LEG",
                                "VL_REM_TRAB",
                                "VL_LUC_DIV",
                                "VL_JUR_CAP",
                                "VL_DEM_REND",
                                "VL_IR_RET"};

std::string sqlY600() {
    std::string s = "SELECT ";
    // Each name leaves a comma behind it, so the country columns must follow; ending the list here
    // would break the SELECT.
    for (const char* c : kColunas) s += std::string("S.") + c + ", ";
    // Joined to the country without losing a row that has none: such a row
    // (stored elsewhere) stays in sight, to be given its country.
    return s +
           "P.CODIGO_SISCOMEX AS PAIS_CODIGO_SISCOMEX, P.DESCRICAO AS PAIS_DESCRICAO\n"
           "FROM APURACAO_CONTABIL_SOCIOS S LEFT JOIN PAIS P ON P.ID_PAIS = S.ID_PAIS\n"
           "WHERE S.ID_APURACAO_CONTABIL = :ID_APURACAO_CONTABIL\n"
           "ORDER BY S.ID_APURACAO_CONTABIL_SOCIOS";
}

hostdb::UpdateObject upd_Y600() {
    std::string set, cols, vals;
    for (const char* c : kColunas) {
        const std::string n = c;
        // The key stays out of the SET but goes into the INSERT; the UPDATE finds its row by the
        // key as read (OLD_).
        if (n != "ID_APURACAO_CONTABIL_SOCIOS") set += (set.empty() ? "" : ", ") + n + " = :" + n;
        cols += (cols.empty() ? "" : ", ") + n;
        vals += (vals.empty() ? ":" : ", :") + n;
    }
    hostdb::UpdateObject u;
    u.modifySql = "UPDATE APURACAO_CONTABIL_SOCIOS SET " + set +
                  " WHERE ID_APURACAO_CONTABIL_SOCIOS = :OLD_ID_APURACAO_CONTABIL_SOCIOS";
    u.insertSql = "INSERT INTO APURACAO_CONTABIL_SOCIOS (" + cols + ") VALUES (" + vals + ")";
    u.deleteSql =
        "DELETE FROM APURACAO_CONTABIL_SOCIOS "
        "WHERE ID_APURACAO_CONTABIL_SOCIOS = :OLD_ID_APURACAO_CONTABIL_SOCIOS";
    return u;
}

// True for spaces and tabs and also for a text of no characters. Null gives false, so a caller for
// whom null is missing too must test it apart, as Q_Y600BeforePost does for QUALIF_REP_LEG.
bool somenteBrancos(const hostdb::Value& v) {
    if (v.isNull()) return false;
    const std::string s = v.asString();
    return s.find_first_not_of(" \t") == std::string::npos;
}

}  // namespace

AbaY600::AbaY600(hostdb::Dataset& apuracao, std::function<bool()> fechada, QString mascaraCpf,
                 QString mascaraCnpj, QWidget* parent)
    : QWidget(parent),
      Q_Y600(apuracao.connection(), sqlY600()),
      apuracao_(apuracao),
      fechada_(std::move(fechada)) {
    Q_Y600.setUpdateObject(upd_Y600());
    Q_Y600.afterInsert = [this](hostdb::Dataset&) { Q_Y600AfterInsert(); };
    Q_Y600.afterOpen = [this](hostdb::Dataset&) { Q_Y600AfterOpen(); };
    Q_Y600.beforePost = [this](hostdb::Dataset&) { Q_Y600BeforePost(); };

    auto* l = new QHBoxLayout(this);
    grdY600 = new framework::DBGrid(this);
    grdY600->setObjectName("grdY600");
    grdY600->setDataset(&Q_Y600);
    grdY600->setReadOnly(true);
    grdY600->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdY600->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grdY600->setColumns({{"DT_ALT_SOC", "Data Alteração no Quadro Societário", {}, true, 250},
                         {"DT_FIM_SOC", "Data Fim Societário", {}, true, 150},
                         {"CPF_CNPJ", "CPF/CNPJ", {}, true, 130},
                         {"NOM_EMP", "Nome", {}, true, 320},
                         {"QUALIF", "Qualificação", {}, true, 90}});
    // A few rows in sight even at the foot of the general page.
    grdY600->setMinimumHeight(150);
    l->addWidget(grdY600, 1);

    auto* lado = new QWidget(this);
    lado->setObjectName("pnlBotoesY600");
    auto* v = new QVBoxLayout(lado);
    v->setContentsMargins(0, 0, 0, 0);
    auto botao = [&](const char* nome, const QString& texto, const QString& dica) {
        auto* b = new framework::SpeedButton(nome, texto, dica, lado);
        // Changes data: off while the computation is closed.
        b->setProperty("Tag", 1);
        v->addWidget(b);
        return b;
    };
    btnAdicionarY600 = botao("btnAdicionarY600", "&Inserir", "Inserir Y600");
    btnModificaY600 = botao("btnModificaY600", "&Alterar", "Alterar Y600");
    btnExcluirY600 = botao("btnExcluirY600", "E&xcluir", "Excluir Y600");
    v->addStretch(1);
    l->addWidget(lado);

    PopupY600 = new QMenu(this);
    PopupY600->setObjectName("PopupY600");
    // Each action goes into the menu and onto the grid. Being on the grid with this shortcut
    // context limits its key to when the focus is in the grid, so Insert or Return typed elsewhere
    // on the page is left alone.
    auto item = [&](const char* nome, const QString& texto, QKeySequence tecla) {
        auto* a = new QAction(texto, this);
        a->setObjectName(nome);
        a->setShortcut(tecla);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        PopupY600->addAction(a);
        grdY600->addAction(a);
        return a;
    };
    Adiciona1 = item("Adiciona1", "&Adiciona", QKeySequence(Qt::Key_Insert));
    Modifica1 = item("Modifica1", "&Modifica", QKeySequence(Qt::Key_Return));
    Exclui1 = item("Exclui1", "&Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete));
    grdY600->installEventFilter(this);
    grdY600->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdY600, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupY600->popup(grdY600->mapToGlobal(p)); });

    using framework::guarded;
    connect(btnAdicionarY600, &QToolButton::clicked, this,
            guarded([this] { btnAdicionarY600Click(); }));
    connect(btnModificaY600, &QToolButton::clicked, this,
            guarded([this] { btnModificaY600Click(); }));
    connect(btnExcluirY600, &QToolButton::clicked, this,
            guarded([this] { btnExcluirY600Click(); }));
    connect(Adiciona1, &QAction::triggered, this, guarded([this] { btnAdicionarY600Click(); }));
    connect(Modifica1, &QAction::triggered, this, guarded([this] { btnModificaY600Click(); }));
    connect(Exclui1, &QAction::triggered, this, guarded([this] { btnExcluirY600Click(); }));
    grdY600->OnDblClick = [this] { framework::runGuarded([this] { btnModificaY600Click(); }); };

    F_ApuracaoContabilY600 = std::make_unique<TF_ApuracaoContabilY600>(
        Q_Y600, apuracao_, std::move(mascaraCpf), std::move(mascaraCnpj));
}

AbaY600::~AbaY600() {
    // The window works on Q_Y600 and must go while the dataset still exists. The hooks capture
    // this, so they are cleared before the members they use are destroyed.
    F_ApuracaoContabilY600.reset();
    Q_Y600.afterInsert = nullptr;
    Q_Y600.afterOpen = nullptr;
    Q_Y600.beforePost = nullptr;
}

// The keypad flag is masked off, so Enter on the keypad counts like Return. Other modifiers must
// match exactly: Shift+Insert or a plain Delete gives null and stays with the grid.
QAction* AbaY600::acaoDaTecla(QKeyEvent* k) const {
    const auto mods = k->modifiers() & ~Qt::KeypadModifier;
    if (k->key() == Qt::Key_Insert && mods == Qt::NoModifier) return Adiciona1;
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && mods == Qt::NoModifier)
        return Modifica1;
    if (k->key() == Qt::Key_Delete && mods == Qt::ControlModifier) return Exclui1;
    return nullptr;
}

bool AbaY600::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grdY600 &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        // Accepting the ShortcutOverride makes Qt deliver the key as a plain KeyPress instead of
        // trying it as a shortcut. The action is then triggered once, on that KeyPress, and
        // returning true keeps the key from the grid's own handling.
        if (QAction* a = acaoDaTecla(static_cast<QKeyEvent*>(event))) {
            event->accept();
            if (event->type() == QEvent::KeyPress) a->trigger();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Installing the filter again does not double it: Qt calls the filter installed last first, and a
// repeated install only moves it there. The dataset is reopened because its rows are bound to the
// computation's key.
void AbaY600::prepara() {
    // The window's key preview filters its controls from each show on; the
    // grid's own keys go first.
    grdY600->installEventFilter(this);
    Q_Y600.close();
    Q_Y600.setParam("ID_APURACAO_CONTABIL", apuracao_.value("ID_APURACAO_CONTABIL"));
    Q_Y600.open();
}

// The menu, the keys and the double-click do not pass through the button, so its enabled state is
// tested here for them. The closed state is asked as well, since it may have changed after the
// button was last set.
bool AbaY600::livre(const framework::SpeedButton* botao) const {
    return botao->isEnabled() && !fechada_();
}

void AbaY600::btnAdicionarY600Click() {
    if (!livre(btnAdicionarY600) || !Q_Y600.isOpen()) return;
    F_ApuracaoContabilY600->NovoRegistro(Q_Y600);
}

void AbaY600::btnModificaY600Click() {
    if (!livre(btnModificaY600) || !Q_Y600.isOpen() || !Q_Y600.hasCurrent() || Q_Y600.isEmpty())
        return;
    F_ApuracaoContabilY600->AlteraRegistro(Q_Y600);
}

void AbaY600::btnExcluirY600Click() {
    if (!livre(btnExcluirY600) || !Q_Y600.isOpen() || !Q_Y600.hasCurrent() || Q_Y600.isEmpty())
        return;
    F_ApuracaoContabilY600->ExcluiRegistro(Q_Y600, true, 0);
}

void AbaY600::Q_Y600AfterInsert() {
    // The lookup may find no country; the row then starts without one, and Q_Y600BeforePost
    // refuses it until a known code is entered.
    auto brasil = paisPorSiscomex(Q_Y600.connection(), hostdb::Value(int64_t(kSiscomexBrasil)));
    Q_Y600.setValue(
        "ID_APURACAO_CONTABIL_SOCIOS",
        util::ProximoSequencial(Q_Y600.connection(), "KALVO_FIS.SQ_APURACAO_CONTABIL_SOCIOS"));
    // Must be the same key prepara gave the SELECT, or the row would be gone from the list at the
    // next open.
    Q_Y600.setValue("ID_APURACAO_CONTABIL", apuracao_.value("ID_APURACAO_CONTABIL"));
    for (const char* c : {"PERC_CAP_TOT", "PERC_CAP_VOT", "VL_REM_TRAB", "VL_LUC_DIV", "VL_JUR_CAP",
                          "VL_DEM_REND", "VL_IR_RET"})
        Q_Y600.setValue(c, 0.0);
    if (brasil) {
        Q_Y600.setValue("ID_PAIS", brasil->id);
        Q_Y600.setValue("PAIS_DESCRICAO", brasil->descricao);
        Q_Y600.setValue("PAIS_CODIGO_SISCOMEX", int64_t(kSiscomexBrasil));
    }
    Q_Y600.setValue("IND_QUALIF", "PF");
}

void AbaY600::Q_Y600AfterOpen() {
    // The record window's edits carry the display formats.
    auto* j = F_ApuracaoContabilY600.get();
    // The hook is in place before the constructor makes the window, so the pointer can be null.
    // Percentages show four decimals and amounts two, so a third of the capital reads 33.3333.
    if (!j) return;
    for (auto* e : {j->edtperc_cap_tot, j->edtperc_cap_vot}) e->setDisplayFormat("##,###,##0.0000");
    for (auto* e : {j->edtvl_rem_trab, j->edtvl_luc_div, j->edtvl_jur_cap, j->edtvl_dem_rend,
                    j->edtvl_ir_ret})
        e->setDisplayFormat("##,###,##0.00");
}

// The checks run first and the first failure stops the post; only after them are masks and blanks
// removed, so the check functions receive the numbers as they stand in the row.
void AbaY600::Q_Y600BeforePost() {
    auto* j = F_ApuracaoContabilY600.get();
    // Does not return: after the message it throws hostdb::Abort, which leaves the hook. The code
    // after each call relies on this, pais->id above all, since pais is empty when the lookup
    // fails. The focus moves only to a field in sight.
    auto recusa = [&](const std::string& texto, QWidget* campo) {
        framework::messageDlg(QString::fromStdString(texto), framework::MsgType::Error,
                              framework::mbOK);
        if (campo && campo->isVisible()) campo->setFocus();
        throw hostdb::Abort{};
    };
    // A partner without a country would be left out of the ECF (the country
    // is a required field of the record): refused like an unknown code.
    auto pais = paisPorSiscomex(Q_Y600.connection(), Q_Y600.value("PAIS_CODIGO_SISCOMEX"));
    if (!pais) recusa(kMsgPaisNaoEncontrado, j ? j->edtPais : nullptr);
    // The typed code rules: the stored key and the shown description are taken from the country it
    // found, so the three agree.
    Q_Y600.setValue("ID_PAIS", pais->id);
    Q_Y600.setValue("PAIS_DESCRICAO", pais->descricao);

    // A representative's CPF makes the qualification required, and blanks count as missing;
    // without a CPF the qualification may stay empty.
    if (!Q_Y600.value("CPF_REP_LEG").asString().empty() &&
        (Q_Y600.value("QUALIF_REP_LEG").isNull() || somenteBrancos(Q_Y600.value("QUALIF_REP_LEG"))))
        recusa(kMsgQualifRepLegal, j ? j->cmbqualif_rep_leg : nullptr);

    // Numbers the ECF's validation rejects do not reach the file.
    std::string erro = mensagemDocumentoSocio(Q_Y600.value("IND_QUALIF").asString(),
                                              Q_Y600.value("CPF_CNPJ").asString());
    if (!erro.empty()) recusa(erro, j ? j->edtCNPJ_CPF : nullptr);
    erro = mensagemCpfRepresentante(Q_Y600.value("CPF_REP_LEG").asString());
    if (!erro.empty()) recusa(erro, j ? j->edtcpf_rep_leg : nullptr);
    erro = mensagemPercentual("Percentual s/ Capital Total", Q_Y600.value("PERC_CAP_TOT"));
    if (!erro.empty()) recusa(erro, j ? j->edtperc_cap_tot : nullptr);
    erro = mensagemPercentual("Percentual s/ Capital Vontante", Q_Y600.value("PERC_CAP_VOT"));
    if (!erro.empty()) recusa(erro, j ? j->edtperc_cap_vot : nullptr);

    // The numbers are kept as digits (and the letters of a CNPJ), without the mask.
    for (const char* c : {"CPF_CNPJ", "CPF_REP_LEG"}) {
        const hostdb::Value& v = Q_Y600.value(c);
        if (v.isNull()) continue;
        // For example, "123.456.789-09" becomes "12345678909". It is written back only when it
        // differs, so a number already without its mask leaves the field untouched.
        const std::string limpo = util::documentoSemMascara(v.asString());
        if (limpo != v.asString()) Q_Y600.setValue(c, limpo);
    }
    // Blanks are no value.
    for (const char* c : {"CPF_CNPJ", "NOM_EMP", "QUALIF", "CPF_REP_LEG", "QUALIF_REP_LEG"})
        if (somenteBrancos(Q_Y600.value(c))) Q_Y600.setValue(c, {});
}

}  // namespace computation
