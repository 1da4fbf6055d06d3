/*
 * Creates data-bound fields, labels and grid menus with common settings, so that windows can be
 * put together from short calls. The factories name the control, bind it to a dataset field and
 * leave its ownership to the Qt parent passed in. Controls that must not be edited are marked
 * through a dynamic property, which is also how they are recognised later.
 */
#include "computation/Controles.h"

#include <QAction>
#include <QColor>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QVariant>

#include "framework/DBDateEdit.h"
#include "framework/DBEdit.h"
#include "framework/DBLookupCombo.h"
#include "framework/DBNumberEdit.h"
#include "framework/Guard.h"
#include "framework/RotulosCampos.h"

namespace computation {

framework::DBEdit* novoEdit(QWidget* pai, const QString& nome, hostdb::Dataset* dados,
                            const std::string& campo) {
    auto* e = new framework::DBEdit(pai);
    e->setObjectName(nome);
    e->setDataSource(dados, campo);
    return e;
}

framework::DBDateEdit* novaData(QWidget* pai, const QString& nome, hostdb::Dataset* dados,
                                const std::string& campo) {
    auto* e = new framework::DBDateEdit(pai);
    e->setObjectName(nome);
    e->setDataSource(dados, campo);
    e->setMaximumWidth(100);
    return e;
}

framework::DBNumberEdit* novoNumero(QWidget* pai, const QString& nome, hostdb::Dataset* dados,
                                    const std::string& campo) {
    auto* e = new framework::DBNumberEdit(pai);
    e->setObjectName(nome);
    e->setDataSource(dados, campo);
    e->setMaximumWidth(120);
    return e;
}

framework::DBLookupCombo* novoCombo(QWidget* pai, const QString& nome, hostdb::Dataset* dados,
                                    const std::string& campo, hostdb::Dataset* lista,
                                    const std::string& chave, const std::string& texto) {
    auto* c = new framework::DBLookupCombo(pai);
    c->setObjectName(nome);
    c->setListSource(lista, chave, texto);
    c->setDataSource(dados, campo);
    return c;
}

void marcaFixo(QWidget* controle) {
    controle->setProperty("fixo", true);
    // Only a DBEdit is made read-only; other controls just lose keyboard and click focus. The
    // property is what ehFixo reads back.
    if (auto* e = qobject_cast<framework::DBEdit*>(controle)) e->setReadOnly(true);
    controle->setFocusPolicy(Qt::NoFocus);
    pinta(controle, corMenu());
}

bool ehFixo(const QWidget* controle) {
    // A control that was never marked has no such property, and the invalid QVariant converts to
    // false.
    return controle->property("fixo").toBool();
}

// Fills two cells, so a pair at column 0 takes 0 and 1 and the next pair on that row starts at 2.
// The label is created under the control's parent, which must therefore be set beforehand.
QLabel* linha(QGridLayout* grade, int l, int coluna, const QString& rotulo, QWidget* controle) {
    auto* lbl = new QLabel(rotulo, controle->parentWidget());
    lbl->setBuddy(controle);
    // Controls without a data link are accepted too; they get a label but register no field
    // caption.
    if (auto* d = dynamic_cast<framework::DataAwareControl*>(controle))
        framework::registraRotulo(d->link().field(), rotulo);
    grade->addWidget(lbl, l, coluna);
    grade->addWidget(controle, l, coluna + 1);
    return lbl;
}

void pinta(QWidget* controle, const QColor& cor) {
    // Works on a copy of the palette and changes only Base, the background of text entry, so the
    // other colours stay as they were.
    QPalette p = controle->palette();
    p.setColor(QPalette::Base, cor);
    controle->setPalette(p);
}

QColor corJanela() {
    return QColor(Qt::white);
}
QColor corMenu() {
    return QColor(0xF0, 0xF0, 0xF0);
}
QColor corFechada() {
    // Light enough for the text to read as it does on an open computation.
    return QColor(0xEE, 0xF1, 0xF5);
}
QColor corBotao() {
    return QColor(0xE1, 0xE1, 0xE1);
}

QAction* itemDeGrade(QMenu* menu, QWidget* grade, const char* nome, const QString& texto,
                     const QKeySequence& tecla, std::function<void()> acao) {
    auto* a = menu->addAction(texto);
    a->setObjectName(nome);
    a->setShortcut(tecla);
    // The key works only while the grid or one of its children has the focus, which lets several
    // grids in a window use the same keys. For this the action must also be added to the grid, not
    // just to the menu.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    grade->addAction(a);
    QObject::connect(a, &QAction::triggered, menu, framework::guarded(std::move(acao)));
    return a;
}

void maiusculas(QLineEdit* e) {
    // textEdited fires for typing but not for setText, so the handler does not call itself. The
    // cursor is saved because setText moves it to the end, which would disturb typing in the
    // middle of a word.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        if (t == t.toUpper()) return;
        int pos = e->cursorPosition();
        e->setText(t.toUpper());
        e->setCursorPosition(pos);
    });
}

void ligaMenuDeGrade(QMenu* menu, QWidget* grade) {
    grade->setContextMenuPolicy(Qt::CustomContextMenu);
    // The point arrives in the grid's coordinates and popup expects screen ones. Using the menu as
    // context ends the connection when the menu is destroyed.
    QObject::connect(grade, &QWidget::customContextMenuRequested, menu,
                     [menu, grade](const QPoint& p) { menu->popup(grade->mapToGlobal(p)); });
}

}  // namespace computation
