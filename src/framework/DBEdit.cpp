/*
 * Holds typed text back until the control is left. The first keystroke opens the record's edit
 * state and sets userChanged_; updateRecord converts and writes the text; refresh drops it for the
 * field's value. Derived edits change only the two conversions.
 */
#include "framework/DBEdit.h"

#include <QFocusEvent>

#include "framework/DisplayFormat.h"
#include "framework/Guard.h"

namespace framework {

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent), DataAwareControl([this] { refresh(); }) {
    // textEdited is not emitted by setText, so a refresh does not count as typing.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (!link().active()) return;
        if (!runGuarded([this] { link().beginEdit(); })) {
            refresh();
            return;
        }
        userChanged_ = true;
    });
}

void DBEdit::refresh() {
    userChanged_ = false;
    setText(link().active() ? valueToText(link().value()) : QString());
}

void DBEdit::updateRecord() {
    if (!userChanged_ || !link().active()) return;
    // Converted before the flag is cleared: if the text cannot be read, the change stays pending.
    hostdb::Value v = textToValue(text());
    userChanged_ = false;
    link().write(v);
}

void DBEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        controlExit();
}

hostdb::Value DBEdit::textToValue(const QString& text) const {
    if (text.isEmpty()) return {};
    // Keep the field's type where it has one; a number field gets a number.
    switch (link().value().type()) {
        case hostdb::Value::Type::Integer: {
            double d = parseDecimal(text);
            // In an integer field, a text read as 12.0 is stored as the integer 12, while 12.5
            // stays a floating value instead of being cut.
            if (d == static_cast<double>(static_cast<int64_t>(d))) return static_cast<int64_t>(d);
            return d;
        }
        case hostdb::Value::Type::Floating:
            return parseDecimal(text);
        default:
            return text.toStdString();
    }
}

QString DBEdit::valueToText(const hostdb::Value& value) const {
    return formatValue(value);
}

}  // namespace framework
