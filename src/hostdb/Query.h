#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hostdb/Connection.h"
#include "hostdb/SqlParams.h"

namespace hostdb {

// A statement with named parameters, read forward row by row. The prepared
// statement is kept between runs, so running it again with new values is cheap.
class Query {
  public:
    explicit Query(Connection& connection, std::string sql = {});
    ~Query();
    Query(Query&&) noexcept;

    void setSql(std::string sql);
    const std::string& sql() const { return sql_; }
    Connection& connection() const { return *conn_; }

    // Binds a value to every occurrence of :name; a name not in the SQL is an error.
    Query& bind(const std::string& name, const Value& value);
    bool hasParam(const std::string& name) const;
    const std::vector<std::string>& paramNames();  // upper-case, in order of appearance

    void open();  // runs a SELECT and stands on its first row (eof() when none)
    bool eof() const { return eof_; }
    void next();
    void close();
    bool isOpen() const { return open_; }

    int fieldCount() const { return static_cast<int>(names_.size()); }
    const std::string& fieldName(int index) const { return names_.at(index); }
    int fieldIndex(const std::string& name) const;  // -1 when absent (case-insensitive)
    const Value& field(int index) const;
    const Value& field(const std::string& name) const;
    const std::vector<Value>& row() const;

    int64_t execute();  // runs a statement; returns the rows changed

  private:
    void prepare();
    void run();
    void fetch();

    Connection* conn_;
    std::string sql_;
    ParsedSql parsed_;
    std::unique_ptr<Statement> stmt_;
    std::map<int, Value> binds_;
    std::vector<std::string> names_;
    std::vector<std::string> upperNames_;
    // The current row's values are read from the statement when first asked
    // for: a caller that reads three of twelve columns pays for three.
    mutable std::vector<Value> row_;
    mutable std::vector<char> have_;
    bool open_ = false;
    bool eof_ = true;
};

}  // namespace hostdb
