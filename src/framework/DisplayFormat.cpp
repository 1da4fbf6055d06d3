/*
 * Turns database values into the text windows show, and typed text back into numbers. formatValue
 * picks the text by the value's type and passes a number on to formatNumber when a display format
 * is given. parseDecimal goes the other way and accepts either decimal sign.
 */
#include "framework/DisplayFormat.h"

#include <QRegularExpression>
#include <cmath>
#include <stdexcept>

namespace framework {

// With 1234.5 and ",0.00", two zeros after the dot give "1234.50"; the separator goes in at
// position 1, and the result is "1.234,50". A section after ";" is ignored.
QString formatNumber(double value, const QString& displayFormat) {
    QString fmt = displayFormat.section(';', 0, 0);
    int dot = fmt.indexOf('.');
    int decimals = 0;
    if (dot >= 0)
        for (int i = dot + 1; i < fmt.size() && (fmt[i] == '0' || fmt[i] == '#'); ++i) ++decimals;
    bool thousands = fmt.contains(',');
    QString digits = QString::number(std::fabs(value), 'f', decimals);
    QString intPart = digits.section('.', 0, 0);
    QString fracPart = digits.section('.', 1, 1);
    if (thousands)
        for (int i = intPart.size() - 3; i > 0; i -= 3) intPart.insert(i, '.');
    // The sign is tested on the rounded digits: -0.001 with two decimals becomes "0.00", which has
    // no digit from 1 to 9, so "0,00" is shown and not "-0,00".
    bool negative = value < 0 && digits.contains(QRegularExpression("[1-9]"));
    return (negative ? "-" : "") + intPart + (decimals > 0 ? "," + fracPart : QString());
}

QString formatValue(const hostdb::Value& value, const QString& displayFormat) {
    using T = hostdb::Value::Type;
    switch (value.type()) {
        case T::Null:
            return {};
        case T::Integer:
        case T::Floating:
            if (!displayFormat.isEmpty()) return formatNumber(value.asDouble(), displayFormat);
            return QString::fromStdString(value.asString()).replace('.', ',');
        case T::Date:
            return QString::fromStdString(value.asDate().toDmy());
        case T::DateTime:
            return QString::fromStdString(value.asDateTime().toDmy());
        case T::Blob:
            return QStringLiteral("(BLOB)");
        case T::Text:
            break;
    }
    return QString::fromStdString(value.asString());
}

double parseDecimal(const QString& text) {
    QString t = text.trimmed();
    // Dots are dropped as thousands separators only when a comma is present, so "1.234,56" gives
    // 1234.56 while "1.234" is read as 1.234.
    if (t.contains(',')) t = t.remove('.').replace(',', '.');
    bool ok = false;
    double v = t.toDouble(&ok);
    if (!ok) throw std::runtime_error("'" + text.toStdString() + "' não é um valor válido");
    return v;
}

}  // namespace framework
