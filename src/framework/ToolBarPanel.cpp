/*
 * Builds a white strip with a thin spacer on top, a row of buttons in the middle and a sunken line
 * below. The row always ends in a stretch, which keeps the buttons packed to the left, and
 * addButton and addSeparator rely on it by inserting just before the last item.
 */
#include "framework/ToolBarPanel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "framework/SpeedButton.h"

namespace framework {

ToolBarPanel::ToolBarPanel(QWidget* parent, const QString& toolBarName) : QWidget(parent) {
    setObjectName("Panel_ToolBar");
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* top = new QWidget(this);
    top->setObjectName("Panel_TopToolBar");
    top->setFixedHeight(5);
    v->addWidget(top);

    toolBar_ = new QWidget(this);
    toolBar_->setObjectName(toolBarName);
    buttons_ = new QHBoxLayout(toolBar_);
    buttons_->setContentsMargins(0, 0, 0, 0);
    buttons_->setSpacing(0);
    // The first separator goes in before the stretch exists, so the stretch still ends up last.
    addSeparator("Panel_Separator_1");
    buttons_->addStretch();
    v->addWidget(toolBar_);

    auto* bevel = new QFrame(this);
    bevel->setObjectName("Bevel_Panel");
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    v->addWidget(bevel);
}

SpeedButton* ToolBarPanel::addButton(const QString& name, const QString& caption,
                                     const QString& hint) {
    auto* b = new SpeedButton(name, caption, hint, toolBar_);
    // With one separator and the stretch the count is 2, so the first button lands at index 1,
    // between them.
    buttons_->insertWidget(buttons_->count() - 1, b);
    return b;
}

QWidget* ToolBarPanel::addSeparator(const QString& name) {
    auto* s = new QWidget(toolBar_);
    s->setObjectName(name);
    s->setFixedWidth(8);
    // On the constructor's call the row is empty and count() - 1 is -1; the floor makes it 0.
    buttons_->insertWidget(std::max(0, buttons_->count() - 1), s);
    return s;
}

}  // namespace framework
