#pragma once
#include <QWidget>

class QHBoxLayout;

namespace framework {

class SpeedButton;

// The white toolbar strip at the top of the windows: Panel_ToolBar holding
// Panel_TopToolBar (5-pixel strip), ToolBar1 (the buttons) and Bevel_Panel.
class ToolBarPanel : public QWidget {
    Q_OBJECT
  public:
    explicit ToolBarPanel(QWidget* parent, const QString& toolBarName = "ToolBar1");

    SpeedButton* addButton(const QString& name, const QString& caption, const QString& hint = {});
    QWidget* addSeparator(const QString& name);
    QWidget* toolBar() const { return toolBar_; }

  private:
    QWidget* toolBar_;
    QHBoxLayout* buttons_;
};

}  // namespace framework
