#pragma once
#include "framework/DBEdit.h"

namespace framework {

// Date typed as "dd/mm/yyyy"; the empty field shows "  /  /    ".
class DBDateEdit : public DBEdit {
    Q_OBJECT
  public:
    explicit DBDateEdit(QWidget* parent = nullptr);

  protected:
    hostdb::Value textToValue(const QString& text) const override;
    QString valueToText(const hostdb::Value& value) const override;
};

}  // namespace framework
