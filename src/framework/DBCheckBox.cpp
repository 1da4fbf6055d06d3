/*
 * Ties a check box to a field in both directions: a click writes at once, and refresh sets the
 * tick from the field.
 */
#include "framework/DBCheckBox.h"

#include <QFocusEvent>

#include "framework/Guard.h"

namespace framework {

namespace {
// Values of different types match when their texts agree; a null is left to sameAs alone.
bool same(const hostdb::Value& a, const hostdb::Value& b) {
    return a.sameAs(b) || (!a.isNull() && !b.isNull() && a.asString() == b.asString());
}
}  // namespace

DBCheckBox::DBCheckBox(QWidget* parent)
    : QCheckBox(parent), DataAwareControl([this] { refresh(); }) {
    // clicked comes from the user and not from setChecked, so refresh never writes back.
    connect(this, &QCheckBox::clicked, this, [this](bool checked) {
        if (!runGuarded([&] { link().write(checked ? ValueChecked : ValueUnchecked); })) refresh();
    });
}

void DBCheckBox::setValues(const hostdb::Value& checked, const hostdb::Value& unchecked) {
    ValueChecked = checked;
    ValueUnchecked = unchecked;
    refresh();
}

void DBCheckBox::refresh() {
    setChecked(link().active() && same(link().value(), ValueChecked));
}

void DBCheckBox::focusOutEvent(QFocusEvent* event) {
    QCheckBox::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        controlExit();
}

}  // namespace framework
