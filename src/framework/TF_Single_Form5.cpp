/*
 * Sets up a resizable window that closes from its toolbar button or from a menu item bound to
 * Escape. Both routes meet in B_SairClick, so a derived window can change closing in one place.
 */
#include "framework/TF_Single_Form5.h"

#include <QAction>
#include <QLayout>
#include <QMenu>

#include "framework/Guard.h"
#include "framework/SpeedButton.h"
#include "framework/ToolBarPanel.h"

namespace framework {

TF_Single_Form5::TF_Single_Form5(QWidget* parent) : TF_Global_Form5(parent) {
    setObjectName("F_Single_Form5");
    // Sizeable, with system menu and minimise box.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The default constraint lets the user enlarge the window beyond the layout's size hint.
    mainLayout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    KeyPreview = true;
    B_Sair = Panel_ToolBar->addButton("B_Sair", "&Sair", "Fechar a tela");
    PopupMenu3 = addPopupMenu("PopupMenu3");
    Sair1 = addMenuItem(PopupMenu3, "Sair1", "&Sair", QKeySequence(Qt::Key_Escape));
    connect(B_Sair, &QToolButton::clicked, this, guarded([this] { B_SairClick(); }));
    connect(Sair1, &QAction::triggered, this, guarded([this] { Sair1Click(); }));
}

void TF_Single_Form5::B_SairClick() {
    close();
}
void TF_Single_Form5::Sair1Click() {
    // Going through the button means that Escape does nothing while B_Sair is disabled.
    B_Sair->click();
}

}  // namespace framework
