#pragma once
#include "framework/DBEdit.h"

namespace framework {

// Date typed as "dd/mm/yyyy"; the empty field shows "  /  /    ".
class DBDateEdit : public DBEdit {
    Q_OBJECT
  public:
    explicit DBDateEdit(QWidget* parent = nullptr);

  protected:
    // Typing starts at the first position: an empty date takes its first digit
    // at once, a filled one is selected to be typed over.
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    hostdb::Value textToValue(const QString& text) const override;
    QString valueToText(const hostdb::Value& value) const override;
};

}  // namespace framework
