#include "hostdb/pg/PgConnection.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <regex>

#include "hostdb/Errors.h"
#include "hostdb/SqlParams.h"
#include "util/Text.h"

namespace hostdb {

const std::vector<std::string> kPgSchemas = {"kalvo", "kalvo_fis", "kalvo_fin", "kalvo_ger",
                                             "kalvo_mat"};

namespace {

// Type OIDs of the built-in types we map (fixed in every server release).
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700,
              kFloat8 = 701, kDate = 1082, kTimestamp = 1114, kTimestampTz = 1184, kNumeric = 1700,
              kText = 25;

std::string searchPathSql() {
    std::string s = "SET search_path TO ";
    for (const auto& schema : kPgSchemas) s += schema + ", ";
    return s + "public";
}

struct ResultGuard {
    PGresult* r;
    ~ResultGuard() { PQclear(r); }
};

[[noreturn]] void throwResultError(PGconn* conn, PGresult* r) {
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    std::string text = util::trimRight(primary ? primary : PQerrorMessage(conn));
    std::string code = state ? state : "08006";  // no server answer: the connection failed
    if (code == "55P03")
        text =
            "Tempo de espera esgotado: outro usuário mantém bloqueados os registros que esta "
            "operação precisa alterar. Tente novamente em instantes. (" +
            text + ")";
    throw DatabaseError(redactPassword(text), code);
}

bool looksLikeConnInfo(const std::string& v) {
    return v.find('=') != std::string::npos || v.rfind("postgresql://", 0) == 0 ||
           v.rfind("postgres://", 0) == 0;
}

// Whether the connection string gives `keyword` itself.
bool connInfoSets(const std::string& conninfo, const char* keyword) {
    char* err = nullptr;
    PQconninfoOption* opts = PQconninfoParse(conninfo.c_str(), &err);
    if (!opts) {
        PQfreemem(err);
        return false;
    }
    bool found = false;
    for (PQconninfoOption* o = opts; o->keyword; ++o)
        if (std::strcmp(o->keyword, keyword) == 0 && o->val && *o->val) found = true;
    PQconninfoFree(opts);
    return found;
}

bool ok(PGresult* r) {
    auto s = PQresultStatus(r);
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK || s == PGRES_EMPTY_QUERY;
}

// Runs a statement without parameters; throws on error.
void run(PGconn* conn, const std::string& sql) {
    ResultGuard g{PQexec(conn, sql.c_str())};
    if (!ok(g.r)) throwResultError(conn, g.r);
}

// "name" or "schema.name" made of letters, digits and '_'; folded to lower case
// as the server folds unquoted names.
bool validObjectName(const std::string& name) {
    static const std::regex re("[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?");
    return std::regex_match(name, re);
}

using util::lower;

std::string formatDouble(double d) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, res.ptr);
}

Value numericValue(const char* s, int len) {
    bool fraction = false;
    for (int i = 0; i < len; ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i])) && s[i] != '-') fraction = true;
    if (!fraction) {
        int64_t v = 0;
        auto res = std::from_chars(s, s + len, v);
        if (res.ec == std::errc() && res.ptr == s + len) return Value(v);
    }
    return Value(std::strtod(s, nullptr));
}

// Rows of a stream that had to give way to another command, kept by the
// client: one buffer of bytes for all of them (each value followed by a NUL,
// as libpq hands them out), not one result object per row.
class CompactRows {
  public:
    void append(const PGresult* r, int row) {
        const int n = PQnfields(r);
        for (int i = 0; i < n; ++i) {
            if (PQgetisnull(r, row, i)) {
                starts_.push_back(kNull);
                continue;
            }
            starts_.push_back(bytes_.size());
            const char* v = PQgetvalue(r, row, i);
            bytes_.insert(bytes_.end(), v, v + PQgetlength(r, row, i));
            bytes_.push_back('\0');
        }
        columns_ = n;
        ++rows_;
    }
    size_t rows() const { return rows_; }
    // False for a null.
    bool cell(size_t row, int column, const char*& text, int& length) const {
        const size_t k = row * static_cast<size_t>(columns_) + static_cast<size_t>(column);
        if (starts_.at(k) == kNull) return false;
        size_t end = bytes_.size() - 1;  // the NUL of the last value
        for (size_t next = k + 1; next < starts_.size(); ++next)
            if (starts_[next] != kNull) {
                end = starts_[next] - 1;
                break;
            }
        text = bytes_.data() + starts_[k];
        length = static_cast<int>(end - starts_[k]);
        return true;
    }
    void clear() {
        std::vector<char>().swap(bytes_);
        std::vector<size_t>().swap(starts_);
        rows_ = 0;
    }

  private:
    static constexpr size_t kNull = static_cast<size_t>(-1);
    std::vector<char> bytes_;
    std::vector<size_t> starts_;
    size_t rows_ = 0;
    int columns_ = 0;
};

// Rows asked of a cursor at a time: enough to keep round trips rare, few
// enough that a block is a few hundred kilobytes.
constexpr int kFetchRows = 2000;

// Whether a statement only reads rows, so that a cursor can hold it: SELECT,
// VALUES, TABLE, or WITH whose parts only read. Words inside quotes and
// comments do not count; SELECT ... INTO and FOR UPDATE are left to the plain
// protocol.
bool readsOnly(const std::string& sql) {
    std::vector<std::string> words;
    for (size_t i = 0; i < sql.size();) {
        const char ch = sql[i];
        if (ch == '\'' || ch == '"') {
            size_t close = sql.find(ch, i + 1);
            while (close != std::string::npos && close + 1 < sql.size() && sql[close + 1] == ch)
                close = sql.find(ch, close + 2);
            if (close == std::string::npos) return false;
            i = close + 1;
        } else if (sql.compare(i, 2, "--") == 0) {
            i = sql.find('\n', i);
        } else if (sql.compare(i, 2, "/*") == 0) {
            i = sql.find("*/", i);
            if (i != std::string::npos) i += 2;
        } else if (std::isalpha(static_cast<unsigned char>(ch)) || ch == '_') {
            size_t e = i;
            while (e < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[e])) ||
                                      sql[e] == '_' || sql[e] == '$'))
                ++e;
            words.push_back(toUpper(sql.substr(i, e - i)));
            i = e;
        } else {
            ++i;
        }
    }
    if (words.empty()) return false;
    const std::string& first = words.front();
    if (first != "SELECT" && first != "WITH" && first != "VALUES" && first != "TABLE") return false;
    for (const auto& w : words)
        if (w == "INSERT" || w == "UPDATE" || w == "DELETE" || w == "INTO" || w == "MERGE")
            return false;
    return true;
}

Value textValue(Oid type, const char* s, int len) {
    switch (type) {
        case kInt2:
        case kInt4:
        case kInt8:
        case kOid:
            return Value(static_cast<int64_t>(std::strtoll(s, nullptr, 10)));
        case kBool:
            return Value(int64_t{s[0] == 't' ? 1 : 0});
        case kFloat4:
        case kFloat8:
            return Value(std::strtod(s, nullptr));
        case kNumeric:
            return numericValue(s, len);
        case kDate:
            try {
                return Value(Date::parseIso(std::string_view(s, len)));
            } catch (const UsageError&) {  // infinity, BC dates
                return Value(std::string(s, len));
            }
        case kTimestamp:
        case kTimestampTz:
            try {
                return Value(DateTime::parseIso(std::string_view(s, len)));
            } catch (const UsageError&) {
                return Value(std::string(s, len));
            }
        case kBytea: {
            size_t n = 0;
            unsigned char* p = PQunescapeBytea(reinterpret_cast<const unsigned char*>(s), &n);
            if (!p) throw UsageError("Conteúdo binário inválido");
            Blob b{std::vector<unsigned char>(p, p + n)};
            PQfreemem(p);
            return Value(std::move(b));
        }
        default:
            return Value(std::string(s, len));
    }
}

// A statement of the session. Inside a transaction a reading statement runs
// as a server-side cursor read in blocks, so other statements can run
// between its blocks and memory does not grow with the result. Otherwise its
// rows arrive one by one (single-row mode); when another command needs the
// connection first, the rest of them are kept here, compactly.
class PgStatement : public Statement, public PgRowStream {
  public:
    PgStatement(PgConnection& c, std::string sql)
        : c_(c), sql_(std::move(sql)), readsOnly_(readsOnly(sql_)) {}
    ~PgStatement() override {
        try {
            discard();
        } catch (...) {  // the cursor goes with its transaction at the latest
        }
        c_.streamEnded(this);
        c_.cursorEnded(this);
        if (!plain_.name.empty()) c_.releaseStatement(std::move(plain_.name));
        if (!declare_.name.empty()) c_.releaseStatement(std::move(declare_.name));
    }

    void bind(int n, const Value& v) override {
        if (n < 1) throw UsageError("Parâmetro inválido: " + std::to_string(n));
        if (static_cast<size_t>(n) > params_.size()) params_.resize(n);
        params_[n - 1] = v;
    }

    bool step() override {
        if (finished_) return false;
        if (!started_) start();
        return cursor_ ? stepCursor() : stepStream();
    }

    int columnCount() const override {
        const PGresult* r = described();
        return r ? PQnfields(r) : 0;
    }

    std::string columnName(int i) const override {
        std::string n = PQfname(described(), i);
        // The server folds unquoted names to lower case; hand them out as written
        // in the host's SQL (upper case), keeping quoted mixed-case names as they are.
        bool hasUpper = false;
        for (char ch : n) hasUpper = hasUpper || std::isupper(static_cast<unsigned char>(ch));
        return hasUpper ? n : toUpper(n);
    }

    Value column(int i) const override {
        if (fromSpill_) {
            const char* s = nullptr;
            int len = 0;
            if (!spilled_.cell(spilledNext_ - 1, i, s, len)) return Value();
            return textValue(PQftype(desc_, i), s, len);
        }
        if (!row_ || rowIndex_ < 0) throw UsageError("Consulta sem registro corrente");
        if (PQgetisnull(row_, rowIndex_, i)) return Value();
        return textValue(PQftype(row_, i), PQgetvalue(row_, rowIndex_, i),
                         PQgetlength(row_, rowIndex_, i));
    }

    int64_t rowsAffected() const override {
        if (cursor_) return rowsRead_;
        if (!final_) return 0;
        const char* n = PQcmdTuples(final_);
        return n && *n ? std::strtoll(n, nullptr, 10) : 0;
    }

    void reset() override {
        discard();
        params_.clear();
    }

    // Another command needs the connection: keep the rest of the rows here.
    void spill() override {
        while (streaming_) {
            PGresult* r = PQgetResult(c_.handle());
            if (!r) {
                endStream();
                break;
            }
            if (PQresultStatus(r) == PGRES_SINGLE_TUPLE) {
                describe(r);
                spilled_.append(r, 0);
                PQclear(r);
            } else if (ok(r)) {
                PQclear(final_);
                final_ = r;
            } else {
                PQclear(error_);
                error_ = r;  // raised when the reader gets there
            }
        }
    }

    // The transaction ends: the cursor's rows still to come are read first.
    void keepRest() override {
        while (cursorOpen_) blocks_.push_back(fetchBlock());
    }

    // The transaction ended without a chance to read them.
    void lose() override {
        if (!cursorOpen_) return;
        cursorOpen_ = false;
        lost_ = true;
        c_.cursorEnded(this);
    }

  private:
    struct Prepared {
        std::string name;
        std::vector<Oid> types;
        bool hinted = false;
    };

    const PGresult* described() const { return desc_ ? desc_ : final_; }

    void describe(const PGresult* r) {
        if (!desc_) desc_ = PQcopyResult(r, PG_COPYRES_ATTRS);
    }

    void clearRow() {
        PQclear(row_);
        row_ = nullptr;
        rowIndex_ = -1;
    }

    void endStream() {
        streaming_ = false;
        c_.streamEnded(this);
    }

    bool stepStream() {
        clearRow();
        if (spilledNext_ < spilled_.rows()) {
            ++spilledNext_;
            fromSpill_ = true;
            return true;
        }
        if (fromSpill_) {
            fromSpill_ = false;
            spilled_.clear();
            spilledNext_ = 0;
        }
        if (error_) {
            ResultGuard g{error_};
            error_ = nullptr;
            finished_ = true;
            throwResultError(c_.handle(), g.r);
        }
        while (streaming_) {
            PGresult* r = PQgetResult(c_.handle());
            if (!r) {
                endStream();
                break;
            }
            if (PQresultStatus(r) == PGRES_SINGLE_TUPLE) {
                describe(r);
                row_ = r;
                rowIndex_ = 0;
                return true;
            }
            if (ok(r)) {
                PQclear(final_);
                final_ = r;
                continue;  // the end is the null result that follows
            }
            ResultGuard g{r};
            discard();
            finished_ = true;
            throwResultError(c_.handle(), r);
        }
        finished_ = true;
        return false;
    }

    bool stepCursor() {
        for (;;) {
            if (row_ && rowIndex_ + 1 < PQntuples(row_)) {
                ++rowIndex_;
                return true;
            }
            clearRow();
            if (!blocks_.empty()) {
                row_ = blocks_.front();
                blocks_.pop_front();
                continue;
            }
            if (lost_) {
                finished_ = true;
                throw UsageError(
                    "Consulta encerrada com a transação antes de lidos todos os registros");
            }
            if (!cursorOpen_) {
                finished_ = true;
                return false;
            }
            row_ = fetchBlock();
        }
    }

    PGresult* fetchBlock() {
        c_.settle();
        PGconn* conn = c_.handle();
        PGresult* r = PQexec(conn, fetchSql_.c_str());
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            ResultGuard g{r};
            cursorOpen_ = false;
            c_.cursorEnded(this);
            finished_ = true;
            throwResultError(conn, r);
        }
        describe(r);
        rowsRead_ += PQntuples(r);
        if (PQntuples(r) < kFetchRows) {
            ResultGuard g{r};
            closeCursor();
            g.r = nullptr;
        }
        return r;
    }

    void closeCursor() {
        if (!cursorOpen_) return;
        cursorOpen_ = false;
        c_.cursorEnded(this);
        if (PQtransactionStatus(c_.handle()) == PQTRANS_INTRANS) c_.command("CLOSE " + cursorName_);
    }

    // Drops every row not read yet and frees the connection.
    void discard() {
        while (streaming_) {
            PGresult* r = PQgetResult(c_.handle());
            if (!r) {
                endStream();
                break;
            }
            PQclear(r);
        }
        for (PGresult* r : blocks_) PQclear(r);
        blocks_.clear();
        spilled_.clear();
        spilledNext_ = 0;
        fromSpill_ = false;
        PQclear(error_);
        error_ = nullptr;
        clearRow();
        PQclear(final_);
        final_ = nullptr;
        PQclear(desc_);
        desc_ = nullptr;
        started_ = finished_ = lost_ = false;
        rowsRead_ = 0;
        closeCursor();
    }

    // Blobs travel in binary and need a bytea parameter; everything else goes as
    // text of unknown type, so the server infers the type from where it is used
    // (as lenient as SQLite's affinity). Where nothing tells the type
    // (":X IS NULL", ":A - :B") the values' own types are given instead.
    Oid typeFor(const Value& v, bool hinted) const {
        switch (v.type()) {
            case Value::Type::Blob:
                return kBytea;
            case Value::Type::Integer:
                return hinted ? kInt8 : 0;
            case Value::Type::Floating:
                return hinted ? kFloat8 : 0;
            case Value::Type::Date:
                return hinted ? kDate : 0;
            case Value::Type::DateTime:
                return hinted ? kTimestamp : 0;
            case Value::Type::Text:
            case Value::Type::Null:
                return hinted ? kText : 0;
        }
        return 0;
    }

    bool needsPrepare(const Prepared& p) const {
        if (p.name.empty() || p.types.size() != params_.size()) return true;
        for (size_t i = 0; i < params_.size(); ++i) {
            if (params_[i].isNull()) continue;
            bool blob = params_[i].type() == Value::Type::Blob;
            if (blob != (p.types[i] == kBytea)) return true;
            if (p.hinted && p.types[i] != 0 && typeFor(params_[i], true) != p.types[i]) return true;
        }
        return false;
    }

    PGresult* tryPrepare(const std::string& name, const std::string& sql,
                         const std::vector<Oid>& types) {
        return PQprepare(c_.handle(), name.c_str(), sql.c_str(), static_cast<int>(types.size()),
                         types.empty() ? nullptr : types.data());
    }

    void prepare(Prepared& p, const std::string& sql) {
        PGconn* conn = c_.handle();
        if (!p.name.empty()) c_.releaseStatement(std::move(p.name));
        p.name.clear();
        std::string name = c_.newStatementName();
        std::vector<Oid> types;
        for (const auto& v : params_) types.push_back(typeFor(v, false));
        // A failed prepare inside a transaction would abort it: a savepoint keeps
        // the caller's work when the second, typed attempt is needed.
        bool inTx = PQtransactionStatus(conn) == PQTRANS_INTRANS;
        if (inTx) c_.command("SAVEPOINT kalvo_prepare");
        PGresult* r = tryPrepare(name, sql, types);
        bool hinted = false;
        if (!ok(r)) {
            const char* st = PQresultErrorField(r, PG_DIAG_SQLSTATE);
            std::string state = st ? st : "";
            if (state == "42P18" || state == "42725") {
                PQclear(r);
                if (inTx) c_.command("ROLLBACK TO SAVEPOINT kalvo_prepare");
                types.clear();
                for (const auto& v : params_) types.push_back(typeFor(v, true));
                hinted = true;
                r = tryPrepare(name, sql, types);
            }
        }
        ResultGuard g{r};
        if (!ok(r)) {
            if (inTx) {
                try {
                    c_.command("ROLLBACK TO SAVEPOINT kalvo_prepare");
                    c_.command("RELEASE SAVEPOINT kalvo_prepare");
                } catch (const DatabaseError&) {
                }
            }
            throwResultError(conn, r);
        }
        if (inTx) c_.command("RELEASE SAVEPOINT kalvo_prepare");
        p.name = name;
        p.types = types;
        p.hinted = hinted;
    }

    void start() {
        c_.settle();
        c_.syncSession();
        PGconn* conn = c_.handle();
        // A cursor lives inside a transaction; outside one the rows stream.
        cursor_ = readsOnly_ && PQtransactionStatus(conn) == PQTRANS_INTRANS;
        if (cursor_ && cursorName_.empty()) {
            cursorName_ = c_.newCursorName();
            fetchSql_ = "FETCH FORWARD " + std::to_string(kFetchRows) + " FROM " + cursorName_;
        }
        Prepared& p = cursor_ ? declare_ : plain_;
        if (needsPrepare(p))
            prepare(p, cursor_ ? "DECLARE " + cursorName_ + " NO SCROLL CURSOR FOR " + sql_ : sql_);
        size_t n = params_.size();
        std::vector<std::string> text(n);
        std::vector<const char*> values(n, nullptr);
        std::vector<int> lengths(n, 0), formats(n, 0);
        for (size_t i = 0; i < n; ++i) {
            const Value& v = params_[i];
            switch (v.type()) {
                case Value::Type::Null:
                    continue;
                case Value::Type::Blob: {
                    const auto& b = v.asBlob().bytes;
                    values[i] = b.empty() ? "" : reinterpret_cast<const char*>(b.data());
                    lengths[i] = static_cast<int>(b.size());
                    formats[i] = 1;
                    continue;
                }
                case Value::Type::Floating:
                    text[i] = formatDouble(v.asDouble());
                    break;
                case Value::Type::Date:
                    text[i] = v.asDate().toIso();
                    break;
                case Value::Type::DateTime:
                    text[i] = v.asDateTime().toIso();
                    break;
                default:
                    text[i] = v.asString();
                    break;
            }
            values[i] = text[i].c_str();
            lengths[i] = static_cast<int>(text[i].size());
        }
        if (cursor_) {
            ResultGuard g{PQexecPrepared(conn, p.name.c_str(), static_cast<int>(n), values.data(),
                                         lengths.data(), formats.data(), 0)};
            if (!ok(g.r)) throwResultError(conn, g.r);
            started_ = true;
            cursorOpen_ = true;
            c_.cursorOpened(this);
            return;
        }
        if (!PQsendQueryPrepared(conn, p.name.c_str(), static_cast<int>(n), values.data(),
                                 lengths.data(), formats.data(), 0))
            throwResultError(conn, nullptr);
        PQsetSingleRowMode(conn);
        started_ = true;
        streaming_ = true;
        c_.streamStarted(this);
    }

    PgConnection& c_;
    std::string sql_;
    const bool readsOnly_;
    Prepared plain_, declare_;
    std::string cursorName_, fetchSql_;
    std::vector<Value> params_;
    bool started_ = false, finished_ = false, streaming_ = false;
    bool cursor_ = false, cursorOpen_ = false, lost_ = false;
    int64_t rowsRead_ = 0;
    PGresult* row_ = nullptr;  // the current row: a single-row result or a cursor's block
    int rowIndex_ = -1;
    PGresult* final_ = nullptr;  // end of the command: rows changed, columns of an empty result
    PGresult* desc_ = nullptr;   // the columns, kept apart from the rows
    PGresult* error_ = nullptr;  // the error that ended a spilled stream
    std::deque<PGresult*> blocks_;
    CompactRows spilled_;
    size_t spilledNext_ = 0;
    bool fromSpill_ = false;
};

void ignoreNotice(void*, const char*) {}

}  // namespace

std::string redactPassword(std::string text) {
    static const std::regex kv("(password\\s*=\\s*)('([^'\\\\]|\\\\.)*'|\\S+)", std::regex::icase);
    static const std::regex uri("(postgres(ql)?://[^:/@\\s]*):[^@\\s]*@", std::regex::icase);
    text = std::regex_replace(text, kv, "$1***");
    return std::regex_replace(text, uri, "$1:***@");
}

std::string redactConnInfo(const std::string& conninfo) {
    char* err = nullptr;
    PQconninfoOption* opts = PQconninfoParse(conninfo.c_str(), &err);
    if (!opts) {
        PQfreemem(err);
        return redactPassword(conninfo);
    }
    std::string out;
    for (PQconninfoOption* o = opts; o->keyword; ++o) {
        if (!o->val || std::strcmp(o->keyword, "password") == 0) continue;
        if (!out.empty()) out += ' ';
        std::string val = o->val;
        // A connection string inside a value is shown only without secrets.
        if (looksLikeConnInfo(val) && connInfoHasPassword(val)) val = "***";
        out += std::string(o->keyword) + "=" + val;
    }
    PQconninfoFree(opts);
    return out;
}

namespace {

// The lines of a connection service file's section `service`.
bool serviceHasPassword(const std::string& service) {
    std::vector<std::string> files;
    if (const char* f = std::getenv("PGSERVICEFILE"); f && *f)
        files.push_back(f);
    else if (const char* home = std::getenv("HOME"); home && *home)
        files.push_back(std::string(home) + "/.pg_service.conf");
    const char* sys = std::getenv("PGSYSCONFDIR");
    files.push_back(std::string(sys && *sys ? sys : "/etc/postgresql-common") + "/pg_service.conf");
    for (const auto& file : files) {
        std::ifstream in(file);
        std::string line;
        bool inSection = false;
        while (std::getline(in, line)) {
            line = util::trimRight(std::move(line));
            size_t b = line.find_first_not_of(" \t");
            if (b == std::string::npos || line[b] == '#') continue;
            line.erase(0, b);
            if (line.front() == '[') {
                inSection = line == "[" + service + "]";
                continue;
            }
            if (inSection && line.rfind("password", 0) == 0) {
                std::string rest = line.substr(8);
                size_t k = rest.find_first_not_of(" \t");
                if (k != std::string::npos && rest[k] == '=') return true;
            }
        }
    }
    return false;
}

// A password anywhere in the string: its own keyword, a connection string or
// URI given as the value of another (dbname), or the service it names.
// `depth` 0 is the caller's own string.
bool passwordAnywhere(const std::string& conninfo, int depth, bool& nested) {
    char* err = nullptr;
    PQconninfoOption* opts = PQconninfoParse(conninfo.c_str(), &err);
    if (!opts) {
        PQfreemem(err);
        // Not parseable: look for the usual spellings so a typo elsewhere in
        // the string does not let a password through.
        bool found = redactPassword(conninfo) != conninfo;
        if (found && depth > 0) nested = true;
        return found;
    }
    bool found = false;
    for (PQconninfoOption* o = opts; o->keyword; ++o) {
        if (!o->val || !*o->val) continue;
        const std::string key = o->keyword, val = o->val;
        if (key == "password") {
            found = true;
            if (depth > 0) nested = true;
        } else if (key == "service" && serviceHasPassword(val)) {
            found = true;
            nested = true;
        } else if (depth < 3 && looksLikeConnInfo(val) &&
                   passwordAnywhere(val, depth + 1, nested)) {
            found = true;
            nested = true;
        }
    }
    PQconninfoFree(opts);
    return found;
}

}  // namespace

bool connInfoHasPassword(const std::string& conninfo) {
    bool nested = false;
    return passwordAnywhere(conninfo, 0, nested);
}

bool connInfoHasNestedPassword(const std::string& conninfo) {
    bool nested = false;
    passwordAnywhere(conninfo, 0, nested);
    return nested;
}

PgConnection::PgConnection(const std::string& conninfo)
    : safeInfo_(redactConnInfo(conninfo)), conninfo_(conninfo) {
    // A password hidden inside another value (a connection string given as
    // dbname, a service file) would reach messages and the server's logs as
    // a database name: never used.
    if (connInfoHasNestedPassword(conninfo))
        throw DatabaseError(
            "O texto de conexão do PostgreSQL traz uma senha dentro de outro valor (dbname, URI "
            "ou serviço); a senha vem de PGPASSWORD ou do arquivo ~/.pgpass.",
            "08001");
    // The caller's string is expanded as dbname; later keywords (ours) win.
    // A server that never answers is given up after a while, unless the
    // string or PGCONNECT_TIMEOUT says how long.
    const std::string timeout = std::to_string(kDefaultConnectTimeoutSeconds);
    const bool ownTimeout = connInfoSets(conninfo, "connect_timeout") ||
                            (std::getenv("PGCONNECT_TIMEOUT") && *std::getenv("PGCONNECT_TIMEOUT"));
    const char* keys[] = {"dbname", "client_encoding", "application_name",
                          ownTimeout ? nullptr : "connect_timeout", nullptr};
    const char* vals[] = {conninfo.c_str(), "UTF8", "kalvo", timeout.c_str(), nullptr};
    conn_ = PQconnectdbParams(keys, vals, 1);
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        std::string text = util::trimRight(conn_ ? PQerrorMessage(conn_) : "sem memória");
        PQfinish(conn_);
        conn_ = nullptr;
        std::string where = safeInfo_.empty() ? "" : " (" + safeInfo_ + ")";
        if (text.find("timeout expired") != std::string::npos)
            text = "o servidor não respondeu no tempo de espera da conexão (connect_timeout)";
        throw DatabaseError(
            "Não foi possível conectar ao PostgreSQL" + where + ": " + redactPassword(text),
            "08001");
    }
    PQsetNoticeProcessor(conn_, ignoreNotice, nullptr);
    // Dates come back as ISO text whatever the server's defaults are.
    try {
        // standard_conforming_strings pinned: a backslash in a literal is
        // never an escape, whatever the role or the database says.
        command(
            "SET DateStyle TO ISO, YMD; SET IntervalStyle TO iso_8601;"
            " SET standard_conforming_strings TO on;"
            // Cursors are read to the end: planned as the whole query is.
            " SET cursor_tuple_fraction TO 1;"
            // Compiling the long reads (the journal, the balances) costs more
            // than it saves: the 1M-item ECD ran 5 % faster without it.
            " SET jit TO off; " +
            searchPathSql());
        // A row lock held by another session ends in a clear error instead of
        // an endless wait, unless the role, the database or the connection's
        // options set a lock timeout of their own.
        ResultGuard g{PQexec(conn_, "SELECT source FROM pg_settings WHERE name = 'lock_timeout'")};
        if (PQresultStatus(g.r) == PGRES_TUPLES_OK && PQntuples(g.r) == 1 &&
            std::strcmp(PQgetvalue(g.r, 0, 0), "default") == 0)
            command("SET lock_timeout TO '" + std::to_string(kDefaultLockTimeoutSeconds) + "s'");
    } catch (...) {
        PQfinish(conn_);  // no destructor runs for a constructor that throws
        conn_ = nullptr;
        throw;
    }
    cancel_ = PQgetCancel(conn_);
}

PgConnection::~PgConnection() {
    if (cancel_) PQfreeCancel(cancel_);
    PQfinish(conn_);
}

void PgConnection::interrupt() {
    char error[256];
    if (cancel_) PQcancel(cancel_, error, sizeof error);  // best effort: the work is abandoned
}

std::unique_ptr<Connection> PgConnection::openReader() const {
    auto reader = std::make_unique<PgConnection>(conninfo_);
    reader->session() = session();  // set on the server with its first statement
    return reader;
}

void PgConnection::startSnapshot() {
    if (inTransaction()) throw UsageError("Já existe uma transação aberta");
    command("BEGIN ISOLATION LEVEL REPEATABLE READ");
}

bool PgConnection::startSharedSnapshot(Connection& reader) {
    auto* other = dynamic_cast<PgConnection*>(&reader);
    if (!other || other->inTransaction() || inTransaction()) return false;
    startSnapshot();
    try {
        // The reader imports this session's exported snapshot.
        const std::string id = scalar("SELECT pg_export_snapshot()").asString();
        for (char ch : id)
            if (!std::isxdigit(static_cast<unsigned char>(ch)) && ch != '-')
                throw UsageError("Identificador de snapshot inesperado");
        other->command("BEGIN ISOLATION LEVEL REPEATABLE READ");
        other->command("SET TRANSACTION SNAPSHOT '" + id + "'");
    } catch (...) {
        rollback();
        if (other->inTransaction()) other->rollback();
        throw;
    }
    return true;
}

namespace {
// A session-level advisory lock, released when the holder goes (or with the
// session, if it dies first).
class AdvisoryMark {
  public:
    AdvisoryMark(PgConnection& c, int kind, int64_t id) : c_(c), kind_(kind), id_(id) {}
    ~AdvisoryMark() {
        try {
            c_.scalar("SELECT pg_advisory_unlock(CAST(:K AS integer), CAST(:I AS integer))",
                      {{"K", int64_t{kind_}}, {"I", int64_t{static_cast<int32_t>(id_)}}});
        } catch (...) {
        }
    }
    AdvisoryMark(const AdvisoryMark&) = delete;
    AdvisoryMark& operator=(const AdvisoryMark&) = delete;

  private:
    PgConnection& c_;
    int kind_;
    int64_t id_;
};
constexpr int kGenerationLockSpace = 7461300;  // beside the schema's own lock keys
}  // namespace

std::shared_ptr<void> PgConnection::tryExclusive(int kind, int64_t id) {
    const int k = kGenerationLockSpace + kind;
    Value got = scalar(
        "SELECT CASE WHEN pg_try_advisory_lock(CAST(:K AS integer),"
        " CAST(:I AS integer)) THEN 1 ELSE 0 END",
        {{"K", int64_t{k}}, {"I", int64_t{static_cast<int32_t>(id)}}});
    if (got.asInt() != 1) return nullptr;
    return std::make_shared<AdvisoryMark>(*this, k, id);
}

std::unique_ptr<Connection> openPgConnection(const std::string& conninfo) {
    return std::make_unique<PgConnection>(conninfo);
}

void PgConnection::settle() const {
    if (stream_) stream_->spill();
    if (copyBytes_) flushCopies();
}

namespace {
// A value in COPY's text format: \N for null; backslash, tab, newline and
// carriage return escaped; bytes as bytea's hex form (its backslash escaped).
void appendCopyText(std::string& out, const Value& v) {
    switch (v.type()) {
        case Value::Type::Null:
            out += "\\N";
            return;
        case Value::Type::Integer:
            out += std::to_string(v.asInt());
            return;
        case Value::Type::Floating:
            out += formatDouble(v.asDouble());
            return;
        case Value::Type::Date:
            out += v.asDate().toIso();
            return;
        case Value::Type::DateTime:
            out += v.asDateTime().toIso();
            return;
        case Value::Type::Blob: {
            static const char hex[] = "0123456789abcdef";
            out += "\\\\x";
            for (unsigned char b : v.asBlob().bytes) {
                out += hex[b >> 4];
                out += hex[b & 15];
            }
            return;
        }
        case Value::Type::Text:
            for (char ch : v.asString()) switch (ch) {
                    case '\\':
                        out += "\\\\";
                        break;
                    case '\t':
                        out += "\\t";
                        break;
                    case '\n':
                        out += "\\n";
                        break;
                    case '\r':
                        out += "\\r";
                        break;
                    default:
                        out += ch;
                }
            return;
    }
}

constexpr size_t kCopyFlushBytes = 8 << 20;
}  // namespace

int PgConnection::copyTarget(const std::string& table, const std::vector<std::string>& columns) {
    if (!validObjectName(table)) throw UsageError("Nome de tabela inválido: " + table);
    std::string sql = "COPY " + table + " (";
    for (size_t i = 0; i < columns.size(); ++i) {
        if (!validObjectName(columns[i]) || columns[i].find('.') != std::string::npos)
            throw UsageError("Nome de coluna inválido: " + columns[i]);
        sql += (i ? ", " : "") + columns[i];
    }
    copies_.push_back({sql + ") FROM STDIN", {}});
    return static_cast<int>(copies_.size()) - 1;
}

void PgConnection::copyRow(int target, const std::vector<Value>& values) {
    std::string& out = copies_.at(static_cast<size_t>(target)).rows;
    const size_t before = out.size();
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) out += '\t';
        appendCopyText(out, values[i]);
    }
    out += '\n';
    copyBytes_ += out.size() - before;
    if (copyBytes_ >= kCopyFlushBytes) settle();
}

void PgConnection::flushCopies() const {
    if (stream_) stream_->spill();
    copyBytes_ = 0;
    for (auto& t : copies_) {
        if (t.rows.empty()) continue;
        std::string rows;
        rows.swap(t.rows);
        PGresult* r = PQexec(conn_, t.sql.c_str());
        if (PQresultStatus(r) != PGRES_COPY_IN) {
            ResultGuard g{r};
            for (auto& other : copies_) other.rows.clear();
            throwResultError(conn_, r);
        }
        PQclear(r);
        bool sent = PQputCopyData(conn_, rows.data(), static_cast<int>(rows.size())) == 1;
        sent = PQputCopyEnd(conn_, sent ? nullptr : "falha ao enviar os registros") == 1 && sent;
        PGresult* end = nullptr;
        while ((r = PQgetResult(conn_))) {
            if (!ok(r) && !end) {
                end = r;
                continue;
            }
            PQclear(r);
        }
        if (end || !sent) {
            ResultGuard g{end};
            for (auto& other : copies_) other.rows.clear();
            throwResultError(conn_, end);
        }
    }
}

void PgConnection::command(const std::string& sql) {
    settle();
    run(conn_, sql);
    // A transaction ended by a script (COMMIT in its text) took its cursors along.
    if (!cursors_.empty() && PQtransactionStatus(conn_) == PQTRANS_IDLE) {
        auto gone = cursors_;
        for (PgRowStream* s : gone) s->lose();
    }
}

void PgConnection::cursorEnded(PgRowStream* s) {
    cursors_.erase(std::remove(cursors_.begin(), cursors_.end(), s), cursors_.end());
}

// Before the transaction ends, the rows its cursors still hold are read, so a
// query left open goes on reading after a commit as it did before it.
void PgConnection::endCursors() {
    settle();
    auto open = cursors_;
    const bool readable = PQtransactionStatus(conn_) == PQTRANS_INTRANS;
    for (PgRowStream* s : open) readable ? s->keepRest() : s->lose();
}

std::unique_ptr<Statement> PgConnection::prepareRaw(const std::string& sql) {
    return std::make_unique<PgStatement>(*this, sql);
}

void PgConnection::executeScript(const std::string& sql) {
    syncSession();
    command(sql);
}

void PgConnection::createSchemas() {
    std::string sql;
    for (const auto& s : kPgSchemas) sql += "CREATE SCHEMA IF NOT EXISTS " + s + ";";
    command(sql);
}

void PgConnection::startTransaction() {
    if (inTransaction()) throw UsageError("Já existe uma transação aberta");
    command("BEGIN");
}

void PgConnection::commit() {
    endCursors();
    auto st = PQtransactionStatus(conn_);
    if (st == PQTRANS_INERROR) {
        // The server would turn this COMMIT into a rollback without a word.
        command("ROLLBACK");
        sessionSynced_ = false;
        throw DatabaseError(
            "A transação foi desfeita: um comando dentro dela falhou antes da confirmação",
            "25P02");
    }
    if (st == PQTRANS_INTRANS) command("COMMIT");
}

void PgConnection::rollback() {
    endCursors();
    if (inTransaction()) command("ROLLBACK");
    sessionSynced_ = false;  // settings made inside the transaction went with it
}

bool PgConnection::inTransaction() const {
    settle();  // a query still sending rows shows as "active", not as the transaction
    auto st = PQtransactionStatus(conn_);
    return st == PQTRANS_INTRANS || st == PQTRANS_INERROR;
}

int64_t PgConnection::nextValue(const std::string& sequence) {
    // to_regclass answers null for an unknown name instead of raising, so the
    // caller's transaction survives the "does not exist" answer.
    Value v;
    if (validObjectName(sequence))
        v = scalar("SELECT nextval(to_regclass(:N))", {{"N", lower(sequence)}});
    if (v.isNull()) throw DatabaseError("Sequence " + sequence + " não existe!", "42P01");
    return v.asInt();
}

void PgConnection::createSequence(const std::string& sequence, int64_t start) {
    if (!validObjectName(sequence)) throw UsageError("Nome de sequence inválido: " + sequence);
    // DDL takes no parameters; the name is checked above and the numbers are ours.
    command("CREATE SEQUENCE IF NOT EXISTS " + lower(sequence) + " START WITH " +
            std::to_string(start) + " MINVALUE " + std::to_string(std::min<int64_t>(start, 1)));
}

void PgConnection::registerFunction(const std::string& name, int argCount, SqlFunction) {
    Value found = scalar(
        "SELECT COUNT(*) FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
        "WHERE p.proname = :NAME AND n.nspname = ANY (current_schemas(false)) "
        "AND (:ARGS < 0 OR p.provariadic <> 0 "
        "     OR :ARGS BETWEEN p.pronargs - p.pronargdefaults AND p.pronargs)",
        {{"NAME", lower(name)}, {"ARGS", argCount}});
    if (found.asInt() == 0)
        throw UsageError("Função SQL " + name + " com " + std::to_string(argCount) +
                         " argumento(s) não existe no servidor PostgreSQL; ela é criada com "
                         "o esquema do banco");
}

std::string PgConnection::newStatementName() {
    // Statements dropped since the last time are deallocated in one round trip,
    // unless a failed transaction would refuse the command.
    settle();
    if (toDeallocate_.size() >= 16 && PQtransactionStatus(conn_) != PQTRANS_INERROR) {
        std::string sql;
        for (const auto& n : toDeallocate_) sql += "DEALLOCATE " + n + ";";
        toDeallocate_.clear();
        command(sql);
    }
    return "kalvo_s" + std::to_string(++statementCounter_);
}

void PgConnection::releaseStatement(std::string name) {
    toDeallocate_.push_back(std::move(name));
}

// The session state lives in this object; server-side code (views, functions)
// reads it from the settings kalvo.empresa, kalvo.usuario and kalvo.idioma.
void PgConnection::syncSession() {
    const SessionState& s = session();
    if (sessionSynced_ && s.company == synced_.company && s.userName == synced_.userName &&
        s.language == synced_.language)
        return;
    settle();
    if (PQtransactionStatus(conn_) == PQTRANS_INERROR) return;
    std::string company = s.company ? std::to_string(*s.company) : "";
    std::string language = std::to_string(s.language);
    const char* values[] = {company.c_str(), s.userName.c_str(), language.c_str()};
    ResultGuard g{PQexecParams(conn_,
                               "SELECT set_config('kalvo.empresa', $1, false), "
                               "set_config('kalvo.usuario', $2, false), "
                               "set_config('kalvo.idioma', $3, false)",
                               3, nullptr, values, nullptr, nullptr, 0)};
    if (!ok(g.r)) throwResultError(conn_, g.r);
    synced_ = s;
    sessionSynced_ = true;
}

}  // namespace hostdb
