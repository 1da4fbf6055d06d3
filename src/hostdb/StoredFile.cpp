/*
 * Keeps generated files in the database, cut into numbered parts in APURACAO_CONTABIL_ARQUIVO, and
 * streams them in and out so that a whole file need not be in memory. Storing replaces the earlier
 * copy: FileChange opens a transaction or savepoint, the old parts are deleted, the new ones
 * written, the caller's extra work run, and then all of it is committed. SQLite data goes through
 * incremental BLOB handles, other backends through bound values. Part 0 exists even for an empty
 * file, and its presence is what marks a file as stored.
 */
#include "hostdb/StoredFile.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "hostdb/Errors.h"
#include "hostdb/Query.h"
#include "hostdb/sqlite/SqliteConnection.h"

namespace hostdb {

namespace {

// One name is enough when savepoints nest, since RELEASE and ROLLBACK TO act on the latest one
// with that name.
const char* const kSavepoint = "kalvo_arquivo";

// All or nothing for one change of a stored file: its own transaction, or a
// savepoint inside the caller's, rolled back unless committed.
class FileChange {
  public:
    // nested_ is settled before anything starts, because inTransaction() would be true afterwards
    // in both cases.
    explicit FileChange(Connection& c) : c_(c), nested_(c.inTransaction()) {
        if (nested_)
            c_.executeScript(std::string("SAVEPOINT ") + kSavepoint);
        else
            c_.startTransaction();
    }
    ~FileChange() {
        if (done_) return;
        // The destructor may run while another exception is on its way, and one escaping from here
        // would end the program.
        try {
            if (nested_) {
                c_.executeScript(std::string("ROLLBACK TO SAVEPOINT ") + kSavepoint);
                // ROLLBACK TO undoes the changes but leaves the savepoint standing, so it is
                // released as well.
                c_.executeScript(std::string("RELEASE SAVEPOINT ") + kSavepoint);
            } else {
                c_.rollback();
            }
        } catch (...) {
        }
    }
    void commit() {
        if (nested_)
            c_.executeScript(std::string("RELEASE SAVEPOINT ") + kSavepoint);
        else
            c_.commit();
        // Set last, so a commit that throws is still rolled back by the destructor.
        done_ = true;
    }
    FileChange(const FileChange&) = delete;
    FileChange& operator=(const FileChange&) = delete;

  private:
    Connection& c_;
    bool nested_;
    bool done_ = false;
};

// Fills `buffer` as far as the source goes; less than its size only at the end.
size_t fill(const ByteSource& source, std::vector<unsigned char>& buffer) {
    // A source may return less than asked before its end, so it is called until the buffer is full
    // or it returns 0. The parts before the last therefore all have full size.
    size_t n = 0;
    while (n < buffer.size()) {
        size_t got = source(buffer.data() + n, buffer.size() - n);
        if (got == 0) break;
        n += got;
    }
    return n;
}

void deleteParts(Connection& c, int64_t computation, const char* kind) {
    // SQLite as the distributions build it overwrites every freed page with
    // zeros: removing a stored ECD of 130 MB wrote 130 MB more to the journal
    // and the file, a third of the time of storing the next one. FAST still
    // clears what is left on the pages the delete rewrites anyway.
    const bool lite = c.backend() == Backend::Sqlite;
    int64_t secureDelete = 0;
    if (lite) {
        secureDelete = c.scalar("PRAGMA secure_delete").asInt();
        // Only the setting 1 (full overwriting) is lowered; off and FAST stay as they are.
        if (secureDelete == 1) c.executeScript("PRAGMA secure_delete = FAST");
    }
    try {
        c.execute(
            "DELETE FROM APURACAO_CONTABIL_ARQUIVO WHERE ID_APURACAO_CONTABIL = :ID AND TIPO = :T",
            {{"ID", computation}, {"T", kind}});
    } catch (...) {
        // The setting belongs to the connection and would outlast this call, so it is put back on
        // failure too.
        if (lite && secureDelete == 1) c.executeScript("PRAGMA secure_delete = 1");
        throw;
    }
    if (lite && secureDelete == 1) c.executeScript("PRAGMA secure_delete = 1");
}

// SQLite: each part is made as a zeroblob of its size and filled through the
// incremental BLOB interface, straight from the block read.
class SqliteBlob {
  public:
    explicit SqliteBlob(sqlite3* db) : db_(db) {}
    ~SqliteBlob() {
        if (blob_) sqlite3_blob_close(blob_);
    }
    // Stands on the DADOS of the row `rowid`.
    void open(sqlite3_int64 rowid, bool write) {
        // Once a handle exists it is moved to the new row instead of being opened again. It keeps
        // the mode of the first open, so `write` counts only then and one object should not mix
        // reading and writing.
        int rc = blob_ ? sqlite3_blob_reopen(blob_, rowid)
                       : sqlite3_blob_open(db_, "main", "APURACAO_CONTABIL_ARQUIVO", "DADOS", rowid,
                                           write ? 1 : 0, &blob_);
        if (rc != SQLITE_OK) throwSqliteError(db_, rc);
    }
    int size() const { return sqlite3_blob_bytes(blob_); }
    void write(const unsigned char* data, int n) {
        // A BLOB handle cannot change the size of a value, which is why the row is inserted with a
        // zeroblob of exactly n bytes.
        int rc = sqlite3_blob_write(blob_, data, n, 0);
        if (rc != SQLITE_OK) throwSqliteError(db_, rc);
    }
    void read(unsigned char* data, int n, int offset) {
        int rc = sqlite3_blob_read(blob_, data, n, offset);
        if (rc != SQLITE_OK) throwSqliteError(db_, rc);
    }
    SqliteBlob(const SqliteBlob&) = delete;
    SqliteBlob& operator=(const SqliteBlob&) = delete;

  private:
    sqlite3* db_;
    sqlite3_blob* blob_ = nullptr;
};

// Cuts the source into parts numbered from 0. The caller must have deleted the old parts and
// opened the transaction.
void writeParts(Connection& c, int64_t computation, const char* kind, const ByteSource& source) {
    std::vector<unsigned char> buffer(kStoredFilePart);
    auto* lite = dynamic_cast<SqliteConnection*>(&c);
    Query insert(c, lite ? "INSERT INTO APURACAO_CONTABIL_ARQUIVO (ID_APURACAO_CONTABIL, TIPO,"
                           " PARTE, DADOS) VALUES (:ID, :T, :P, zeroblob(:N))"
                         : "INSERT INTO APURACAO_CONTABIL_ARQUIVO (ID_APURACAO_CONTABIL, TIPO,"
                           " PARTE, DADOS) VALUES (:ID, :T, :P, :D)");
    std::unique_ptr<SqliteBlob> blob;
    if (lite) blob = std::make_unique<SqliteBlob>(lite->handle());
    // An empty file still has its part 0: stored, and empty.
    for (int64_t part = 0;; ++part) {
        const size_t n = fill(source, buffer);
        // Reached when the length is an exact multiple of the part size: after two full parts the
        // third fill returns 0 and no empty part is added.
        if (n == 0 && part > 0) break;
        insert.bind("ID", computation).bind("T", kind).bind("P", part);
        if (lite) {
            insert.bind("N", static_cast<int64_t>(n));
            insert.execute();
            // The rowid has to be taken before this connection inserts anything else.
            blob->open(sqlite3_last_insert_rowid(lite->handle()), true);
            if (n > 0) blob->write(buffer.data(), static_cast<int>(n));
        } else {
            // Only the n bytes just read are copied; the rest of the buffer may still hold the
            // part before.
            insert.bind("D", Blob{std::vector<unsigned char>(buffer.begin(), buffer.begin() + n)});
            insert.execute();
        }
        // A short fill means the source has ended, so it is not asked again.
        if (n < buffer.size()) break;
    }
}

void requireComputation(Connection& c, int64_t computation) {
    // scalar() gives a null value when there is no row, and the constant 1 when there is one.
    if (c.scalar("SELECT 1 FROM APURACAO_CONTABIL WHERE ID_APURACAO_CONTABIL = :ID",
                 {{"ID", computation}})
            .isNull())
        throw UsageError("Apuração " + std::to_string(computation) + " não encontrada.");
}

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

// These texts are the TIPO values in the table, so changing one would hide the files already
// stored under it.
const char* storedFileCode(StoredFileKind kind) {
    switch (kind) {
        case StoredFileKind::Ecd:
            return "ECD";
        case StoredFileKind::Ecf:
            return "ECF";
        case StoredFileKind::Termo:
            return "RTF";
    }
    throw UsageError("Tipo de arquivo desconhecido");
}

void storeFile(Connection& c, int64_t computation, StoredFileKind kind, const ByteSource& source,
               const std::function<void()>& alsoInTransaction) {
    const char* code = storedFileCode(kind);
    // Opened before the check and the delete, so that an exception from the source or from the
    // caller's function brings the earlier copy back.
    FileChange change(c);
    requireComputation(c, computation);
    deleteParts(c, computation, code);
    writeParts(c, computation, code, source);
    // Runs before the commit, so its changes and the file stand or fall together.
    if (alsoInTransaction) alsoInTransaction();
    change.commit();
}

void storeFileFromPath(Connection& c, int64_t computation, StoredFileKind kind,
                       const std::string& path, const std::function<void()>& alsoInTransaction) {
    FilePtr in(std::fopen(path.c_str(), "rb"));
    if (!in)
        throw std::runtime_error("Não foi possível ler o arquivo " + path + ": " +
                                 std::strerror(errno));
    // setvbuf has to come before the first read of the stream.
    std::setvbuf(in.get(), nullptr, _IONBF, 0);  // blocks go straight to our buffer
    storeFile(
        c, computation, kind,
        [&](unsigned char* buffer, size_t capacity) {
            size_t n = std::fread(buffer, 1, capacity, in.get());
            // fread returns 0 both at the end and on an error, and taking an error for the end
            // would store a cut file. An error after a partial block is caught when a later call
            // returns 0, as the flag stays set.
            if (n == 0 && std::ferror(in.get()))
                throw std::runtime_error("Erro ao ler o arquivo " + path + ": " +
                                         std::strerror(errno));
            return n;
        },
        alsoInTransaction);
}

// Hands the bytes to `sink` in order, in blocks whose size the sink must not count on. Returns
// false without calling it when nothing is stored; an empty stored file returns true, also without
// a call.
bool readStoredFile(Connection& c, int64_t computation, StoredFileKind kind, const ByteSink& sink) {
    const char* code = storedFileCode(kind);
    auto* lite = dynamic_cast<SqliteConnection*>(&c);
    // One statement from the first part to the last: one state of the database.
    Query parts(c, std::string("SELECT ") + (lite ? "rowid, length(DADOS)" : "DADOS") +
                       " FROM APURACAO_CONTABIL_ARQUIVO WHERE ID_APURACAO_CONTABIL = :ID"
                       " AND TIPO = :T ORDER BY PARTE");
    parts.bind("ID", computation).bind("T", code).open();
    if (parts.eof()) return false;
    if (lite) {
        SqliteBlob blob(lite->handle());
        std::vector<unsigned char> buffer(kStoredFilePart);
        for (; !parts.eof(); parts.next()) {
            blob.open(parts.field(0).asInt(), false);
            const int size = blob.size();
            for (int offset = 0; offset < size;) {
                // A part larger than the buffer is passed on in several blocks.
                int n = std::min(size - offset, static_cast<int>(buffer.size()));
                blob.read(buffer.data(), n, offset);
                sink(buffer.data(), static_cast<size_t>(n));
                offset += n;
            }
        }
    } else {
        for (; !parts.eof(); parts.next()) {
            const Value& v = parts.field(0);
            // A value that does not arrive as a Blob is passed on as the bytes of its text.
            if (v.type() == Value::Type::Blob) {
                const auto& bytes = v.asBlob().bytes;
                if (!bytes.empty()) sink(bytes.data(), bytes.size());
            } else {
                std::string text = v.asString();
                if (!text.empty())
                    sink(reinterpret_cast<const unsigned char*>(text.data()), text.size());
            }
        }
    }
    return true;
}

bool exportStoredFile(Connection& c, int64_t computation, StoredFileKind kind,
                      const std::string& path) {
    // Checked before fopen, because "wb" would create the file, or empty an existing one, with
    // nothing to put in it.
    if (!hasStoredFile(c, computation, kind)) return false;
    FilePtr out(std::fopen(path.c_str(), "wb"));
    if (!out)
        throw std::runtime_error("Não foi possível gravar o arquivo " + path + ": " +
                                 std::strerror(errno));
    std::setvbuf(out.get(), nullptr, _IONBF, 0);
    auto failed = [&] {
        return std::runtime_error("Erro ao gravar o arquivo " + path + ": " + std::strerror(errno));
    };
    try {
        readStoredFile(c, computation, kind, [&](const unsigned char* data, size_t size) {
            if (std::fwrite(data, 1, size, out.get()) != size) throw failed();
        });
        // Closing can be the moment a write error shows, and the deleter would drop that result.
        // release() gives up ownership first, so the stream is not closed twice.
        if (std::fclose(out.release()) != 0) throw failed();
    } catch (...) {
        // A part of the file is no copy of it.
        out.reset();
        // Opening with "wb" had already emptied any earlier file at this path, so removing it
        // loses nothing more.
        std::remove(path.c_str());
        throw;
    }
    return true;
}

bool hasStoredFile(Connection& c, int64_t computation, StoredFileKind kind) {
    // Looking for part 0 is enough, since writeParts creates it even for an empty file.
    return !c.scalar(
                 "SELECT 1 FROM APURACAO_CONTABIL_ARQUIVO WHERE ID_APURACAO_CONTABIL = :ID"
                 " AND TIPO = :T AND PARTE = 0",
                 {{"ID", computation}, {"T", storedFileCode(kind)}})
                .isNull();
}

void removeStoredFile(Connection& c, int64_t computation, StoredFileKind kind,
                      const std::function<void()>& alsoInTransaction) {
    // Removing a file that is not stored is no error: the delete matches no rows and the caller's
    // function still runs.
    FileChange change(c);
    deleteParts(c, computation, storedFileCode(kind));
    if (alsoInTransaction) alsoInTransaction();
    change.commit();
}

// Copies the files held in one column of APURACAO_CONTABIL into parts, for rows where it is not
// null. The column itself is left as it was.
void moveStoredFileColumn(Connection& c, const std::string& column, StoredFileKind kind) {
    const char* code = storedFileCode(kind);
    // The column names are our own constants, never input.
    if (c.backend() == Backend::Postgres) {
        // On the server, one file at a time: its value read once (the
        // concatenation makes it plain), then cut into parts.
        const std::string part = std::to_string(kStoredFilePart);
        // The count of parts is rounded up: with parts of 10 bytes, 25 bytes give (25 + 10 - 1) /
        // 10 = 3. GREATEST keeps part 0 for an empty value, and the + 1 is there because substring
        // counts from 1. DO is a single statement, so a failure undoes the whole move.
        c.executeScript(
            "DO $$ DECLARE r record; d bytea; n integer; BEGIN"
            " FOR r IN SELECT ID_APURACAO_CONTABIL AS id, " +
            column +
            " AS v"
            " FROM kalvo_fis.APURACAO_CONTABIL WHERE " +
            column +
            " IS NOT NULL LOOP"
            " d := r.v || ''::bytea;"
            " n := GREATEST((octet_length(d) + " +
            part + " - 1) / " + part +
            ", 1);"
            " FOR p IN 0 .. n - 1 LOOP"
            " INSERT INTO kalvo_fis.APURACAO_CONTABIL_ARQUIVO"
            " (ID_APURACAO_CONTABIL, TIPO, PARTE, DADOS)"
            " VALUES (r.id, '" +
            std::string(code) + "', p, substring(d FROM p * " + part + " + 1 FOR " + part +
            "));"
            " END LOOP; END LOOP; END $$");
        return;
    }
    auto* lite = dynamic_cast<SqliteConnection*>(&c);
    if (!lite) throw UsageError("Banco de dados sem suporte a arquivos guardados");
    // The list is complete and its query gone before the first file is stored, so no reading
    // statement stays open across those changes.
    std::vector<std::pair<int64_t, bool>> rows;  // computation, held as a BLOB
    {
        Query q(c, "SELECT ID_APURACAO_CONTABIL, typeof(" + column +
                       ") FROM APURACAO_CONTABIL"
                       " WHERE " +
                       column + " IS NOT NULL");
        for (q.open(); !q.eof(); q.next())
            rows.emplace_back(q.field(0).asInt(), q.field(1).asString() == "blob");
    }
    for (const auto& [id, blob] : rows) {
        if (blob) {
            // Read through the incremental interface: memory stays flat.
            sqlite3_blob* old = nullptr;
            // The id is passed as the rowid, which holds as long as ID_APURACAO_CONTABIL is the
            // table's INTEGER PRIMARY KEY.
            int rc = sqlite3_blob_open(lite->handle(), "main", "APURACAO_CONTABIL", column.c_str(),
                                       id, 0, &old);
            if (rc != SQLITE_OK) throwSqliteError(lite->handle(), rc);
            // Closes the handle even when storeFile throws.
            std::unique_ptr<sqlite3_blob, int (*)(sqlite3_blob*)> guard(old, sqlite3_blob_close);
            const int size = sqlite3_blob_bytes(old);
            int offset = 0;
            // Each file is its own change: unless the caller has a transaction open, those already
            // moved stay when a later one fails.
            storeFile(c, id, kind, [&](unsigned char* buffer, size_t capacity) -> size_t {
                // At the end of the value n becomes 0, which tells fill() to stop.
                int n = std::min(size - offset, static_cast<int>(capacity));
                if (n <= 0) return 0;
                int r = sqlite3_blob_read(old, buffer, n, offset);
                if (r != SQLITE_OK) throwSqliteError(lite->handle(), r);
                offset += n;
                return static_cast<size_t>(n);
            });
        } else {
            // Text kept by an earlier host: its bytes as they are.
            std::string text = c.scalar("SELECT CAST(" + column +
                                            " AS BLOB) FROM APURACAO_CONTABIL"
                                            " WHERE ID_APURACAO_CONTABIL = :ID",
                                        {{"ID", id}})
                                   .asString();
            size_t offset = 0;
            storeFile(c, id, kind, [&](unsigned char* buffer, size_t capacity) -> size_t {
                // offset never passes the size, so the unsigned subtraction cannot wrap; at the
                // end it gives 0 and the copy does nothing.
                size_t n = std::min(text.size() - offset, capacity);
                std::memcpy(buffer, text.data() + offset, n);
                offset += n;
                return n;
            });
        }
    }
}

}  // namespace hostdb
