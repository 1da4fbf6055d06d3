#pragma once
#include <string>

#include "framework/SqlMarkers.h"

namespace framework {

class DBGrid;

// Reopens the grid's dataset ordered by the clicked column, under the wait
// cursor (restored also after an error). A non-empty direction is added after
// the field name.
void ordenaGradePorTitulo(DBGrid* grid, int column, WhereMarkerRule rule,
                          const std::string& direction = {});

}  // namespace framework
