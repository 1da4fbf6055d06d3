/*
 * Blocks opening the list, keys and the wheel while readOnly_ is set, and leaves the widget
 * enabled and open to changes from code.
 */
#include "framework/ComboBox.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QWheelEvent>
#include <algorithm>

namespace framework {

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent) {}

void ComboBox::showPopup() {
    if (readOnly_) return;
    int largura = width();
    // A combo 120 wide whose longest text measures 200 gets a list 240 wide; the list is never
    // narrower than the combo.
    for (int i = 0; i < count(); ++i)
        largura = std::max(largura, fontMetrics().horizontalAdvance(itemText(i)) + 40);
    view()->setMinimumWidth(largura);
    QComboBox::showPopup();
}

void ComboBox::keyPressEvent(QKeyEvent* event) {
    // Tab and the window's own keys still pass.
    if (readOnly_ && event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab &&
        event->key() != Qt::Key_Escape && event->key() != Qt::Key_Return &&
        event->key() != Qt::Key_Enter) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void ComboBox::wheelEvent(QWheelEvent* event) {
    if (readOnly_) {
        // Ignored rather than accepted, so that a scroll area around the combo still scrolls.
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

}  // namespace framework
