/*
 * Checks that files kept in parts in the host database come back byte for byte, that a failed
 * store leaves the previous file in place, and that the upgrade from schema version 3 carries old
 * files over. Data starts in bytesOf, reaches storeFile through sourceOf or a file on disk, and is
 * read back by stored, which compares two read paths, and by throughView, which asks the SQL view.
 * The fixture supplies company 1 with computations 7 and 8 and a scratch directory; tests branch
 * where SQLite and PostgreSQL differ.
 */
#include "hostdb/StoredFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "TestDb.h"
#include "hostdb/Query.h"
#include "hostdb/schema/Database.h"
#include "hostdb/schema/Schema.h"

using namespace hostdb;

namespace {

const size_t kPart = kStoredFilePart;

// Every byte value, NUL and CR LF included, in no regular order.
std::string bytesOf(size_t size, unsigned seed) {
    // The standard fixes the output of mt19937 for a given seed, so a failing size can be
    // reproduced exactly.
    std::mt19937 gen(seed);
    std::string s(size, '\0');
    for (auto& ch : s) ch = static_cast<char>(gen() & 0xFF);
    return s;
}

// Binary mode keeps CR LF as it is. A missing file reads as an empty string, so callers that care
// must test for existence themselves.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const std::string& path, const std::string& bytes) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the caller opens it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Serves the string piece by piece and returns 0 once it is used up. The string is held by
// reference and must outlive the source. Copies of the source share one offset, so a source can be
// read through only once.
ByteSource sourceOf(const std::string& bytes, size_t failAt = std::string::npos) {
    auto offset = std::make_shared<size_t>(0);
    return [&bytes, offset, failAt](unsigned char* buffer, size_t capacity) {
        // Tested before the subtraction below, so failAt - *offset cannot wrap.
        if (*offset >= failAt) throw std::runtime_error("disco cheio");
        // The last term stops exactly at failAt, so the bytes before the failure are still
        // delivered. With a buffer of kPart and failAt at kPart + kPart / 2, the calls give kPart
        // bytes, then kPart / 2, then throw.
        size_t n = std::min({capacity, bytes.size() - *offset, failAt - *offset});
        std::copy_n(bytes.data() + *offset, n, buffer);
        *offset += n;
        return n;
    };
}

class StoredFileTest : public BackendTest {
  protected:
    void SetUp() override {
        BackendTest::SetUp();
        // A skip inside the base SetUp returns only from that function, so it has to be tested
        // again here before the database is touched.
        if (IsSkipped()) return;
        prepareDatabase(*db, true);
        // The company row comes first because both computations refer to it. Two computations let
        // a test see whether a file strays from one to the other.
        db->executeScript(
            "INSERT INTO EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, TIPO_PESSOA) VALUES (1, 'M', 'J');"
            "INSERT INTO APURACAO_CONTABIL (ID_APURACAO_CONTABIL, CODIGO_EMPRESA, DATA_INICIAL)"
            " VALUES (7, 1, '2023-01-01'), (8, 1, '2024-01-01')");
        dir = std::filesystem::temp_directory_path() / ("kalvo_arquivo_" + randomSuffix());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        // TearDown also runs after a skipped SetUp, when dir is still empty and there is nothing
        // to remove.
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }

    // Reads one file by export and by streaming, expects both to agree and returns the bytes. No
    // stored file gives nullopt, which keeps it distinct from a stored file of zero length.
    std::optional<std::string> stored(int64_t id, StoredFileKind kind) {
        std::string out = path("exportado.txt");
        // An export left by an earlier call would otherwise defeat the check that nothing is
        // written when there is no file.
        std::filesystem::remove(out);
        if (!exportStoredFile(*db, id, kind, out)) {
            EXPECT_FALSE(std::filesystem::exists(out));
            return std::nullopt;
        }
        std::string streamed;
        readStoredFile(*db, id, kind, [&](const unsigned char* d, size_t n) {
            EXPECT_LE(n, kPart);
            streamed.append(reinterpret_cast<const char*>(d), n);
        });
        std::string exported = readAll(out);
        EXPECT_EQ(streamed, exported);
        return exported;
    }
    // The stored file as readers outside the module see it.
    std::string throughView(int64_t id, const std::string& column) {
        // A column name cannot be a bound parameter, so it is joined into the text; the id is
        // bound.
        Value v =
            db->scalar("SELECT " + column +
                           " FROM V_APURACAO_CONTABIL_ARQUIVOS WHERE ID_APURACAO_CONTABIL = :ID",
                       {{"ID", id}});
        return v.asString();
    }
    std::string stamp(int64_t id) {
        return db
            ->scalar("SELECT USUARIO_ECD FROM APURACAO_CONTABIL WHERE ID_APURACAO_CONTABIL = :ID",
                     {{"ID", id}})
            .asString();
    }
    // Builds the callback that storeFile takes along with the bytes. It copies the user name but
    // holds the fixture by pointer, and it stamps computation 7 whatever id the store is for.
    std::function<void()> stampWith(const std::string& user) {
        return [this, user] {
            db->execute(
                "UPDATE APURACAO_CONTABIL SET USUARIO_ECD = :U WHERE ID_APURACAO_CONTABIL = 7",
                {{"U", user}});
        };
    }

    std::filesystem::path dir;
};

TEST_P(StoredFileTest, FilesOfAnySizeComeBackByteForByte) {
    // The lengths sit on both sides of a part boundary, where an off-by-one would lose or add a
    // part; the last one needs two full parts and a half.
    const size_t sizes[] = {0, 1, kPart - 1, kPart, kPart + 1, 2 * kPart + kPart / 2};
    // Each pass gets its own seed, so bytes left from the previous pass cannot pass for the new
    // file.
    unsigned seed = 1;
    // Replacing a file relaxes the zeroing of freed pages for its own delete only.
    const bool lite = db->backend() == Backend::Sqlite;
    const int64_t secureDelete = lite ? db->scalar("PRAGMA secure_delete").asInt() : 0;
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        const std::string bytes = bytesOf(size, seed++);
        writeAll(path("gerado.txt"), bytes);
        // Nothing is removed between passes, so from the second size on this replaces an existing
        // file.
        storeFileFromPath(*db, 7, StoredFileKind::Ecd, path("gerado.txt"));
        EXPECT_TRUE(hasStoredFile(*db, 7, StoredFileKind::Ecd));
        EXPECT_EQ(stored(7, StoredFileKind::Ecd), bytes);
        EXPECT_EQ(throughView(7, "ECD_ARQUIVO_GERADO"), bytes);
    }
    if (lite) {
        EXPECT_EQ(db->scalar("PRAGMA secure_delete").asInt(), secureDelete);
    }
    // Kinds and computations are apart; a smaller file leaves no part behind.
    EXPECT_EQ(stored(7, StoredFileKind::Ecf), std::nullopt);
    EXPECT_EQ(stored(8, StoredFileKind::Ecd), std::nullopt);
    const std::string small = "|0000|LECD|\r\n";
    storeFile(*db, 7, StoredFileKind::Ecd, sourceOf(small));
    EXPECT_EQ(stored(7, StoredFileKind::Ecd), small);
    EXPECT_TRUE(throughView(7, "ECF_ARQUIVO_GERADO").empty());

    removeStoredFile(*db, 7, StoredFileKind::Ecd);
    EXPECT_EQ(stored(7, StoredFileKind::Ecd), std::nullopt);
    // Asks for null itself, since an empty text could equally be a stored file of zero length.
    EXPECT_TRUE(db->scalar("SELECT ECD_ARQUIVO_GERADO FROM V_APURACAO_CONTABIL_ARQUIVOS"
                           " WHERE ID_APURACAO_CONTABIL = 7")
                    .isNull());

    // A computation's files go with it.
    storeFile(*db, 8, StoredFileKind::Termo, sourceOf(small));
    db->execute("DELETE FROM APURACAO_CONTABIL WHERE ID_APURACAO_CONTABIL = 8");
    // The file of computation 7 was removed above, so a count over the whole table shows whether
    // any part of 8 was left.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM APURACAO_CONTABIL_ARQUIVO").asInt(), 0);
}

TEST_P(StoredFileTest, AFailedStoreKeepsThePreviousFileAndStamp) {
    // Both files span several parts, so a store that fails midway could leave a mix of old and new
    // parts if it were not undone as a whole.
    const std::string first = bytesOf(kPart + 10, 1);
    const std::string second = bytesOf(3 * kPart, 2);
    storeFile(*db, 7, StoredFileKind::Ecd, sourceOf(first), stampWith("PRIMEIRO"));

    struct Case {
        const char* what;
        ByteSource source;
        std::function<void()> also;
    } cases[] = {
        {"reading fails in the second part", sourceOf(second, kPart + kPart / 2),
         stampWith("SEGUNDO")},
        {"the stamp fails", sourceOf(second), [] { throw std::runtime_error("carimbo recusado"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // In the first case the stamp itself would succeed, so SEGUNDO must not remain either; in
        // the second the bytes are fine and only the callback throws.
        EXPECT_ANY_THROW(storeFile(*db, 7, StoredFileKind::Ecd, c.source, c.also));
        EXPECT_FALSE(db->inTransaction());
        EXPECT_EQ(stored(7, StoredFileKind::Ecd), first);
        EXPECT_EQ(stamp(7), "PRIMEIRO");
    }

    // Inside the caller's transaction only the store is undone.
    {
        Transaction t(*db);
        db->execute(
            "UPDATE APURACAO_CONTABIL SET USUARIO_ECF = 'CHAMADOR'"
            " WHERE ID_APURACAO_CONTABIL = 7");
        // Fails one byte into the second part, after the caller's own update in the same
        // transaction.
        EXPECT_ANY_THROW(
            storeFile(*db, 7, StoredFileKind::Ecd, sourceOf(second, kPart + 1), stampWith("X")));
        // The caller's transaction must still be open, or the commit below would have nothing to
        // keep.
        ASSERT_TRUE(db->inTransaction());
        t.commit();
    }
    EXPECT_EQ(stored(7, StoredFileKind::Ecd), first);
    EXPECT_EQ(stamp(7), "PRIMEIRO");
    EXPECT_EQ(db->scalar("SELECT USUARIO_ECF FROM APURACAO_CONTABIL WHERE ID_APURACAO_CONTABIL = 7")
                  .asString(),
              "CHAMADOR");

    // A missing file or computation is said in words, and changes nothing.
    EXPECT_THROW(storeFileFromPath(*db, 7, StoredFileKind::Ecd, path("nao-existe.txt")),
                 std::runtime_error);
    EXPECT_THROW(storeFile(*db, 99, StoredFileKind::Ecd, sourceOf(first)), UsageError);
    EXPECT_EQ(stored(7, StoredFileKind::Ecd), first);
}

// A database of version 3 kept the files in the computation's row: the
// upgrade moves them out byte for byte and drops the columns.
TEST_P(StoredFileTest, UpgradeMovesTheRowsFilesByteForByte) {
    const std::string ecd = bytesOf(2 * kPart + 7, 3);
    const std::string ecf = "";
    // The bytes E7 E3 are not valid UTF-8, so any treatment of the file as UTF-8 text on the way
    // would show.
    const std::string rtf = "{\\rtf1 Termo de verifica\xE7\xE3o}";
    const std::string blob = isPg() ? "BYTEA" : "BLOB";
    // Puts the old columns back on a current schema to imitate a version 3 database.
    for (const char* column : {"ECD_ARQUIVO_RTF", "ECD_ARQUIVO_GERADO", "ECF_ARQUIVO_GERADO"})
        db->executeScript("ALTER TABLE " + std::string(isPg() ? "kalvo_fis." : "") +
                          "APURACAO_CONTABIL ADD COLUMN " + column + " " + blob);
    // Binds the bytes as a blob rather than text, since they include NULs and invalid UTF-8.
    auto asBlob = [](const std::string& s) {
        return Value(Blob{std::vector<unsigned char>(s.begin(), s.end())});
    };
    db->execute(
        "UPDATE APURACAO_CONTABIL SET ECD_ARQUIVO_GERADO = :ECD, ECF_ARQUIVO_GERADO = :ECF,"
        " ECD_ARQUIVO_RTF = :RTF, ECD_NOME_ARQUIVO_RTF = 'termo.rtf'"
        " WHERE ID_APURACAO_CONTABIL = 7",
        {{"ECD", asBlob(ecd)}, {"ECF", asBlob(ecf)}, {"RTF", asBlob(rtf)}});
    // SQLite lets a text value sit in a BLOB column; a BYTEA column holds only bytes, so
    // PostgreSQL has no such case.
    if (!isPg())  // an earlier host may have kept a file as text
        db->execute(
            "UPDATE APURACAO_CONTABIL SET ECF_ARQUIVO_GERADO = 'texto\r\n'"
            " WHERE ID_APURACAO_CONTABIL = 8");
    // With the parts table emptied, whatever is read back later must have come from the old
    // columns.
    db->execute("DELETE FROM APURACAO_CONTABIL_ARQUIVO");
    db->execute("UPDATE VERSAO_ESQUEMA SET VERSAO = '3'");

    // The old columns and version must be in place before this point, since prepareDatabase on the
    // new connection is what performs the upgrade.
    db = testDb->connect();
    prepareDatabase(*db);
    EXPECT_EQ(schema::storedVersion(*db), schema::kSchemaVersion);
    EXPECT_EQ(stored(7, StoredFileKind::Ecd), ecd);
    EXPECT_EQ(stored(7, StoredFileKind::Ecf), ecf);
    EXPECT_EQ(stored(7, StoredFileKind::Termo), rtf);
    // Its old column was never filled, and a null there must not turn into a stored file.
    EXPECT_EQ(stored(8, StoredFileKind::Ecd), std::nullopt);
    if (!isPg()) {
        EXPECT_EQ(stored(8, StoredFileKind::Ecf), std::string("texto\r\n"));
    }
    EXPECT_EQ(throughView(7, "ECD_ARQUIVO_GERADO"), ecd);
    EXPECT_EQ(throughView(7, "ECD_ARQUIVO_RTF"), rtf);
    EXPECT_EQ(throughView(7, "ECD_NOME_ARQUIVO_RTF"), "termo.rtf");
    // Naming a dropped column is an SQL error, so the throw shows that it is gone from the table.
    EXPECT_ANY_THROW(db->scalar("SELECT ECD_ARQUIVO_GERADO FROM APURACAO_CONTABIL"));
}

KALVO_BACKEND_SUITE(StoredFileTest);

}  // namespace
