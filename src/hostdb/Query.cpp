/*
 * Runs SQL with named parameters on a connection's numbered statements. setSql translates the
 * names, the statement is prepared on the first run, and each run resets it and binds the values
 * again. open() steps onto the first row, next() moves on, and column values are fetched when
 * asked for. The Query keeps a pointer to its Connection, which must outlive it.
 * Connection::execute and scalar are one-shot uses of the same path.
 */
#include "hostdb/Query.h"

#include "hostdb/Errors.h"

namespace hostdb {

Query::Query(Connection& connection, std::string sql) : conn_(&connection) {
    setSql(std::move(sql));
}
Query::~Query() = default;
Query::Query(Query&&) noexcept = default;

void Query::setSql(std::string sql) {
    close();
    stmt_.reset();
    // Bound values are keyed by parameter number, which means nothing in another text.
    binds_.clear();
    sql_ = std::move(sql);
    parsed_ = parseNamedParams(sql_, [this](int n) { return conn_->placeholder(n); });
}

bool Query::hasParam(const std::string& name) const {
    return parsed_.numberOf(name) != 0;
}
const std::vector<std::string>& Query::paramNames() {
    return parsed_.names;
}

Query& Query::bind(const std::string& name, const Value& value) {
    int n = parsed_.numberOf(name);
    if (n == 0) throw UsageError("Parâmetro não encontrado: " + name);
    // The value stays for later runs until it is bound again or the SQL changes.
    binds_[n] = value;
    return *this;
}

void Query::prepare() {
    if (!stmt_) stmt_ = conn_->prepareRaw(parsed_.text);
}

void Query::run() {
    prepare();
    stmt_->reset();
    for (size_t i = 1; i <= parsed_.names.size(); ++i) {
        auto it = binds_.find(static_cast<int>(i));
        // A parameter without a value gets a default Value(), so nothing bound directly on the
        // statement carries over.
        stmt_->bind(static_cast<int>(i), it == binds_.end() ? Value() : it->second);
    }
}

void Query::open() {
    close();
    run();
    open_ = true;
    // The first step is taken here, so eof() is already right when open() returns. Column names
    // are collected even when there is no row.
    eof_ = !stmt_->step();
    int n = stmt_->columnCount();
    names_.clear();
    upperNames_.clear();
    for (int i = 0; i < n; ++i) {
        names_.push_back(stmt_->columnName(i));
        upperNames_.push_back(toUpper(names_.back()));
    }
    fetch();
}

void Query::fetch() {
    // Clearing the flags is enough: old values may remain in row_, but field() reads a column
    // again while its flag is 0.
    have_.assign(eof_ ? 0 : names_.size(), 0);
    row_.resize(have_.size());
}

void Query::next() {
    if (!open_ || eof_) return;
    eof_ = !stmt_->step();
    fetch();
}

void Query::close() {
    if (open_ && stmt_) stmt_->reset();
    open_ = false;
    eof_ = true;
    row_.clear();
    have_.clear();
}

int Query::fieldIndex(const std::string& name) const {
    std::string up = toUpper(name);
    for (size_t i = 0; i < upperNames_.size(); ++i)
        if (upperNames_[i] == up) return static_cast<int>(i);
    return -1;
}

const Value& Query::field(int index) const {
    if (eof_) throw UsageError("Consulta sem registro corrente");
    // at() throws on an index out of range, which guards the unchecked accesses below. The
    // reference returned refers to the current row's slot, so copy the value before moving on.
    if (!have_.at(index)) {
        row_[index] = stmt_->column(index);
        have_[index] = 1;
    }
    return row_[index];
}

const std::vector<Value>& Query::row() const {
    if (!eof_)
        for (size_t i = 0; i < row_.size(); ++i) field(static_cast<int>(i));
    return row_;
}

const Value& Query::field(const std::string& name) const {
    int i = fieldIndex(name);
    if (i < 0) throw UsageError("Campo não encontrado: " + name);
    return field(i);
}

int64_t Query::execute() {
    close();
    run();
    // Rows returned by the statement are stepped over so that it runs to its end.
    while (stmt_->step()) {
    }
    int64_t n = stmt_->rowsAffected();
    stmt_->reset();
    return n;
}

int64_t Connection::execute(const std::string& sql,
                            const std::vector<std::pair<std::string, Value>>& params) {
    Query q(*this, sql);
    for (auto& [k, v] : params) q.bind(k, v);
    return q.execute();
}

Value Connection::scalar(const std::string& sql,
                         const std::vector<std::pair<std::string, Value>>& params) {
    Query q(*this, sql);
    for (auto& [k, v] : params) q.bind(k, v);
    q.open();
    // The value is copied out before q goes away.
    return q.eof() || q.fieldCount() == 0 ? Value() : q.field(0);
}

}  // namespace hostdb
