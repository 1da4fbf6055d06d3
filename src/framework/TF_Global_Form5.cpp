/*
 * Builds a dialog that takes its size from its contents and puts a toolbar panel ahead of the
 * form's other layout items.
 */
#include "framework/TF_Global_Form5.h"

#include <QVBoxLayout>

#include "framework/ToolBarPanel.h"

namespace framework {

TF_Global_Form5::TF_Global_Form5(QWidget* parent) : BaseForm(parent) {
    setObjectName("F_Global_Form5");
    setWindowTitle("<Inserir um Título>");
    // Single fixed border: no resizing, no maximise box.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The layout holds the window at its size hint, so the window follows its contents and a
    // resize call has no lasting effect.
    mainLayout()->setSizeConstraint(QLayout::SetFixedSize);
    Panel_ToolBar = new ToolBarPanel(this);
    mainLayout()->insertWidget(0, Panel_ToolBar);
}

}  // namespace framework
