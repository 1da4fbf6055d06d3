#pragma once
#include <QLineEdit>

#include "framework/DataAwareControl.h"

namespace framework {

// Edit bound to a field. Typing starts the record's edit state; the text
// reaches the field when the control is left (or updateRecord is called).
class DBEdit : public QLineEdit, public DataAwareControl {
    Q_OBJECT
  public:
    explicit DBEdit(QWidget* parent = nullptr);

    // Qt input mask ("99.999.999/9999-99; "); empty for free text.
    void setEditMask(const QString& mask) { setInputMask(mask); }
    void updateRecord() override;
    QWidget* widget() override { return this; }
    bool pendingChange() const { return userChanged_; }

  protected:
    void focusOutEvent(QFocusEvent* event) override;
    virtual hostdb::Value textToValue(const QString& text) const;
    virtual QString valueToText(const hostdb::Value& value) const;
    void refresh();

  private:
    bool userChanged_ = false;
};

}  // namespace framework
