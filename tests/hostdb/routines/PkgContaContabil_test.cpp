#include <cmath>
#include <map>

#include "RoutinesFixture.h"
#include "hostdb/routines/PkgContaContabil.h"
#include "hostdb/routines/PkgLancamentoContabil.h"
#include "hostdb/routines/PkgRazaoContabil.h"

using namespace hostdb;
using namespace hostdb::routines;

namespace {

using Balances = RoutinesDb;

// Account 112 gets dated totals of its own on every kind of branch row.
void branchTotals(Connection& c) {
    c.execute(
        "INSERT INTO SALDO_CONTA (CODIGO_CONTA_CONTABIL, DATA, ID_FILIAL, TOTAL_DEBITO,"
        " TOTAL_CREDITO) VALUES"
        " (112, :D1, NULL, 1000, 0),"  // head office, 31/12/2023
        " (112, :D2, NULL, 200, 50),"  // head office, 01/01/2024
        " (112, :D2, 10, 300, 0),"     // branch 10
        " (112, :D3, 0, 0, 100),"      // head office written as branch 0
        " (112, :D3, 10, 0.1, 0.2)",   // cents that do not add up exactly in binary
        {{"D1", Date(2023, 12, 31)}, {"D2", Date(2024, 1, 1)}, {"D3", Date(2024, 1, 2)}});
}

TEST_P(Balances, BeforeAndAtTheEndOfADayPerBranchKey) {
    branchTotals(c);
    std::optional<int64_t> all;
    struct Case {
        int64_t conta;
        Date data;
        std::optional<int64_t> chave;
        double anterior, atual;
    } cases[] = {
        // head office (key 1): null and 0 branch rows alike
        {112, Date(2023, 12, 31), 1, 0, 1000},
        {112, Date(2024, 1, 1), 1, 1000, 1150},
        {112, Date(2024, 1, 2), 1, 1150, 1050},
        {112, Date(2030, 1, 1), 1, 1050, 1050},
        // branch 10 (key 11)
        {112, Date(2024, 1, 1), 11, 0, 300},
        {112, Date(2024, 1, 2), 11, 300, 299.9},
        // every branch
        {112, Date(2024, 1, 2), all, 1450, 1349.9},
        // nothing: unknown branch, key 0, unknown account, a day before every row
        {112, Date(2024, 1, 2), 99, 0, 0},
        {112, Date(2024, 1, 2), 0, 0, 0},
        {999, Date(2024, 1, 2), 1, 0, 0},
        {112, Date(2000, 1, 1), all, 0, 0},
    };
    for (const auto& k : cases) {
        std::string label = std::to_string(k.conta) + " " + k.data.toDmy() + " key " +
                            (k.chave ? std::to_string(*k.chave) : "all");
        EXPECT_EQ(PkgContaContabil::SALDO_ANTERIOR(c, k.conta, k.data, k.chave), k.anterior)
            << label;
        EXPECT_EQ(PkgContaContabil::SALDO_ATUAL(c, k.conta, k.data, k.chave), k.atual) << label;
        if (isPg()) continue;  // the SQL forms are SQLite's
        Params p = {{"C", k.conta}, {"D", k.data}, {"F", k.chave ? Value(*k.chave) : Value()}};
        EXPECT_EQ(c.scalar("SELECT SALDO_ANTERIOR(:C, :D, :F, NULL, NULL, NULL)", p).asDouble(),
                  k.anterior)
            << label;
        EXPECT_EQ(c.scalar("SELECT SALDO_ATUAL(:C, :D, :F)", p).asDouble(), k.atual) << label;
    }
}

TEST_P(Balances, CostObjectAndItemsAgreeWithDailyTotals) {
    // Account 111: +500 (2023, head office), -200 (2023, branch 10), +800 (2024,
    // cost object 7), -50 (31/12/2024).
    EXPECT_EQ(PkgContaContabil::SALDO_ANTERIOR(c, 111, Date(2024, 1, 1), 1), 500);
    EXPECT_EQ(PkgContaContabil::SALDO_ANTERIOR(c, 111, Date(2024, 1, 1), 11), -200);
    EXPECT_EQ(PkgContaContabil::SALDO_ATUAL(c, 111, Date(2024, 12, 31), std::nullopt), 1050);
    EXPECT_EQ(PkgContaContabil::SALDO_ANTERIOR(c, 111, Date(2024, 3, 1), std::nullopt, 7), 0);
    EXPECT_EQ(PkgContaContabil::SALDO_ATUAL(c, 111, Date(2024, 3, 1), std::nullopt, 7), 800);
    EXPECT_EQ(PkgContaContabil::SALDO_ATUAL(c, 111, Date(2024, 3, 1), 11, 7), 0);
    if (isPg()) return;
    EXPECT_EQ(c.scalar("SELECT SALDO_ATUAL(111, :D, 1, 7, NULL, NULL)", {{"D", Date(2024, 3, 1)}})
                  .asDouble(),
              800);
    // Unknown input is no balance, also through SQL.
    EXPECT_EQ(c.scalar("SELECT SALDO_ANTERIOR(NULL, :D, 1)", {{"D", Date(2024, 3, 1)}}).asDouble(),
              0);
    EXPECT_EQ(c.scalar("SELECT SALDO_ANTERIOR(111, NULL, 1)").asDouble(), 0);
}

TEST_P(Balances, LedgerBalanceByShortNumberAndCompany) {
    branchTotals(c);
    struct Case {
        int64_t de, ate;
        Date data;
        std::optional<int64_t> chave;
        int64_t empresa;
        double saldo;
    } cases[] = {
        {4, 4, Date(2024, 1, 2), 1, 1, 1150},
        {4, 4, Date(2024, 1, 3), 11, 1, 299.9},
        {3, 3, Date(2025, 1, 1), std::nullopt, 1, 1050},
        {3, 4, Date(2024, 1, 2), 1, 1, 1150 + 500},  // a range of accounts
        {4, 4, Date(2024, 1, 2), 1, 2, 0},           // the number belongs to company 1
        {77, 77, Date(2024, 1, 2), 1, 1, 0},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(PkgRazaoContabil::SALDO_ANTERIOR(c, k.de, k.ate, k.data, k.chave, k.empresa),
                  k.saldo)
            << k.de << " " << k.data.toDmy();
        if (isPg()) continue;
        Value sql = c.scalar("SELECT SALDO_ANTERIOR_RAZAO(:DE, :ATE, :D, :F, :E)",
                             {{"DE", k.de},
                              {"ATE", k.ate},
                              {"D", k.data},
                              {"F", k.chave ? Value(*k.chave) : Value()},
                              {"E", k.empresa}});
        EXPECT_EQ(sql.asDouble(), k.saldo);
    }
}

TEST_P(Balances, SubAccountsAndLevels) {
    struct Case {
        int64_t conta;
        int filhos;
    } cases[] = {
        {100, 1}, {110, 1}, {111, 0}, {130, 0},  // "1.20" is a sibling of "1.2", not its child
        {400, 1}, {410, 1}, {411, 0}, {999, 0},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(PkgContaContabil::POSSUI_FILHOS(c, k.conta), k.filhos) << k.conta;
        EXPECT_EQ(c.scalar("SELECT POSSUI_FILHOS(:C)", {{"C", k.conta}}).asInt(), k.filhos);
    }
    // The chart read the way the generators read it: level and kind per account.
    if (isPg()) return;
    Query q(c,
            "SELECT CLASSIFICACAO, NIVEL(CLASSIFICACAO), POSSUI_FILHOS(CODIGO_CONTA_CONTABIL)"
            " FROM CONTA_CONTABIL WHERE CODIGO_EMPRESA = 1 AND GRUPO_CONTAS = 1"
            " ORDER BY CLASSIFICACAO");
    std::vector<std::string> rows;
    for (q.open(); !q.eof(); q.next())
        rows.push_back(q.field(0).asString() + ":" + q.field(1).asString() + ":" +
                       q.field(2).asString());
    EXPECT_EQ(rows, (std::vector<std::string>{"1:1:1", "1.1:2:1", "1.1.01.001:4:0",
                                              "1.1.01.002:4:0", "1.2:2:0", "1.20:2:0"}));
}

TEST_P(Balances, ReferentialAccountInForceAtTheDate) {
    exec(
        "INSERT INTO PLANO_CONTAS_REFERENCIAL (ID_PLANO_CONTAS_REFERENCIAL, CODIGO, TIPO,"
        " DATA_INICIO_VALIDADE, DATA_FIM_VALIDADE) VALUES"
        " (1, '3.01.01.01.01.01', 'A', :A, :B), (2, '3.01.01.01.01.02', 'A', :C, NULL)",
        {{"A", Date(2014, 1, 1)}, {"B", Date(2019, 12, 31)}, {"C", Date(2020, 1, 1)}});
    exec(
        "INSERT INTO CONTA_CONTABIL_REFERENCIAL (ID_CONTA_CONTABIL_REFERENCIAL,"
        " CODIGO_CONTA_CONTABIL, ID_PLANO_CONTAS_REFERENCIAL, ANO_INICIO, ANO_FIM) VALUES"
        " (1, 411, 1, NULL, 2019), (2, 411, 2, 2020, NULL)");
    exec(
        "UPDATE CONTA_CONTABIL SET ID_PLANO_CONTAS_REFERENCIAL = 2 WHERE CODIGO_CONTA_CONTABIL"
        " IN (420, 411)");
    struct Case {
        int64_t conta;
        Date data;
        std::optional<int64_t> id;
    } cases[] = {
        {411, Date(2019, 12, 31), 1}, {411, Date(2020, 1, 1), 2},  {411, Date(2024, 6, 1), 2},
        {420, Date(2024, 6, 1), 2},  // no mapping row: the account's own column
        {111, Date(2024, 6, 1), {}},  {999, Date(2024, 6, 1), {}},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(PkgContaContabil::PLANO_CONTABIL_REFERENCIAL(c, k.conta, k.data), k.id)
            << k.conta << " " << k.data.toDmy();
        if (isPg()) continue;
        Value v =
            c.scalar("SELECT PLANO_CONTABIL_REFERENCIAL(:C, :D)", {{"C", k.conta}, {"D", k.data}});
        EXPECT_EQ(v.isNull() ? std::optional<int64_t>() : v.asInt(), k.id);
    }
}

// Key 20/21 rows as classification -> value, for one closing date.
std::map<std::string, double> dre(Connection& c, int chave, const Date& d) {
    Query q(c, "SELECT CARACTER, NUMERO FROM CLAUSULA_IN WHERE CHAVE = :K AND DATA = :D");
    q.bind("K", chave).bind("D", d);
    std::map<std::string, double> out;
    for (q.open(); !q.eof(); q.next()) out[q.field(0).asString()] += q.field(1).asDouble();
    return out;
}

TEST_P(Balances, ResultValuesOfTheClosingsUnderKeys20And21) {
    const Date end2023(2023, 12, 31), end2024(2024, 12, 31);
    PkgContaContabil::SALDO_CONTA_DRE(c, Date(2024, 1, 1), end2024, 1);
    // Final: the result before the closing entries, the day's other entries included.
    std::map<std::string, double> final2024 = {
        {"4", -750}, {"4.1", -800}, {"4.1.01", -800}, {"4.2", 50}};
    EXPECT_EQ(dre(c, 20, end2024), final2024);
    // Initial: the statement of the closing before (31/12/2023).
    std::map<std::string, double> final2023 = {
        {"4", -300}, {"4.1", -500}, {"4.1.01", -500}, {"4.2", 200}};
    EXPECT_EQ(dre(c, 21, end2024), final2023);
    // The cancelled mid-year closing is neither a statement nor a previous one.
    EXPECT_EQ(count("SELECT COUNT(*) FROM CLAUSULA_IN WHERE DATA <> :D", {{"D", end2024}}), 0);

    // Run again and for the year before (as the generator does for the
    // comparative row): nothing doubles, and the first year starts from zero.
    PkgContaContabil::SALDO_CONTA_DRE(c, Date(2024, 1, 1), end2024, 1);
    PkgContaContabil::SALDO_CONTA_DRE(c, Date(2023, 1, 1), end2023, 1);
    EXPECT_EQ(dre(c, 20, end2024), final2024);
    EXPECT_EQ(dre(c, 20, end2023), final2023);
    std::map<std::string, double> zeros = {{"4", 0}, {"4.1", 0}, {"4.1.01", 0}, {"4.2", 0}};
    EXPECT_EQ(dre(c, 21, end2023), zeros);

    // Nothing for a year without closings or an unknown company.
    exec("DELETE FROM CLAUSULA_IN");
    PkgContaContabil::SALDO_CONTA_DRE(c, Date(2025, 1, 1), Date(2025, 12, 31), 1);
    PkgContaContabil::SALDO_CONTA_DRE(c, Date(2024, 1, 1), end2024, 42);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CLAUSULA_IN"), 0);
}

TEST_P(Balances, QuantityOfTheResultAccountInAPeriod) {
    // 411: the 2023 sale and the 2024 sale; closing items left out.
    EXPECT_EQ(
        PkgContaContabil::QUANTIDADE_METRICA_DRE(c, Date(2023, 1, 1), Date(2024, 12, 31), 411), 2);
    EXPECT_EQ(
        PkgContaContabil::QUANTIDADE_METRICA_DRE(c, Date(2023, 1, 1), Date(2023, 12, 31), 400),
        2);  // the account with its sub-accounts
    EXPECT_EQ(
        PkgContaContabil::QUANTIDADE_METRICA_DRE(c, Date(2023, 1, 1), Date(2023, 12, 31), 999), 0);
}

TEST_P(Balances, CounterpartOfAnItem) {
    // Entry 3 (closing 2023): items 5 D 411, 6 C 420, 7 C 300.
    struct Case {
        int64_t lancamento, item;
        const char* contra;
    } cases[] = {
        {3, 5, "3, 4.2"}, {3, 6, "4.1.01"}, {3, 7, "4.1.01"},
        {1, 1, "4.1.01"}, {3, 1, ""},  // an item of another entry
        {99, 99, ""},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(PkgLancamentoContabil::CONTRA_PARTIDA(c, k.lancamento, k.item), k.contra);
        if (isPg()) continue;
        EXPECT_EQ(c.scalar("SELECT CONTRA_PARTIDA(:L, :I)", {{"L", k.lancamento}, {"I", k.item}})
                      .asString(),
                  k.contra);
    }
}

// The SQL forms answer "nothing" to arguments that are no account or date,
// instead of failing the statement that calls them.
TEST_P(Balances, SqlFormsGiveNothingForArgumentsOfTheWrongKind) {
    if (isPg()) GTEST_SKIP() << "the data functions are SQLite's";
    struct Case {
        const char* sql;
        Value expected;
    } cases[] = {
        {"SELECT SALDO_ANTERIOR(111, 'amanhã', 1)", Value(0.0)},
        {"SELECT SALDO_ATUAL('x', '2024-01-01', 1)", Value(0.0)},
        {"SELECT SALDO_ATUAL(111, '2024-12-31', 'matriz')", Value(0.0)},
        {"SELECT POSSUI_FILHOS('abc')", Value(0)},
        {"SELECT PERMISSAO_EMPRESA('abc')", Value(0)},
        {"SELECT PLANO_CONTABIL_REFERENCIAL(411, '31/02/2024')", Value()},
        {"SELECT CONTRA_PARTIDA('a', 1)", Value("")},
        {"SELECT BUSCAVERSAOECD('')", Value()},
        {"SELECT SALDO_ANTERIOR_RAZAO(3, 3, NULL, 1, 1)", Value(0.0)},
        {"SELECT QUANTIDADE_METRICA_DRE('2023-01-01', 'x', 411)", Value(0.0)},
        // Dates as the database keeps them (ISO text, with or without time) are dates.
        {"SELECT SALDO_ATUAL(111, '2024-12-31 10:00:00', NULL)", Value(1050.0)},
    };
    for (const auto& k : cases) EXPECT_EQ(c.scalar(k.sql), k.expected) << k.sql;
}

KALVO_BACKEND_SUITE(Balances);

}  // namespace
