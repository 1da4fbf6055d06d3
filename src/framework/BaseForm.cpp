/*
 * Runs a window's life as a fixed sequence of overridable handlers. Showing fits the geometry,
 * runs FormCreate the first time, puts the key filter on the child widgets and then runs OnShow
 * and FormActivate. Closing arrives at closeEvent, which asks FormClose and ends the dialog with
 * the pending result. Keys reach FormKeyPress by one of two routes chosen by KeyPreview: through
 * the event filter before the focused control, or through keyPressEvent after it.
 */
#include "framework/BaseForm.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSettings>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "framework/DBGrid.h"
#include "framework/Dialogs.h"
#include "framework/Guard.h"

namespace framework {

BaseForm::BaseForm(QWidget* parent) : QDialog(parent) {
    main_ = new QVBoxLayout(this);
    main_->setContentsMargins(0, 0, 0, 0);
    main_->setSpacing(0);
    body_ = new QVBoxLayout;
    body_->setContentsMargins(6, 6, 6, 6);
    main_->addLayout(body_, 1);
    // FormShow is looked up when the handler runs, not here, so a derived window's override is
    // reached although this is the base constructor.
    OnShow = [this] { FormShow(); };
}

QMenu* BaseForm::addPopupMenu(const QString& name) {
    auto* m = new QMenu(this);
    m->setObjectName(name);
    // The first menu created becomes the window's context menu; later ones do not replace it.
    if (!popup_) popup_ = m;
    return m;
}

QAction* BaseForm::addMenuItem(QMenu* menu, const QString& name, const QString& caption,
                               const QKeySequence& shortcut) {
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    if (!shortcut.isEmpty()) a->setShortcut(shortcut);
    a->setShortcutContext(Qt::WindowShortcut);
    menu->addAction(a);
    // The window must own the action too: a shortcut known only to a closed popup menu would not
    // fire.
    addAction(a);
    return a;
}

// close() runs closeEvent before it returns, so the result has to live only for this call.
// Clearing it keeps a refused close from lending its result to the next one.
void BaseForm::closeWith(int modalResult) {
    pendingResult_ = modalResult;
    close();
    pendingResult_ = 0;
}

void BaseForm::closeEvent(QCloseEvent* event) {
    // Starts as false so that a FormClose cut short by an error counts as a refusal.
    bool canClose = false;
    runGuarded([&] { canClose = FormClose(); });
    if (!canClose) {
        event->ignore();
        return;
    }
    event->accept();
    // A result of 0 means none was asked for, as when the title bar or reject() closes the window.
    QDialog::done(pendingResult_ ? pendingResult_ : int(mrCancel));
}

namespace {
// A window named "FrmNotas" uses the key "janelas/FrmNotas/geometria", so renaming the object
// loses its stored place, and windows with equal names share one.
QString chaveGeometria(const QWidget* w) {
    return "janelas/" + w->objectName() + "/geometria";
}
}  // namespace

void BaseForm::restauraGeometria() {
    if (objectName().isEmpty()) return;
    QByteArray g = QSettings().value(chaveGeometria(this)).toByteArray();
    if (!g.isEmpty()) restoreGeometry(g);
}

void BaseForm::guardaGeometria() const {
    if (!objectName().isEmpty()) QSettings().setValue(chaveGeometria(this), saveGeometry());
}

void BaseForm::cabeNaTela() {
    QScreen* tela = screen();
    if (QScreen* s = QGuiApplication::screenAt(frameGeometry().center())) tela = s;
    if (!tela) return;
    const QRect livre = tela->availableGeometry();
    // The frame (title bar, borders) counts: the whole window must be reachable.
    const QSize moldura = frameGeometry().size() - geometry().size();
    // With 1920x1040 free and a frame adding 2x32, the client area may take 1918x1008. The minimum
    // size is applied last and wins over this limit.
    QSize tamanho = size().boundedTo(livre.size() - moldura);
    tamanho = tamanho.expandedTo(minimumSize());
    if (tamanho != size()) resize(tamanho);
    QRect r = frameGeometry();
    if (!livre.contains(r)) {
        // With a free area from 0 to 1919 and a frame 800 wide, x stays within 0 to 1120. The
        // inner max keeps the upper bound from dropping below the lower one, which std::clamp does
        // not allow; a window wider than the screen then sits at the left edge.
        int x =
            std::clamp(r.x(), livre.left(), std::max(livre.left(), livre.right() - r.width() + 1));
        int y =
            std::clamp(r.y(), livre.top(), std::max(livre.top(), livre.bottom() - r.height() + 1));
        move(x, y);
    }
}

void BaseForm::hideEvent(QHideEvent* event) {
    guardaGeometria();
    QDialog::hideEvent(event);
}

void BaseForm::showEvent(QShowEvent* event) {
    if (!geometriaRestaurada_) {
        geometriaRestaurada_ = true;
        restauraGeometria();
    }
    cabeNaTela();
    QDialog::showEvent(event);
    if (!created_) {
        // Set before the handler runs, so a FormCreate that fails is not run again at the next
        // show.
        created_ = true;
        runGuarded([this] { FormCreate(); });
    }
    // Done after FormCreate so that controls built there are covered. Installing the same filter
    // again does not double it; a control added later gets it at the next show.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    if (OnShow) runGuarded([this] { OnShow(); });
    runGuarded([this] { FormActivate(); });
}

bool BaseForm::event(QEvent* e) {
    // showEvent calls FormActivate as well, so an override must bear being run more than once.
    if (e->type() == QEvent::WindowActivate) runGuarded([this] { FormActivate(); });
    return QDialog::event(e);
}

bool BaseForm::FormKeyPress(QKeyEvent* event) {
    return enterKeyRule(event, true);
}

bool BaseForm::enterKeyRule(QKeyEvent* event, bool memoKeepsEnter) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return false;
    if (event->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) return false;
    QWidget* focus = focusWidget();
    if (!focus) return false;
    if (auto* grid = qobject_cast<DBGrid*>(focus)) {
        grid->selectNextColumn();
        return true;
    }
    // A cell being edited inside a grid: the grid's editor takes the key.
    for (QWidget* p = focus->parentWidget(); p && p != this; p = p->parentWidget())
        if (qobject_cast<QAbstractItemView*>(p)) return false;
    if (memoKeepsEnter && (qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QTextEdit*>(focus)))
        return false;
    focusNextChild();
    return true;
}

bool BaseForm::eventFilter(QObject* watched, QEvent* event) {
    // An unused key travels up through parents that carry the same filter; testing for the focused
    // widget keeps the handler from running again for each of them.
    if (KeyPreview && event->type() == QEvent::KeyPress && watched == focusWidget()) {
        bool used = false;
        runGuarded([&] { used = FormKeyPress(static_cast<QKeyEvent*>(event)); });
        if (used) return true;
    }
    return QDialog::eventFilter(watched, event);
}

void BaseForm::keyPressEvent(QKeyEvent* event) {
    if (!KeyPreview) {
        bool used = false;
        runGuarded([&] { used = FormKeyPress(event); });
        if (used) return;
    }
    // Esc closes only through a window's own Esc shortcut, not by itself.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void BaseForm::contextMenuEvent(QContextMenuEvent* event) {
    if (popup_) popup_->popup(event->globalPos());
}

}  // namespace framework
