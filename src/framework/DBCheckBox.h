#pragma once
#include <QCheckBox>

#include "framework/DataAwareControl.h"

namespace framework {

// Check box writing ValueChecked / ValueUnchecked into its field on each click.
class DBCheckBox : public QCheckBox, public DataAwareControl {
    Q_OBJECT
  public:
    explicit DBCheckBox(QWidget* parent = nullptr);
    void setValues(const hostdb::Value& checked, const hostdb::Value& unchecked);
    void updateRecord() override {}
    QWidget* widget() override { return this; }

    hostdb::Value ValueChecked{"S"};
    hostdb::Value ValueUnchecked{"N"};

  protected:
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void refresh();
};

}  // namespace framework
