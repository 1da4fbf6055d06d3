/*
 * Presents a dataset to Qt views as a table. Dataset events reach onEvent(), which resets the
 * model, repaints the cells or just announces the current row; rows_ and shown_ hold the shape
 * last given to the views, while data() reads values on demand. Edits go the other way through
 * setData(), which brings the cursor to the row and into edit state before writing. Reads check
 * open(), as the dataset may be closed or gone while a view still asks.
 */
#include "framework/DatasetTableModel.h"

#include <QFont>

#include "framework/DisplayFormat.h"
#include "framework/Guard.h"
#include "hostdb/Date.h"

namespace framework {

DatasetTableModel::DatasetTableModel(QObject* parent) : QAbstractTableModel(parent) {}
DatasetTableModel::~DatasetTableModel() {
    detach();
}

void DatasetTableModel::detach() {
    // removeListener() must not be called on a destroyed dataset, hence the test on the token.
    if (alive()) ds_->removeListener(listener_);
    ds_ = nullptr;
    token_.reset();
}

void DatasetTableModel::setDataset(hostdb::Dataset* dataset) {
    beginResetModel();
    detach();
    ds_ = dataset;
    if (ds_) {
        // After this block the copy held by the listener is what keeps the token alive. When the
        // dataset goes and its listeners with it, token_ expires and alive() turns false without
        // ds_ being dereferenced.
        auto token = std::make_shared<int>(0);
        token_ = token;
        listener_ = ds_->addListener(
            [this, token](hostdb::DataEvent e, const std::string&) { onEvent(e); });
    }
    endResetModel();
    reset();
}

void DatasetTableModel::setColumns(std::vector<GridColumn> columns) {
    given_ = std::move(columns);
    reset();
}

const std::vector<GridColumn>& DatasetTableModel::columns() const {
    // Columns set by the window win; without them the dataset's fields are shown in field order.
    return given_.empty() ? shown_ : given_;
}

void DatasetTableModel::reset() {
    beginResetModel();
    // The count is cached because views must hear of a new row count through a reset; onEvent()
    // compares against it.
    rows_ = open() ? ds_->gridRowCount() : 0;
    shown_.clear();
    if (open())
        for (int i = 0; i < ds_->fieldCount(); ++i) {
            GridColumn c;
            c.field = ds_->fieldName(i);
            shown_.push_back(c);
        }
    endResetModel();
}

void DatasetTableModel::onEvent(hostdb::DataEvent e) {
    using E = hostdb::DataEvent;
    switch (e) {
        case E::Opened:
        case E::Closed:
        case E::RecordsChanged:
            reset();
            break;
        case E::StateChanged:
        case E::FieldChanged: {
            // A state change can alter the row count, since a record being inserted has its own
            // row: going from 5 to 6 needs a reset, while an equal count only needs a repaint.
            int now = open() ? ds_->gridRowCount() : 0;
            if (now != rows_) {
                reset();
            } else if (rows_ > 0 && !columns().empty()) {
                emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
            }
            break;
        }
        case E::Scrolled:
            break;
    }
    // Sent after any reset above, because a reset makes a view drop its current index.
    if (open() &&
        (e == E::Scrolled || e == E::Opened || e == E::RecordsChanged || e == E::StateChanged))
        emit currentRowChanged(ds_->recNo());
}

hostdb::Value DatasetTableModel::valueAt(int row, const std::string& field) const {
    if (!open() || row < 0 || row >= rows_) return {};
    // Looked up before the dataset, so a calculated column hides a field of the same name. The
    // function is called only with rows from 0 to rows_ - 1.
    if (auto it = calculated_.find(field); it != calculated_.end()) return it->second(row);
    int f = ds_->fieldIndex(field);
    return f < 0 ? hostdb::Value() : ds_->gridValue(row, f);
}

void DatasetTableModel::setCalculated(const std::string& field,
                                      std::function<hostdb::Value(int row)> fn) {
    calculated_[field] = std::move(fn);
}

int DatasetTableModel::rowCount(const QModelIndex& parent) const {
    // A table's cells have no children, so a valid parent gets 0.
    return parent.isValid() ? 0 : rows_;
}

int DatasetTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns().size());
}

RowStyle DatasetTableModel::styleOf(int row, const std::string& field) const {
    // Once set, cellStyle decides alone: rowStyle is not asked even when the cell's style comes
    // back plain.
    if (cellStyle) return cellStyle(row, field);
    return rowStyle ? rowStyle(row) : RowStyle{};
}

QVariant DatasetTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !open() || index.column() >= columnCount()) return {};
    const GridColumn& col = columns()[index.column()];
    switch (role) {
        case Qt::DisplayRole:
            return formatValue(valueAt(index.row(), col.field), col.displayFormat);
        case Qt::EditRole:
            // The editor gets the value without the column's display format, as its text comes
            // back to setData() for parsing.
            return formatValue(valueAt(index.row(), col.field));
        case Qt::ToolTipRole: {
            // The whole text of a cell its column is too narrow for.
            QString t = formatValue(valueAt(index.row(), col.field), col.displayFormat);
            return t.isEmpty() ? QVariant() : QVariant(t);
        }
        case Qt::TextAlignmentRole: {
            auto t = valueAt(index.row(), col.field).type();
            bool number = t == hostdb::Value::Type::Integer || t == hostdb::Value::Type::Floating;
            return QVariant::fromValue(Qt::AlignVCenter |
                                       (number ? Qt::AlignRight : Qt::AlignLeft));
        }
        case Qt::FontRole:
            if (styleOf(index.row(), col.field).bold) {
                QFont f;
                f.setBold(true);
                return f;
            }
            return {};
        case Qt::ForegroundRole: {
            QColor c = styleOf(index.row(), col.field).foreground;
            return c.isValid() ? QVariant(c) : QVariant();
        }
        case Qt::BackgroundRole: {
            QColor c = styleOf(index.row(), col.field).background;
            // An empty variant leaves the view's own colour in place.
            return c.isValid() ? QVariant(c) : QVariant();
        }
        default:
            return {};
    }
}

QVariant DatasetTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Row headers and other roles go to the base class, which numbers the rows from 1.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const GridColumn& col = columns()[section];
    return col.caption.isEmpty() ? QString::fromStdString(col.field) : col.caption;
}

Qt::ItemFlags DatasetTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Calculated columns stay out of editing, as they have no field to write to.
    if (index.isValid() && !readOnly_ && index.column() < columnCount() &&
        !columns()[index.column()].readOnly && !calculated_.count(columns()[index.column()].field))
        f |= Qt::ItemIsEditable;
    return f;
}

bool DatasetTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // writing_ turns away a nested call while the steps below run, since these can fire dataset
    // events that reach the views.
    if (role != Qt::EditRole || !open() || !index.isValid() || writing_) return false;
    std::string field = columns()[index.column()].field;
    writing_ = true;
    bool ok = runGuarded([&] {
        // edit() acts on the cursor's row, so the move comes first: with the cursor on 2, a change
        // in row 5 does moveTo(5), edit(), then the write. A cursor row already in Edit or Insert
        // is written directly.
        if (ds_->recNo() != index.row() || (ds_->state() != hostdb::DatasetState::Edit &&
                                            ds_->state() != hostdb::DatasetState::Insert)) {
            if (ds_->recNo() != index.row()) ds_->moveTo(index.row());
            ds_->edit();
        }
        QString text = value.toString();
        // The type of the value now in the field decides how the text is parsed. Empty text leaves
        // v null, so clearing a cell stores null.
        hostdb::Value old = ds_->value(field), v;
        if (!text.isEmpty()) {
            switch (old.type()) {
                case hostdb::Value::Type::Integer:
                case hostdb::Value::Type::Floating:
                    v = parseDecimal(text);
                    break;
                case hostdb::Value::Type::Date:
                    v = hostdb::Date::parseDmy(text.toStdString());
                    break;
                default:
                    v = text.toStdString();
            }
        }
        ds_->setValue(field, v);
    });
    writing_ = false;
    return ok;
}

}  // namespace framework
