/*
 * Edits a text field in a memo: typing calls beginEdit() and sets userChanged_, and
 * updateRecord(), which controlExit() runs on focus loss, writes the text to the field.
 */
#include "framework/DBMemo.h"

#include <QFocusEvent>

#include "framework/Guard.h"

namespace framework {

DBMemo::DBMemo(QWidget* parent) : QPlainTextEdit(parent), DataAwareControl([this] { refresh(); }) {
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (loading_ || !link().active()) return;
        if (!runGuarded([this] { link().beginEdit(); })) {
            refresh();
            return;
        }
        userChanged_ = true;
    });
}

void DBMemo::refresh() {
    // setPlainText() emits textChanged; loading_ keeps the handler from taking that for typing.
    loading_ = true;
    userChanged_ = false;
    setPlainText(link().active() ? QString::fromStdString(link().value().asString()) : QString());
    loading_ = false;
}

void DBMemo::updateRecord() {
    if (!userChanged_ || !link().active()) return;
    userChanged_ = false;
    QString t = toPlainText();
    // An emptied memo stores null, not an empty string.
    link().write(t.isEmpty() ? hostdb::Value() : hostdb::Value(t.toStdString()));
}

void DBMemo::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        controlExit();
}

}  // namespace framework
