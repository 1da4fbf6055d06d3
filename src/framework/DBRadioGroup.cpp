/*
 * Ties radio buttons to a field: setItems() gives button i the id i, a click writes valueOf(id),
 * and refresh() checks the button that itemIndex() finds. A failed write ends in refresh(), which
 * moves the check back to the stored value.
 */
#include "framework/DBRadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

#include "framework/Guard.h"

namespace framework {

DBRadioGroup::DBRadioGroup(QWidget* parent)
    : QGroupBox(parent), DataAwareControl([this] { refresh(); }), group_(new QButtonGroup(this)) {
    new QVBoxLayout(this);
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
        if (!runGuarded([&] { link().write(valueOf(id)); })) refresh();
    });
}

void DBRadioGroup::setItems(const QStringList& captions, std::vector<hostdb::Value> values) {
    // A deleted button leaves the group and the layout by itself, so a second call replaces the
    // items.
    for (auto* b : group_->buttons()) delete b;
    captions_ = captions;
    values_ = std::move(values);
    for (int i = 0; i < captions.size(); ++i) {
        auto* b = new QRadioButton(captions[i], this);
        layout()->addWidget(b);
        group_->addButton(b, i);
    }
    refresh();
}

QRadioButton* DBRadioGroup::button(int index) const {
    return qobject_cast<QRadioButton*>(group_->button(index));
}

hostdb::Value DBRadioGroup::valueOf(int index) const {
    // Values may be fewer than captions: with 3 captions and 2 values, id 2 writes its caption.
    if (index < static_cast<int>(values_.size())) return values_[index];
    return captions_.value(index).toStdString();
}

int DBRadioGroup::itemIndex() const {
    hostdb::Value v = link().value();
    if (v.isNull()) return -1;
    for (int i = 0; i < captions_.size(); ++i) {
        hostdb::Value item = valueOf(i);
        // Comparing the text too lets an item match a value of another type that reads the same.
        if (item.sameAs(v) || item.asString() == v.asString()) return i;
    }
    return -1;
}

void DBRadioGroup::refresh() {
    int index = link().active() ? itemIndex() : -1;
    group_->setExclusive(false);  // lets every button go unchecked
    for (auto* b : group_->buttons()) b->setChecked(group_->id(b) == index);
    group_->setExclusive(true);
}

}  // namespace framework
