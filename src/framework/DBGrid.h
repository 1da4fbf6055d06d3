#pragma once
#include <QTableView>
#include <functional>

#include "framework/DatasetTableModel.h"

namespace framework {

// Data grid over a Dataset: the current row follows the dataset's cursor and
// moves it; titles can be clicked; ReadOnly blocks editing.
class DBGrid : public QTableView {
    Q_OBJECT
  public:
    explicit DBGrid(QWidget* parent = nullptr);

    DatasetTableModel* dataModel() const { return model_; }
    void setDataset(hostdb::Dataset* dataset) { model_->setDataset(dataset); }
    hostdb::Dataset* dataset() const { return model_->dataset(); }
    void setColumns(std::vector<GridColumn> columns);

    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly);

    // Field of a column / of the current column ("" when none).
    std::string columnField(int column) const;
    std::string selectedField() const;
    // Enter in a grid: one column to the right, from the last back to the first.
    void selectNextColumn();

    // Sort state shown in the title (the window's sorting handler keeps it).
    int sortedColumn() const { return sortedColumn_; }
    bool sortedAscending() const { return sortedAscending_; }
    void setSortState(int column, bool ascending);

    std::function<void(int column)> OnTitleClick;
    std::function<void()> OnDblClick;
    // Enter on a row of a read-only grid (a list opens the row with it).
    std::function<void()> OnEnterKey;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

  private:
    void followDataset(int row);
    DatasetTableModel* model_;
    bool readOnly_ = false;
    bool syncing_ = false;
    int lastColumn_ = 0;  // kept across a reopen of the dataset
    int sortedColumn_ = -1;
    bool sortedAscending_ = true;
};

}  // namespace framework
