#include <gtest/gtest.h>

#include "FormatacaoCasos.h"
#include "TestDb.h"
#include "hostdb/Query.h"
#include "hostdb/routines/Formatacao.h"
#include "hostdb/routines/PkgContaContabil.h"
#include "hostdb/routines/SqlFunctions.h"

using namespace hostdb;
using namespace hostdb::routines;

namespace {

// Every pure routine is checked twice against the shared table of cases:
// called from C++ and through its SQL function on SQLite (the server's
// functions run the same table in PgFunctions_test).
class FormatacaoTest : public ::testing::Test {
  protected:
    TempDbFile file;
    SqliteConnection db{file.path()};
    void SetUp() override { registerSqlFunctions(db); }

    Value sql(const std::string& expr, const std::vector<std::pair<std::string, Value>>& p) {
        return db.scalar("SELECT " + expr, p);
    }
};

TEST_F(FormatacaoTest, MasksOfCnpjAndCpf) {
    for (const auto& c : formatacao_casos::kMascaras) {
        EXPECT_EQ(FORMATA_CNPJ(c.in), c.cnpj) << c.in;
        EXPECT_EQ(FORMATA_CPF(c.in), c.cpf) << c.in;
        EXPECT_EQ(sql("FORMATA_CNPJ(:T)", {{"T", c.in}}).asString(), c.cnpj) << c.in;
        EXPECT_EQ(sql("FORMATA_CPF(:T)", {{"T", c.in}}).asString(), c.cpf) << c.in;
    }
    EXPECT_TRUE(sql("FORMATA_CNPJ(NULL)", {}).isNull());
    EXPECT_TRUE(sql("FORMATA_CPF(NULL)", {}).isNull());
    // A number column (CGC kept as a number) is formatted from its digits.
    EXPECT_EQ(sql("FORMATA_CNPJ(:N)", {{"N", int64_t{12345678000195}}}).asString(),
              "12.345.678/0001-95");
}

TEST_F(FormatacaoTest, StateRegistrationByStateAndPersonType) {
    for (const auto& c : formatacao_casos::kInscricoes) {
        EXPECT_EQ(FORMATA_RG_INSCRICAO(c.ie, c.tipo, c.uf), c.expected) << c.ie << " " << c.uf;
        EXPECT_EQ(sql("FORMATA_RG_INSCRICAO(:I, :T, :U)", {{"I", c.ie}, {"T", c.tipo}, {"U", c.uf}})
                      .asString(),
                  c.expected)
            << c.ie;
    }
    EXPECT_TRUE(sql("FORMATA_RG_INSCRICAO(NULL, 'J', 'SP')", {}).isNull());
    EXPECT_EQ(sql("FORMATA_RG_INSCRICAO('110042490114', NULL, NULL)", {}).asString(),
              "110042490114");
}

TEST_F(FormatacaoTest, DigitsOnly) {
    for (const auto& c : formatacao_casos::kDigitos) {
        EXPECT_EQ(SO_NUMERO(c.in), c.out);
        EXPECT_EQ(sql("SO_NUMERO(:T)", {{"T", c.in}}).asString(), c.out);
    }
    EXPECT_TRUE(sql("SO_NUMERO(NULL)", {}).isNull());
}

TEST_F(FormatacaoTest, SafeToNumber) {
    for (const auto& c : formatacao_casos::kNumeros) {
        EXPECT_EQ(SAFE_TO_NUMBER(c.in), c.out) << "'" << c.in << "'";
        Value v = sql("SAFE_TO_NUMBER(:T)", {{"T", c.in}});
        if (c.out) {
            EXPECT_DOUBLE_EQ(v.asDouble(), *c.out) << c.in;
        } else {
            EXPECT_TRUE(v.isNull()) << c.in;
        }
    }
    EXPECT_TRUE(sql("SAFE_TO_NUMBER(NULL)", {}).isNull());
    EXPECT_DOUBLE_EQ(sql("SAFE_TO_NUMBER(12)", {}).asDouble(), 12);
}

TEST_F(FormatacaoTest, SafeToNumberOrdersLineCodesNumerically) {
    db.executeScript(
        "CREATE TABLE L (C TEXT); INSERT INTO L VALUES ('10'),('9'),('181,01'),('181'),('2'),"
        "('x'),('93');");
    Query q(db, "SELECT C FROM L WHERE SAFE_TO_NUMBER(C) IS NOT NULL ORDER BY SAFE_TO_NUMBER(C)");
    std::vector<std::string> order;
    for (q.open(); !q.eof(); q.next()) order.push_back(q.field(0).asString());
    EXPECT_EQ(order, (std::vector<std::string>{"2", "9", "10", "93", "181", "181,01"}));
}

TEST_F(FormatacaoTest, LevelOfClassification) {
    for (const auto& c : formatacao_casos::kNiveis) {
        EXPECT_EQ(PkgContaContabil::NIVEL(c.in), c.out) << "'" << c.in << "'";
        Value v = sql("NIVEL(:T)", {{"T", c.in}});
        if (c.out) {
            EXPECT_EQ(v.asInt(), *c.out) << c.in;
        } else {
            EXPECT_TRUE(v.isNull()) << c.in;
        }
    }
    EXPECT_TRUE(sql("NIVEL(NULL)", {}).isNull());
}

}  // namespace
