#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>

#include "hostdb/Errors.h"
#include "hostdb/Query.h"
#include "hostdb/sqlite/SqliteConnection.h"
#include "util/LinhaSped.h"
#include "util/Rotinas.h"

using namespace util;
using hostdb::Date;
using hostdb::Value;

namespace {

// A fresh database with a small fixture: head company 1 with branch 2, and
// company 3 that is also registered as a branch of 1.
class RotinasTest : public ::testing::Test {
  protected:
    std::string path = (std::filesystem::temp_directory_path() /
                        ("kalvo_util_" + std::to_string(std::random_device{}()) + ".db"))
                           .string();
    hostdb::SqliteConnection db{path};

    void SetUp() override {
        db.executeScript(
            "CREATE TABLE EMPRESA (CODIGO_EMPRESA INTEGER PRIMARY KEY, RAZAO_SOCIAL TEXT);"
            "CREATE TABLE FILIAL (ID_FILIAL INTEGER PRIMARY KEY, CODIGO_EMPRESA INTEGER,"
            " CODIGO_EMPRESA_FILIAL INTEGER);"
            "CREATE TEMP TABLE CLAUSULA_IN (CHAVE INTEGER NOT NULL, NUMERO REAL, DATA DATE,"
            " CARACTER TEXT);"
            "INSERT INTO EMPRESA VALUES (1, 'Comércio Ação Ltda'), (2, 'Filial Sul'),"
            " (3, 'Indústria Três');"
            "INSERT INTO FILIAL VALUES (10, 1, 2), (11, 1, 3);");
    }
    void TearDown() override {
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
    }
};

}  // namespace

TEST_F(RotinasTest, CompanyNameAndHeadCompany) {
    struct Case {
        double code;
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
        EXPECT_EQ(NomeEmpresa(db, c.code), c.name) << c.code;
        if (c.code >= 0) {
            EXPECT_EQ(EmpresaDaFilial(db, c.code), c.head) << c.code;
        }
    }
}

TEST_F(RotinasTest, SequencesTrimTheNameAndReportUnknownOnes) {
    db.createSequence("SQ_APURACAO_CONTABIL", 7);
    EXPECT_EQ(ProximoSequencial(db, "  SQ_APURACAO_CONTABIL "), 7);
    EXPECT_EQ(ProximoSequencial(db, "KALVO_FIS.SQ_APURACAO_CONTABIL"), 8);
    struct Case {
        const char* name;
        const char* message;
    } cases[] = {
        {" SQ_NAO_HA\t", "Sequence SQ_NAO_HA não existe!"},
        {"SQ_APURACAO_CONTABIL; DELETE FROM EMPRESA",
         "Sequence SQ_APURACAO_CONTABIL; DELETE FROM EMPRESA não existe!"},
        {"", "Sequence  não existe!"},
    };
    for (const auto& c : cases) {
        try {
            ProximoSequencial(db, c.name);
            ADD_FAILURE() << c.name;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM EMPRESA").asInt(), 3);
}

TEST_F(RotinasTest, BuscaValorFindsByBoundKeyAndRefusesNamesThatAreNotIdentifiers) {
    EXPECT_EQ(BuscaValor(db, "EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", 3),
              Value("Indústria Três"));
    EXPECT_EQ(
        BuscaValor(db, "FILIAL", "ID_FILIAL", "CODIGO_EMPRESA", "CODIGO_EMPRESA_FILIAL = 3", 1),
        Value(int64_t{11}));
    EXPECT_TRUE(BuscaValor(db, "EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", 42).isNull());
    EXPECT_TRUE(BuscaValor(db, "EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", Value()).isNull());
    // The key is a value, never SQL.
    EXPECT_TRUE(
        BuscaValor(db, "EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", "1 OR 1 = 1").isNull());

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
    for (const auto& c : refused) {
        EXPECT_THROW(BuscaValor(db, c.table, c.field, c.key, "", 1), hostdb::UsageError)
            << c.table << " / " << c.field << " / " << c.key;
    }
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM EMPRESA").asInt(), 3);
}

TEST_F(RotinasTest, ScratchListsStoreEachTypeInItsColumn) {
    GravaClausulaIn(db, 3, Value(0));
    GravaClausulaIn(db, 3, Value(int64_t{12}));
    GravaClausulaIn(db, 3, Value(2.5));
    GravaClausulaIn(db, 3, Value(Date(2024, 12, 31)));
    GravaClausulaIn(db, 3, Value("1.01.02"));
    GravaClausulaIn(db, 4, Value(99));
    for (const Value& invalid : {Value(), Value(hostdb::Blob{{1, 2}})}) {
        try {
            GravaClausulaIn(db, 3, invalid);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Tipo de dado inválido!");
        }
    }
    hostdb::Query q(
        db, "SELECT NUMERO, DATA, CARACTER FROM CLAUSULA_IN WHERE CHAVE = 3 ORDER BY ROWID");
    std::vector<std::vector<Value>> rows;
    for (q.open(); !q.eof(); q.next()) rows.push_back(q.row());
    std::vector<std::vector<Value>> expected = {
        {0.0, {}, {}},       {12.0, {}, {}},
        {2.5, {}, {}},       {{}, Date(2024, 12, 31), {}},  // reads back as a date
        {{}, {}, "1.01.02"},
    };
    EXPECT_EQ(rows, expected);

    LimpaClausulaIn(db, 3);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM CLAUSULA_IN WHERE CHAVE = 3").asInt(), 0);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM CLAUSULA_IN WHERE CHAVE = 4").asInt(), 1);
}

TEST_F(RotinasTest, SessionUserAndCompany) {
    EXPECT_TRUE(EmpresaAtual(db).isNull());
    db.session().company = 3;
    db.session().userName = "ANA";
    EXPECT_EQ(EmpresaAtual(db), Value(int64_t{3}));
    EXPECT_EQ(UsuarioAtual(db), "ANA");
}

TEST_F(RotinasTest, SpedLineFromARecordQuery) {
    hostdb::Query q(db,
                    "SELECT 'M300' REG, '  ' || RAZAO_SOCIAL || ' ' NOME, '#FIM#' FIM, 'x' "
                    "FROM EMPRESA WHERE CODIGO_EMPRESA = 1");
    q.open();
    std::ostringstream out;
    GravaLinhaSped(q, 0, "|", out);
    EXPECT_EQ(out.str(), "|M300|Com\xE9rcio A\xE7\xE3o Ltda|\r\n");
}
