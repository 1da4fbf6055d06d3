#pragma once
#include "framework/DBEdit.h"

namespace framework {

// Number typed with a decimal comma; shown with the display format when set.
class DBNumberEdit : public DBEdit {
    Q_OBJECT
  public:
    explicit DBNumberEdit(QWidget* parent = nullptr);
    void setDisplayFormat(const QString& format) {
        format_ = format;
        refresh();
    }

  protected:
    hostdb::Value textToValue(const QString& text) const override;
    QString valueToText(const hostdb::Value& value) const override;

  private:
    QString format_;
};

}  // namespace framework
