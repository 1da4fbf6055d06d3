#pragma once
#include "framework/TF_Global_Form5.h"

class QAction;
class QMenu;

namespace framework {

// Simple window with a close button; Enter moves to the next control.
class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
  public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);

    SpeedButton* B_Sair;
    QMenu* PopupMenu3;
    QAction* Sair1;

    virtual void B_SairClick();
    virtual void Sair1Click();
};

}  // namespace framework
