/*
 * Connects a control's refresh callback to a dataset field and carries the control's edits back.
 * Dataset events reach the callback through a listener, which stays silent while the link itself
 * is writing. The listener owns a token that the link watches weakly, and methods check it before
 * touching the dataset.
 */
#include "framework/FieldLink.h"

namespace framework {

FieldLink::FieldLink(std::function<void()> refresh) : refresh_(std::move(refresh)) {}

FieldLink::~FieldLink() {
    detach();
}

// The listener is removed before the pointer and token are cleared, because alive() needs both.
void FieldLink::detach() {
    if (alive()) ds_->removeListener(listener_);
    ds_ = nullptr;
    listener_ = 0;
    token_.reset();
}

void FieldLink::setDataSource(hostdb::Dataset* dataset, const std::string& field) {
    detach();
    ds_ = dataset;
    field_ = field;
    if (ds_) {
        auto token = std::make_shared<int>(0);
        token_ = token;
        listener_ = ds_->addListener([this, token](hostdb::DataEvent e, const std::string& f) {
            if (writing_) return;
            // A change to another field is skipped; an event without a field name refreshes the
            // control.
            if (e == hostdb::DataEvent::FieldChanged && !f.empty() &&
                ds_->fieldIndex(f) != ds_->fieldIndex(field_))
                return;
            refresh_();
        });
    }
    // Also runs with a null dataset, so the control can clear what it showed before.
    refresh_();
}

bool FieldLink::active() const {
    return alive() && ds_->isOpen() && ds_->hasField(field_);
}

bool FieldLink::editing() const {
    return alive() && (ds_->state() == hostdb::DatasetState::Edit ||
                       ds_->state() == hostdb::DatasetState::Insert);
}

hostdb::Value FieldLink::value() const {
    if (!active() || !ds_->hasCurrent()) return {};
    return ds_->value(field_);
}

void FieldLink::beginEdit() {
    if (!active() || editing()) return;
    // Reset on the exception path too; left set, it would silence every later refresh.
    writing_ = true;
    try {
        ds_->edit();
    } catch (...) {
        writing_ = false;
        throw;
    }
    writing_ = false;
}

void FieldLink::write(const hostdb::Value& value) {
    if (!active()) return;
    beginEdit();
    // Set again because beginEdit clears the flag when it starts an edit.
    writing_ = true;
    try {
        ds_->setValue(field_, value);
    } catch (...) {
        writing_ = false;
        throw;
    }
    writing_ = false;
}

}  // namespace framework
