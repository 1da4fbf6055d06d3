#pragma once
#include <QComboBox>

class QKeyEvent;
class QWheelEvent;

namespace framework {

// A combo with a read-only mode: its text stays readable (a disabled combo
// greys it), the list does not open, and keys and the wheel change nothing.
// The list, when it opens, is as wide as its longest text.
class ComboBox : public QComboBox {
    Q_OBJECT
  public:
    explicit ComboBox(QWidget* parent = nullptr);
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool isReadOnly() const { return readOnly_; }

    void showPopup() override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    bool readOnly_ = false;
};

}  // namespace framework
