#pragma once
#include "framework/BaseForm.h"
#include "framework/DBGrid.h"
#include "framework/SpeedButton.h"
#include "framework/ToolBarPanel.h"

namespace framework {

// Plain window with the white toolbar strip and no behaviour of its own.
class TF_Global_Form5 : public BaseForm {
    Q_OBJECT
  public:
    explicit TF_Global_Form5(QWidget* parent = nullptr);

    ToolBarPanel* Panel_ToolBar;
};

}  // namespace framework
