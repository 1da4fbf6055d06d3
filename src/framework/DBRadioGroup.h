#pragma once
#include <QGroupBox>
#include <vector>

#include "framework/DataAwareControl.h"

class QButtonGroup;
class QRadioButton;

namespace framework {

// Radio group whose items stand for values of the field; with no values given
// the captions themselves are written.
class DBRadioGroup : public QGroupBox, public DataAwareControl {
    Q_OBJECT
  public:
    explicit DBRadioGroup(QWidget* parent = nullptr);
    void setItems(const QStringList& captions, std::vector<hostdb::Value> values = {});
    int itemIndex() const;  // -1 when no item matches the field
    QRadioButton* button(int index) const;
    void updateRecord() override {}
    QWidget* widget() override { return this; }

  private:
    void refresh();
    hostdb::Value valueOf(int index) const;

    QButtonGroup* group_;
    QStringList captions_;
    std::vector<hostdb::Value> values_;
};

}  // namespace framework
