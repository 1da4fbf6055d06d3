#pragma once
#include <QAbstractTableModel>
#include <QColor>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hostdb/Dataset.h"

namespace framework {

struct GridColumn {
    std::string field;
    QString caption;        // the field name when empty
    QString displayFormat;  // ",0.00" ...
    bool readOnly = false;
    int width = 0;  // pixels; 0 leaves the view's default
};

// How a row is drawn (a rule of the window decides, e.g. totals in bold).
struct RowStyle {
    bool bold = false;
    QColor foreground;
    QColor background;
};

// One table model over a Dataset: rows are the dataset's rows (a record being
// inserted shows at the cursor), columns are the given fields or all of them.
class DatasetTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit DatasetTableModel(QObject* parent = nullptr);
    ~DatasetTableModel() override;

    void setDataset(hostdb::Dataset* dataset);
    hostdb::Dataset* dataset() const { return alive() ? ds_ : nullptr; }
    void setColumns(std::vector<GridColumn> columns);
    const std::vector<GridColumn>& columns() const;  // the fields shown
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool readOnly() const { return readOnly_; }
    std::function<RowStyle(int row)> rowStyle;
    // How one cell is drawn, when a rule looks at a single column; it wins over
    // rowStyle.
    std::function<RowStyle(int row, const std::string& field)> cellStyle;
    // A column worked out from the row instead of read from the dataset: the
    // column's field only names it; shown and exported like the others.
    void setCalculated(const std::string& field, std::function<hostdb::Value(int row)> fn);

    hostdb::Value valueAt(int row, const std::string& field) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  signals:
    void currentRowChanged(int row);

  private:
    RowStyle styleOf(int row, const std::string& field) const;
    bool alive() const { return ds_ && !token_.expired(); }
    bool open() const { return alive() && ds_->isOpen(); }
    void onEvent(hostdb::DataEvent e);
    void detach();
    void reset();

    hostdb::Dataset* ds_ = nullptr;
    int listener_ = 0;
    std::weak_ptr<int> token_;
    std::vector<GridColumn> given_;
    std::vector<GridColumn> shown_;
    std::map<std::string, std::function<hostdb::Value(int row)>> calculated_;
    bool readOnly_ = false;
    int rows_ = 0;
    bool writing_ = false;
};

}  // namespace framework
