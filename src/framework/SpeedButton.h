#pragma once
#include <QToolButton>

namespace framework {

// Toolbar button of the windows (70 by 26 pixels, caption and hint).
class SpeedButton : public QToolButton {
    Q_OBJECT
  public:
    SpeedButton(const QString& name, const QString& caption, const QString& hint,
                QWidget* parent = nullptr);
};

}  // namespace framework
