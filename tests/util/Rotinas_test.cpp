/*
 * Runs the database helper routines against a real schema, on SQLite and on PostgreSQL. SetUp
 * opens a new database for the test and inserts three companies and two branch links, and the
 * tests then call the routines through db(). Several tests finish by counting rows, to show that
 * hostile names changed nothing or that a cleanup stayed within its key. Expected values such as
 * the company count of 3 depend on that fixture, so a change to the inserted rows affects them.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "../hostdb/TestDb.h"
#include "hostdb/Errors.h"
#include "hostdb/Query.h"
#include "hostdb/routines/PkgKalvo.h"
#include "hostdb/schema/Database.h"
#include "util/LinhaSped.h"
#include "util/Rotinas.h"

using namespace util;
using hostdb::Date;
using hostdb::Value;

namespace {

// The host database on each backend (PostgreSQL when a test server is
// configured) with a small fixture: head company 1 with branch 2, and company
// 3 that is also registered as a branch of 1.
class RotinasTest : public ::testing::TestWithParam<hostdb::Backend> {
  protected:
    // Members are destroyed in reverse order of declaration, so the connection closes before the
    // PostgreSQL database is dropped and before the file object goes. Keep open last.
    TempDbFile file;
    std::unique_ptr<TempPgDatabase> pg;
    std::unique_ptr<hostdb::Connection> open;

    void SetUp() override {
        hostdb::DatabaseLocation where;
        if (GetParam() == hostdb::Backend::Postgres) {
            KALVO_SKIP_WITHOUT_PG();
            pg = std::make_unique<TempPgDatabase>();
            where.pgConnInfo = pg->connInfo();
        } else {
            where.sqlitePath = file.path();
        }
        open = hostdb::openDatabase(where, true);
        for (auto [code, name] :
             {std::pair{1, "Comércio Ação Ltda"}, {2, "Filial Sul"}, {3, "Indústria Três"}})
            open->execute("INSERT INTO EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (:C, :N)",
                          {{"C", code}, {"N", name}});
        // Both links belong to company 1, and the link id doubles as CODIGO_FILIAL. Row 11 makes
        // company 3 a branch although it also has its own EMPRESA row.
        for (auto [id, branch] : {std::pair{10, 2}, {11, 3}})
            open->execute(
                "INSERT INTO FILIAL (ID_FILIAL, CODIGO_EMPRESA, CODIGO_EMPRESA_FILIAL, "
                "CODIGO_FILIAL)"
                " VALUES (:I, 1, :F, :N)",
                {{"I", id}, {"F", branch}, {"N", id}});
    }
    hostdb::Connection& db() { return *open; }
};

}  // namespace

TEST_P(RotinasTest, CompanyNameAndHeadCompany) {
    struct Case {
        int64_t code;
        const char* name;
        int64_t head;
    } cases[] = {
        {0, "<Todas>", 0},
        {-5, "<Todas>", 0},
        {1, "COMÉRCIO AÇÃO LTDA", 1},
        {2, "FILIAL SUL", 1},      // a branch yields its head company
        {3, "INDÚSTRIA TRÊS", 1},  // both branch and company: the branch wins
        {99, "", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NomeEmpresa(db(), c.code), c.name) << c.code;
        // The negative code is tried with NomeEmpresa alone; EmpresaDaFilial is checked from 0 up.
        if (c.code >= 0) {
            EXPECT_EQ(EmpresaDaFilial(db(), c.code), c.head) << c.code;
        }
    }
}

TEST_P(RotinasTest, SequencesTrimTheNameAndReportUnknownOnes) {
    const int64_t first = ProximoSequencial(db(), "  SQ_APURACAO_CONTABIL ");
    // The padded name and the schema-qualified one reach the same sequence, so the second call
    // continues from the first.
    EXPECT_EQ(ProximoSequencial(db(), "KALVO_FIS.SQ_APURACAO_CONTABIL"), first + 1);
    struct Case {
        const char* name;
        const char* message;
    } cases[] = {
        {" SQ_NAO_HA\t", "Sequence SQ_NAO_HA não existe!"},
        {"SQ_APURACAO_CONTABIL; DELETE FROM EMPRESA",
         "Sequence SQ_APURACAO_CONTABIL; DELETE FROM EMPRESA não existe!"},
        {"", "Sequence  não existe!"},
    };
    // The exact message matters here, so the exception is caught and compared. It quotes the
    // trimmed name, and an empty name leaves two spaces in a row.
    for (const auto& c : cases) {
        try {
            ProximoSequencial(db(), c.name);
            ADD_FAILURE() << c.name;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // Still three companies: the DELETE inside the sequence name was never run.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM EMPRESA").asInt(), 3);
}

TEST_P(RotinasTest, BuscaValorFindsByBoundKeyAndRefusesNamesThatAreNotIdentifiers) {
    EXPECT_EQ(BuscaValor(db(), "EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", 3),
              Value("Indústria Três"));
    // The extra condition is SQL text added to the key match. Company 1 has two branch rows, 10
    // and 11, and the condition narrows them to 11.
    EXPECT_EQ(
        BuscaValor(db(), "FILIAL", "ID_FILIAL", "CODIGO_EMPRESA", "CODIGO_EMPRESA_FILIAL = 3", 1),
        Value(int64_t{11}));
    // A key with no match and a null key both give a null result, not an error.
    EXPECT_TRUE(BuscaValor(db(), "EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", 42).isNull());
    EXPECT_TRUE(
        BuscaValor(db(), "EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", Value()).isNull());
    // The key is a value, never SQL.
    EXPECT_EQ(BuscaValor(db(), "EMPRESA", "CODIGO_EMPRESA", "RAZAO_SOCIAL", "", "Filial Sul"),
              Value(int64_t{2}));
    // Pasted into the statement, this text would make the condition true for all rows; bound as a
    // value, it equals no company name and finds nothing.
    EXPECT_TRUE(BuscaValor(db(), "EMPRESA", "CODIGO_EMPRESA", "RAZAO_SOCIAL", "", "x' OR '1' = '1")
                    .isNull());

    struct Case {
        const char *table, *field, *key;
    } refused[] = {
        {"EMPRESA; DELETE FROM EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA"},
        {"EMPRESA", "RAZAO_SOCIAL FROM EMPRESA --", "CODIGO_EMPRESA"},
        {"EMPRESA", "RAZAO_SOCIAL", "1 = 1 OR CODIGO_EMPRESA"},
        {"KALVO_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA"},
        {"EMPRESA", "\"RAZAO_SOCIAL\"", "CODIGO_EMPRESA"},
        {"", "RAZAO_SOCIAL", "CODIGO_EMPRESA"},
        {"1EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA"},
    };
    // Table, field and key names cannot be bound as parameters, so they must be plain identifiers.
    // A schema prefix, quotes, an empty name and a leading digit are refused along with injected
    // SQL.
    for (const auto& c : refused) {
        EXPECT_THROW(BuscaValor(db(), c.table, c.field, c.key, "", 1), hostdb::UsageError)
            << c.table << " / " << c.field << " / " << c.key;
    }
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM EMPRESA").asInt(), 3);
}

TEST_P(RotinasTest, ScratchListsStoreEachTypeInItsColumn) {
    GravaClausulaIn(db(), 3, Value(0));
    GravaClausulaIn(db(), 3, Value(int64_t{12}));
    GravaClausulaIn(db(), 3, Value(2.5));
    GravaClausulaIn(db(), 3, Value(Date(2024, 12, 31)));
    GravaClausulaIn(db(), 3, Value("1.01.02"));
    // This row under another key must survive the cleanup of key 3 at the end.
    GravaClausulaIn(db(), 4, Value(99));
    // Null and binary values have no column in the scratch table and must be refused. If one were
    // stored, the row count below would no longer match.
    for (const Value& invalid : {Value(), Value(hostdb::Blob{{1, 2}})}) {
        try {
            GravaClausulaIn(db(), 3, invalid);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Tipo de dado inválido!");
        }
    }
    // Rows without a number sort as -1, ahead of 0, 2.5 and 12. Among those, the date row has no
    // text and sorts as '', so it comes before 1.01.02. This fixes the order that the expected
    // rows rely on.
    hostdb::Query q(db(),
                    "SELECT NUMERO, DATA, CARACTER FROM CLAUSULA_IN WHERE CHAVE = 3"
                    " ORDER BY COALESCE(NUMERO, -1), COALESCE(CARACTER, '')");
    std::vector<std::vector<Value>> rows;
    for (q.open(); !q.eof(); q.next()) rows.push_back(q.row());
    std::vector<std::vector<Value>> expected = {
        {{}, Date(2024, 12, 31), {}},  // reads back as a date
        {{}, {}, "1.01.02"},          {0, {}, {}}, {2.5, {}, {}}, {12, {}, {}},
    };
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t col = 0; col < 3; ++col) {
            EXPECT_TRUE(rows[r][col].sameAs(expected[r][col])) << r << "," << col;
            // The type is checked besides the value, so a date that came back as plain text would
            // fail; row 0, column 1 is the one date expected.
            EXPECT_EQ(rows[r][col].type() == Value::Type::Date, col == 1 && r == 0)
                << r << "," << col;
        }
    }

    LimpaClausulaIn(db(), 3);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM CLAUSULA_IN WHERE CHAVE = 3").asInt(), 0);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM CLAUSULA_IN WHERE CHAVE = 4").asInt(), 1);
}

TEST_P(RotinasTest, SessionUserAndCompany) {
    // The company is null until SET_EMPRESA runs on this connection, so this check must come
    // first.
    EXPECT_TRUE(EmpresaAtual(db()).isNull());
    hostdb::routines::PkgKalvo::SET_EMPRESA(db(), 3);
    db().session().userName = "ANA";
    EXPECT_EQ(EmpresaAtual(db()), Value(int64_t{3}));
    EXPECT_EQ(UsuarioAtual(db()), "ANA");
}

TEST_P(RotinasTest, SpedLineFromARecordQuery) {
    // With a count of 0 the line stops at the FIM column, so the trailing 'x' is not written. The
    // spaces added around the name show that query values are trimmed too.
    hostdb::Query q(db(),
                    "SELECT 'M300' REG, '  ' || RAZAO_SOCIAL || ' ' NOME, '#FIM#' FIM, 'x' "
                    "FROM EMPRESA WHERE CODIGO_EMPRESA = 1");
    q.open();
    std::ostringstream out;
    GravaLinhaSped(q, 0, "|", out);
    EXPECT_EQ(out.str(), "|M300|Com\xE9rcio A\xE7\xE3o Ltda|\r\n");
}

KALVO_BACKEND_SUITE(RotinasTest);
