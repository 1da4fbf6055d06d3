/*
 * Ties a combo to two datasets: list_ fills the items from the lookup rows, and link() ties the
 * selection to the edited field. keys_ runs parallel to the items, so an index finds the key to
 * write and a key finds the item to select. When a write fails or the control is read-only,
 * refresh() brings the selection back to the field's value.
 */
#include "framework/DBLookupCombo.h"

#include <QFocusEvent>

#include "framework/DisplayFormat.h"
#include "framework/Guard.h"

namespace framework {

DBLookupCombo::DBLookupCombo(QWidget* parent)
    : ComboBox(parent), DataAwareControl([this] { refresh(); }), list_([this] { reloadItems(); }) {
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (loading_ || index < 0 || index >= static_cast<int>(keys_.size())) return;
        if (isReadOnly()) {
            refresh();
            return;
        }
        if (!runGuarded([&] { link().write(keys_[index]); })) refresh();
    });
}

void DBLookupCombo::setListSource(hostdb::Dataset* lookup, const std::string& keyField,
                                  const std::string& listField) {
    keyField_ = keyField;
    listField_ = listField;
    list_.setDataSource(lookup, keyField);
}

void DBLookupCombo::reloadItems() {
    loading_ = true;
    clear();
    keys_.clear();
    hostdb::Dataset* ds = list_.dataset();
    if (ds && ds->isOpen() && ds->hasField(keyField_) && ds->hasField(listField_)) {
        int k = ds->fieldIndex(keyField_), l = ds->fieldIndex(listField_);
        for (int r = 0; r < ds->recordCount(); ++r) {
            // Key and item are added together: keys_[i] must stay the key of item i.
            keys_.push_back(ds->valueAt(r, k));
            addItem(formatValue(ds->valueAt(r, l)));
        }
    }
    loading_ = false;
    refresh();
}

void DBLookupCombo::refresh() {
    loading_ = true;
    int index = -1;
    hostdb::Value v = link().value();
    if (!v.isNull())
        for (size_t i = 0; i < keys_.size(); ++i)
            if (keys_[i].sameAs(v)) {
                index = static_cast<int>(i);
                break;
            }
    // Still -1, so nothing is selected, when the field is null or its key is not in the list.
    setCurrentIndex(index);
    loading_ = false;
    // The whole text of the chosen item, also when the combo is narrower;
    // a hint of the window's own stays.
    if (!property("dicaPropria").toBool()) setToolTip(currentText());
}

void DBLookupCombo::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    // Opening a popup or switching windows does not count as leaving the control.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        controlExit();
}

}  // namespace framework
