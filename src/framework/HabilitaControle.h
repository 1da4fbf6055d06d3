#pragma once

class QWidget;

namespace framework {

// Switches an edit between the editable look (white, enabled, in the tab
// order) and the read-only look (window colour, read-only). Acts only on the
// plain edit classes themselves (line edit, memo, the data-aware edits, date
// and number edits, the combo and the lookup combo); a subclass is left alone.
void HabilitaControle(QWidget* control, bool on);
void HabilitaControle(QWidget* control, int on);

}  // namespace framework
