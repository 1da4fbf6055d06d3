#pragma once
#include <QPlainTextEdit>

#include "framework/DataAwareControl.h"

namespace framework {

// Multi-line text bound to a field; Enter stays inside the memo.
class DBMemo : public QPlainTextEdit, public DataAwareControl {
    Q_OBJECT
  public:
    explicit DBMemo(QWidget* parent = nullptr);
    void updateRecord() override;
    QWidget* widget() override { return this; }

  protected:
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void refresh();
    bool loading_ = false;
    bool userChanged_ = false;
};

}  // namespace framework
