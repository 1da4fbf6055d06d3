/*
 * Converts between a number and right-aligned text for DBEdit: blank text becomes a null value,
 * null shows as empty text, and formatNumber() is used only when a display format is set.
 */
#include "framework/DBNumberEdit.h"

#include "framework/DisplayFormat.h"

namespace framework {

DBNumberEdit::DBNumberEdit(QWidget* parent) : DBEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

hostdb::Value DBNumberEdit::textToValue(const QString& text) const {
    if (text.trimmed().isEmpty()) return {};
    return parseDecimal(text);
}

QString DBNumberEdit::valueToText(const hostdb::Value& value) const {
    if (value.isNull()) return {};
    return format_.isEmpty() ? formatValue(value) : formatNumber(value.asDouble(), format_);
}

}  // namespace framework
