/*
 * Runs a list window over one query: it builds the toolbar and popup menu, opens the query when
 * the window is shown, and enables the buttons by the user's rights and the current row. Each menu
 * handler clicks its button, so both ways in end in the same virtual handler. The query's open,
 * post and delete events lead back to the button refresh, which reads the rights flags, so these
 * must be loaded before the query opens. The filter criteria stay in a dataset of the window,
 * which outlasts each filter dialog.
 */
#include "framework/TF_EntryGrid5.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QVBoxLayout>

#include "framework/DBGrid.h"
#include "framework/FiltroGlobal.h"
#include "framework/Guard.h"
#include "framework/SpeedButton.h"
#include "framework/TitleSort.h"
#include "framework/ToolBarPanel.h"
#include "framework/UserRights.h"

namespace framework {

namespace {

// The function-local static is built on first use, so a listing can be installed at any point of
// start-up. Until then it is empty, which B_PrintClick tests.
TF_EntryGrid5::ImprimeListagem& printer() {
    static TF_EntryGrid5::ImprimeListagem p;
    return p;
}

// Five typed NULL columns and a false condition give an empty result that still has its columns.
// The filter dialog uses the same five, and copiaCriterios moves rows between both, so change them
// together.
const char* kCriterioSql =
    "SELECT CAST(NULL AS VARCHAR(2)) AS conector, CAST(NULL AS VARCHAR(30)) AS campo,\n"
    "CAST(NULL AS VARCHAR(15)) AS operador, CAST(NULL AS VARCHAR(40)) AS valor1,\n"
    "CAST(NULL AS VARCHAR(40)) AS valor2\n"
    "WHERE 1 = 0";

}  // namespace

void TF_EntryGrid5::setImprimeListagem(ImprimeListagem p) {
    printer() = std::move(p);
}

TF_EntryGrid5::TF_EntryGrid5(hostdb::Connection& database, QWidget* parent)
    : BaseForm(parent), MainTable(database), Q_Criterio_Filtro2(database, kCriterioSql) {
    setObjectName("F_EntryGrid5");
    setWindowTitle("EntryGrid5");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    KeyPreview = false;

    Template_Panel1 = new QWidget(this);
    Template_Panel1->setObjectName("Template_Panel1");
    auto* tl = new QVBoxLayout(Template_Panel1);
    tl->setContentsMargins(0, 0, 0, 0);
    Panel_ToolBar = new ToolBarPanel(Template_Panel1);
    tl->addWidget(Panel_ToolBar);
    mainLayout()->insertWidget(0, Template_Panel1);

    auto* tb = Panel_ToolBar;
    Template_Separator1 = tb->addSeparator("Template_Separator1");
    B_Novo = tb->addButton("B_Novo", "&Novo", "Inserir um registro");
    B_Altera = tb->addButton("B_Altera", "&Altera", "Alterar o registro selecionado");
    B_Exclui = tb->addButton("B_Exclui", "&Exclui", "Excluir o registro selecionado");
    Template_Separator2 = tb->addSeparator("Template_Separator2");
    B_Localiza = tb->addButton("B_Localiza", "&Localiza", "Localiza um registro");
    B_Pesquisa_Principal = tb->addButton("B_Pesquisa_Principal", "&Pesquisa", "Pesquisa");
    B_Pesquisa_Principal->hide();
    B_Filtro = tb->addButton("B_Filtro", "&Filtro", "Filtrar os registros");
    B_Print = tb->addButton("B_Print", "&Imprime", "Imprimir a listagem");
    Template_Separator3 = tb->addSeparator("Template_Separator3");
    B_Sair = tb->addButton("B_Sair", "&Sair", "Fechar a janela");

    PopupMenu1 = addPopupMenu("PopupMenu1");
    Novo1 = addMenuItem(PopupMenu1, "Novo1", "&Novo", QKeySequence(Qt::Key_Insert));
    Altera1 = addMenuItem(PopupMenu1, "Altera1", "&Altera", QKeySequence(Qt::ALT | Qt::Key_Return));
    Exclui1 =
        addMenuItem(PopupMenu1, "Exclui1", "&Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete));
    N1 = PopupMenu1->addSeparator();
    N1->setObjectName("N1");
    Filtro1 = addMenuItem(PopupMenu1, "Filtro1", "&Filtro", QKeySequence(Qt::CTRL | Qt::Key_F));
    Imprime1 = addMenuItem(PopupMenu1, "Imprime1", "&Imprime", QKeySequence(Qt::CTRL | Qt::Key_P));
    N2 = PopupMenu1->addSeparator();
    N2->setObjectName("N2");
    Sair1 = addMenuItem(PopupMenu1, "Sair1", "&Sair", QKeySequence(Qt::ALT | Qt::Key_F4));

    // The pointer to member is called through this, so a derived window's override runs even
    // though the connection is made in the base constructor.
    auto on = [this](QAbstractButton* b, auto handler) {
        connect(b, &QAbstractButton::clicked, this,
                guarded([this, handler] { (this->*handler)(); }));
    };
    on(B_Novo, &TF_EntryGrid5::B_NovoClick);
    on(B_Altera, &TF_EntryGrid5::B_AlteraClick);
    on(B_Exclui, &TF_EntryGrid5::B_ExcluiClick);
    on(B_Localiza, &TF_EntryGrid5::B_LocalizaClick);
    on(B_Filtro, &TF_EntryGrid5::B_FiltroClick);
    on(B_Print, &TF_EntryGrid5::B_PrintClick);
    on(B_Sair, &TF_EntryGrid5::B_SairClick);
    auto onItem = [this](QAction* a, auto handler) {
        connect(a, &QAction::triggered, this, guarded([this, handler] { (this->*handler)(); }));
    };
    onItem(Novo1, &TF_EntryGrid5::Novo1Click);
    onItem(Altera1, &TF_EntryGrid5::Altera1Click);
    onItem(Exclui1, &TF_EntryGrid5::Exclui1Click);
    onItem(Filtro1, &TF_EntryGrid5::Filtro1Click);
    onItem(Imprime1, &TF_EntryGrid5::Imprime1Click);
    onItem(Sair1, &TF_EntryGrid5::Sair1Click);

    // The filter criteria rows are kept in memory only: nothing is written.
    Q_Criterio_Filtro2.setUpdateObject({"/* inserido para permitir alterar */",
                                        "/* inserido para permitir inserir */",
                                        "/* inserido para permitir excluir */"});
    // The hooks go through virtual methods so that derived windows can extend them. An override
    // that skips the base method also skips the button refresh.
    MainTable.afterOpen = [this](hostdb::Dataset&) { MainTableAfterOpen(); };
    MainTable.afterPost = [this](hostdb::Dataset&) { MainTableAfterPost(); };
    MainTable.afterDelete = [this](hostdb::Dataset&) { MainTableAfterDelete(); };

    using T = TranslationTable::Texts;
    // Texts stand in the order Portuguese, Spanish, English. A button and its menu item share one
    // entry, so their captions stay the same.
    auto& t = siLang_F_EntryGrid5;
    for (QString n : {"B_Novo", "Novo1"}) t.addCaption(n, T{"&Novo", "&Nuevo", "&New"});
    for (QString n : {"B_Altera", "Altera1"}) t.addCaption(n, T{"&Altera", "&Edita", "&Edit"});
    for (QString n : {"B_Exclui", "Exclui1"}) t.addCaption(n, T{"&Exclui", "&Borra", "&Delete"});
    t.addCaption("B_Localiza", T{"&Localiza", "En&contra", "&Find"});
    for (QString n : {"B_Filtro", "Filtro1"}) t.addCaption(n, T{"&Filtro", "&Filtro", "&Filter"});
    for (QString n : {"B_Print", "Imprime1"}) t.addCaption(n, T{"&Imprime", "&Imprime", "&Print"});
    for (QString n : {"B_Sair", "Sair1"}) t.addCaption(n, T{"&Sair", "&Salir", "E&xit"});
    t.addString("IDS_0", T{"Listagem ", "Listado", "Report"});
    t.attach(this);
}

// The derived part is already destroyed here, so the hooks that capture this are removed before
// close() can raise any event.
TF_EntryGrid5::~TF_EntryGrid5() {
    // FormDestroy
    MainTable.afterOpen = nullptr;
    MainTable.afterPost = nullptr;
    MainTable.afterDelete = nullptr;
    MainTable.close();
}

// With no current row, edit, print and delete go grey, while insert depends on NO_Insert alone.
// With a row and NO_Delete set, only delete of those three goes grey. isHidden() is true only
// after an explicit hide, so the test also works before the window is on screen.
void TF_EntryGrid5::Ativa_Desativa_Botoes() {
    B_Novo->setEnabled(!NO_Insert);
    bool current = MainTable.isOpen() && MainTable.hasCurrent() && !MainTable.isEmpty();
    for (SpeedButton* b : {B_Altera, B_Print})
        if (!b->isHidden()) b->setEnabled(current);
    if (!B_Exclui->isHidden()) B_Exclui->setEnabled(current && !NO_Delete);
    // Menu items copy their button's state, so a rule added to a button reaches its shortcut too.
    Novo1->setEnabled(B_Novo->isEnabled());
    Altera1->setEnabled(B_Altera->isEnabled());
    Exclui1->setEnabled(B_Exclui->isEnabled());
    Imprime1->setEnabled(B_Print->isEnabled());
}

void TF_EntryGrid5::FormShow() {
    BaseForm::FormShow();
    Q_Criterio_Filtro2.open();
    // Lets the window paint before the database calls below block the thread.
    QApplication::processEvents();
    UserRights r = lerDireitosUsuario(MainTable.connection());
    NO_Insert = r.NO_Insert;
    NO_Update = r.NO_Update;
    NO_Delete = r.NO_Delete;
    // The rights are already in place here, because opening fires MainTableAfterOpen, which uses
    // them. The refresh that follows runs even if a derived window overrides that handler.
    MainTable.open();
    Ativa_Desativa_Botoes();
}

bool TF_EntryGrid5::FormClose() {
    Q_Criterio_Filtro2.close();
    return true;
}

bool TF_EntryGrid5::FormKeyPress(QKeyEvent* event) {
    return enterKeyRule(event, false);
}

void TF_EntryGrid5::MainTableAfterOpen() {
    Ativa_Desativa_Botoes();
}
void TF_EntryGrid5::MainTableAfterPost() {
    Ativa_Desativa_Botoes();
}
void TF_EntryGrid5::MainTableAfterDelete() {
    Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::B_SairClick() {
    close();
}

void TF_EntryGrid5::B_LocalizaClick() {
    if (QWidget* f = focusWidget()) f->clearFocus();
}

void TF_EntryGrid5::B_PrintClick() {
    // The order of the tests decides when several grids are set: Grid wins over cxGridTV, and that
    // one over cxGridBandTV.
    DBGrid* grid = Grid ? Grid : cxGridTV ? cxGridTV : cxGridBandTV;
    if (!grid || !printer()) return;
    printer()(grid, siLang_F_EntryGrid5.string("IDS_0") + windowTitle());
}

void TF_EntryGrid5::B_FiltroClick() {
    const auto& factory = filtroGlobalFactory();
    if (!factory) return;
    std::unique_ptr<FiltroGlobal> dialog = factory(*this);
    // The pointer is only borrowed; the unique_ptr owns the dialog. Release is declared after the
    // dialog and so destroyed before it, which clears the pointer first, even when an exception
    // leaves the handler.
    F_FiltroGlobal2 = dialog.get();
    struct Release {
        FiltroGlobal*& ref;
        ~Release() { ref = nullptr; }
    } release{F_FiltroGlobal2};
    // The last applied criteria are shown again. They are replaced only when Filtra succeeds, so a
    // cancelled or rejected filter leaves them as they were.
    copiaCriterios(Q_Criterio_Filtro2, dialog->Q_Criterio());
    if (dialog->Filtra(MainTable)) copiaCriterios(dialog->Q_Criterio(), Q_Criterio_Filtro2);
}

// click() does nothing on a disabled button, so this and the other menu handlers obey the button's
// state without a check of their own.
void TF_EntryGrid5::Novo1Click() {
    B_Novo->click();
}
void TF_EntryGrid5::Altera1Click() {
    B_Altera->click();
}
void TF_EntryGrid5::Exclui1Click() {
    B_Exclui->click();
}
void TF_EntryGrid5::Filtro1Click() {
    B_Filtro->click();
}
void TF_EntryGrid5::Imprime1Click() {
    B_Print->click();
}
void TF_EntryGrid5::Sair1Click() {
    B_Sair->click();
}

void TF_EntryGrid5::CliqueTitulo(DBGrid* grid, int column) {
    ordenaGradePorTitulo(grid, column, WhereMarkerRule::WhenMissing);
}

void TF_EntryGrid5::CliqueTituloCxGrid(DBGrid* view) {
    if (!view) return;
    int column = view->currentIndex().column();
    // A column already sorted upwards turns to DESC; anything else starts with ASC. Repeated calls
    // on column 2 thus give ASC, DESC, ASC.
    bool ascending = view->sortedColumn() == column && view->sortedAscending();
    ordenaGradePorTitulo(view, column, WhereMarkerRule::WhenMissing, ascending ? "DESC" : "ASC");
}

}  // namespace framework
