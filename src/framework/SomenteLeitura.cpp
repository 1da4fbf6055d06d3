/*
 * Switches controls to read-only and back, and keeps the state as a dynamic property on the
 * control, which ehSomenteLeitura reads. Text controls and the lookup combo use their own
 * setReadOnly. Buttons have none, so botao blocks their input with a shared event filter and takes
 * them out of the focus order; a radio group is handled button by button.
 */
#include "framework/SomenteLeitura.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <QVariant>

#include "framework/DBLookupCombo.h"
#include "framework/DBRadioGroup.h"

namespace framework {

namespace {

const char* const kMarca = "somenteLeitura";
const char* const kFoco = "focoAntesSomenteLeitura";

// Eats the input of a read-only button, whoever sends it.
class Bloqueio : public QObject {
  public:
    bool eventFilter(QObject* o, QEvent* e) override {
        switch (e->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
                return o->property(kMarca).toBool();
            default:
                return false;
        }
    }
};

Bloqueio* bloqueio() {
    // One filter serves all buttons and is never deleted, so no button can be left with a dead
    // filter.
    static Bloqueio* b = new Bloqueio;
    return b;
}

void botao(QAbstractButton* b, bool on) {
    // Repeated calls must stop here: a second "on" would save Qt::NoFocus as the policy to give
    // back later.
    if (on == b->property(kMarca).toBool()) return;
    b->setProperty(kMarca, on);
    b->setAttribute(Qt::WA_TransparentForMouseEvents, on);
    if (on)
        b->installEventFilter(bloqueio());
    else
        b->removeEventFilter(bloqueio());
    if (on) {
        b->setProperty(kFoco, static_cast<int>(b->focusPolicy()));
        b->setFocusPolicy(Qt::NoFocus);
    } else {
        b->setFocusPolicy(static_cast<Qt::FocusPolicy>(b->property(kFoco).toInt()));
    }
}

}  // namespace

void somenteLeitura(QWidget* controle, bool on) {
    if (!controle) return;
    // Buttons leave before the property is set below, because botao compares the old mark with the
    // new state and sets it itself.
    if (auto* b = qobject_cast<QAbstractButton*>(controle)) return botao(b, on);
    controle->setProperty(kMarca, on);
    if (auto* e = qobject_cast<QLineEdit*>(controle)) {
        e->setReadOnly(on);
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(controle)) {
        m->setReadOnly(on);
    } else if (auto* t = qobject_cast<QTextEdit*>(controle)) {
        t->setReadOnly(on);
    } else if (auto* c = qobject_cast<DBLookupCombo*>(controle)) {
        c->setReadOnly(on);
    } else if (auto* g = qobject_cast<DBRadioGroup*>(controle)) {
        for (int i = 0; g->button(i); ++i) botao(g->button(i), on);
    }
}

bool ehSomenteLeitura(const QWidget* controle) {
    return controle && controle->property(kMarca).toBool();
}

}  // namespace framework
