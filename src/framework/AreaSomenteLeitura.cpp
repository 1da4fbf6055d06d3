/*
 * Walks a widget and its descendants in one flat pass and gives each kind of control the mechanism
 * that suits it: a read-only setter for panels and grids, the enabled state for tagged tool
 * buttons, somenteLeitura for the inputs. The order of the type tests decides which rule applies.
 * Composite controls are handled at their owner, so their inner parts are skipped. A grid's
 * earlier setting is kept in a dynamic property on the grid itself.
 */
#include "framework/AreaSomenteLeitura.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <QVariant>

#include "framework/DBGrid.h"
#include "framework/DBLookupCombo.h"
#include "framework/DBRadioGroup.h"
#include "framework/GradePainel.h"
#include "framework/SomenteLeitura.h"
#include "framework/SpeedButton.h"

namespace framework {

void areaSomenteLeitura(QWidget* area, bool on) {
    if (!area) return;
    QList<QWidget*> controles = area->findChildren<QWidget*>();
    // findChildren leaves out the widget it is called on, so the area is added by hand.
    controles.prepend(area);
    for (QWidget* w : controles) {
        // The mark covers only its own widget: children are separate entries in the list and are
        // still visited.
        if (w->property("fixo").toBool()) continue;
        if (auto* p = qobject_cast<GradePainel*>(w)) {
            p->setSomenteLeitura(on);
        } else if (qobject_cast<DBGrid*>(w)) {
            // A panel's grid follows its panel.
            if (!qobject_cast<GradePainel*>(w->parentWidget())) {
                auto* g = static_cast<DBGrid*>(w);
                if (on) {
                    g->setProperty("somenteLeituraAntes", g->readOnly());
                    g->setReadOnly(true);
                } else if (g->property("somenteLeituraAntes").isValid()) {
                    // Off without an earlier on finds no remembered setting and leaves the grid as
                    // it is.
                    g->setReadOnly(g->property("somenteLeituraAntes").toBool());
                }
            }
        } else if (qobject_cast<SpeedButton*>(w)) {
            // A missing Tag reads as 0, so untagged buttons are not touched.
            if (w->property("Tag").toInt() > 0) w->setEnabled(!on);
        } else if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                   qobject_cast<QTextEdit*>(w) || qobject_cast<DBLookupCombo*>(w) ||
                   qobject_cast<DBRadioGroup*>(w) || qobject_cast<QCheckBox*>(w) ||
                   qobject_cast<QRadioButton*>(w)) {
            // A line edit inside a lookup combo or a grid's cell editor
            // follows its owner.
            if (qobject_cast<QLineEdit*>(w) &&
                (qobject_cast<DBLookupCombo*>(w->parentWidget()) ||
                 qobject_cast<DBGrid*>(w->parentWidget() ? w->parentWidget()->parentWidget()
                                                         : nullptr)))
                continue;
            if (qobject_cast<QRadioButton*>(w) && w->parentWidget() &&
                qobject_cast<DBRadioGroup*>(w->parentWidget()))
                continue;
            w->setEnabled(true);
            somenteLeitura(w, on);
        }
    }
}

}  // namespace framework
