#pragma once
#include <vector>

#include "framework/ComboBox.h"
#include "framework/DataAwareControl.h"

namespace framework {

// Combo listing the ListField of a lookup dataset and writing the KeyField of
// the chosen row into its own field. Read-only, a choice is undone at once.
class DBLookupCombo : public ComboBox, public DataAwareControl {
    Q_OBJECT
  public:
    explicit DBLookupCombo(QWidget* parent = nullptr);
    void setListSource(hostdb::Dataset* lookup, const std::string& keyField,
                       const std::string& listField);
    void updateRecord() override {}
    QWidget* widget() override { return this; }

  protected:
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void reloadItems();
    void refresh();

    FieldLink list_;
    std::string keyField_, listField_;
    std::vector<hostdb::Value> keys_;
    bool loading_ = false;
};

}  // namespace framework
