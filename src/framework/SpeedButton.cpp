#include "framework/SpeedButton.h"

namespace framework {

SpeedButton::SpeedButton(const QString& name, const QString& caption, const QString& hint,
                         QWidget* parent)
    : QToolButton(parent) {
    setObjectName(name);
    setText(caption);
    setToolTip(hint);
    setFixedSize(70, 26);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setFocusPolicy(Qt::NoFocus);  // like a speed button: clicking keeps the focused edit
}

}  // namespace framework
