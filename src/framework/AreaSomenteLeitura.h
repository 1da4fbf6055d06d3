#pragma once

class QWidget;

namespace framework {

// Makes every input inside a tab or window read-only without greying it
// (see somenteLeitura): edits, memos, lookup combos, check boxes, radio
// buttons, grids and grid panels; toolbar buttons that change data (tagged
// with a "Tag" property above 0) are disabled, other buttons keep working. Off gives everything
// back. Controls marked with the property "fixo" are left alone.
void areaSomenteLeitura(QWidget* area, bool on);

}  // namespace framework
