#include <gtest/gtest.h>

#include "FormatacaoCasos.h"
#include "TestDb.h"
#include "hostdb/Query.h"
#include "hostdb/pg/PgFunctions.h"
#include "hostdb/routines/PkgApuracaoContabil.h"
#include "hostdb/routines/PkgContaContabil.h"
#include "hostdb/routines/SqlFunctions.h"
#include "hostdb/schema/Database.h"

using namespace hostdb;

// One table of cases for the SQL functions of the host routines: SQLite runs
// the C++ routines, the server its own functions; both must give these values,
// types included.
class SqlFunctionsTest : public BackendTest {
  protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (IsSkipped()) return;
        if (isPg()) {
            dynamic_cast<PgConnection&>(*db).createSchemas();
            createPgFunctions(*db);
        }
        routines::registerSqlFunctions(*db);  // on the server: checks they exist
    }
};
KALVO_BACKEND_SUITE(SqlFunctionsTest);

TEST_P(SqlFunctionsTest, BothBackendsGiveTheSameAnswers) {
    using P = std::vector<std::pair<std::string, Value>>;
    const std::string dup =
        "Já existe um registro com estes dados; verifique os valores informados";
    struct Case {
        const char* expr;
        P params;
        Value expected;
    } cases[] = {
        {"SO_NUMERO(NULL)", {}, Value()},
        {"FORMATA_CNPJ(:N)", {{"N", int64_t{12345678000195}}}, "12.345.678/0001-95"},
        {"FORMATA_CNPJ(CAST(12345678000195 AS NUMERIC(14,0)))", {}, "12.345.678/0001-95"},
        {"FORMATA_CNPJ(NULL)", {}, Value()},
        {"FORMATA_RG_INSCRICAO(:I, NULL, NULL)", {{"I", "110042490114"}}, "110042490114"},
        {"FORMATA_RG_INSCRICAO(NULL, 'J', 'SP')", {}, Value()},
        {"SAFE_TO_NUMBER(12)", {}, 12.0},
        {"SAFE_TO_NUMBER(NULL)", {}, Value()},
        {"NIVEL(NULL)", {}, Value()},
        {"MENSAGEM_ERRO(:T)",
         {{"T", "duplicate key value violates unique constraint \"pk_empresa\""}},
         dup + " (PK_EMPRESA)."},
        {"MENSAGEM_ERRO(:T)", {{"T", "UNIQUE constraint failed: PAI.ID"}}, dup + " (PAI.ID)."},
        {"MENSAGEM_ERRO(:T)",
         {{"T", "NOT NULL constraint failed: FILHO.ID_PAI"}},
         "Um campo obrigatório não foi informado (ID_PAI)."},
        {"MENSAGEM_ERRO(:T)",
         {{"T",
           "null value in column \"nome\" of relation \"pessoa\" violates not-null "
           "constraint"}},
         "Um campo obrigatório não foi informado (NOME)."},
        {"MENSAGEM_ERRO(:T)",
         {{"T",
           "update or delete on table \"pai\" violates foreign key constraint \"fk_filho\" "
           "on table \"filho\""}},
         "O registro não pode ser excluído ou alterado porque existem outros registros que "
         "dependem dele (FILHO)."},
        {"MENSAGEM_ERRO(:T)",
         {{"T",
           "insert or update on table \"filho\" violates foreign key constraint "
           "\"fk_pai\""}},
         "O registro faz referência a um cadastro que não existe (FK_PAI)."},
        {"MENSAGEM_ERRO(:T)",
         {{"T", "CHECK constraint failed: CK_TIPO"}},
         "Um valor informado não é permitido (CK_TIPO)."},
        {"MENSAGEM_ERRO(:T)",
         {{"T", "deadlock detected"}},
         "Os dados estão sendo alterados por outro usuário. Aguarde alguns instantes e tente "
         "novamente."},
        {"MENSAGEM_ERRO(:T)",
         {{"T", "server closed the connection unexpectedly"}},
         "A conexão com o banco de dados foi perdida. Verifique a rede e entre no sistema "
         "novamente."},
        {"MENSAGEM_ERRO(:T)", {{"T", "Sequence SEQ_X não existe!"}}, "Sequence SEQ_X não existe!"},
    };
    for (const auto& c : cases) {
        std::string shown = c.params.empty() ? "" : c.params[0].second.asString();
        EXPECT_EQ(db->scalar(std::string("SELECT ") + c.expr, c.params), c.expected)
            << c.expr << " [" << shown << "]";
    }
}

// The formatting routines' shared table of cases (also run against the C++
// routines in Formatacao_test) through the SQL functions of each backend.
TEST_P(SqlFunctionsTest, FormattingFunctionsAnswerTheSharedTable) {
    namespace t = formatacao_casos;
    auto sql = [&](const std::string& expr, const std::vector<std::pair<std::string, Value>>& p) {
        return db->scalar("SELECT " + expr, p);
    };
    for (const auto& c : t::kMascaras) {
        EXPECT_EQ(sql("FORMATA_CNPJ(:T)", {{"T", c.in}}), Value(c.cnpj)) << "'" << c.in << "'";
        EXPECT_EQ(sql("FORMATA_CPF(:T)", {{"T", c.in}}), Value(c.cpf)) << "'" << c.in << "'";
    }
    for (const auto& c : t::kInscricoes)
        EXPECT_EQ(
            sql("FORMATA_RG_INSCRICAO(:I, :T, :U)", {{"I", c.ie}, {"T", c.tipo}, {"U", c.uf}}),
            Value(c.expected))
            << "'" << c.ie << "' " << c.tipo << " " << c.uf;
    for (const auto& c : t::kDigitos)
        EXPECT_EQ(sql("SO_NUMERO(:T)", {{"T", c.in}}), Value(c.out)) << "'" << c.in << "'";
    for (const auto& c : t::kNumeros)
        EXPECT_EQ(sql("SAFE_TO_NUMBER(:T)", {{"T", c.in}}), c.out ? Value(*c.out) : Value())
            << "'" << c.in << "'";
    for (const auto& c : t::kNiveis)
        EXPECT_EQ(sql("NIVEL(:T)", {{"T", c.in}}), c.out ? Value(int64_t{*c.out}) : Value())
            << "'" << c.in << "'";
}

// SQL calls the functions per row, in filters and in ordering.
TEST_P(SqlFunctionsTest, UsableOnColumnsInFiltersAndOrdering) {
    db->executeScript(
        ddl("CREATE TABLE L (C TEXT); INSERT INTO L VALUES ('10'),('9'),('181,01'),('181'),"
            "('2'),('x'),('93');"));
    std::string order;
    Query q(*db, "SELECT C FROM L WHERE SAFE_TO_NUMBER(C) IS NOT NULL ORDER BY SAFE_TO_NUMBER(C)");
    for (q.open(); !q.eof(); q.next()) order += q.field(0).asString() + ";";
    EXPECT_EQ(order, "2;9;10;93;181;181,01;");
}

// The data routines SQL may call, on a full host database: the C++ routines
// on SQLite, the server's functions on PostgreSQL, one table of cases.
class DataFunctionsTest : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        if (GetParam() == Backend::Postgres) KALVO_SKIP_WITHOUT_PG();
        testDb = std::make_unique<TestDatabase>(GetParam());
        db = openDatabase(testDb->location(), true);
        db->executeScript(
            "INSERT INTO EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'A'), (2, 'B');"
            "INSERT INTO USUARIO (USUARIO, ATIVO, NO_DELETE) VALUES ('ANA', 1, 1), ('BETO', 0, 0);"
            "INSERT INTO USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES ('ANA', 1), ('BETO', 2);"
            "INSERT INTO CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CLASSIFICACAO, "
            " DESCRICAO, GRUPO_CONTAS, SEQUENCIAL_PAI) VALUES"
            " (10, 1, '1', 'Ativo', 1, NULL), (11, 1, '1.1', 'Circulante', 1, NULL),"
            " (12, 1, '1.1.01', 'Caixa', 1, NULL), (13, 1, '1.10', 'Outro', 1, NULL),"
            " (30, 1, '3', 'Receitas', 3, NULL), (31, 1, 'R1', 'Vendas', 3, 30),"
            " (40, 2, '1.1.01.9', 'De outra empresa', 1, NULL);");
    }
    std::unique_ptr<TestDatabase> testDb;
    std::unique_ptr<Connection> db;
};
KALVO_BACKEND_SUITE(DataFunctionsTest);

TEST_P(DataFunctionsTest, BothBackendsGiveTheSameAnswers) {
    using P = std::vector<std::pair<std::string, Value>>;
    struct Case {
        const char* user;
        std::optional<int64_t> company;
        const char* expr;
        P params;
        Value expected;
    } cases[] = {
        {"ANA", 7, "GET_EMPRESA()", {}, int64_t{7}},
        {"ANA", {}, "GET_EMPRESA()", {}, Value()},
        {"ANA", {}, "GET_NO_INSERT()", {}, 0},
        {"ana", {}, "GET_NO_DELETE()", {}, 1},
        {"BETO", {}, "GET_NO_UPDATE()", {}, 1},  // inactive: nothing allowed
        {"CAIO", {}, "GET_NO_INSERT()", {}, Value()},
        {"ANA", {}, "PERMISSAO_EMPRESA(:E)", {{"E", 1}}, 1},
        {"ANA", {}, "PERMISSAO_EMPRESA(:E)", {{"E", 2}}, 0},
        {"BETO", {}, "PERMISSAO_EMPRESA(:E)", {{"E", 2}}, 0},
        {"ANA", {}, "PERMISSAO_EMPRESA(NULL)", {}, 0},
        {"ANA", {}, "POSSUI_FILHOS(:C)", {{"C", 10}}, 1},
        {"ANA", {}, "POSSUI_FILHOS(:C)", {{"C", 11}}, 1},
        {"ANA", {}, "POSSUI_FILHOS(:C)", {{"C", 12}}, 0},  // 1.1.01.9 is another company's
        {"ANA", {}, "POSSUI_FILHOS(:C)", {{"C", 13}}, 0},  // 1.10 is no child of 1.1
        {"ANA", {}, "POSSUI_FILHOS(:C)", {{"C", 30}}, 1},  // by parent only
        {"ANA", {}, "POSSUI_FILHOS(:C)", {{"C", 99}}, 0},
        {"ANA", {}, "POSSUI_FILHOS(NULL)", {}, 0},
        {"ANA", {}, "BUSCAVERSAOECF(NULL, 0)", {}, Value()},
    };
    for (const auto& c : cases) {
        db->session().userName = c.user;
        db->session().company = c.company;
        EXPECT_EQ(db->scalar(std::string("SELECT ") + c.expr, c.params), c.expected)
            << c.expr << " as " << c.user;
    }
    // The layout calendar as published, year by year: the regular ECD and ECF
    // and the ECF of a special situation (the layout of the year before);
    // both the SQL function and the C++ routine must answer it.
    using namespace routines::PkgApuracaoContabil;
    auto text = [](const std::optional<std::string>& v) { return v ? Value(*v) : Value(); };
    auto version = [](const char* v) { return v ? Value(std::string(v)) : Value(); };
    struct Year {
        int year;
        const char *ecd, *ecf, *ecfSpecial;
    } calendar[] = {
        {2007, nullptr, nullptr, nullptr}, {2008, "1.00", nullptr, nullptr},
        {2013, "1.00", nullptr, nullptr},  {2014, "3.00", "0001", "0001"},
        {2015, "4.00", "0002", "0001"},    {2016, "5.00", "0003", "0002"},
        {2017, "6.00", "0004", "0003"},    {2018, "7.00", "0005", "0004"},
        {2019, "8.00", "0006", "0005"},    {2020, "9.00", "0007", "0006"},
        {2021, "9.00", "0008", "0007"},    {2022, "9.00", "0009", "0008"},
        {2023, "9.00", "0010", "0009"},    {2024, "9.00", "0010", "0010"},
        {2026, "9.00", "0010", "0010"},
    };
    for (const auto& y : calendar) {
        Date d(y.year, 6, 1);
        EXPECT_EQ(db->scalar("SELECT BUSCAVERSAOECD(:D)", {{"D", d}}), version(y.ecd)) << y.year;
        EXPECT_EQ(text(BuscaVersaoECD(*db, d)), version(y.ecd)) << y.year;
        for (int especial : {0, 1}) {
            const Value expected = version(especial ? y.ecfSpecial : y.ecf);
            EXPECT_EQ(db->scalar("SELECT BUSCAVERSAOECF(:D, :S)", {{"D", d}, {"S", especial}}),
                      expected)
                << y.year << " " << especial;
            EXPECT_EQ(text(BuscaVersaoECF(*db, d, especial)), expected)
                << y.year << " " << especial;
        }
    }
}

// Balances, ledger balance, referential mapping, DRE quantity and
// counterpart as SQL calls them: on each backend the SQL function answers
// what the C++ routine reads from the same rows, and the values below.
TEST_P(DataFunctionsTest, BalanceAndJournalFunctionsAgreeWithTheRoutines) {
    db->executeScript(
        "UPDATE CONTA_CONTABIL SET CONTA = CODIGO_CONTA_CONTABIL;"
        "INSERT INTO CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, CLASSIFICACAO,"
        " DESCRICAO, GRUPO_CONTAS) VALUES (14, 1, 14, ' 1.1.02 ', 'Bancos', 1);"
        "INSERT INTO OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO) VALUES (5, 'Obra');"
        "INSERT INTO SALDO_CONTA (CODIGO_CONTA_CONTABIL, DATA, ID_FILIAL, TOTAL_DEBITO,"
        " TOTAL_CREDITO) VALUES (12, '2023-12-31', NULL, 1000.10, 0),"
        " (12, '2024-01-10', NULL, 0.2, 0.1), (12, '2024-01-10', 7, 30, 50.55),"
        " (12, '2024-02-01', 0, 5, 0), (13, '2024-01-10', NULL, 1, 2);"
        "INSERT INTO LANCAMENTO_CONTABIL (ID_LANCAMENTO_CONTABIL, CODIGO_EMPRESA, DATA, ORIGEM)"
        " VALUES (1, 1, '2024-01-10', 0), (2, 1, '2024-12-31', 9);"
        "INSERT INTO ITEM_LANCAMENTO_CONTABIL (ID_ITEM_LANCAMENTO, ID_LANCAMENTO_CONTABIL,"
        " CODIGO_CONTA_CONTABIL, ID_FILIAL, TIPO, VALOR, CODIGO_OBJETO_CUSTO) VALUES"
        " (1, 1, 12, NULL, 'D', 100.25, 5), (2, 1, 14, NULL, 'C', 60, NULL),"
        " (3, 1, 13, 7, 'C', 40.25, 5), (4, 1, 14, NULL, 'C', 0, NULL),"
        " (5, 2, 31, NULL, 'D', 10, NULL), (6, 2, 30, NULL, 'C', 10, NULL);"
        "INSERT INTO PLANO_CONTAS_REFERENCIAL (ID_PLANO_CONTAS_REFERENCIAL, CODIGO, TIPO,"
        " DATA_INICIO_VALIDADE, DATA_FIM_VALIDADE) VALUES (100, '1.01', 'A', '2020-01-01', NULL),"
        " (101, '1.02', 'A', '2014-01-01', '2019-12-31'), (102, '1.03', 'A', '2014-01-01', NULL);"
        "INSERT INTO CONTA_CONTABIL_REFERENCIAL (ID_CONTA_CONTABIL_REFERENCIAL,"
        " CODIGO_CONTA_CONTABIL, ID_PLANO_CONTAS_REFERENCIAL, ANO_INICIO, ANO_FIM) VALUES"
        " (1, 12, 101, 2015, NULL), (2, 12, 100, 2015, NULL), (3, 13, 102, 2020, 2021);"
        "UPDATE CONTA_CONTABIL SET ID_PLANO_CONTAS_REFERENCIAL = 102"
        " WHERE CODIGO_CONTA_CONTABIL IN (13, 14);");
    namespace cc = routines::PkgContaContabil;
    const Date jan10(2024, 1, 10), feb1(2024, 2, 1);
    using P = std::vector<std::pair<std::string, Value>>;
    struct Case {
        const char* expr;
        P params;
        Value expected;
    } cases[] = {
        {"SALDO_ANTERIOR(12, :D, 1)", {{"D", jan10}}, 1000.1},
        {"SALDO_ANTERIOR(12, :D, NULL)", {{"D", feb1}}, 979.65},
        {"SALDO_ATUAL(12, :D, 8)", {{"D", jan10}}, -20.55},
        {"SALDO_ATUAL(12, :D, 1)", {{"D", feb1}}, 1005.2},
        {"SALDO_ANTERIOR(12, :D, 0)", {{"D", feb1}}, 0.0},
        {"SALDO_ANTERIOR(99, :D, 1)", {{"D", feb1}}, 0.0},
        {"SALDO_ANTERIOR(NULL, :D, 1)", {{"D", feb1}}, 0.0},
        {"SALDO_ATUAL(12, :D, 1, 5)", {{"D", jan10}}, 100.25},
        {"SALDO_ATUAL(13, :D, 8, 5, NULL, NULL)", {{"D", jan10}}, -40.25},
        {"SALDO_ANTERIOR_RAZAO(12, 13, :D, NULL, 1)", {{"D", feb1}}, 978.65},
        {"SALDO_ANTERIOR_RAZAO(12, 13, :D, 1, 1)", {{"D", feb1}}, 999.2},
        {"SALDO_ANTERIOR_RAZAO(12, 13, :D, 1, 2)", {{"D", feb1}}, 0.0},
        {"PLANO_CONTABIL_REFERENCIAL(12, :D)", {{"D", jan10}}, int64_t{100}},
        {"PLANO_CONTABIL_REFERENCIAL(12, :D)", {{"D", Date(2018, 5, 1)}}, int64_t{101}},
        {"PLANO_CONTABIL_REFERENCIAL(12, :D)", {{"D", Date(2014, 5, 1)}}, Value()},
        {"PLANO_CONTABIL_REFERENCIAL(13, :D)", {{"D", jan10}}, Value()},       // mapped, not then
        {"PLANO_CONTABIL_REFERENCIAL(14, :D)", {{"D", jan10}}, int64_t{102}},  // its own
        {"QUANTIDADE_METRICA_DRE(:A, :B, 11)", {{"A", jan10}, {"B", Date(2024, 12, 31)}}, 2.0},
        {"QUANTIDADE_METRICA_DRE(:A, :B, 30)", {{"A", jan10}, {"B", Date(2024, 12, 31)}}, 0.0},
        {"CONTRA_PARTIDA(1, 1)", {}, "1.1.02, 1.10"},
        {"CONTRA_PARTIDA(1, 2)", {}, "1.1.01"},
        {"CONTRA_PARTIDA(2, 5)", {}, "3"},
        {"CONTRA_PARTIDA(1, 99)", {}, ""},
        {"CONTRA_PARTIDA(NULL, 1)", {}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db->scalar(std::string("SELECT ") + c.expr, c.params), c.expected)
            << c.expr << " = " << db->scalar(std::string("SELECT ") + c.expr, c.params).asString();

    // Row by row inside a query: the values worked out by hand from the rows
    // above (all branches to the 1st of February; branch 7 before it; the
    // mapping in force), and on the server the C++ routines' reading as well.
    struct Row {
        int64_t conta;
        double atual, anteriorFilial;
        Value referencial;
    } expected[] = {
        {10, 0, 0, Value()},  {11, 0, 0, Value()},      {12, 984.65, -20.55, int64_t{100}},
        {13, -1, 0, Value()}, {14, 0, 0, int64_t{102}}, {30, 0, 0, Value()},
        {31, 0, 0, Value()},  {40, 0, 0, Value()},
    };
    Query q(*db,
            "SELECT CODIGO_CONTA_CONTABIL, SALDO_ATUAL(CODIGO_CONTA_CONTABIL, :D, NULL),"
            " SALDO_ANTERIOR(CODIGO_CONTA_CONTABIL, :D, 8),"
            " PLANO_CONTABIL_REFERENCIAL(CODIGO_CONTA_CONTABIL, :D)"
            " FROM CONTA_CONTABIL ORDER BY 1");
    q.bind("D", feb1);
    size_t rows = 0;
    for (q.open(); !q.eof(); q.next(), ++rows) {
        ASSERT_LT(rows, std::size(expected));
        const Row& e = expected[rows];
        const int64_t conta = q.field(0).asInt();
        EXPECT_EQ(conta, e.conta);
        EXPECT_DOUBLE_EQ(q.field(1).asDouble(), e.atual) << conta;
        EXPECT_DOUBLE_EQ(q.field(2).asDouble(), e.anteriorFilial) << conta;
        EXPECT_EQ(q.field(3), e.referencial) << conta;
        if (GetParam() == Backend::Postgres) {
            EXPECT_EQ(q.field(1).asDouble(), cc::SALDO_ATUAL(*db, conta, feb1, std::nullopt));
            EXPECT_EQ(q.field(2).asDouble(), cc::SALDO_ANTERIOR(*db, conta, feb1, 8));
            auto ref = cc::PLANO_CONTABIL_REFERENCIAL(*db, conta, feb1);
            EXPECT_EQ(q.field(3), ref ? Value(*ref) : Value()) << conta;
        }
    }
    EXPECT_EQ(rows, std::size(expected));
}
