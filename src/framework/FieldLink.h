#pragma once
#include <functional>
#include <memory>
#include <string>

#include "hostdb/Dataset.h"

namespace framework {

// Binds one control to one field of a Dataset: tells the control when to show
// the field again and writes the control's value into the current record,
// starting the edit state on the first change.
class FieldLink {
  public:
    explicit FieldLink(std::function<void()> refresh);
    ~FieldLink();
    FieldLink(const FieldLink&) = delete;
    FieldLink& operator=(const FieldLink&) = delete;

    void setDataSource(hostdb::Dataset* dataset, const std::string& field);
    hostdb::Dataset* dataset() const { return alive() ? ds_ : nullptr; }
    const std::string& field() const { return field_; }

    // The dataset is open and has the field.
    bool active() const;
    bool editing() const;
    hostdb::Value value() const;  // null when not active
    // Puts the dataset into edit state (insert when it is empty); errors propagate.
    void beginEdit();
    // beginEdit + writes the value, without echoing it back to the control.
    void write(const hostdb::Value& value);

  private:
    bool alive() const { return ds_ && !token_.expired(); }
    void detach();

    std::function<void()> refresh_;
    hostdb::Dataset* ds_ = nullptr;
    std::string field_;
    int listener_ = 0;
    // Owned by the listener stored in the dataset: expires with the dataset.
    std::weak_ptr<int> token_;
    bool writing_ = false;
};

}  // namespace framework
