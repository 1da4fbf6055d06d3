#include "framework/HabilitaControle.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <typeinfo>

#include "framework/ComboBox.h"
#include "framework/DBDateEdit.h"
#include "framework/DBEdit.h"
#include "framework/DBLookupCombo.h"
#include "framework/DBMemo.h"
#include "framework/DBNumberEdit.h"

namespace framework {

namespace {

enum class Kind { None, Edit, Memo, Combo };

Kind kindOf(const QWidget* w) {
    // The dynamic type, so that a subclass is told apart even without its own meta-object.
    const std::type_info& t = typeid(*w);
    if (t == typeid(QLineEdit) || t == typeid(DBEdit) || t == typeid(DBDateEdit) ||
        t == typeid(DBNumberEdit))
        return Kind::Edit;
    if (t == typeid(QPlainTextEdit) || t == typeid(DBMemo)) return Kind::Memo;
    if (t == typeid(DBLookupCombo) || t == typeid(ComboBox)) return Kind::Combo;
    return Kind::None;
}

void paint(QWidget* w, const QColor& color) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, color);
    w->setPalette(pal);
}

}  // namespace

void HabilitaControle(QWidget* control, bool on) {
    if (!control) return;
    Kind kind = kindOf(control);
    if (kind == Kind::None) return;
    if (auto* e = qobject_cast<QLineEdit*>(control)) e->setReadOnly(!on);
    if (auto* m = qobject_cast<QPlainTextEdit*>(control)) m->setReadOnly(!on);
    if (auto* c = qobject_cast<ComboBox*>(control)) c->setReadOnly(!on);
    if (on) control->setEnabled(true);
    // A read-only memo stays in the tab order so its text can still be scrolled.
    control->setFocusPolicy(on || kind == Kind::Memo ? Qt::StrongFocus : Qt::NoFocus);
    paint(control, on ? QColor(Qt::white) : control->palette().color(QPalette::Button));
}

void HabilitaControle(QWidget* control, int on) {
    HabilitaControle(control, on != 0);
}

}  // namespace framework
