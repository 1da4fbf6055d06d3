#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hostdb/Connection.h"

namespace hostdb {

enum class DatasetState { Inactive, Browse, Edit, Insert };

// Statements that write a cached row back: ":FIELD" is the row's current value,
// ":OLD_FIELD" the value it had when read. A statement holding only comments
// writes nothing (rows are still cached), which windows use for scratch grids.
struct UpdateObject {
    std::string modifySql;
    std::string insertSql;
    std::string deleteSql;
    // A modify or delete that finds no row means someone else changed or removed
    // it: report it instead of losing the user's change silently.
    bool requireRow = true;
};

// What a data-aware control hears from its dataset.
enum class DataEvent { Opened, Closed, Scrolled, StateChanged, FieldChanged, RecordsChanged };

// The record set behind every window: rows read by a query, edited in memory
// (cached updates) and written through an update object inside a transaction.
class Dataset {
  public:
    explicit Dataset(Connection& connection, std::string sql = {});
    ~Dataset();

    Connection& connection() const { return *conn_; }
    void setSql(std::string sql);  // closes the dataset
    const std::string& sql() const { return sql_; }
    void setParam(const std::string& name, const Value& value);
    const Value& param(const std::string& name) const;
    void setUpdateObject(UpdateObject upd) { update_ = std::move(upd); }
    const UpdateObject& updateObject() const { return update_; }

    // --- opening
    void open();
    void close();
    void refresh();  // reopen and stand on the same key (first field) when it is still there
    bool isOpen() const { return state_ != DatasetState::Inactive; }
    DatasetState state() const { return state_; }

    // --- fields of the current record (the edit buffer while editing)
    int fieldCount() const { return static_cast<int>(names_.size()); }
    const std::string& fieldName(int index) const { return names_.at(index); }
    int fieldIndex(const std::string& name) const;  // -1 when absent
    bool hasField(const std::string& name) const { return fieldIndex(name) >= 0; }
    const Value& value(const std::string& name) const;
    const Value& value(int index) const;
    const Value& oldValue(const std::string& name) const;        // as read from the database
    bool isModified(const std::string& name) const;              // changed in the pending edit
    void setValue(const std::string& name, const Value& value);  // only in edit / insert
    // Adds a field the query does not return (kept in the cache, not in the table).
    void addField(const std::string& name);

    // --- cursor
    int recordCount() const { return static_cast<int>(rows_.size()); }
    bool isEmpty() const { return rows_.empty() && state_ != DatasetState::Insert; }
    bool hasCurrent() const;
    int recNo() const { return cur_; }  // 0-based; -1 when none
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    void first();
    void last();
    void next();
    void prior();
    void moveTo(int index);
    bool locate(const std::string& field, const Value& value);
    // A value of any row without moving (grids).
    const Value& valueAt(int row, int field) const;
    // Rows as a grid shows them: while inserting, the new record stands at recNo()
    // and the stored rows from there on move one down.
    int gridRowCount() const;
    const Value& gridValue(int row, int field) const;

    // --- record operations
    void insert();
    void append();
    void edit();
    void post();
    void cancel();
    void remove();  // delete of the current record

    // --- cached updates
    bool updatesPending() const;
    // Writes the cache through the update object: inside the connection's open
    // transaction when there is one, else in its own (all or nothing). The cache
    // is kept until commitUpdates(), so a failed apply can be retried.
    void applyUpdates();
    void commitUpdates();  // forget what was applied
    void cancelUpdates();  // drop every pending change

    // --- events; throwing Abort from a "before" event stops the action silently
    using Event = std::function<void(Dataset&)>;
    Event beforeOpen, afterOpen, beforeInsert, afterInsert, beforeEdit, afterEdit, beforePost,
        afterPost, beforeCancel, afterCancel, beforeDelete, afterDelete, afterScroll;
    using Validator = std::function<void(Dataset&, const Value& newValue)>;
    void setValidator(const std::string& field, Validator v);

    using Listener = std::function<void(DataEvent, const std::string& field)>;
    int addListener(Listener l);
    void removeListener(int id);

  private:
    enum class Status { Unmodified, Modified, Inserted };
    struct Row {
        std::vector<Value> values;
        std::vector<Value> original;
        Status status = Status::Unmodified;
    };
    void checkBrowse();  // posts a pending edit before the cursor moves
    void requireOpen() const;
    void setState(DatasetState s);
    void notify(DataEvent e, const std::string& field = {});
    void scrolled();
    void applyRow(const std::string& sql, const std::vector<Value>& cur,
                  const std::vector<Value>& old, bool requireRow);
    const Row* currentRow() const;

    Connection* conn_;
    std::string sql_;
    std::map<std::string, Value> params_;
    UpdateObject update_;
    std::vector<std::string> names_, upper_;
    std::vector<Row> rows_;
    std::vector<Row> deleted_;
    std::vector<int> deletedAt_;
    Row buffer_;
    std::vector<bool> modified_;
    int cur_ = -1;
    bool eof_ = true, bof_ = true;
    DatasetState state_ = DatasetState::Inactive;
    std::map<std::string, Validator> validators_;
    std::map<int, Listener> listeners_;
    int nextListener_ = 1;
};

}  // namespace hostdb
