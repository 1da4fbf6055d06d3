/*
 * Holds a query's rows in memory, lets one record at a time be edited, and later writes the
 * differences to the database. open() copies the rows and closes the query; edit() and insert()
 * then work on buffer_, which post() moves into rows_ and cancel() abandons. Each row carries its
 * original values and a status, and removed rows wait in deleted_, so applyUpdates() can choose a
 * statement per row. The cache stays pending until commitUpdates() accepts it or cancelUpdates()
 * undoes it. Listeners and the before/after events are told along the way.
 */
#include "hostdb/Dataset.h"

#include "hostdb/Errors.h"
#include "hostdb/Query.h"
#include "hostdb/SqlParams.h"

namespace hostdb {

namespace {
// The accessors return references, so the null they answer with must outlive the call.
const Value kNull;
}

Dataset::Dataset(Connection& connection, std::string sql)
    : conn_(&connection), sql_(std::move(sql)) {}
Dataset::~Dataset() = default;

void Dataset::setSql(std::string sql) {
    close();
    sql_ = std::move(sql);
}

// Names are stored in upper case, so lookups ignore case. A new value reaches the query at the
// next open(), not in rows already read.
void Dataset::setParam(const std::string& name, const Value& value) {
    params_[toUpper(name)] = value;
}

const Value& Dataset::param(const std::string& name) const {
    auto it = params_.find(toUpper(name));
    return it == params_.end() ? kNull : it->second;
}

void Dataset::setValidator(const std::string& field, Validator v) {
    validators_[toUpper(field)] = std::move(v);
}

int Dataset::addListener(Listener l) {
    listeners_[nextListener_] = std::move(l);
    return nextListener_++;
}
void Dataset::removeListener(int id) {
    listeners_.erase(id);
}

// Works on a copy of the list, so a listener removed by another during the round still hears this
// event.
void Dataset::notify(DataEvent e, const std::string& field) {
    // A listener may remove itself while being told.
    auto copy = listeners_;
    for (auto& [id, l] : copy) l(e, field);
}

void Dataset::setState(DatasetState s) {
    if (state_ == s) return;
    state_ = s;
    notify(DataEvent::StateChanged);
}

void Dataset::requireOpen() const {
    if (state_ == DatasetState::Inactive) throw UsageError("Operação inválida: consulta fechada");
}

// ---------------------------------------------------------------- opening

void Dataset::open() {
    if (isOpen()) return;
    // Runs before the query is built, so the handler can still change the SQL or the parameters.
    if (beforeOpen) beforeOpen(*this);
    Query q(*conn_, sql_);
    for (auto& name : q.paramNames()) {
        // A parameter that was never set is bound as null.
        auto it = params_.find(name);
        q.bind(name, it == params_.end() ? Value() : it->second);
    }
    q.open();
    std::vector<std::string> extra;
    for (size_t i = names_.size() > 0 ? 0 : 0; i < names_.size(); ++i)
        if (q.fieldIndex(names_[i]) < 0) extra.push_back(names_[i]);  // added fields survive reopen
    names_.clear();
    upper_.clear();
    for (int i = 0; i < q.fieldCount(); ++i) {
        names_.push_back(q.fieldName(i));
        upper_.push_back(toUpper(q.fieldName(i)));
    }
    for (auto& e : extra) {
        names_.push_back(e);
        upper_.push_back(toUpper(e));
    }
    rows_.clear();
    deleted_.clear();
    deletedAt_.clear();
    for (; !q.eof(); q.next()) {
        Row r;
        r.values = q.row();
        // The query returns no values for added fields; they start as null at the end of the row.
        r.values.resize(names_.size());
        r.original = r.values;
        rows_.push_back(std::move(r));
    }
    q.close();
    cur_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
    // Set directly rather than through setState(), so opening is announced as Opened without a
    // StateChanged.
    state_ = DatasetState::Browse;
    notify(DataEvent::Opened);
    if (afterOpen) afterOpen(*this);
    scrolled();
}

// A pending edit is dropped without post() or cancel(), along with the unapplied changes. The
// field names stay, which lets open() find the added fields and refresh() name its key.
void Dataset::close() {
    if (!isOpen()) return;
    rows_.clear();
    deleted_.clear();
    deletedAt_.clear();
    cur_ = -1;
    eof_ = bof_ = true;
    state_ = DatasetState::Inactive;
    notify(DataEvent::Closed);
}

void Dataset::refresh() {
    Value key;
    // Copied, not referenced, because close() destroys the row. If the key is gone after
    // reopening, locate() fails and the cursor stays on the first row.
    if (hasCurrent() && fieldCount() > 0) key = value(0);
    close();
    open();
    if (!key.isNull()) locate(names_[0], key);
}

void Dataset::addField(const std::string& name) {
    if (hasField(name)) return;
    names_.push_back(name);
    upper_.push_back(toUpper(name));
    // Rows already cached must grow too, since field indexes are used on their vectors; the buffer
    // and its flags follow, so a field can be added in the middle of an edit.
    for (auto& r : rows_) {
        r.values.resize(names_.size());
        r.original.resize(names_.size());
    }
    buffer_.values.resize(names_.size());
    buffer_.original.resize(names_.size());
    modified_.resize(names_.size());
}

// ---------------------------------------------------------------- fields

int Dataset::fieldIndex(const std::string& name) const {
    std::string up = toUpper(name);
    for (size_t i = 0; i < upper_.size(); ++i)
        if (upper_[i] == up) return static_cast<int>(i);
    return -1;
}

// While editing or inserting, the answer is the buffer, so readers see unsaved values. The pointer
// is null when no row is current.
const Dataset::Row* Dataset::currentRow() const {
    if (state_ == DatasetState::Edit || state_ == DatasetState::Insert) return &buffer_;
    if (cur_ < 0 || cur_ >= static_cast<int>(rows_.size())) return nullptr;
    return &rows_[cur_];
}

bool Dataset::hasCurrent() const {
    return isOpen() && currentRow() != nullptr;
}

// An index out of range or a missing row reads as null here, while the overload by name throws for
// an unknown field.
const Value& Dataset::value(int index) const {
    const Row* r = currentRow();
    if (!r || index < 0 || index >= static_cast<int>(r->values.size())) return kNull;
    return r->values[index];
}

const Value& Dataset::value(const std::string& name) const {
    int i = fieldIndex(name);
    if (i < 0) throw UsageError("Campo não encontrado: " + name);
    return value(i);
}

const Value& Dataset::oldValue(const std::string& name) const {
    int i = fieldIndex(name);
    if (i < 0) throw UsageError("Campo não encontrado: " + name);
    const Row* r = currentRow();
    return r ? r->original[i] : kNull;
}

// Speaks of the edit in progress: after post() it answers false even though the row still waits to
// be applied.
bool Dataset::isModified(const std::string& name) const {
    int i = fieldIndex(name);
    if (i < 0) throw UsageError("Campo não encontrado: " + name);
    if (state_ != DatasetState::Edit && state_ != DatasetState::Insert) return false;
    return i < static_cast<int>(modified_.size()) && modified_[i];
}

void Dataset::setValue(const std::string& name, const Value& v) {
    int i = fieldIndex(name);
    if (i < 0) throw UsageError("Campo não encontrado: " + name);
    if (state_ != DatasetState::Edit && state_ != DatasetState::Insert)
        throw UsageError("Consulta não está em modo de edição ou inserção");
    auto it = validators_.find(upper_[i]);
    // The validator runs before the buffer changes, so it can still read the old value, and
    // throwing from it leaves the field as it was.
    if (it != validators_.end()) it->second(*this, v);
    buffer_.values[i] = v;
    modified_[i] = true;
    notify(DataEvent::FieldChanged, names_[i]);
}

const Value& Dataset::valueAt(int row, int field) const {
    if (row == cur_ && (state_ == DatasetState::Edit || state_ == DatasetState::Insert))
        return buffer_.values.at(field);
    return rows_.at(row).values.at(field);
}

int Dataset::gridRowCount() const {
    return recordCount() + (state_ == DatasetState::Insert ? 1 : 0);
}

// With stored rows A, B, C and an insert at position 1, grid rows 0 to 3 show A, the buffer, B, C:
// row 2 is past the new record, so it reads stored row 1.
const Value& Dataset::gridValue(int row, int field) const {
    if (state_ == DatasetState::Insert) {
        if (row == cur_) return buffer_.values.at(field);
        if (row > cur_) --row;
        return rows_.at(row).values.at(field);
    }
    return valueAt(row, field);
}

// ---------------------------------------------------------------- cursor

void Dataset::checkBrowse() {
    requireOpen();
    // If post() throws, for instance from beforePost, the caller stops here and the cursor does
    // not move.
    if (state_ == DatasetState::Edit || state_ == DatasetState::Insert) post();
}

void Dataset::scrolled() {
    notify(DataEvent::Scrolled);
    if (afterScroll) afterScroll(*this);
}

void Dataset::moveTo(int index) {
    checkBrowse();
    if (rows_.empty()) {
        cur_ = -1;
        eof_ = bof_ = true;
        scrolled();
        return;
    }
    // The flags record an attempt to pass an end, while the cursor stays on a real row. With 3
    // rows and cur_ at 2, next() asks for index 3: eof_ becomes true and cur_ remains 2.
    bof_ = index < 0;
    eof_ = index >= static_cast<int>(rows_.size());
    if (index < 0) index = 0;
    if (index >= static_cast<int>(rows_.size())) index = static_cast<int>(rows_.size()) - 1;
    cur_ = index;
    scrolled();
}

void Dataset::first() {
    moveTo(0);
}
void Dataset::last() {
    moveTo(static_cast<int>(rows_.size()) - 1);
}
void Dataset::next() {
    moveTo(cur_ + 1);
}
void Dataset::prior() {
    moveTo(cur_ - 1);
}

// Scans from the top and stops at the first match. Without a match the cursor keeps its place, but
// a pending edit has been posted already.
bool Dataset::locate(const std::string& field, const Value& v) {
    checkBrowse();
    int f = fieldIndex(field);
    if (f < 0) throw UsageError("Campo não encontrado: " + field);
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].values[f].sameAs(v)) {
            moveTo(static_cast<int>(i));
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- record operations

void Dataset::insert() {
    checkBrowse();
    if (beforeInsert) beforeInsert(*this);
    buffer_ = Row{};
    buffer_.values.assign(names_.size(), Value());
    buffer_.original.assign(names_.size(), Value());
    buffer_.status = Status::Inserted;
    modified_.assign(names_.size(), false);
    // cur_ marks where the new record will go, ahead of the row now standing there; in an empty
    // set that is position 0.
    if (cur_ < 0) cur_ = 0;
    setState(DatasetState::Insert);
    if (afterInsert) afterInsert(*this);
}

void Dataset::append() {
    checkBrowse();
    // One past the last row, so insert() places the record at the end.
    cur_ = static_cast<int>(rows_.size());
    insert();
}

void Dataset::edit() {
    requireOpen();
    if (state_ == DatasetState::Edit || state_ == DatasetState::Insert) return;
    // With no row to edit, editing turns into inserting the first record.
    if (rows_.empty()) {
        insert();
        return;
    }
    if (beforeEdit) beforeEdit(*this);
    // The copy brings the original values and the status along, so oldValue() works during the
    // edit.
    buffer_ = rows_[cur_];
    modified_.assign(names_.size(), false);
    setState(DatasetState::Edit);
    if (afterEdit) afterEdit(*this);
}

void Dataset::post() {
    if (state_ != DatasetState::Edit && state_ != DatasetState::Insert) return;
    // The state is still Edit or Insert here, so the handler may call setValue(); if it throws,
    // the buffer stays open for correction.
    if (beforePost) beforePost(*this);
    if (state_ == DatasetState::Insert) {
        int at = cur_ < 0 ? 0 : std::min(cur_, static_cast<int>(rows_.size()));
        rows_.insert(rows_.begin() + at, buffer_);
        cur_ = at;
    } else {
        Row& r = rows_[cur_];
        bool changed = false;
        for (size_t i = 0; i < modified_.size(); ++i) changed = changed || modified_[i];
        r.values = buffer_.values;
        // A row still marked Inserted keeps that status when edited again, so applying it runs one
        // insert with the latest values. An edit that set no field leaves the row unmodified.
        if (changed && r.status == Status::Unmodified) r.status = Status::Modified;
    }
    modified_.assign(names_.size(), false);
    eof_ = bof_ = false;
    setState(DatasetState::Browse);
    notify(DataEvent::RecordsChanged);
    if (afterPost) afterPost(*this);
}

void Dataset::cancel() {
    if (state_ != DatasetState::Edit && state_ != DatasetState::Insert) return;
    if (beforeCancel) beforeCancel(*this);
    bool wasInsert = state_ == DatasetState::Insert;
    modified_.assign(names_.size(), false);
    // An abandoned append leaves cur_ past the end: with 3 rows it goes from 3 back to 2, and with
    // none it becomes -1.
    if (wasInsert && cur_ >= static_cast<int>(rows_.size()))
        cur_ = static_cast<int>(rows_.size()) - 1;
    setState(DatasetState::Browse);
    notify(DataEvent::RecordsChanged);
    if (afterCancel) afterCancel(*this);
}

void Dataset::remove() {
    requireOpen();
    if (state_ == DatasetState::Insert) {
        cancel();
        return;
    }
    if (state_ == DatasetState::Edit) cancel();
    if (cur_ < 0 || rows_.empty()) throw UsageError("Não há registro para excluir");
    if (beforeDelete) beforeDelete(*this);
    Row r = rows_[cur_];
    // A row that was never applied does not exist in the database, so dropping it from the cache
    // is enough.
    if (r.status != Status::Inserted) {
        deleted_.push_back(r);
        deletedAt_.push_back(cur_);
    }
    rows_.erase(rows_.begin() + cur_);
    // The cursor now stands on the row that followed, or on the new last one; -1 when none is
    // left.
    if (cur_ >= static_cast<int>(rows_.size())) cur_ = static_cast<int>(rows_.size()) - 1;
    eof_ = bof_ = rows_.empty();
    notify(DataEvent::RecordsChanged);
    if (afterDelete) afterDelete(*this);
    scrolled();
}

// ---------------------------------------------------------------- cached updates

bool Dataset::updatesPending() const {
    if (!deleted_.empty()) return true;
    for (auto& r : rows_)
        if (r.status != Status::Unmodified) return true;
    return false;
}

void Dataset::applyRow(const std::string& sql, const std::vector<Value>& cur,
                       const std::vector<Value>& old, bool requireRow) {
    if (sql.empty() || isOnlyComments(sql)) return;
    Query q(*conn_, sql);
    for (const auto& name : q.paramNames()) {
        // OLD_ID takes the original value of field ID, and ID the current one.
        bool isOld = name.rfind("OLD_", 0) == 0;
        int f = fieldIndex(isOld ? name.substr(4) : name);
        if (f < 0 && isOld) f = fieldIndex(name);  // a field really named OLD_...
        if (f < 0) throw UsageError("Parâmetro sem campo correspondente: " + name);
        q.bind(name, isOld ? old[f] : cur[f]);
    }
    // Throwing here leaves applyUpdates() before its commit, so a transaction it owns is rolled
    // back.
    if (q.execute() == 0 && requireRow)
        throw DatabaseError(
            "Registro não encontrado para gravação: foi alterado ou excluído por outro usuário.",
            "ROW_NOT_FOUND");
}

// Row statuses are not touched, so a second call without commitUpdates() between them would run
// the same statements again.
void Dataset::applyUpdates() {
    requireOpen();
    if (state_ == DatasetState::Edit || state_ == DatasetState::Insert) post();
    if (!updatesPending()) return;
    TransactionScope t(*conn_);
    // Deletes go first, so a key freed by a removed row can be used again by an inserted one. They
    // bind original values even for plain names, since unsaved edits must not change which row is
    // found.
    for (auto& r : deleted_)
        applyRow(update_.deleteSql, r.original, r.original, update_.requireRow);
    for (auto& r : rows_) {
        if (r.status == Status::Modified)
            applyRow(update_.modifySql, r.values, r.original, update_.requireRow);
        else if (r.status == Status::Inserted)
            applyRow(update_.insertSql, r.values, r.original, false);
    }
    t.commit();
}

// Makes the current values the new originals. Call it once the transaction holding the changes is
// committed: after this there is nothing left to retry.
void Dataset::commitUpdates() {
    for (auto& r : rows_) {
        r.original = r.values;
        r.status = Status::Unmodified;
    }
    deleted_.clear();
    deletedAt_.clear();
}

void Dataset::cancelUpdates() {
    if (state_ == DatasetState::Edit || state_ == DatasetState::Insert) cancel();
    std::vector<Row> kept;
    for (auto& r : rows_) {
        if (r.status == Status::Inserted) continue;
        r.values = r.original;
        r.status = Status::Unmodified;
        kept.push_back(r);
    }
    // Put deleted rows back where they stood, latest deletion last.
    for (size_t i = deleted_.size(); i-- > 0;) {
        // Each position was taken after the earlier deletions, so they are undone in reverse.
        // Removing A and then B from A, B, C records 0 and 0; putting B back at 0 and then A at 0
        // gives A, B, C.
        int at = std::min(deletedAt_[i], static_cast<int>(kept.size()));
        kept.insert(kept.begin() + at, deleted_[i]);
    }
    rows_ = std::move(kept);
    deleted_.clear();
    deletedAt_.clear();
    if (cur_ >= static_cast<int>(rows_.size())) cur_ = static_cast<int>(rows_.size()) - 1;
    if (cur_ < 0 && !rows_.empty()) cur_ = 0;
    eof_ = bof_ = rows_.empty();
    notify(DataEvent::RecordsChanged);
    scrolled();
}

}  // namespace hostdb
