/*
 * Runs a small record editor made of a toolbar and a grid over one dataset. Button clicks and the
 * grid's keys lead to the same four actions, which change the dataset. AtivaDesativaBotoes derives
 * the buttons and the grid's read-only state from three inputs: the dataset's state, the user's
 * rights and the read-only switch. Each setter ends by calling it. With GravaAoPostar set, posting
 * or deleting also writes through gravaRegistros.
 */
#include "framework/GradePainel.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include "framework/DBGrid.h"
#include "framework/Dialogs.h"
#include "framework/GravaRegistros.h"
#include "framework/Guard.h"
#include "framework/SpeedButton.h"
#include "framework/ToolBarPanel.h"

namespace framework {

namespace {
bool editando(const hostdb::Dataset* d) {
    return d &&
           (d->state() == hostdb::DatasetState::Edit || d->state() == hostdb::DatasetState::Insert);
}
}  // namespace

GradePainel::GradePainel(QWidget* parent) : QWidget(parent) {
    setObjectName("GradePainel");
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    Panel_ToolBar = new ToolBarPanel(this);
    l->addWidget(Panel_ToolBar);
    B_Novo = Panel_ToolBar->addButton("B_Novo", "&Novo", "Inserir um registro");
    B_Exclui = Panel_ToolBar->addButton("B_Exclui", "&Exclui", "Excluir o registro selecionado");
    B_Grava = Panel_ToolBar->addButton("B_Grava", "&Grava", "Gravar o registro");
    B_Cancela = Panel_ToolBar->addButton("B_Cancela", "&Cancela", "Cancelar a alteração");
    Grade = new DBGrid(this);
    Grade->setObjectName("Grade");
    l->addWidget(Grade, 1);

    Grade->installEventFilter(this);
    connect(B_Novo, &QAbstractButton::clicked, this, guarded([this] { Novo(); }));
    connect(B_Exclui, &QAbstractButton::clicked, this, guarded([this] { Exclui(); }));
    connect(B_Grava, &QAbstractButton::clicked, this, guarded([this] { Grava(); }));
    connect(B_Cancela, &QAbstractButton::clicked, this, guarded([this] { Cancela(); }));
    // No dataset is set yet, so this leaves all four buttons disabled and the grid read-only.
    AtivaDesativaBotoes();
}

GradePainel::~GradePainel() {
    desliga();
}

void GradePainel::desliga() {
    if (ds_ && ouvinte_ && !vivo_.expired()) ds_->removeListener(ouvinte_);
    ouvinte_ = 0;
    vivo_.reset();
}

// Maps a key to its button and returns whether the panel takes it; with executa false nothing is
// clicked, so the same test serves both event types.
bool GradePainel::tecla(QKeyEvent* k, bool executa) {
    // The keypad flag is masked out so that Insert and Delete on the numeric pad match too.
    const auto mods = k->modifiers() & ~Qt::KeypadModifier;
    SpeedButton* b = nullptr;
    if (k->key() == Qt::Key_Insert && mods == Qt::NoModifier)
        b = B_Novo;
    else if (k->key() == Qt::Key_Delete && mods == Qt::ControlModifier)
        b = B_Exclui;
    else if (k->key() == Qt::Key_S && mods == Qt::ControlModifier)
        b = B_Grava;
    else if (k->key() == Qt::Key_Escape && mods == Qt::NoModifier && editando(ds_))
        b = B_Cancela;
    // A key whose button is disabled is not consumed and goes on to the grid. Esc is mapped only
    // during an edit, so otherwise it keeps its usual meaning.
    if (!b || !b->isEnabled()) return false;
    if (executa) b->click();
    return true;
}

bool GradePainel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Grade) {
        // Qt sends ShortcutOverride before it tries shortcuts. Accepting it makes the key arrive
        // as a normal KeyPress, which the branch below turns into a click; without this step a
        // window shortcut on the same key would win.
        if (event->type() == QEvent::ShortcutOverride &&
            tecla(static_cast<QKeyEvent*>(event), false)) {
            event->accept();
            return true;
        }
        if (event->type() == QEvent::KeyPress && tecla(static_cast<QKeyEvent*>(event), true))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void GradePainel::setRegistros(hostdb::Dataset* registros) {
    desliga();
    ds_ = registros;
    Grade->setDataset(ds_);
    if (ds_) {
        direitos_ = lerDireitosUsuario(ds_->connection());
        ouvinte_ = ds_->addListener(
            [this](hostdb::DataEvent, const std::string&) { AtivaDesativaBotoes(); });
    }
    AtivaDesativaBotoes();
}

// Replaces the rights read by setRegistros. A later setRegistros with a dataset reads them again,
// so call this after it.
void GradePainel::setDireitos(const UserRights& direitos) {
    direitos_ = direitos;
    AtivaDesativaBotoes();
}

void GradePainel::setSomenteLeitura(bool on) {
    somenteLeitura_ = on;
    // An edit in progress is dropped, since with the switch on both Grava and Cancela are disabled
    // and the user could not end it.
    if (on && editando(ds_)) ds_->cancel();
    AtivaDesativaBotoes();
}

void GradePainel::AtivaDesativaBotoes() {
    const bool aberto = ds_ && ds_->isOpen();
    const bool edita = editando(ds_);
    const bool atual = aberto && ds_->hasCurrent() && !ds_->isEmpty();
    const bool livre = aberto && !somenteLeitura_;
    B_Novo->setEnabled(livre && !direitos_.NO_Insert);
    // Deleting waits until the row's edit is posted or cancelled.
    B_Exclui->setEnabled(livre && atual && !edita && !direitos_.NO_Delete);
    B_Grava->setEnabled(livre && edita);
    B_Cancela->setEnabled(livre && edita);
    // Typing needs the right to change (or the row just inserted).
    const bool digita =
        livre && (!direitos_.NO_Update ||
                  (ds_ && ds_->state() == hostdb::DatasetState::Insert && !direitos_.NO_Insert));
    // Acts only when the state must change: a read-only grid with typing allowed has true on both
    // sides and is switched to editable. A user without the update right but with the insert right
    // can type in a new row until it is posted.
    if (Grade->readOnly() == digita) Grade->setReadOnly(!digita);
}

// The conditions are tested again here because the method is public and can be called without
// going through the button.
void GradePainel::Novo() {
    if (!ds_ || somenteLeitura_ || direitos_.NO_Insert) return;
    if (!ds_->isOpen()) return;
    ds_->append();
    Grade->setFocus();
}

void GradePainel::Exclui() {
    if (!ds_ || somenteLeitura_ || direitos_.NO_Delete || !ds_->hasCurrent() || ds_->isEmpty())
        return;
    if (messageDlg("Deseja excluir registro?", MsgType::Confirmation, mbYesNo) != mrYes) return;
    // Without GravaAoPostar the deletion stays pending in the dataset until the window writes it.
    ds_->remove();
    if (GravaAoPostar) gravaRegistros(ds_->connection(), {ds_});
}

void GradePainel::Grava() {
    if (!ds_ || !editando(ds_)) return;
    // An exception from post leaves the method before anything is written.
    ds_->post();
    if (GravaAoPostar) gravaRegistros(ds_->connection(), {ds_});
}

void GradePainel::Cancela() {
    if (editando(ds_)) ds_->cancel();
}

}  // namespace framework
