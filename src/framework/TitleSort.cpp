/*
 * Rewrites the dataset's current SQL with the column's field as its order, reopens it and then
 * marks the sorted column; a column without a field leaves everything as it was.
 */
#include "framework/TitleSort.h"

#include "framework/DBGrid.h"
#include "framework/WaitCursor.h"

namespace framework {

void ordenaGradePorTitulo(DBGrid* grid, int column, WhereMarkerRule rule,
                          const std::string& direction) {
    if (!grid || !grid->dataset()) return;
    WaitCursor wait;
    std::string field = grid->columnField(column);
    if (field.empty()) return;
    hostdb::Dataset* ds = grid->dataset();
    ds->setSql(sqlOrderedBy(ds->connection().backend(), ds->sql(), field, rule, direction));
    ds->open();
    // Only the exact text "DESC" marks a descending sort; an empty direction counts as ascending.
    grid->setSortState(column, direction != "DESC");
}

}  // namespace framework
