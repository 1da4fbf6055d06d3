/*
 * Runs a modal dialog that inserts or edits one record of a dataset belonging to the caller.
 * NovoRegistro and AlteraRegistro set MainTable, read the user's rights, start the insert or edit
 * and run the window. The save buttons first flush the focused control through ExecutaOnExit, then
 * Grava posts and applies inside a transaction. Without the update right, AlteraRegistro raises
 * SaveObjectsNow and FormActivate disables the controls, remembering their states in SavedObjects
 * until the next NovoRegistro restores them.
 */
#include "framework/TF_DetailGrid5.h"

#include <QAction>
#include <QMenu>
#include <QVBoxLayout>
#include <typeinfo>

#include "framework/DBGrid.h"
#include "framework/DataAwareControl.h"
#include "framework/Dialogs.h"
#include "framework/Guard.h"
#include "framework/RegistroAlterado.h"
#include "framework/SpeedButton.h"
#include "framework/TitleSort.h"
#include "framework/ToolBarPanel.h"
#include "framework/UserRights.h"

namespace framework {

namespace {
bool editing(const hostdb::Dataset* ds) {
    return ds && (ds->state() == hostdb::DatasetState::Edit ||
                  ds->state() == hostdb::DatasetState::Insert);
}
}  // namespace

TF_DetailGrid5::TF_DetailGrid5(QWidget* parent) : BaseForm(parent) {
    setObjectName("F_DetailGrid5");
    setWindowTitle("F_DetailGrid5");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    KeyPreview = true;
    // Entry 0 is reserved for the OnShow handler; saved controls start at index 1, where
    // restauraControles begins.
    SavedObjects.resize(1);

    Panel_ToolBar = new ToolBarPanel(this);
    mainLayout()->insertWidget(0, Panel_ToolBar);
    Template_Separator1 = Panel_ToolBar->addSeparator("Template_Separator1");
    B_Novo = Panel_ToolBar->addButton("B_Novo", "&Novo", "Gravar e inserir um registro");
    B_Grava = Panel_ToolBar->addButton("B_Grava", "&Grava", "Gravar e fechar a tela");
    Template_Separator2 = Panel_ToolBar->addSeparator("Template_Separator2");
    B_Sair = Panel_ToolBar->addButton("B_Sair", "&Sair", "Fechar a janela");

    PopupMenu1 = addPopupMenu("PopupMenu1");
    Novo1 = addMenuItem(PopupMenu1, "Novo1", "&Novo", QKeySequence(Qt::Key_Insert));
    Grava1 = addMenuItem(PopupMenu1, "Grava1", "&Grava", QKeySequence(Qt::CTRL | Qt::Key_S));
    N1 = PopupMenu1->addSeparator();
    N1->setObjectName("N1");
    Sair1 = addMenuItem(PopupMenu1, "Sair1", "&Sair", QKeySequence(Qt::Key_Escape));

    // PopupMenu2 belongs to the inner grids a derived window attaches it to.
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName("PopupMenu2");
    auto item2 = [this](const QString& name, const QString& caption, QKeySequence key) {
        auto* a = new QAction(caption, this);
        a->setObjectName(name);
        a->setShortcut(key);
        // Limits each key to the widgets the action is added to and their children, so Insert and
        // Return act inside an inner grid and not across the window.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        PopupMenu2->addAction(a);
        return a;
    };
    Adiciona1 = item2("Adiciona1", "&Adiciona", QKeySequence(Qt::Key_Insert));
    Modifica1 = item2("Modifica1", "&Modifica", QKeySequence(Qt::Key_Return));
    Exclui1 = item2("Exclui1", "&Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete));

    connect(B_Novo, &QToolButton::clicked, this, guarded([this] { B_NovoClick(); }));
    connect(B_Grava, &QToolButton::clicked, this, guarded([this] { B_GravaClick(); }));
    connect(B_Sair, &QToolButton::clicked, this, guarded([this] { B_SairClick(); }));
    connect(Novo1, &QAction::triggered, this, guarded([this] { Novo1Click(); }));
    connect(Grava1, &QAction::triggered, this, guarded([this] { Grava1Click(); }));
    connect(Sair1, &QAction::triggered, this, guarded([this] { Sair1Click(); }));

    using T = TranslationTable::Texts;
    // Texts are given in the order Portuguese, Spanish, English. IDS_0 is the question of
    // ExcluiRegistro and IDS_1 that of FormClose.
    auto& t = siLang_F_DetailGrid5;
    for (QString n : {"B_Novo", "Novo1"}) t.addCaption(n, T{"&Novo", "&Nuevo", "&New"});
    t.addCaption("Adiciona1", T{"&Adiciona", "&Añade", "&Adds"});
    t.addCaption("Exclui1", T{"&Exclui", "&Borra", "&Delete"});
    for (QString n : {"B_Sair", "Sair1"}) t.addCaption(n, T{"&Sair", "&Salir", "E&xit"});
    t.addString("IDS_0", T{"Deseja excluir registro?", "Desea borrar el registro?",
                           "Do you delete record?"});
    t.addString("IDS_1", T{"Dados alterados. Deseja gravar o registro?",
                           "Desea gravar el registro?", "Do you save record?"});
    t.attach(this);
}

void TF_DetailGrid5::usePopupMenu2(QWidget* grid) {
    // The grid needs the actions itself for their shortcuts to work there; the menu is opened by
    // hand, from a point in the grid's coordinates.
    grid->addActions(PopupMenu2->actions());
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this, grid](const QPoint& p) { PopupMenu2->popup(grid->mapToGlobal(p)); });
}

// MainTable must be set first, because the rights are read over its connection.
void TF_DetailGrid5::leDireitos() {
    UserRights r = lerDireitosUsuario(MainTable->connection());
    NO_Insert = r.NO_Insert;
    NO_Update = r.NO_Update;
    NO_Delete = r.NO_Delete;
}

// Ends the read-only switch: gives OnShow back, restores the controls and sets the count to 0, so
// a second call restores nothing. Clearing SaveObjectsNow also drops a switch that was requested
// but not yet carried out.
void TF_DetailGrid5::desfazSomenteLeitura() {
    if (SavedObjectsCount > 0) OnShow = SavedObjects[0].OnShow;
    restauraControles();
    SavedObjectsCount = 0;
    SaveObjectsNow = false;
}

void TF_DetailGrid5::restauraControles() {
    for (int i = 1; i < SavedObjectsCount; ++i) {
        TSavedObject& s = SavedObjects[i];
        if (!s.SavedObject) continue;
        // SavedClass was recorded from the exact type in FormActivate, and each static_cast relies
        // on it.
        if (s.SavedClass == "TSpeedButton")
            static_cast<QWidget*>(s.SavedObject.data())->setEnabled(s.Enabled);
        else if (s.SavedClass == "TMenuItem")
            static_cast<QAction*>(s.SavedObject.data())->setEnabled(s.Enabled);
        else if (s.SavedClass == "TDBGrid")
            static_cast<DBGrid*>(s.SavedObject.data())->setReadOnly(s.ReadOnly);
    }
}

void TF_DetailGrid5::runModal() {
    execModal(this);
    // FormClose lets an unchanged record through while it is still in edit or insert state;
    // cancelling here hands the dataset back without an open edit.
    if (editing(MainTable)) MainTable->cancel();
}

void TF_DetailGrid5::NovoRegistro(hostdb::Dataset& MTable) {
    MainTable = &MTable;
    leDireitos();
    // Must run before the insert right is applied, or the restored states could enable B_Novo and
    // Novo1 again.
    desfazSomenteLeitura();
    if (NO_Insert) {
        B_Novo->setEnabled(false);
        Novo1->setEnabled(false);
    }
    Novo();
    runModal();
}

void TF_DetailGrid5::AlteraRegistro(hostdb::Dataset& MTable) {
    MainTable = &MTable;
    leDireitos();
    // An earlier read-only run moved OnShow into entry 0. Without taking it back, the next run of
    // FormActivate would overwrite the saved handler with an empty one.
    if (!OnShow && SavedObjectsCount > 0) OnShow = SavedObjects[0].OnShow;
    SaveObjectsNow = NO_Update;
    if (NO_Insert) {
        B_Novo->setEnabled(false);
        Novo1->setEnabled(false);
    }
    Altera();
    runModal();
}

void TF_DetailGrid5::FormActivate() {
    BaseForm::FormActivate();
    // The flag is cleared at the end, so a request from AlteraRegistro is carried out once,
    // however often the window is activated.
    if (!SaveObjectsNow) return;
    // A switch still in effect is undone first, so that its saved states (not
    // the disabled ones) are what the next insert gives back.
    restauraControles();
    SavedObjects.assign(1, TSavedObject{});
    SavedObjects[0].OnShow = std::move(OnShow);
    // A moved-from handler need not be empty, and AlteraRegistro and B_NovoClick test whether
    // OnShow is set.
    OnShow = nullptr;
    SavedObjectsCount = 1;
    // The search is recursive, so buttons, menu actions and grids are reached at any depth. B_Sair
    // and Sair1 are left out below to keep a way to close the window.
    for (QObject* o : findChildren<QObject*>()) {
        TSavedObject s;
        s.SavedObject = o;
        const std::type_info& t = typeid(*o);  // exactly these classes, not subclasses
        if (t == typeid(SpeedButton) && o != B_Sair) {
            auto* b = static_cast<QWidget*>(o);
            s.SavedClass = "TSpeedButton";
            s.Enabled = b->isEnabled();
            b->setEnabled(false);
        } else if (t == typeid(QAction) && o != Sair1) {
            auto* a = static_cast<QAction*>(o);
            if (a->isSeparator()) continue;
            s.SavedClass = "TMenuItem";
            s.Enabled = a->isEnabled();
            a->setEnabled(false);
        } else if (t == typeid(DBGrid)) {
            auto* g = static_cast<DBGrid*>(o);
            s.SavedClass = "TDBGrid";
            s.ReadOnly = g->readOnly();
            g->setReadOnly(true);
        } else {
            continue;
        }
        SavedObjects.push_back(s);
        ++SavedObjectsCount;
    }
    SaveObjectsNow = false;
}

void TF_DetailGrid5::Novo() {
    MainTable->insert();
}
void TF_DetailGrid5::Altera() {
    MainTable->edit();
}
void TF_DetailGrid5::Cancela() {
    MainTable->cancelUpdates();
}

void TF_DetailGrid5::Grava() {
    // A caller's open transaction is joined: it stays the caller's to end.
    try {
        hostdb::TransactionScope t(MainTable->connection());
        MainTable->post();
        MainTable->applyUpdates();
        t.commit();
    } catch (...) {
        // A failure after post finds the record no longer being edited, so it is put back into
        // edit for the user to correct.
        Altera();
        // Passing the error on stops the caller: B_NovoClick starts no new record and B_GravaClick
        // does not close the window.
        throw;
    }
    // Reached only after t.commit(), so a failed save leaves the changes pending in the dataset.
    MainTable->commitUpdates();
}

void TF_DetailGrid5::ExcluiRegistro(hostdb::Dataset& MTable, bool Pergunta, int Retorno) {
    // With Pergunta false, Retorno itself is the answer: mrYes deletes without asking and another
    // value does nothing. With Pergunta true, the value passed in is replaced by the user's
    // choice.
    if (Pergunta)
        Retorno = messageDlg(siLang_F_DetailGrid5.string("IDS_0"), MsgType::Confirmation, mbYesNo);
    if (Retorno != mrYes) return;
    MainTable = &MTable;
    try {
        hostdb::TransactionScope t(MainTable->connection());
        MainTable->remove();
        MainTable->applyUpdates();
        t.commit();
    } catch (...) {
        // Unlike Grava, there is no typed text to correct here, so the pending removal is taken
        // back before the error goes on.
        Cancela();
        throw;
    }
    MainTable->commitUpdates();
}

// Makes the focused control hand over its value and run its exit handler as if the user had left
// it. This is needed because a SpeedButton takes no focus, so clicking one does not make the edit
// lose it.
void TF_DetailGrid5::ExecutaOnExit() {
    QPointer<QWidget> focused = focusWidget();
    if (!focused) return;
    auto* control = dynamic_cast<DataAwareControl*>(focused.data());
    DataAwareControl::ExitHandler handler;
    if (control) {
        // Taken off the control so that the loss of focus below cannot run it; it is called once,
        // explicitly, at the end.
        handler = std::move(control->OnExit);
        control->OnExit = nullptr;
    }
    // The destructor also runs when updateRecord or the handler throws, so the control gets its
    // handler and focus back either way. If the widget was destroyed meanwhile, w is null and c
    // must not be touched.
    struct Restore {
        QPointer<QWidget>& w;
        DataAwareControl* c;
        DataAwareControl::ExitHandler& h;
        ~Restore() {
            if (!w) return;
            if (c) c->OnExit = std::move(h);
            if (w->isEnabled() && w->isVisible() && w->focusPolicy() != Qt::NoFocus) w->setFocus();
        }
    } restore{focused, control, handler};
    // Write first, so that a refused value is reported once and stops the save.
    if (control) control->updateRecord();
    focused->clearFocus();
    if (handler) handler(focused);
}

// An exception from the first two steps leaves the current record on screen. OnShow is called by
// hand because the window stays open and is not shown anew for the next record.
void TF_DetailGrid5::B_NovoClick() {
    ExecutaOnExit();
    Grava();
    Novo();
    if (OnShow) OnShow();
}

void TF_DetailGrid5::B_GravaClick() {
    ExecutaOnExit();
    Grava();
    closeWith(mrOk);
}

void TF_DetailGrid5::B_SairClick() {
    close();
}
// The menu items go through the buttons, and click() does nothing on a disabled button, so
// disabling a button also blocks its menu item's key.
void TF_DetailGrid5::Novo1Click() {
    B_Novo->click();
}
void TF_DetailGrid5::Grava1Click() {
    B_Grava->click();
}
void TF_DetailGrid5::Sair1Click() {
    B_Sair->click();
}

void TF_DetailGrid5::FormCreate() {
    BaseForm::FormCreate();
    // Remembers the control that has the focus at creation, so that FormShow can start there each
    // time the window is shown.
    FirstTabField = focusWidget();
}

void TF_DetailGrid5::FormShow() {
    BaseForm::FormShow();
    if (FirstTabField && FirstTabField->isEnabled() && FirstTabField->isVisible() &&
        FirstTabField->focusPolicy() != Qt::NoFocus)
        FirstTabField->setFocus();
}

// Returning false keeps the window open, which happens when the user cancels the question; an
// exception from Grava also prevents a true result.
bool TF_DetailGrid5::FormClose() {
    if (!MainTable || NO_Update) return true;
    // Brings in text still held by the focused control, so that the check below sees it.
    if (editing(MainTable)) ExecutaOnExit();
    // updatesPending finds changes posted but not yet applied, while RegistroAlterado finds those
    // in the record still being edited.
    if (MainTable->updatesPending() || RegistroAlterado(MainTable)) {
        int answer =
            messageDlg(siLang_F_DetailGrid5.string("IDS_1"), MsgType::Confirmation, mbYesNoCancel);
        if (answer == mrCancel) return false;
        if (answer == mrYes)
            Grava();  // an error keeps the window open; the guard shows it
        else
            Cancela();
    }
    return true;
}

void TF_DetailGrid5::CliqueTitulo(DBGrid* grid, int column) {
    ordenaGradePorTitulo(grid, column, WhereMarkerRule::WhenNoOrderMarker);
}

}  // namespace framework
