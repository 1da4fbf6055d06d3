#include "hostdb/sqlite/SqliteConnection.h"

#include <fcntl.h>
#include <unistd.h>

#include <sqlite3.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "hostdb/Errors.h"
#include "hostdb/SqlParams.h"

namespace hostdb {

void throwSqliteError(sqlite3* db, int rc) {
    int ext = db ? sqlite3_extended_errcode(db) : rc;
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    throw DatabaseError(text, "SQLITE_" + std::to_string(ext), ext);
}

namespace {

class SqliteStatement : public Statement {
  public:
    SqliteStatement(sqlite3* db, const std::string& sql) : db_(db) {
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()),
                                    SQLITE_PREPARE_PERSISTENT, &stmt_, &tail);
        if (rc != SQLITE_OK) throwSqliteError(db, rc);
        if (tail && *tail) {
            // Only trailing blanks, comments or a final ';' may follow one statement.
            std::string rest(tail);
            while (!rest.empty() &&
                   (rest.back() == ';' || std::isspace(static_cast<unsigned char>(rest.back()))))
                rest.pop_back();
            if (!rest.empty() && rest.front() == ';') rest.erase(0, 1);
            if (!isOnlyComments(rest)) {
                sqlite3_finalize(stmt_);
                throw UsageError("Mais de um comando SQL em uma consulta");
            }
        }
    }
    ~SqliteStatement() override { sqlite3_finalize(stmt_); }

    void bind(int n, const Value& v) override {
        if (!stmt_) return;
        int rc = SQLITE_OK;
        switch (v.type()) {
            case Value::Type::Null:
                rc = sqlite3_bind_null(stmt_, n);
                break;
            case Value::Type::Integer:
                rc = sqlite3_bind_int64(stmt_, n, v.asInt());
                break;
            case Value::Type::Floating:
                rc = sqlite3_bind_double(stmt_, n, v.asDouble());
                break;
            case Value::Type::Text: {
                std::string s = v.asString();
                rc = sqlite3_bind_text64(stmt_, n, s.data(), s.size(), SQLITE_TRANSIENT,
                                         SQLITE_UTF8);
                break;
            }
            case Value::Type::Date: {
                std::string s = v.asDate().toIso();
                rc = sqlite3_bind_text(stmt_, n, s.c_str(), -1, SQLITE_TRANSIENT);
                break;
            }
            case Value::Type::DateTime: {
                std::string s = v.asDateTime().toIso();
                rc = sqlite3_bind_text(stmt_, n, s.c_str(), -1, SQLITE_TRANSIENT);
                break;
            }
            case Value::Type::Blob: {
                const auto& b = v.asBlob().bytes;
                rc = b.empty()
                         ? sqlite3_bind_zeroblob(stmt_, n, 0)
                         : sqlite3_bind_blob64(stmt_, n, b.data(), b.size(), SQLITE_TRANSIENT);
                break;
            }
        }
        if (rc != SQLITE_OK) throwSqliteError(db_, rc);
    }

    bool step() override {
        if (!stmt_ || done_) return false;
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        done_ = true;
        if (rc == SQLITE_DONE) {
            changes_ = sqlite3_changes64(db_);
            return false;
        }
        int ext = sqlite3_extended_errcode(db_);
        std::string text = sqlite3_errmsg(db_);
        sqlite3_reset(stmt_);
        throw DatabaseError(text, "SQLITE_" + std::to_string(ext), ext);
    }

    int columnCount() const override { return stmt_ ? sqlite3_column_count(stmt_) : 0; }
    std::string columnName(int i) const override { return sqlite3_column_name(stmt_, i); }

    Value column(int i) const override {
        switch (sqlite3_column_type(stmt_, i)) {
            case SQLITE_NULL:
                return Value();
            case SQLITE_INTEGER:
                return Value(static_cast<int64_t>(sqlite3_column_int64(stmt_, i)));
            case SQLITE_FLOAT:
                return Value(sqlite3_column_double(stmt_, i));
            case SQLITE_BLOB: {
                auto p = static_cast<const unsigned char*>(sqlite3_column_blob(stmt_, i));
                int n = sqlite3_column_bytes(stmt_, i);
                return Value(Blob{std::vector<unsigned char>(p, p + n)});
            }
            default: {
                auto p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
                std::string s(p, sqlite3_column_bytes(stmt_, i));
                // Columns declared as dates hold ISO text; hand them out as dates.
                try {
                    switch (declared(i)) {
                        case Declared::Date:
                            return Value(Date::parseIso(s));
                        case Declared::DateTime:
                            return Value(DateTime::parseIso(s));
                        case Declared::Other:
                            break;
                    }
                } catch (const UsageError&) {
                }
                return Value(std::move(s));
            }
        }
    }

    int64_t rowsAffected() const override { return changes_; }
    void reset() override {
        if (stmt_) {
            sqlite3_reset(stmt_);
            sqlite3_clear_bindings(stmt_);
        }
        done_ = false;
        changes_ = 0;
    }

  private:
    enum class Declared : char { Other, Date, DateTime };
    // The declared type of a result column, looked up once per statement
    // rather than for every value read.
    Declared declared(int i) const {
        if (declared_.empty()) {
            const int n = sqlite3_column_count(stmt_);
            declared_.resize(n, Declared::Other);
            for (int k = 0; k < n; ++k) {
                const char* decl = sqlite3_column_decltype(stmt_, k);
                if (!decl) continue;
                std::string d = toUpper(decl);
                if (d == "DATE") declared_[k] = Declared::Date;
                if (d == "TIMESTAMP" || d == "DATETIME") declared_[k] = Declared::DateTime;
            }
        }
        return i < static_cast<int>(declared_.size()) ? declared_[i] : Declared::Other;
    }

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    mutable std::vector<Declared> declared_;
    bool done_ = false;
    int64_t changes_ = 0;
};

Value fromSqlite(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_NULL:
            return Value();
        case SQLITE_INTEGER:
            return Value(static_cast<int64_t>(sqlite3_value_int64(v)));
        case SQLITE_FLOAT:
            return Value(sqlite3_value_double(v));
        case SQLITE_BLOB: {
            auto p = static_cast<const unsigned char*>(sqlite3_value_blob(v));
            return Value(Blob{std::vector<unsigned char>(p, p + sqlite3_value_bytes(v))});
        }
        default:
            return Value(std::string(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                     sqlite3_value_bytes(v)));
    }
}

void toSqlite(sqlite3_context* ctx, const Value& v) {
    switch (v.type()) {
        case Value::Type::Null:
            sqlite3_result_null(ctx);
            break;
        case Value::Type::Integer:
            sqlite3_result_int64(ctx, v.asInt());
            break;
        case Value::Type::Floating:
            sqlite3_result_double(ctx, v.asDouble());
            break;
        case Value::Type::Blob: {
            const auto& b = v.asBlob().bytes;
            sqlite3_result_blob64(ctx, b.data(), b.size(), SQLITE_TRANSIENT);
            break;
        }
        case Value::Type::Date:
            sqlite3_result_text(ctx, v.asDate().toIso().c_str(), -1, SQLITE_TRANSIENT);
            break;
        case Value::Type::DateTime:
            sqlite3_result_text(ctx, v.asDateTime().toIso().c_str(), -1, SQLITE_TRANSIENT);
            break;
        default: {
            std::string s = v.asString();
            sqlite3_result_text64(ctx, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        }
    }
}

void callFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    auto* fn = static_cast<SqlFunction*>(sqlite3_user_data(ctx));
    // Called for every row (millions in a large book): the argument lists are
    // kept from call to call, one per depth, since a function may run
    // statements that call functions in turn (a deque: growing it leaves the
    // outer calls' lists where they are).
    thread_local std::deque<std::vector<Value>> lists;
    thread_local size_t depth = 0;
    if (lists.size() <= depth) lists.resize(depth + 1);
    struct Level {
        size_t& d;
        explicit Level(size_t& depth) : d(depth) { ++d; }
        ~Level() { --d; }
    } level(depth);
    std::vector<Value>& args = lists[depth - 1];
    try {
        args.clear();
        for (int i = 0; i < argc; ++i) args.push_back(fromSqlite(argv[i]));
        toSqlite(ctx, (*fn)(args));
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    } catch (...) {
        sqlite3_result_error(ctx, "erro na função", -1);
    }
}

}  // namespace

SqliteConnection::SqliteConnection(const std::string& path, SqliteOptions options) : path_(path) {
    // A session is never used by two threads at once (a second session is
    // opened for each thread), so SQLite's own locks only cost: they took a
    // mutex round every column read, 6 % of a large ECD. The memory
    // statistics need a global lock on every allocation; nothing reads them.
    // The setting is refused once SQLite is in use, which leaves its default.
    static std::once_flag configured;
    std::call_once(configured, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
    int flags = (options.readOnly
                     ? SQLITE_OPEN_READONLY
                     : SQLITE_OPEN_READWRITE | (options.createIfMissing ? SQLITE_OPEN_CREATE : 0)) |
                SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
    int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        std::string text = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        db_ = nullptr;
        throw DatabaseError(text + ": " + path, "SQLITE_" + std::to_string(rc), rc);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, options.busyTimeoutMs);
    if (options.readOnly) return;
    executeScript(
        "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON; PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS KALVO_SEQUENCE (NAME TEXT PRIMARY KEY, VALUE INTEGER NOT "
        "NULL);");
}

SqliteConnection::~SqliteConnection() {
    sqlite3_close_v2(db_);
}

void SqliteConnection::interrupt() {
    sqlite3_interrupt(db_);
}

std::unique_ptr<Connection> SqliteConnection::openReader() const {
    // An in-memory or temporary database exists only in this connection.
    if (path_.empty() || path_ == ":memory:" || path_.rfind("file::memory:", 0) == 0 ||
        path_.find("mode=memory") != std::string::npos)
        return nullptr;
    SqliteOptions o;
    o.createIfMissing = false;
    auto reader = std::make_unique<SqliteConnection>(path_, o);
    reader->session() = session();
    return reader;
}

std::vector<std::string> SqliteConnection::databaseFiles() const {
    const char* file = db_ ? sqlite3_db_filename(db_, "main") : nullptr;
    if (!file || !*file) return {};  // in memory
    return {file};
}

void SqliteConnection::startSnapshot() {
    if (inTransaction()) throw UsageError("Já existe uma transação aberta");
    // A deferred transaction takes its snapshot at its first read and no
    // write lock: postings of other sessions go on meanwhile.
    executeScript("BEGIN DEFERRED; SELECT COUNT(*) FROM sqlite_master");
}

bool SqliteConnection::startSharedSnapshot(Connection& reader) {
    auto* other = dynamic_cast<SqliteConnection*>(&reader);
    if (!other || other->inTransaction() || inTransaction()) return false;
    // Two connections cannot share a snapshot. The reader's is taken between
    // two reads of this session's data_version, which changes whenever
    // another connection commits: equal values prove nothing was committed
    // between the two, so both snapshots see the same state.
    auto dataVersion = [this] { return scalar("PRAGMA data_version").asInt(); };
    for (int attempt = 0; attempt < 5; ++attempt) {
        startSnapshot();
        const int64_t before = dataVersion();
        rollback();
        other->startSnapshot();
        startSnapshot();
        if (dataVersion() == before) return true;
        rollback();
        other->rollback();
    }
    return false;
}

namespace {
// An open-file-description lock on a byte of the database file far beyond
// SQLite's own lock bytes: held per session (two in one process exclude each
// other too) and dropped by the system if the process dies.
class FileMark {
  public:
    FileMark(int fd, off_t at) : fd_(fd), at_(at) {}
    ~FileMark() {
        struct flock l {};
        l.l_type = F_UNLCK;
        l.l_whence = SEEK_SET;
        l.l_start = at_;
        l.l_len = 1;
        ::fcntl(fd_, F_OFD_SETLK, &l);
        ::close(fd_);
    }
    FileMark(const FileMark&) = delete;
    FileMark& operator=(const FileMark&) = delete;

  private:
    int fd_;
    off_t at_;
};
}  // namespace

std::shared_ptr<void> SqliteConnection::tryExclusive(int kind, int64_t id) {
    auto files = databaseFiles();
    if (files.empty()) return std::make_shared<int>(0);  // in memory: this session alone
    // Opened for writing: a database this session cannot change is found
    // here, before a generation's work instead of at its end.
    int fd = ::open(files.front().c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        throw DatabaseError(
            "O banco de dados " + files.front() + " não pode ser alterado: " + std::strerror(errno),
            "SQLITE_READONLY", SQLITE_READONLY);
    const off_t at = (off_t{1} << 60) + (static_cast<off_t>(kind & 0xff) << 48) +
                     static_cast<off_t>(id & 0xffffffffffffLL);
    struct flock l {};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    l.l_start = at;
    l.l_len = 1;
    if (::fcntl(fd, F_OFD_SETLK, &l) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_shared<FileMark>(fd, at);
}

std::unique_ptr<Statement> SqliteConnection::prepareRaw(const std::string& sql) {
    return std::make_unique<SqliteStatement>(db_, sql);
}

void SqliteConnection::executeScript(const std::string& sql) {
    char* err = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string text = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        int ext = sqlite3_extended_errcode(db_);
        throw DatabaseError(text, "SQLITE_" + std::to_string(ext), ext);
    }
}

// IMMEDIATE takes the write lock at once, so a second writer waits (busy
// timeout) at the start instead of failing when it first writes.
void SqliteConnection::startTransaction() {
    if (inTransaction()) throw UsageError("Já existe uma transação aberta");
    executeScript("BEGIN IMMEDIATE");
}
void SqliteConnection::commit() {
    if (inTransaction()) executeScript("COMMIT");
}
void SqliteConnection::rollback() {
    if (inTransaction()) executeScript("ROLLBACK");
}
bool SqliteConnection::inTransaction() const {
    return sqlite3_get_autocommit(db_) == 0;
}

namespace {
// "KALVO_FIS.SQ_X" and "SQ_X" name the same sequence: one file holds every schema.
std::string sequenceKey(const std::string& sequence) {
    auto dot = sequence.rfind('.');
    return toUpper(dot == std::string::npos ? sequence : sequence.substr(dot + 1));
}
}  // namespace

int64_t SqliteConnection::nextValue(const std::string& sequence) {
    std::string name = sequenceKey(sequence);
    if (execute("UPDATE KALVO_SEQUENCE SET VALUE = VALUE + 1 WHERE NAME = :N", {{"N", name}}) == 0)
        throw DatabaseError("Sequence " + sequence + " não existe!", "SEQUENCE");
    return scalar("SELECT VALUE FROM KALVO_SEQUENCE WHERE NAME = :N", {{"N", name}}).asInt();
}

void SqliteConnection::createSequence(const std::string& sequence, int64_t start) {
    execute("INSERT OR IGNORE INTO KALVO_SEQUENCE (NAME, VALUE) VALUES (:N, :V)",
            {{"N", sequenceKey(sequence)}, {"V", start - 1}});
}

void SqliteConnection::registerFunction(const std::string& name, int argCount, SqlFunction fn) {
    functions_.push_back(std::move(fn));
    int rc =
        sqlite3_create_function_v2(db_, name.c_str(), argCount, SQLITE_UTF8, &functions_.back(),
                                   callFunction, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throwSqliteError(db_, rc);
}

}  // namespace hostdb
