/*
 * Specializes the bound edit for dates: the two conversions, which DBEdit calls when it refreshes
 * and when it writes, work on a masked text, and the focus and mouse handlers put the cursor where
 * typing can start.
 */
#include "framework/DBDateEdit.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <stdexcept>

#include "hostdb/Date.h"

namespace framework {

DBDateEdit::DBDateEdit(QWidget* parent) : DBEdit(parent) {
    setInputMask("99/99/9999; ");
}

namespace {
// The mask's slashes are in the text even when nothing was typed, so they are removed before the
// test.
bool vazia(QString t) {
    return t.remove('/').trimmed().isEmpty();
}
}  // namespace

void DBDateEdit::focusInEvent(QFocusEvent* event) {
    DBEdit::focusInEvent(event);
    if (event->reason() == Qt::MouseFocusReason || event->reason() == Qt::PopupFocusReason ||
        event->reason() == Qt::ActiveWindowFocusReason)
        return;
    // With the mask the cursor would sit after the last position, where
    // nothing can be typed.
    if (vazia(text()))
        setCursorPosition(0);
    else
        selectAll();
}

void DBDateEdit::mousePressEvent(QMouseEvent* event) {
    // The base places the cursor where the click fell, so the correction has to come after it.
    DBEdit::mousePressEvent(event);
    if (vazia(text())) setCursorPosition(0);
}

hostdb::Value DBDateEdit::textToValue(const QString& text) const {
    QString t = text;
    // An empty date is stored as null, not reported as an error.
    if (t.remove('/').trimmed().isEmpty()) return {};
    try {
        return hostdb::Date::parseDmy(text.toStdString());
    } catch (...) {
        throw std::runtime_error("'" + text.toStdString() + "' não é uma data válida");
    }
}

QString DBDateEdit::valueToText(const hostdb::Value& value) const {
    if (value.isNull()) return {};
    return QString::fromStdString(value.asDate().toDmy());
}

}  // namespace framework
