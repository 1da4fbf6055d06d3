/*
 * Keeps a table view's current cell and a dataset's current record together. A move in the view
 * goes through currentChanged to the dataset; a move in the dataset comes back through the model's
 * currentRowChanged to followDataset. Both share syncing_, which stops one from setting off the
 * other. Title clicks, double clicks and Enter go to optional callbacks, run through the guard.
 */
#include "framework/DBGrid.h"

#include <QHeaderView>
#include <QKeyEvent>

#include "framework/Guard.h"

namespace framework {

namespace {
constexpr int kLarguraMaxima = 380;
}  // namespace

DBGrid::DBGrid(QWidget* parent) : QTableView(parent), model_(new DatasetTableModel(this)) {
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsClickable(true);
    // Uses the setter so that the model and the view's edit triggers start in agreement.
    setReadOnly(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, guarded([this](int section) {
                if (OnTitleClick) OnTitleClick(section);
            }));
    connect(this, &QAbstractItemView::doubleClicked, this, guarded([this] {
                if (OnDblClick) OnDblClick();
            }));
    connect(model_, &DatasetTableModel::currentRowChanged, this, &DBGrid::followDataset);
    // Columns without a width of their own fit their texts (up to a limit;
    // a longer text shows whole in the cell's tooltip).
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        const auto& cols = model_->columns();
        for (int c = 0; c < static_cast<int>(cols.size()); ++c) {
            if (cols[c].width > 0) continue;
            resizeColumnToContents(c);
            // A column that would need 520 is held at 380; one that needs 200 keeps 200.
            if (columnWidth(c) > kLarguraMaxima) setColumnWidth(c, kLarguraMaxima);
        }
    });
}

void DBGrid::setColumns(std::vector<GridColumn> columns) {
    // The model takes the columns first, because a width can be set only on a column the header
    // already has. Columns without a width are left to the modelReset handler.
    model_->setColumns(std::move(columns));
    for (int c = 0; c < static_cast<int>(model_->columns().size()); ++c)
        if (model_->columns()[c].width > 0) setColumnWidth(c, model_->columns()[c].width);
}

void DBGrid::setReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    model_->setReadOnly(readOnly);
    setEditTriggers(readOnly
                        ? QAbstractItemView::NoEditTriggers
                        : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
}

// A column out of range gives an empty name; selectedField relies on this, as an invalid current
// index has column -1.
std::string DBGrid::columnField(int column) const {
    const auto& cols = model_->columns();
    return column >= 0 && column < static_cast<int>(cols.size()) ? cols[column].field
                                                                 : std::string();
}

std::string DBGrid::selectedField() const {
    return columnField(currentIndex().column());
}

void DBGrid::selectNextColumn() {
    int count = model_->columnCount();
    if (count == 0) return;
    int row = currentIndex().isValid() ? currentIndex().row() : 0;
    // -1 makes the first step land on column 0.
    int col = currentIndex().isValid() ? currentIndex().column() : -1;
    // With four columns, column 3 is followed by column 0 of the same row, or by 1 if 0 is hidden.
    // The step count ends the search after one round even when all columns are hidden.
    for (int step = 0; step < count; ++step) {
        col = (col + 1) % count;
        if (!isColumnHidden(col)) break;
    }
    setCurrentIndex(model_->index(row, col));
}

// Only records and shows the order; no rows are sorted here. A negative column hides the arrow.
void DBGrid::setSortState(int column, bool ascending) {
    sortedColumn_ = column;
    sortedAscending_ = ascending;
    horizontalHeader()->setSortIndicatorShown(column >= 0);
    horizontalHeader()->setSortIndicator(column,
                                         ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void DBGrid::followDataset(int row) {
    // While syncing_ is set, the move began in the view, which already stands on the right cell.
    if (syncing_ || row < 0 || row >= model_->rowCount()) return;
    syncing_ = true;
    // When the view has no current cell, the last column used is taken, or column 0 if the grid
    // now has fewer columns.
    int col = currentIndex().isValid() ? currentIndex().column() : lastColumn_;
    if (col >= model_->columnCount()) col = 0;
    setCurrentIndex(model_->index(row, col));
    syncing_ = false;
}

void DBGrid::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // An editable grid leaves Enter to the view. In a BaseForm with KeyPreview on, the default key
    // handler takes Enter first and moves the column, so OnEnterKey is not reached.
    if (enter && readOnly_ && OnEnterKey && event->modifiers() == Qt::NoModifier &&
        currentIndex().isValid()) {
        runGuarded([this] { OnEnterKey(); });
        return;
    }
    QTableView::keyPressEvent(event);
}

void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // Recorded before the early return, so moves made by followDataset count too.
    if (current.isValid()) lastColumn_ = current.column();
    hostdb::Dataset* ds = dataset();
    // A move within the same row changes only the column and leaves the dataset alone.
    if (syncing_ || !ds || !ds->isOpen() || !current.isValid() || current.row() == ds->recNo())
        return;
    syncing_ = true;
    // If the dataset does not move, the selection goes back to the record it stands on but keeps
    // the new column. syncing_ is still set, so this inner change does not call moveTo again.
    if (!runGuarded([&] { ds->moveTo(current.row()); }))
        setCurrentIndex(model_->index(ds->recNo(), current.column()));
    syncing_ = false;
}

}  // namespace framework
