#include <gtest/gtest.h>

#include "TestDb.h"
#include "hostdb/Query.h"
#include "hostdb/routines/Formatacao.h"
#include "hostdb/routines/PkgContaContabil.h"
#include "hostdb/routines/SqlFunctions.h"

using namespace hostdb;
using namespace hostdb::routines;

namespace {

// Every pure routine is checked twice: called from C++ and through its SQL
// function, which must give the same answer.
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
    struct Case {
        const char* in;
        const char* cnpj;
        const char* cpf;
    } cases[] = {
        {"12345678000195", "12.345.678/0001-95", "12345678000195"},
        {"12.345.678/0001-95", "12.345.678/0001-95", "12.345.678/0001-95"},
        {"12345678901", "00.012.345/6789-01", "123.456.789-01"},
        {"123.456.789-01", "00.012.345/6789-01", "123.456.789-01"},
        {"191", "00.000.000/0001-91", "000.000.001-91"},  // leading zeros lost in storage
        {"", "", ""},
        {" ISENTO ", "ISENTO", "ISENTO"},
        {"123456789012345", "123456789012345", "123456789012345"},  // too long: untouched
    };
    for (const auto& c : cases) {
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
    struct Case {
        const char* ie;
        const char* tipo;
        const char* uf;
        const char* expected;
    } cases[] = {
        {"110042490114", "J", "SP", "110.042.490.114"},
        {"110.042.490.114", "J", "SP", "110.042.490.114"},
        {"P011004243002", "J", "SP", "P-01100424.3/002"},
        {"0623079040081", "J", "MG", "062.307.904/0081"},
        {"2243658792", "J", "RS", "224/3658792"},
        {"251040852", "J", "SC", "251.040.852"},
        {"12345678", "J", "BA", "123456-78"},
        {"123456789", "J", "BA", "1234567-89"},
        {"12345", "J", "SP", "12345"},                // no mask of 5 digits: as typed
        {"123456789012", "J", "XX", "123456789012"},  // unknown state
        {"ISENTO", "J", "SP", "ISENTO"},
        {" isento ", "J", "SP", "isento"},
        {"123456789", "F", "SP", "12.345.678-9"},
        {"12.345.678-x", "F", "SP", "12.345.678-X"},
        {"MG-12.345.678", "F", "MG", "MG-12.345.678"},
        {"", "J", "SP", ""},
    };
    for (const auto& c : cases) {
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
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"12.345.678/0001-95", "12345678000195"}, {"ISENTO", ""}, {"", ""}, {"Ação 1ª 2", "12"}};
    for (const auto& c : cases) {
        EXPECT_EQ(SO_NUMERO(c.in), c.out);
        EXPECT_EQ(sql("SO_NUMERO(:T)", {{"T", c.in}}).asString(), c.out);
    }
    EXPECT_TRUE(sql("SO_NUMERO(NULL)", {}).isNull());
}

TEST_F(FormatacaoTest, SafeToNumber) {
    struct Case {
        const char* in;
        std::optional<double> out;
    } cases[] = {
        {"181,01", 181.01}, {"181.01", 181.01}, {"31", 31}, {" 2 ", 2},  {"-0,5", -0.5},
        {"+7", 7},          {"x", {}},          {"", {}},   {"   ", {}}, {"1.234,56", {}},
        {"1e5", {}},        {"12a", {}},        {",", {}},  {"-", {}},   {"266,01", 266.01},
    };
    for (const auto& c : cases) {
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
    struct Case {
        const char* in;
        std::optional<int> out;
    } cases[] = {{"1", 1},     {"1.1", 2},  {"1.1.01.001", 4}, {"3.01.01.01.01.01", 6},
                 {" 2.1 ", 2}, {"1.1.", 2}, {"", {}},          {"  ", {}}};
    for (const auto& c : cases) {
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
