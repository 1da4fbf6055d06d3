// Blocks J, V, W, Y and 9 of the ECF on the small company.
#include "EcfFixture.h"
#include "sped/Block9.h"

namespace {

using sped::ecf::EcfContext;
using sped::ecf::EcfHeader;

// Drives the block writers one at a time or in sequence and compares the records they write, field
// by field, with the expected ones. Tests first insert rows through chartExtras or partner, then
// hand a lambda to runBlocks, which runs it on a fresh file and returns the parsed records,
// element 0 being the register code. GoogleTest builds a new fixture for each test, so inserted
// rows don't carry over between tests, but within one test they stay for every later run.
// chartExtras uses fixed ids and so can be called only once per test.
class EcfBlocks : public EcfFixture {
  protected:
    // Around the fixture's chart: referential codes (one valid and analytic,
    // one synthetic, one expired before the period), an inactive account with
    // entries under 2.1, an account without parent at level 2, creation dates.
    void chartExtras() {
        exec(
            "INSERT INTO PLANO_CONTAS_REFERENCIAL (ID_PLANO_CONTAS_REFERENCIAL, CODIGO,"
            " DESCRICAO, TIPO, DATA_INICIO_VALIDADE, DATA_FIM_VALIDADE) VALUES"
            " (9001, '1.01.01.01.01', 'Caixa', 'A', '2014-01-01', NULL),"
            " (9002, '2.03.01', 'Capital', 'S', '2014-01-01', NULL),"
            " (9003, '3.01.01.01', 'Receita', 'A', '2014-01-01', '2023-12-31')");
        // Three mappings for three outcomes: account 3 gets the usable code, account 9 the
        // synthetic one and account 12 the one that ended on 2023-12-31, a day before the period
        // starts. Only the first may yield a J051.
        exec(
            "INSERT INTO CONTA_CONTABIL_REFERENCIAL (ID_CONTA_CONTABIL_REFERENCIAL,"
            " CODIGO_CONTA_CONTABIL, ID_PLANO_CONTAS_REFERENCIAL) VALUES"
            " (1, 3, 9001), (2, 9, 9002), (3, 12, 9003)");
        account(15, kCompany, "2.1.02", "EMPRESTIMOS", 6, 2, nullptr, 0);
        balance(15, hostdb::Date(2024, 3, 1), 0, 0, 50);
        // The balance row gives this account a movement of 10, so its absence from J050 can only
        // come from the level condition, not from lack of movement.
        account(16, kCompany, "5.1", "SEM PAI", 0, 5);
        balance(16, hostdb::Date(2024, 3, 1), 0, 10, 0);
        exec(
            "UPDATE CONTA_CONTABIL SET DATA_CRIACAO = '2023-05-10' WHERE CODIGO_CONTA_CONTABIL = "
            "3");
        exec(
            "UPDATE CONTA_CONTABIL SET DATA_CRIACAO = '2025-02-01' WHERE CODIGO_CONTA_CONTABIL = "
            "2");
        // The dates sit on both sides of the period end: 2024-12-31 23:59 must still be in,
        // 2025-01-01 00:00 must be out, and a null date is out too. A comparison that ignored the
        // time of day on the last day would lose row 3.
        exec(
            "INSERT INTO OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, DATA_CRIACAO) VALUES"
            " (1, 'PRODUCAO', '2024-06-01 10:00:00'), (2, 'VENDAS', '2025-01-01 00:00:00'),"
            " (3, 'ADMINISTRACAO', '2024-12-31 23:59:00'), (4, 'SEM DATA', NULL)");
    }

    // Adds a partner to computation 1. A siscomex of 0 leaves the country null; any other value is
    // looked up in PAIS. All partners share one CPF, so tests tell them apart by name.
    void partner(int siscomex, const char* nome, const char* qualif) {
        hostdb::Value pais;
        if (siscomex)
            pais = db->scalar("SELECT ID_PAIS FROM PAIS WHERE CODIGO_SISCOMEX = :S",
                              {{"S", siscomex}});
        // COALESCE makes the first id 1 on an empty table, and later calls continue from the
        // highest one.
        int64_t id = db->scalar(
                           "SELECT COALESCE(MAX(ID_APURACAO_CONTABIL_SOCIOS), 0) + 1"
                           " FROM APURACAO_CONTABIL_SOCIOS")
                         .asInt();
        exec(
            "INSERT INTO APURACAO_CONTABIL_SOCIOS (ID_APURACAO_CONTABIL_SOCIOS,"
            " ID_APURACAO_CONTABIL, DT_ALT_SOC, DT_FIM_SOC, ID_PAIS, IND_QUALIF, CPF_CNPJ,"
            " NOM_EMP, QUALIF, PERC_CAP_TOT, PERC_CAP_VOT, VL_REM_TRAB, VL_LUC_DIV,"
            " VL_JUR_CAP, VL_DEM_REND, VL_IR_RET) VALUES (:ID, 1, '2015-03-02', NULL, :P,"
            " 'PF', '12345678909', :N, :Q, 60, 62.5, 1500.5, 0.1, 0, 0, 0.07)",
            {{"ID", id}, {"P", pais}, {"N", nome}, {"Q", qualif}});
    }
};

TEST_F(EcfBlocks, ChartWithActivityAndItsReferentialCodes) {
    chartExtras();
    auto recs = runBlocks([](EcfContext& ctx) { sped::ecf::writeBlockJ(ctx); });
    ASSERT_FALSE(recs.empty());
    EXPECT_EQ(recs.front(), (Record{"J001", "0"}));

    // Active accounts whose balance (inactive sub-accounts included) moved or
    // opened, under the level condition: 1.1.02 and 2.1.01 never moved, 2.1.02
    // is inactive but keeps 2 and 2.1, 5.1 has no parent.
    std::vector<std::string> codes;
    for (const auto& r : only(recs, "J050")) codes.push_back(r[5]);
    EXPECT_EQ(codes, (std::vector<std::string>{"1", "1.1", "1.1.01", "2", "2.1", "3", "3.1", "4",
                                               "4.1", "4.1.01", "4.2", "4.2.01"}));
    auto j050 = only(recs, "J050");
    EXPECT_EQ(j050[0], (Record{"J050", "01012024", "01", "S", "1", "1", "", "ATIVO"}));
    // created after the period end: the period start
    EXPECT_EQ(j050[1], (Record{"J050", "01012024", "01", "S", "2", "1.1", "1", "CIRCULANTE"}));
    // Account 3 was created on 2023-05-10, before the period, so its own date is kept instead of
    // the period start.
    EXPECT_EQ(j050[2], (Record{"J050", "10052023", "01", "A", "3", "1.1.01", "1.1", "CAIXA"}));
    EXPECT_EQ(j050[6],
              (Record{"J050", "01012024", "03", "A", "2", "3.1", "3", "CAPITAL   SOCIAL"}));

    // J051 under analytic accounts only, valid analytic referential codes only.
    for (size_t i = 0; i < recs.size(); ++i) {
        if (recs[i][0] != "J051") continue;
        // Guards the recs[i - 1] below, since a J051 in first place would index before the vector.
        ASSERT_GT(i, 0u);
        EXPECT_EQ(recs[i - 1][5], "1.1.01");
        EXPECT_EQ(recs[i], (Record{"J051", "", "1.01.01.01.01"}));
    }
    // The loop above passes when there is no J051 at all, so the count is what proves that one was
    // written.
    EXPECT_EQ(only(recs, "J051").size(), 1u);

    EXPECT_EQ(only(recs, "J100"),
              (std::vector<Record>{{"J100", "01062024", "1", "PRODUCAO"},
                                   {"J100", "31122024", "3", "ADMINISTRACAO"}}));
    // The run holds block J alone, so the closing count equals the number of records, J001 and
    // J990 included.
    EXPECT_EQ(recs.back(), (Record{"J990", std::to_string(recs.size())}));
}

TEST_F(EcfBlocks, NoChartOutsideTheTaxFormCondition) {
    chartExtras();
    // Form 1 has a chart even with an empty tipEscPre, while form 5 has one with "C" but not with
    // "L", and form 6 has none even with "C".
    const struct {
        int64_t forma;
        const char* tipEscPre;
        bool chart;
    } cases[] = {{1, "", true},   {4, "L", true}, {5, "L", false}, {5, "C", true},
                 {6, "C", false}, {9, "C", true}, {9, "", false}};
    for (const auto& c : cases) {
        // The condition is varied in the header passed to the writer; the computation's row in the
        // database stays as it is.
        EcfHeader h = header();
        h.formaTributacao = c.forma;
        h.tipEscPre = c.tipEscPre;
        auto recs = runBlocks([](EcfContext& ctx) { sped::ecf::writeBlockJ(ctx); }, h);
        EXPECT_EQ(recs.front()[1], c.chart ? "0" : "1") << c.forma << c.tipEscPre;
        EXPECT_EQ(only(recs, "J050").empty(), !c.chart) << c.forma << c.tipEscPre;
        EXPECT_EQ(only(recs, "J100").empty(), !c.chart) << c.forma << c.tipEscPre;
        if (!c.chart) {
            // Without a chart only the opening and closing records remain, hence 2.
            EXPECT_EQ(recs.back(), (Record{"J990", "2"}));
        }
    }
}

TEST_F(EcfBlocks, BlocksVWAndYWithAndWithoutPartners) {
    auto vwy = [](EcfContext& ctx) { sped::ecf::writeBlocksVWY(ctx); };
    // With no partners yet, all three blocks are empty: indicator "1" and a count of 2.
    EXPECT_EQ(runBlocks(vwy), (std::vector<Record>{{"V001", "1"},
                                                   {"V990", "2"},
                                                   {"W001", "1"},
                                                   {"W990", "2"},
                                                   {"Y001", "1"},
                                                   {"Y990", "2"}}));

    partner(105, "FULANO DE TAL", "02");
    partner(23, "HANS | MULLER", "06");
    partner(0, "SEM PAIS", "02");  // no country: not written, and said so
    std::vector<std::string> avisos;
    // The context lives only inside runBlocks, so the warnings have to be copied out before the
    // lambda returns.
    auto recs = runBlocks([&](EcfContext& ctx) {
        sped::ecf::writeBlocksVWY(ctx);
        avisos = ctx.avisos;
    });
    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_NE(avisos[0].find("SEM PAIS (12345678909): sem país informado"), std::string::npos)
        << avisos[0];
    // A country without its tax-table code is named as such.
    exec("UPDATE PAIS SET CODIGO_SISCOMEX = NULL WHERE CODIGO_SISCOMEX = 23");
    recs = runBlocks([&](EcfContext& ctx) {
        sped::ecf::writeBlocksVWY(ctx);
        avisos = ctx.avisos;
    });
    // Both HANS and SEM PAIS are now left out, one warning each, and only the partner with country
    // 105 is written.
    EXPECT_EQ(only(recs, "Y600").size(), 1u);
    ASSERT_EQ(avisos.size(), 2u);
    EXPECT_NE(avisos[0].find("HANS | MULLER (12345678909): o país informado não tem código"),
              std::string::npos)
        << avisos[0];
    // Restores the code by looking for the null left by the update above, so it relies on no other
    // country having a null code.
    exec("UPDATE PAIS SET CODIGO_SISCOMEX = 23 WHERE CODIGO_SISCOMEX IS NULL");
    recs = runBlocks(vwy);
    EXPECT_EQ(only(recs, "Y001"), (std::vector<Record>{{"Y001", "0"}}));
    auto y600 = only(recs, "Y600");
    ASSERT_EQ(y600.size(), 2u);
    EXPECT_EQ(y600[0], (Record{"Y600", "02032015", "", "105", "PF", "12345678909", "FULANO DE TAL",
                               "02", "60", "62,5", "", "", "1500,5", "0,1", "0", "0", "0,07"}));
    // The country code is padded to three digits: 23 becomes "023".
    EXPECT_EQ(y600[1][3], "023");
    // The bar separates fields in the file, so the one in the name is replaced by a space, which
    // leaves three spaces in a row.
    EXPECT_EQ(y600[1][6], "HANS   MULLER");
    // Y001, two Y600 and Y990 itself make 4.
    EXPECT_EQ(only(recs, "Y990"), (std::vector<Record>{{"Y990", "4"}}));
    EXPECT_EQ(only(recs, "V990"), (std::vector<Record>{{"V990", "2"}}));
}

TEST_F(EcfBlocks, Block9ListsThePresentRegistersInLayoutOrder) {
    chartExtras();
    partner(105, "FULANO DE TAL", "02");
    auto recs = runBlocks([](EcfContext& ctx) {
        sped::ecf::writeBlock0(ctx);
        sped::ecf::writeBlockJ(ctx);
        sped::ecf::writeBlocksVWY(ctx);
        // Block 9 has to come last, because it lists and counts the registers written before it.
        sped::writeBlock9(ctx.out, ctx.layout);
    });
    checkWholeEcf(recs);
    std::vector<std::string> listed;
    for (const auto& r : only(recs, "9900")) listed.push_back(r[1]);
    EXPECT_EQ(listed, (std::vector<std::string>{"0000", "0001", "0010", "0020", "0030", "0930",
                                                "0990", "J001", "J050", "J051", "J100", "J990",
                                                "V001", "V990", "W001", "W990", "Y001", "Y600",
                                                "Y990", "9001", "9900", "9990", "9999"}));
    // The 9900 register lists itself too: 23 distinct registers are present, so there are 23 such
    // lines, and its own entry is at index 20.
    EXPECT_EQ(only(recs, "9900")[20], (Record{"9900", "9900", "23", "", ""}));
    // Block 9 counts 9001, the 23 lines of 9900, 9990 and 9999, which gives 26. The record is
    // second to last because 9999 closes the file.
    EXPECT_EQ(recs[recs.size() - 2], (Record{"9990", "26"}));
}

}  // namespace
