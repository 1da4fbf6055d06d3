/*
 * Gathers the options of an ECD file, runs the generator on the window's own thread and reports
 * the outcome. Choosing a company drives the rest: empresaMudou loads its default branches and
 * naturezasPelaForma opens or locks the book natures by its bookkeeping form, with ultimaEmpresa_
 * keeping a mere visit to the combo from reloading the branches. B_VisualizaClick copies the
 * controls into EcdOptions, passes progress and the finished file to the opener when there is one,
 * and turns refusals and cancellation into messages. arquivoGerado_ is true only when a run
 * replaced the totals.
 */
#include "computation/TF_ExportacaoECD_90.h"

#include <filesystem>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "computation/CaminhoArquivo.h"
#include "computation/Controles.h"
#include "computation/services/FiliaisPadrao.h"
#include "framework/Dialogs.h"
#include "framework/Guard.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "hostdb/Errors.h"
#include "hostdb/Query.h"
#include "sped/ecd/EcdGenerator.h"

namespace computation {

// %1 takes the name of the book; B_VisualizaClick passes "ECD".
const QString kMsgCancelada =
    "Geração do arquivo %1 cancelada. O último arquivo gerado e a cópia gravada na apuração "
    "não foram alterados.";

namespace {

// The position is shared with CheckBox and with EcdOptions::natures, and naturezasPelaForma treats
// 0 to 9 and 10 to 11 as two groups. Moving a caption without the code that uses its index would
// tick a different book.
const char* const kNaturezas[12] = {"Diário Geral",
                                    "Razão",
                                    "Diário Auxiliar de Bancos",
                                    "Diário Auxiliar de Clientes",
                                    "Diário Auxiliar de Fornecedores",
                                    "Registro de Entradas",
                                    "Registro de Saídas",
                                    "Registro de Apuração de ICMS",
                                    "Registro de Duplicatas",
                                    "Registro de Inventário",
                                    "Diário com Escrituração Resumida",
                                    "Livro Balancete Diário"};

// The code as the database's TO_CHAR(code, '09') writes it: a sign position
// and two digits, "###" when it does not fit.
QString codigoFormatado(int64_t codigo) {
    // 7 becomes " 07", -7 becomes "-07" and 100 becomes "###". The blank in front of a positive
    // code keeps the place of the sign.
    int64_t a = codigo < 0 ? -codigo : codigo;
    if (a > 99) return "###";
    return QString(codigo < 0 ? "-" : " ") + QString("%1").arg(a, 2, 10, QChar('0'));
}

// "dd/mm/yyyy" of a masked date edit; nothing when the edit is empty.
std::optional<hostdb::Date> dataDoEdit(QLineEdit* e) {
    // The mask's slashes are part of the text even when nothing was typed, so an empty edit reads
    // "//" and has to be stripped of them before the test.
    QString t = e->text();
    if (QString(t).remove('/').trimmed().isEmpty()) return std::nullopt;
    try {
        return hostdb::Date::parseDmy(t.toStdString());
    } catch (...) {
        // Whatever the parser threw is replaced by a message with the typed text, and the focus
        // goes to the edit at fault, since the window has two of them.
        e->setFocus();
        throw std::runtime_error("'" + t.toStdString() + "' não é uma data válida");
    }
}

QLineEdit* novaDataMascarada(QWidget* pai, const char* nome) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    // Each 9 takes a digit, the slashes are fixed and the character after the semicolon, a space,
    // marks unfilled places. dataDoEdit relies on this shape to recognise an empty edit.
    e->setInputMask("99/99/9999; ");
    e->setMaximumWidth(100);
    return e;
}

}  // namespace

TF_ExportacaoECD_90::TF_ExportacaoECD_90(hostdb::Connection& database, ChamadorECD* chamador,
                                         QWidget* parent)
    : TF_Print_Form5(parent), db_(database), chamador_(chamador) {
    setObjectName("F_ExportacaoECD_90");
    setWindowTitle("Escrituração Contábil Digital Versão 9.0 - Nova Versão");
    B_Visualiza->setText("&Gerar Arquivo");
    B_Visualiza->setFixedWidth(100);
    B_Imprime->hide();

    auto* g = new QGridLayout;
    body()->addLayout(g);
    // Current grid row. The last widget placed in a row advances it with l++, so a widget added to
    // an existing row must go before that one and use plain l.
    int l = 0;
    DBLookupComboBox1 = new QComboBox(this);
    DBLookupComboBox1->setObjectName("DBLookupComboBox1");
    DBLookupComboBox1->setMinimumWidth(420);
    g->addWidget(new QLabel("Empresa", this), l, 0);
    g->addWidget(DBLookupComboBox1, l++, 1, 1, 3);

    MemoFilial = new QPlainTextEdit(this);
    MemoFilial->setObjectName("MemoFilial");
    MemoFilial->setMaximumHeight(70);
    // Tab leaves the memo instead of putting a tab character into a branch line, as the lines go
    // to the generator exactly as written.
    MemoFilial->setTabChangesFocus(true);
    b_filial = new QToolButton(this);
    b_filial->setObjectName("b_filial");
    b_filial->setText("...");
    b_filial->setToolTip("Pesquisar filiais");
    g->addWidget(new QLabel("Filial", this), l, 0, Qt::AlignTop);
    g->addWidget(MemoFilial, l, 1, 1, 2);
    g->addWidget(b_filial, l++, 3, Qt::AlignTop | Qt::AlignLeft);

    cxDateEdit1 = novaDataMascarada(this, "cxDateEdit1");
    cxDateEdit2 = novaDataMascarada(this, "cxDateEdit2");
    auto* periodo = new QHBoxLayout;
    periodo->addWidget(cxDateEdit1);
    periodo->addWidget(new QLabel(" a ", this));
    periodo->addWidget(cxDateEdit2);
    periodo->addStretch(1);
    g->addWidget(new QLabel("Período", this), l, 0);
    g->addLayout(periodo, l++, 1, 1, 3);

    Edit2 = new QLineEdit(this);
    Edit2->setObjectName("Edit2");
    Edit2->setMaximumWidth(100);
    g->addWidget(new QLabel("Ordem", this), l, 0);
    g->addWidget(Edit2, l++, 1, Qt::AlignLeft);

    CB_IndicadorTipoECD = new QComboBox(this);
    CB_IndicadorTipoECD->setObjectName("CB_IndicadorTipoECD");
    CB_IndicadorTipoECD->addItems(
        {"0 - ECD de empresa não participante de SCP como sócio ostensivo.",
         "1 - ECD de empresa participante de SCP como sócio ostensivo.", "2 - ECD da SCP"});
    g->addWidget(new QLabel("Indicador Tipo ECD", this), l, 0);
    g->addWidget(CB_IndicadorTipoECD, l++, 1, 1, 3);

    EdCodigoSCP = new QLineEdit(this);
    EdCodigoSCP->setObjectName("EdCodigoSCP");
    EdCodigoSCP->setMaximumWidth(160);
    g->addWidget(new QLabel("Código SCP", this), l, 0);
    g->addWidget(EdCodigoSCP, l++, 1, Qt::AlignLeft);

    rdgFinalidade = new QGroupBox("Finalidade da Escrituração", this);
    rdgFinalidade->setObjectName("rdgFinalidade");
    grupoFinalidade = new QButtonGroup(this);
    auto* fin = new QHBoxLayout(rdgFinalidade);
    for (int i = 0; i < 2; ++i) {
        // The id given to the group is the purpose itself, 0 or 1, which finalidade() returns and
        // setFinalidade() looks up.
        auto* r = new QRadioButton(i == 0 ? "0 - Original" : "1 - Substituta", rdgFinalidade);
        r->setObjectName(QString("rdgFinalidade%1").arg(i));
        grupoFinalidade->addButton(r, i);
        fin->addWidget(r);
    }
    grupoFinalidade->button(0)->setChecked(true);
    g->addWidget(rdgFinalidade, l++, 0, 1, 4);

    lblHash = new QLabel("Hash da Escrituração Substituída", this);
    lblHash->setObjectName("lblHash");
    edtHash = new QLineEdit(this);
    edtHash->setObjectName("edtHash");
    g->addWidget(lblHash, l, 0);
    g->addWidget(edtHash, l++, 1, 1, 3);
    lblHash->hide();
    edtHash->hide();

    GroupBox1 = new QGroupBox("Natureza do Livro", this);
    GroupBox1->setObjectName("GroupBox1");
    auto* nat = new QGridLayout(GroupBox1);
    for (int i = 0; i < 12; ++i) {
        CheckBox[i] = new QCheckBox(kNaturezas[i], GroupBox1);
        // Object names count from 1 while the array counts from 0, so CheckBox[10] is named
        // "CheckBox11". The grid fills downwards, six to a column: index 8 goes to row 2, column
        // 1.
        CheckBox[i]->setObjectName(QString("CheckBox%1").arg(i + 1));
        nat->addWidget(CheckBox[i], i % 6, i / 6);
    }
    g->addWidget(GroupBox1, l++, 0, 1, 4);

    EditCaminho = new QLineEdit(this);
    EditCaminho->setObjectName("EditCaminho");
    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setObjectName("SpeedButton2");
    SpeedButton2->setText("...");
    SpeedButton2->setToolTip("Escolher o arquivo");
    g->addWidget(new QLabel("Salvar em", this), l, 0);
    g->addWidget(EditCaminho, l, 1, 1, 2);
    g->addWidget(SpeedButton2, l++, 3, Qt::AlignLeft);
    g->setColumnStretch(2, 1);

    using framework::guarded;
    // activated comes from the user's choice and not from setCurrentIndex, so code that calls
    // setEmpresa must also call empresaMudou, as FormShow does.
    connect(DBLookupComboBox1, &QComboBox::activated, this, guarded([this] { empresaMudou(); }));
    DBLookupComboBox1->installEventFilter(this);
    MemoFilial->installEventFilter(this);
    connect(b_filial, &QToolButton::clicked, this, guarded([this] { b_filialClick(); }));
    connect(SpeedButton2, &QToolButton::clicked, this, guarded([this] { SpeedButton2Click(); }));
    connect(grupoFinalidade, &QButtonGroup::idClicked, this,
            guarded([this] { rdgFinalidadeClick(); }));
    for (int i : {10, 11})
        connect(CheckBox[i], &QCheckBox::clicked, this, guarded([this, i] { naturezaClicada(i); }));

    abreEmpresas();
}

// ---------------------------------------------------------------- companies and branches

void TF_ExportacaoECD_90::abreEmpresas() {
    // Companies the user may use that are not the branch company of another one.
    hostdb::Query q(db_,
                    "SELECT E.CODIGO_EMPRESA, E.RAZAO_SOCIAL, E.FORMA_ESCRITURACAO_SPED\n"
                    "FROM EMPRESA E\n"
                    "WHERE E.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM EMPRESAS_PERMITIDAS)\n"
                    "AND NOT EXISTS (SELECT 1 FROM FILIAL F\n"
                    "  WHERE F.CODIGO_EMPRESA_FILIAL = E.CODIGO_EMPRESA\n"
                    "  AND F.CODIGO_EMPRESA <> E.CODIGO_EMPRESA AND F.COLIGADA = 0)\n"
                    "ORDER BY E.RAZAO_SOCIAL");
    // List and combo are emptied together, so a second call does not repeat the companies.
    empresas_.clear();
    DBLookupComboBox1->clear();
    for (q.open(); !q.eof(); q.next()) {
        Empresa e{q.field(0).asInt(), QString::fromStdString(q.field(1).asString()),
                  q.field(2).asString()};
        // The code travels as item data, in the same type setEmpresa searches for. The text is
        // built before the move below, which empties the name.
        DBLookupComboBox1->addItem("(" + codigoFormatado(e.codigo) + ") " + e.nome,
                                   QVariant::fromValue<qlonglong>(e.codigo));
        empresas_.push_back(std::move(e));
    }
    if (!empresas_.empty()) DBLookupComboBox1->setCurrentIndex(0);
}

// An unknown code clears the selection rather than keeping the previous company; the result is
// then false and empresa() gives 0.
bool TF_ExportacaoECD_90::setEmpresa(int64_t codigo) {
    int i = DBLookupComboBox1->findData(QVariant::fromValue<qlonglong>(codigo));
    DBLookupComboBox1->setCurrentIndex(i);
    return i >= 0;
}

// 0 stands for no company selected. b_filialClick and the initial ultimaEmpresa_ of FormShow
// depend on that value.
int64_t TF_ExportacaoECD_90::empresa() const {
    QVariant v = DBLookupComboBox1->currentData();
    return v.isValid() ? v.toLongLong() : 0;
}

void TF_ExportacaoECD_90::empresaMudou() {
    const int64_t e = empresa();
    naturezasPelaForma();
    // Losing the focus also leads here. Without this return, lines the user added to or removed
    // from the memo would be overwritten by the defaults each time the combo is left. The natures
    // are adjusted before it, so they follow the form even when the company is the same.
    if (e == ultimaEmpresa_) return;
    const services::FiliaisEmpresa filiais = services::filiaisPadrao(db_, e);
    QStringList linhas;
    for (const std::string& linha : filiais.linhas()) linhas << QString::fromStdString(linha);
    MemoFilial->setPlainText(linhas.join('\n'));
    // An affiliate's book covers only its own links.
    MemoFilial->setEnabled(!filiais.coligada);
    b_filial->setEnabled(!filiais.coligada);
    pinta(MemoFilial, filiais.coligada ? corFechada() : corJanela());
    // Set last: if reading the branches fails, the company still counts as new and the next call
    // tries again.
    ultimaEmpresa_ = e;
}

// Form "G" locks all twelve natures, "R" and "B" open the first ten, "A" and "Z" the last two. A
// form outside these, or no company, leaves the boxes as they are.
void TF_ExportacaoECD_90::naturezasPelaForma() {
    std::string forma;
    for (const auto& e : empresas_)
        if (e.codigo == empresa()) forma = e.forma;
    // Both ends are included. A box is unticked as it is locked, because B_VisualizaClick reads
    // the ticks without looking at whether a box is enabled; unlocking leaves the tick alone.
    auto ajusta = [this](int de, int ate, bool habilita) {
        for (int i = de; i <= ate; ++i) {
            if (!habilita) CheckBox[i]->setChecked(false);
            CheckBox[i]->setEnabled(habilita);
        }
    };
    if (forma == "G") {
        ajusta(0, 11, false);
    } else if (forma == "R" || forma == "B") {
        ajusta(0, 9, true);
        ajusta(10, 11, false);
    } else if (forma == "A" || forma == "Z") {
        ajusta(0, 9, false);
        ajusta(10, 11, true);
    }
}

// Connected for 10 and 11 only, and the index arithmetic assumes that. Unticking by code does not
// emit clicked, so the two boxes do not call each other in turn.
void TF_ExportacaoECD_90::naturezaClicada(int indice) {
    // Summarised journal and daily trial-balance book exclude each other.
    if (CheckBox[indice]->isChecked()) CheckBox[indice == 10 ? 11 : 10]->setChecked(false);
}

void TF_ExportacaoECD_90::b_filialClick() {
    MemoFilial->setFocus();
    const int64_t e = empresa();
    std::string sql =
        "SELECT F.CODIGO_FILIAL AS \"Código\", E.RAZAO_SOCIAL AS \"Razão Social\"\n"
        "FROM FILIAL F JOIN EMPRESA E ON E.CODIGO_EMPRESA = F.CODIGO_EMPRESA_FILIAL\n"
        "WHERE F.ATIVO = 1 AND F.COLIGADA = 0";
    // The company code is a number of our own list, never typed text.
    if (e != 0) sql += " AND F.CODIGO_EMPRESA = " + std::to_string(e);
    // The head office is offered as a row with code 0 beside the branches. It is joined after the
    // company filter, so it appears whichever company is selected.
    sql += "\nUNION ALL SELECT 0, '<Matriz>'";
    framework::TF_PesquisaGlobal5 pesquisa(db_, this);
    hostdb::Value v = pesquisa.Open(sql, 1, 2, 3, framework::pgStyle::pgWordSearch, "Código");
    if (v.isNull()) return;
    // Added as a new line after those already there, so branches are collected by repeated
    // searches; a branch chosen twice appears twice.
    MemoFilial->appendPlainText(QString::fromStdString(v.asString()));
}

void TF_ExportacaoECD_90::SpeedButton2Click() {
    QString nome = escolheArquivoTexto("ECD.txt");
    if (!nome.isEmpty()) EditCaminho->setText(nome);
}

void TF_ExportacaoECD_90::rdgFinalidadeClick() {
    edtHash->clear();
    edtHash->setEnabled(finalidade() == 1);
}

// An index without a button keeps the current purpose. Checking by code does not emit idClicked,
// so rdgFinalidadeClick does not run from here.
void TF_ExportacaoECD_90::setFinalidade(int indice) {
    if (auto* b = grupoFinalidade->button(indice)) b->setChecked(true);
}

int TF_ExportacaoECD_90::finalidade() const {
    return grupoFinalidade->checkedId();
}

// ---------------------------------------------------------------- window

void TF_ExportacaoECD_90::FormShow() {
    TF_Print_Form5::FormShow();
    // Forgetting the last company makes the call below load the branches at each showing, even
    // when the company has not changed.
    ultimaEmpresa_ = 0;
    if (chamador_ && chamador_->empresaSelecionada() != 0)
        setEmpresa(chamador_->empresaSelecionada());
    empresaMudou();
    // Shown only: the file takes the type from the computation. The opener's
    // choice stays; without one the first item is shown.
    if (CB_IndicadorTipoECD->currentIndex() < 0) CB_IndicadorTipoECD->setCurrentIndex(0);
    EdCodigoSCP->setEnabled(false);
    pinta(EdCodigoSCP, corMenu());
}

// F3 in the branch memo does what the button beside it does. A disabled memo cannot hold the
// focus, so the key does not open the search for an affiliate, whose button is disabled too.
bool TF_ExportacaoECD_90::FormKeyPress(QKeyEvent* event) {
    if (event->key() == Qt::Key_F3 && focusWidget() == MemoFilial) {
        b_filialClick();
        return true;
    }
    return TF_Print_Form5::FormKeyPress(event);
}

bool TF_ExportacaoECD_90::eventFilter(QObject* watched, QEvent* event) {
    // Each key released in the combo adjusts only the natures, which needs no query; the branches
    // are read from the database when the focus leaves.
    if (watched == DBLookupComboBox1) {
        if (event->type() == QEvent::FocusOut)
            framework::runGuarded([this] { empresaMudou(); });
        else if (event->type() == QEvent::KeyRelease)
            framework::runGuarded([this] { naturezasPelaForma(); });
    }
    return TF_Print_Form5::eventFilter(watched, event);
}

// ---------------------------------------------------------------- generation

// The control where the user corrects the option a refusal names.
QWidget* TF_ExportacaoECD_90::controle(sped::ecd::EcdField campo) const {
    using sped::ecd::EcdField;
    switch (campo) {
        case EcdField::Company:
            return DBLookupComboBox1;
        case EcdField::Start:
            return cxDateEdit1;
        case EcdField::End:
            return cxDateEdit2;
        case EcdField::Branches:
            return MemoFilial;
        case EcdField::Order:
            return Edit2;
        case EcdField::Output:
            return EditCaminho;
        case EcdField::Natures:
            return GroupBox1;
        case EcdField::SubstitutedHash:
            return edtHash;
        case EcdField::None:
            break;
    }
    // No control to point at: callers test for null and then just show the message.
    return nullptr;
}

void TF_ExportacaoECD_90::B_VisualizaClick() {
    // Cleared before anything can throw, so a bad date or a failed run does not leave the result
    // of the previous one standing.
    arquivoGerado_ = false;
    sped::ecd::EcdOptions o;
    o.company = empresa();
    // An empty date is passed on as no value. An invalid one throws here, before the waiting
    // message is shown, so there is nothing to take down.
    o.start = dataDoEdit(cxDateEdit1);
    o.end = dataDoEdit(cxDateEdit2);
    // Blank lines are kept; an empty memo gives one empty line, not an empty list.
    for (const QString& linha : MemoFilial->toPlainText().split('\n'))
        o.branchLines.push_back(linha.toStdString());
    o.order = Edit2->text().toStdString();
    for (int i = 0; i < 12; ++i) o.natures[i] = CheckBox[i]->isChecked();
    o.computationId = vIdApuracaoContabil;
    o.fileName = EditCaminho->text().toStdString();
    o.layout = leiaute();

    // After espera(true) each way out below has to call espera(false), and does so before opening
    // a dialog. Without an opener both calls do nothing.
    auto espera = [this](bool ativa) {
        if (chamador_) chamador_->mostraMensagem(ativa, "ECD");
    };
    // No worker thread: the window keeps painting (and ignores a second
    // press) because the run lets it process its events between records.
    auto progresso = [this](int64_t registros) {
        // Run alone, the window only has its events processed. With an opener, the decision to go
        // on is the opener's, and throwing from inside the callback is how a run is stopped
        // halfway.
        if (!chamador_) {
            QCoreApplication::processEvents();
            return;
        }
        if (!chamador_->continuaGeracao(registros)) throw GeracaoCancelada();
    };

    // Declared outside the try because the notes and the final message are read from it once the
    // handlers are past.
    sped::ecd::EcdResult r;
    espera(true);
    try {
        // The generator hands over the file's path and the opener stores it; without an opener the
        // file is not stored in this way.
        r = sped::ecd::generateEcd(db_, o, progresso, [this](const std::string& arquivo) {
            if (chamador_) chamador_->GravaArquivoECD(arquivo);
        });
    } catch (const sped::ecd::EcdRefusal& e) {
        espera(false);
        framework::messageDlg(QString::fromStdString(e.what()),
                              e.kind() == sped::ecd::EcdRefusal::Kind::Warning
                                  ? framework::MsgType::Warning
                                  : framework::MsgType::Error,
                              framework::mbOK);
        // A disabled control is skipped: for an affiliate the branch memo is locked, and the
        // message alone has to do.
        if (QWidget* w = controle(e.field()); w && w->isEnabled()) w->setFocus();
        // The user has already been told why, so Abort takes the place of the refusal while still
        // stopping whatever would follow this action.
        throw hostdb::Abort{};
    } catch (const sped::ecd::EcdError& e) {
        espera(false);
        // Cancellation is the one kind that ends here in Abort; the others are thrown on.
        if (e.kind() == sped::ecd::EcdError::Kind::Cancelled) {
            // A run the user stopped leaves nothing behind.
            if (!e.keptFile().empty()) std::filesystem::remove(e.keptFile());
            framework::messageDlg(kMsgCancelada.arg("ECD"), framework::MsgType::Information,
                                  framework::mbOK);
            throw hostdb::Abort{};
        }
        if (e.kind() == sped::ecd::EcdError::Kind::Refused) {
            framework::messageDlg(QString::fromStdString(e.original()), framework::MsgType::Error,
                                  framework::mbOK);
            if (QWidget* w = controle(e.field()); w && w->isEnabled()) w->setFocus();
        }
        // A Refused error goes on after its message and focus change, the remaining kinds without
        // a message from this window.
        throw;
    } catch (...) {
        // Covers errors that are neither a refusal nor an EcdError, such as one raised by the
        // opener's callback, so that the waiting message does not stay up.
        espera(false);
        throw;
    }
    espera(false);
    // Reaching this line means the run ended, but the flag asks for more: the totals must have
    // been replaced as well.
    arquivoGerado_ = r.totalsReplaced;
    // What the run changed from the books as they stand (late entries moved
    // into the period, written as ordinary ones) is told before the success.
    if (!r.notes.empty()) {
        QStringList notas;
        for (const std::string& n : r.notes) notas << QString::fromStdString(n);
        // All notes go into one dialog, parted by blank lines, so the user confirms once however
        // many there are.
        framework::messageDlg(notas.join("\n\n"), framework::MsgType::Warning, framework::mbOK);
    }
    // With the totals replaced, the message comes with the final path of the file; otherwise the
    // generator's text is shown alone.
    if (r.totalsReplaced)
        framework::informaArquivoGerado(QString::fromStdString(r.message),
                                        QString::fromStdString(r.finalPath));
    else
        framework::messageDlg(QString::fromStdString(r.message), framework::MsgType::Information,
                              framework::mbOK);
}

}  // namespace computation
