#pragma once
#include <QComboBox>
#include <vector>

#include "framework/DataAwareControl.h"

namespace framework {

// Combo listing the ListField of a lookup dataset and writing the KeyField of
// the chosen row into its own field.
class DBLookupCombo : public QComboBox, public DataAwareControl {
    Q_OBJECT
  public:
    explicit DBLookupCombo(QWidget* parent = nullptr);
    void setListSource(hostdb::Dataset* lookup, const std::string& keyField,
                       const std::string& listField);
    // A combo has no read-only mode of its own: a choice is undone at once.
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool isReadOnly() const { return readOnly_; }
    void updateRecord() override {}
    QWidget* widget() override { return this; }

    // Read-only, the list does not open and keys and the wheel change nothing.
    void showPopup() override;

  protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    void reloadItems();
    void refresh();

    FieldLink list_;
    std::string keyField_, listField_;
    std::vector<hostdb::Value> keys_;
    bool loading_ = false;
    bool readOnly_ = false;
};

}  // namespace framework
