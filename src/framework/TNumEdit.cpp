/*
 * Edits a number whose only storage is the text of the box: Value parses it and setValue formats
 * it again. Gaining focus switches to the plain editing form, and leaving restores the display
 * form after the range check. Key presses are filtered so that typing keeps one sign, one comma
 * and the allowed decimals. Code that changes the format must therefore read the value first and
 * write it back afterwards.
 */
#include "framework/TNumEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QTimer>
#include <cmath>

namespace framework {

namespace {
const QChar kDecimal = ',';
}

TNumEdit::TNumEdit(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setText(textoExibicao(0));
}

void TNumEdit::setDecimals(int decimals) {
    // Rounding is lasting because the text is the value: 12,35 set to 0 decimals becomes 12, and
    // going back to 2 gives 12,00.
    double v = Value();
    decimals_ = std::clamp(decimals, 0, 255);
    setValue(v);
}

void TNumEdit::setShowSeparator(bool show) {
    double v = Value();
    showSeparator_ = show;
    setValue(v);
}

QString TNumEdit::textoEdicao(double v) const {
    return QString::number(v, 'f', decimals_).replace('.', kDecimal);
}

QString TNumEdit::textoExibicao(double v) const {
    if (!showSeparator_) return textoEdicao(v);
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', decimals_);
}

double TNumEdit::Value() const {
    // The digits and the first decimal separator; negative by a leading "-".
    const QString t = text().trimmed();
    QString n;
    bool separador = false;
    // Grouping dots and other characters are skipped, so "-1.234,50" collects "1234.50" and
    // returns -1234.5.
    for (QChar c : t) {
        if (c.isDigit()) {
            n += c;
        } else if (c == kDecimal && !separador) {
            n += '.';
            separador = true;
        }
    }
    // Covers an empty box, a lone "-" and a lone comma.
    if (n.isEmpty() || n == ".") return 0;
    double v = n.toDouble();
    return t.startsWith('-') ? -v : v;
}

void TNumEdit::setValue(double value) {
    setText(hasFocus() ? textoEdicao(value) : textoExibicao(value));
}

void TNumEdit::bipe() {
    ++bipes_;
    QApplication::beep();
}

void TNumEdit::focusInEvent(QFocusEvent* event) {
    double v = Value();
    QLineEdit::focusInEvent(event);
    setText(textoEdicao(v));
    selectAll();
    // On a click, focus arrives before the press event, whose default handling would drop the
    // selection; the flag lets mousePressEvent select again, once.
    selecionaNoClique_ = event->reason() == Qt::MouseFocusReason;
}

void TNumEdit::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    // The click that gave the focus selects everything.
    if (selecionaNoClique_) {
        selecionaNoClique_ = false;
        selectAll();
    }
}

void TNumEdit::focusOutEvent(QFocusEvent* event) {
    double v = Value();
    // Setting one bound turns on both: a minimum of 1 with the maximum left at 0 refuses every
    // value.
    bool foraDaFaixa = (MinValue != 0 || MaxValue != 0) && (v < MinValue || v > MaxValue);
    // Switching windows or opening a popup is not leaving the field, so the range is not enforced
    // then.
    if (foraDaFaixa && event->reason() != Qt::ActiveWindowFocusReason &&
        event->reason() != Qt::PopupFocusReason) {
        QLineEdit::focusOutEvent(event);
        if (OnOutOfRange)
            OnOutOfRange(this);
        else
            bipe();
        // The value has to be mended here.
        QTimer::singleShot(0, this, [this] {
            setFocus();
            selectAll();
        });
        return;
    }
    QLineEdit::focusOutEvent(event);
    setText(textoExibicao(v));
}

void TNumEdit::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Paste) ||
        event->matches(QKeySequence::Cut)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QString t = event->text();
    if (t.isEmpty() || !t.at(0).isPrint() || event->key() == Qt::Key_Backspace) {
        // Keys that move or erase; not characters.
        QLineEdit::keyPressEvent(event);
        return;
    }
    QChar c = t.at(0);
    // A typed dot, as on many numeric keypads, counts as the decimal comma.
    if (c == '.') c = kDecimal;
    const QString atual = text();
    const int caret = cursorPosition();
    const bool tudo = hasSelectedText() && selectedText() == atual;
    if (!(c.isDigit() || c == '-' || c == kDecimal)) {
        bipe();
        return;
    }
    if (!tudo && caret == 0 && atual.startsWith('-') && !hasSelectedText()) {
        bipe();  // nothing goes before the sign
        return;
    }
    // The minus key toggles the sign wherever the caret is: "12,50" with caret 2 becomes "-12,50"
    // with caret 3. A zero value ignores it, unless the whole text is selected and gets replaced
    // by "-".
    if (c == '-') {
        if (tudo) {
            insert("-");
            return;
        }
        double v = Value();
        if (v == 0) return;
        QString novo = atual.startsWith('-') ? atual.mid(1) : "-" + atual;
        int desloc = atual.startsWith('-') ? -1 : 1;
        setText(novo);
        setCursorPosition(std::clamp(caret + desloc, 0, static_cast<int>(novo.size())));
        return;
    }
    if (c == kDecimal) {
        if (decimals_ == 0) {
            bipe();
            return;
        }
        int sep = atual.indexOf(kDecimal);
        // A second comma is never inserted; the key just moves the caret past the existing one.
        if (sep >= 0 && !tudo) {
            setCursorPosition(sep + 1);
            return;
        }
        if (tudo) {
            setText(QString("0") + kDecimal);
            setCursorPosition(2);
            return;
        }
        // Digits beyond the allowed decimals are dropped: with 2 decimals, "12345" split at caret
        // 2 becomes "12,34".
        QString novo = atual.left(caret) + kDecimal + atual.mid(caret).left(decimals_);
        setText(novo);
        setCursorPosition(caret + 1);
        return;
    }
    // A digit.
    int sep = atual.indexOf(kDecimal);
    // With the decimals full, a digit pushes the last one out: in "12,34" with caret 3, typing 9
    // gives "12,93" and caret 4. At the very end there is no room, so it beeps.
    if (!tudo && !hasSelectedText() && sep >= 0 && caret > sep &&
        atual.size() - sep - 1 >= decimals_) {
        if (caret >= atual.size()) {
            bipe();
            return;
        }
        QString novo = atual.left(atual.size() - 1);
        novo.insert(caret, c);
        setText(novo);
        setCursorPosition(caret + 1);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace framework
