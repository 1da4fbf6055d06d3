#pragma once

class QWidget;

namespace framework {

// Read-only without looking disabled: the control keeps its normal text
// colour and can still be read, selected and copied, but takes no change.
// Edits become read-only; a lookup combo opens no list and ignores keys and
// the wheel; check boxes and radio buttons (alone or in a group) ignore the
// mouse and the keyboard. Off gives the control back its input.
void somenteLeitura(QWidget* controle, bool on);
bool ehSomenteLeitura(const QWidget* controle);

}  // namespace framework
