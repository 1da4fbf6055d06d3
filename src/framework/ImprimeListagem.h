#pragma once
#include <QString>

namespace framework {

class DBGrid;

// The list windows' print button: the grid's listing, titled, in the preview.
void imprimeListagem(DBGrid* grid, const QString& titulo);
// Puts it behind the print button of every list window.
void instalaImprimeListagem();

}  // namespace framework
