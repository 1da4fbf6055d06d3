// Block K on the small company: balances per month of an annual computation,
// referential codes, result movements, the closing's referential lines and the
// justified differences.
#include <algorithm>

#include "EcfBooksFixture.h"
#include "sped/ecf/EcfPeriods.h"

using sped::ecf::EcfContext;

namespace {
std::vector<std::string> regs(const std::vector<std::vector<std::string>>& recs) {
    std::vector<std::string> out;
    for (const auto& r : recs) out.push_back(r[0]);
    return out;
}
}  // namespace

class BlockK : public EcfBooksFixture {
  protected:
    std::vector<Record> blockK(const sped::ecf::EcfHeader& h = header()) {
        return runBlocks([](EcfContext& ctx) { sped::ecf::writeBlockK(ctx); }, h);
    }
};

// Values worked out by hand from the fixture: cash 1000 D at the opening, +500
// on 10/01, -200 (branch 10) on 15/02; capital 1000 C, closed with 300 C on
// 31/12; sales 500 C and expenses 200 D, both closed on 31/12.
TEST_F(BlockK, MonthlyBalancesAndResultsOfTheFixture) {
    const auto recs = blockK();
    ASSERT_FALSE(recs.empty());
    EXPECT_EQ(join(recs.front()), "0");
    EXPECT_EQ(only(recs, "K030").size(), 13u);
    EXPECT_EQ(
        lines(periodOf(recs, "K030", "A00"), "K155"),
        (std::vector<std::string>{"1.1.01||1000|D|500|200|1300|D", "3.1||1000|C|0|300|1300|C"}));

    // January: every K155 has its K156, the capital's too though it only has
    // an opening (VL_DEB and VL_CRED 0); every K355 has its K356, though the
    // year-end closing is in December.
    EXPECT_EQ(regs(periodOf(recs, "K030", "A01")),
              (std::vector<std::string>{"K030", "K155", "K156", "K155", "K156", "K355", "K356"}));
    const auto jan = periodOf(recs, "K030", "A01");
    EXPECT_EQ(join(jan[0]), "01012024|31012024|A01");
    EXPECT_EQ(join(jan[1]), "1.1.01||1000|D|500|0|1500|D");
    EXPECT_EQ(join(jan[2]), "1.01.01.01.01|1000|D|500|0|1500|D");
    EXPECT_EQ(join(jan[3]), "3.1||1000|C|0|0|1000|C");
    EXPECT_EQ(join(jan[4]), "2.03.01.01.01|1000|C|0|0|1000|C");
    EXPECT_EQ(join(jan[5]), "4.1.01||500|C");
    EXPECT_EQ(join(jan[6]), "3.01.01.01.01.01|500|C");

    // February ends on the 29th (2024) and holds the branch's expense.
    const auto feb = periodOf(recs, "K030", "A02");
    EXPECT_EQ(join(feb[0]), "01012024|29022024|A02");
    EXPECT_EQ(join(feb[1]), "1.1.01||1000|D|500|200|1300|D");
    EXPECT_EQ(lines(feb, "K355"), (std::vector<std::string>{"4.1.01||500|C", "4.2.01||200|D"}));
    EXPECT_EQ(lines(feb, "K356"),
              (std::vector<std::string>{"3.01.01.01.01.01|500|C", "3.01.01.05.01.01|200|D"}));
    // Every period: as many mapping lines as balances, in the fixture where
    // every account has one code.
    for (const auto& r : only(recs, "K030")) {
        const auto per = periodOf(recs, "K030", r[3]);
        EXPECT_EQ(only(per, "K156").size(), only(per, "K155").size()) << r[3];
        EXPECT_EQ(only(per, "K356").size(), only(per, "K355").size()) << r[3];
    }

    // December: the closing entry moves capital (K156 now), is left out of
    // K355, and its closed accounts get their referential lines.
    const auto dec = periodOf(recs, "K030", "A12");
    EXPECT_EQ(join(dec[0]), "01012024|31122024|A12");
    EXPECT_EQ(lines(dec, "K155"), (std::vector<std::string>{"1.1.01||1000|D|500|200|1300|D",
                                                            "3.1||1000|C|0|300|1300|C"}));
    EXPECT_EQ(lines(dec, "K156"), (std::vector<std::string>{"1.01.01.01.01|1000|D|500|200|1300|D",
                                                            "2.03.01.01.01|1000|C|0|300|1300|C"}));
    EXPECT_EQ(regs(dec).back(), "K356");
    EXPECT_EQ(lines(dec, "K355"), (std::vector<std::string>{"4.1.01||500|C", "4.2.01||200|D"}));
    EXPECT_EQ(lines(dec, "K356"),
              (std::vector<std::string>{"3.01.01.01.01.01|500|C", "3.01.01.05.01.01|200|D"}));
    EXPECT_TRUE(only(recs, "K915").empty());
    EXPECT_TRUE(only(recs, "K935").empty());
    EXPECT_EQ(recs.back()[0], "K990");
    EXPECT_EQ(recs.back()[1], std::to_string(recs.size()));
}

// With a justification every K915 (all periods, in order) follows the last
// period's K356, then every K935; without one there are none.
TEST_F(BlockK, JustifiedDifferencesAfterTheLastPeriod) {
    auto h = header();
    h.justificativa = "Diferenca de arredondamento";
    const auto recs = blockK(h);
    const auto names = regs(recs);
    const auto lastK356 = std::find(names.rbegin(), names.rend(), "K356").base() - names.begin();
    const auto firstK915 = std::find(names.begin(), names.end(), "K915") - names.begin();
    const auto firstK935 = std::find(names.begin(), names.end(), "K935") - names.begin();
    EXPECT_EQ(firstK915, lastK356);
    const auto k915 = only(recs, "K915");
    const auto k935 = only(recs, "K935");
    EXPECT_EQ(k915.size(), only(recs, "K155").size());
    EXPECT_EQ(k935.size(), only(recs, "K355").size());
    EXPECT_EQ(firstK935, firstK915 + static_cast<long>(k915.size()));
    EXPECT_EQ(names[names.size() - 2], "K935");
    EXPECT_EQ(join(k915.front()),
              "A00|1.1.01||REGRA_COMPATIBILIDADE_K155_E155|||||||1000|D|500|200|1300|D|"
              "Diferenca de arredondamento");
    EXPECT_EQ(join(k915[2]),
              "A01|1.1.01||REGRA_COMPATIBILIDADE_K155_E155|||||||1000|D|500|0|1500|D|"
              "Diferenca de arredondamento");
    EXPECT_EQ(join(k915.back()),
              "A12|3.1||REGRA_COMPATIBILIDADE_K155_E155|||||||1000|C|0|300|"
              "1300|C|Diferenca de arredondamento");
    EXPECT_EQ(join(k935.front()),
              "A00|4.1.01||REGRA_COMPATIBILIDADE_K355_E355|||500|C|Diferenca de arredondamento");
    EXPECT_EQ(k935.back()[1], "A12");
    EXPECT_EQ(recs.back()[1], std::to_string(recs.size()));
    EXPECT_TRUE(only(blockK(), "K915").empty()) << "no justification, no K915";
}

// Taxation form 5 without 'C' keeps no K030: the block has no data.
TEST_F(BlockK, NoPeriodsWithoutTheTaxFormCondition) {
    auto h = header();
    h.formaTributacao = 5;
    h.tipEscPre = "L";
    const auto recs = blockK(h);
    EXPECT_EQ(lines(recs, "K001"), std::vector<std::string>{"1"});
    EXPECT_EQ(recs.size(), 2u);
    EXPECT_EQ(join(recs.back()), "2");
}

// Which result accounts are listed and when the closing's referential line is
// written, by the mappings of the year.
TEST_F(BlockK, ResultLinesByMapping) {
    const struct {
        const char* what;
        std::vector<std::string> sql;
        std::vector<std::string> k355;
        std::vector<std::string> k356;
    } cases[] = {
        {"a second mapping in force counts the movement once",
         {"INSERT INTO CONTA_CONTABIL_REFERENCIAL (ID_CONTA_CONTABIL_REFERENCIAL,"
          " CODIGO_CONTA_CONTABIL, ID_PLANO_CONTAS_REFERENCIAL) VALUES (99, 14, 4)"},
         {"4.1.01||500|C", "4.2.01||200|D"},
         {"3.01.01.01.01.01|500|C", "3.01.01.01.01.01|200|D"}},
        {"a mapping ended before the year leaves the account out",
         {"UPDATE CONTA_CONTABIL_REFERENCIAL SET ANO_FIM = 2023 WHERE CODIGO_CONTA_CONTABIL = 14"},
         {"4.1.01||500|C"},
         {"3.01.01.01.01.01|500|C"}},
        {"a mapping ending in the year keeps it, referential line included",
         {"UPDATE CONTA_CONTABIL_REFERENCIAL SET ANO_FIM = 2024 WHERE CODIGO_CONTA_CONTABIL = 14"},
         {"4.1.01||500|C", "4.2.01||200|D"},
         {"3.01.01.01.01.01|500|C", "3.01.01.05.01.01|200|D"}},
        {"a referential account valid only from mid-year gives no referential line",
         {"UPDATE PLANO_CONTAS_REFERENCIAL SET DATA_INICIO_VALIDADE = '2024-06-01'"
          " WHERE ID_PLANO_CONTAS_REFERENCIAL = 4"},
         {"4.1.01||500|C", "4.2.01||200|D"},
         {"3.01.01.05.01.01|200|D"}},
        {"a referential account ending before the period end gives none",
         {"UPDATE PLANO_CONTAS_REFERENCIAL SET DATA_FIM_VALIDADE = '2024-06-30'"
          " WHERE ID_PLANO_CONTAS_REFERENCIAL = 5"},
         {"4.1.01||500|C", "4.2.01||200|D"},
         {"3.01.01.01.01.01|500|C"}},
        {"the closing plays no part: a cancelled one changes nothing",
         {"UPDATE ENCERRAMENTO_EXERCICIO SET DATA_CANCELAMENTO = '2025-01-10'"},
         {"4.1.01||500|C", "4.2.01||200|D"},
         {"3.01.01.01.01.01|500|C", "3.01.01.05.01.01|200|D"}},
        {"an account without mapping is listed but has no referential line",
         {"DELETE FROM CONTA_CONTABIL_REFERENCIAL WHERE CODIGO_CONTA_CONTABIL = 12"},
         {"4.1.01||500|C", "4.2.01||200|D"},
         {"3.01.01.05.01.01|200|D"}},
    };
    for (const auto& c : cases) {
        SetUp();
        for (const auto& sql : c.sql) exec(sql);
        const auto dec = periodOf(blockK(), "K030", "A12");
        EXPECT_EQ(lines(dec, "K355"), c.k355) << c.what;
        EXPECT_EQ(lines(dec, "K356"), c.k356) << c.what;
    }
}

// The last period's K155 closing of every account equals the ECD's December
// I155 closing for the same period and branches.
TEST_F(BlockK, LastClosingAgreesWithTheEcd) {
    const auto dec = periodOf(blockK(), "K030", "A12");
    const auto ecd = generate();
    std::map<std::string, std::string> i155;
    bool december = false;
    for (const auto& r : ecd) {
        if (r[0] == "I150") december = r[2] == "31122024";
        if (r[0] == "I155" && december) i155[r[1]] = r[7] + "|" + r[8];
    }
    const auto k155 = only(dec, "K155");
    ASSERT_FALSE(k155.empty());
    for (const auto& r : k155) EXPECT_EQ(i155[r[1]], r[7] + "|" + r[8]) << r[1];
}

// Inactive accounts count neither on their own nor inside their parents'
// aggregated balances; an account below the top level without a parent
// account fails the level condition.
TEST_F(BlockK, InactiveAndOrphanAccountsAreLeftOut) {
    account(15, kCompany, "1.1.03", "INATIVA", 2, 1, nullptr, 0);
    account(16, kCompany, "1.1.04", "SEM PAI", 0, 1);
    balance(15, hostdb::Date(2024, 3, 1), 0, 100, 0);
    balance(16, hostdb::Date(2024, 3, 1), 0, 40, 0);
    const auto recs = runBlocks([](EcfContext& ctx) {
        sped::ecf::writeBlockK(ctx);
        sped::ecf::writeBlockL(ctx);
    });
    std::vector<std::string> k155;
    for (const auto& r : only(periodOf(recs, "K030", "A12"), "K155")) k155.push_back(r[1]);
    EXPECT_EQ(k155, (std::vector<std::string>{"1.1.01", "3.1"}));
    // 1.1 aggregates the cash and the orphan (active), not the inactive one.
    const auto l100 = lines(periodOf(recs, "L030", "A00"), "L100");
    ASSERT_GE(l100.size(), 2u);
    EXPECT_EQ(l100[1], "1.01.01.99|Circulante|A|4|||1000|D|540|200|1340|D");
}

// Quarterly: each quarter opens with the balance the earlier ones left, and
// an idle quarter still maps its balances; the fourth quarter holds only the
// closing entry, so it has no K355 and hence no K356.
TEST_F(BlockK, QuartersOpenWithTheEarlierMovement) {
    auto h = header();
    h.formaApuracao = "T";
    h.mesBalRed = "";
    const auto recs = blockK(h);
    EXPECT_EQ(lines(recs, "K030"),
              (std::vector<std::string>{"01012024|31032024|T01", "01042024|30062024|T02",
                                        "01072024|30092024|T03", "01102024|31122024|T04"}));
    const auto q1 = periodOf(recs, "K030", "T01");
    EXPECT_EQ(lines(q1, "K155"), (std::vector<std::string>{"1.1.01||1000|D|500|200|1300|D",
                                                           "3.1||1000|C|0|0|1000|C"}));
    EXPECT_EQ(lines(q1, "K355"), (std::vector<std::string>{"4.1.01||500|C", "4.2.01||200|D"}));
    const auto q2 = periodOf(recs, "K030", "T02");
    EXPECT_EQ(lines(q2, "K155"),
              (std::vector<std::string>{"1.1.01||1300|D|0|0|1300|D", "3.1||1000|C|0|0|1000|C"}));
    EXPECT_EQ(lines(q2, "K156"), (std::vector<std::string>{"1.01.01.01.01|1300|D|0|0|1300|D",
                                                           "2.03.01.01.01|1000|C|0|0|1000|C"}));
    const auto q4 = periodOf(recs, "K030", "T04");
    EXPECT_EQ(lines(q4, "K156"), (std::vector<std::string>{"1.01.01.01.01|1300|D|0|0|1300|D",
                                                           "2.03.01.01.01|1000|C|0|300|1300|C"}));
    EXPECT_TRUE(only(q4, "K355").empty());
    EXPECT_EQ(lines(q1, "K356"),
              (std::vector<std::string>{"3.01.01.01.01.01|500|C", "3.01.01.05.01.01|200|D"}));
    EXPECT_EQ(only(recs, "K356").size(), 2u);
}

// A balance-sheet account without a code in force and a result account
// without a valid referential account keep their K155 and K355 lines; the
// run names them once each, whatever the number of periods.
TEST_F(BlockK, AccountsWithoutMappingAreNamedInTheNotices) {
    exec("DELETE FROM CONTA_CONTABIL_REFERENCIAL WHERE CODIGO_CONTA_CONTABIL IN (3, 12)");
    std::vector<std::string> avisos;
    const auto recs = runBlocks([&](EcfContext& ctx) {
        sped::ecf::writeBlockK(ctx);
        avisos = ctx.avisos;
    });
    const auto dec = periodOf(recs, "K030", "A12");
    EXPECT_EQ(lines(dec, "K156"), (std::vector<std::string>{"2.03.01.01.01|1000|C|0|300|1300|C"}));
    EXPECT_EQ(lines(dec, "K356"), (std::vector<std::string>{"3.01.01.05.01.01|200|D"}));
    ASSERT_EQ(avisos.size(), 2u);
    EXPECT_NE(avisos[0].find("K155 sem o K156"), std::string::npos) << avisos[0];
    EXPECT_NE(avisos[0].find(": 1.1.01."), std::string::npos) << avisos[0];
    EXPECT_NE(avisos[1].find("K355 sem o K356"), std::string::npos) << avisos[1];
    EXPECT_NE(avisos[1].find(": 4.1.01."), std::string::npos) << avisos[1];
}
