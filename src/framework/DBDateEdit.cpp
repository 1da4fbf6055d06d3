#include "framework/DBDateEdit.h"

#include <stdexcept>

#include "hostdb/Date.h"

namespace framework {

DBDateEdit::DBDateEdit(QWidget* parent) : DBEdit(parent) {
    setInputMask("99/99/9999; ");
}

hostdb::Value DBDateEdit::textToValue(const QString& text) const {
    QString t = text;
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
