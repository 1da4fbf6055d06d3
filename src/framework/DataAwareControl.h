#pragma once
#include <QWidget>
#include <functional>

#include "framework/FieldLink.h"

namespace framework {

// What every data-aware control offers the record windows: write what is being
// typed into the field, and the exit handler run when the control loses focus.
class DataAwareControl {
  public:
    using ExitHandler = std::function<void(QWidget* sender)>;

    virtual ~DataAwareControl() = default;
    // Writes a pending change of the control into its field (errors propagate).
    virtual void updateRecord() = 0;
    virtual QWidget* widget() = 0;

    FieldLink& link() { return link_; }
    const FieldLink& link() const { return link_; }
    void setDataSource(hostdb::Dataset* dataset, const std::string& field) {
        link_.setDataSource(dataset, field);
    }

    ExitHandler OnExit;

  protected:
    explicit DataAwareControl(std::function<void()> refresh) : link_(std::move(refresh)) {}
    // Focus-out behaviour shared by the controls: write, then run the exit handler.
    void controlExit();

  private:
    FieldLink link_;
};

}  // namespace framework
