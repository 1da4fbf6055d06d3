// Block L on the small company: referential balances, result by referential
// code, inventory valuation and the cost composition's periods.
#include "EcfBooksFixture.h"

using sped::ecf::EcfContext;

class BlockL : public EcfBooksFixture {
  protected:
    std::vector<Record> blockL(const sped::ecf::EcfHeader& h = header()) {
        return runBlocks([](EcfContext& ctx) { sped::ecf::writeBlockL(ctx); }, h);
    }
    void l210(const char* code, const char* ini, const char* fim, double valor) {
        exec(
            "INSERT INTO APURACAO_L210 (ID_APURACAO_L210, ID_APURACAO_CONTABIL,"
            " ID_TIPO_LANCAMENTO_L210, DATA_INICIAL, DATA_FINAL, VALOR)"
            " SELECT :ID, 1, ID_TIPO_LANCAMENTO_L210, :I, :F, :V FROM TIPO_LANCAMENTO_L210"
            " WHERE CODIGO_LANCAMENTO = :C",
            {{"ID", ++l210Rows_},
             {"I", hostdb::Date::parseIso(ini)},
             {"F", hostdb::Date::parseIso(fim)},
             {"V", valor},
             {"C", code}});
    }
    int64_t l210Rows_ = 0;
};

// Values by hand: cash 1000 D +500 -200; capital 1000 C, 300 C at the closing;
// sales 500 C and expenses 200 D, closed on 31/12 (closing entry D 500 / C 200).
TEST_F(BlockL, ReferentialBalancesAndResultOfTheFixture) {
    const auto recs = blockL();
    EXPECT_EQ(lines(recs, "L001"), std::vector<std::string>{"0"});
    EXPECT_EQ(only(recs, "L030").size(), 13u);
    EXPECT_EQ(only(recs, "L200").size(), 13u);
    EXPECT_EQ(lines(recs, "L200").front(), "1");

    const auto year = periodOf(recs, "L030", "A00");
    EXPECT_EQ(join(year[0]), "01012024|31122024|A00");
    // The 1.1 mapping aggregates its sub-accounts; the result accounts'
    // codes are no balance-sheet lines.
    EXPECT_EQ(lines(year, "L100"),
              (std::vector<std::string>{"1.01.01.01.01|Caixa|A|5|||1000|D|500|200|1300|D",
                                        "1.01.01.99|Circulante|A|4|||1000|D|500|200|1300|D",
                                        "2.03.01.01.01|Capital Social|A|5|||1000|C|0|300|1300|C"}));
    // A code counts every code beginning with it (3.01.01: 200 - 500); the
    // closing entry itself is left out.
    EXPECT_EQ(lines(year, "L300"),
              (std::vector<std::string>{"3.01.01|Receitas e despesas|S|3|04||300|C",
                                        "3.01.01.01.01.01|Vendas|A|6|04||500|C",
                                        "3.01.01.05.01.01|Despesas Gerais|A|6|04||200|D"}));

    // January: no closing in the month, yet its result is stated, as its
    // K355 lines are mapped; expenses have no movement yet.
    const auto jan = periodOf(recs, "L030", "A01");
    EXPECT_EQ(lines(jan, "L100"),
              (std::vector<std::string>{"1.01.01.01.01|Caixa|A|5|||1000|D|500|0|1500|D",
                                        "1.01.01.99|Circulante|A|4|||1000|D|500|0|1500|D",
                                        "2.03.01.01.01|Capital Social|A|5|||1000|C|0|0|1000|C"}));
    EXPECT_EQ(lines(jan, "L300"),
              (std::vector<std::string>{"3.01.01|Receitas e despesas|S|3|04||500|C",
                                        "3.01.01.01.01.01|Vendas|A|6|04||500|C"}));
    // No income-statement code in any period's balance sheet.
    for (const auto& r : only(recs, "L100")) EXPECT_NE(r[1].substr(0, 2), "3.") << r[1];
    EXPECT_EQ(lines(periodOf(recs, "L030", "A12"), "L300"), lines(year, "L300"));
    EXPECT_EQ(recs.back()[0], "L990");
    EXPECT_EQ(recs.back()[1], std::to_string(recs.size()));
}

// L001 says whether the block has lines: without accounts mapped in force
// there is no L100, but the period rows (each with its L200) are data; without
// periods the block is empty.
TEST_F(BlockL, IndicatorFollowsTheLinesOfTheBlock) {
    exec("UPDATE CONTA_CONTABIL_REFERENCIAL SET ANO_FIM = 2023");
    auto recs = blockL();
    EXPECT_EQ(lines(recs, "L001"), std::vector<std::string>{"0"});
    EXPECT_TRUE(only(recs, "L100").empty());
    EXPECT_EQ(only(recs, "L030").size(), 13u);
    auto h = header();
    h.formaApuracao = "T";
    h.formaTribPer = "P";
    recs = blockL(h);
    EXPECT_EQ(lines(recs, "L001"), std::vector<std::string>{"1"});
    EXPECT_EQ(recs.size(), 2u);
}

// L210 lines: only with taxation 'R' or 'E'; in an annual computation under
// A12 alone (so none with only A00), in a quarterly one under each quarter;
// values above 0, by the code as a number.
TEST_F(BlockL, CostCompositionPeriods) {
    auto annual = [](const char* mesBal, const char* tribPer) {
        auto h = header();
        h.mesBalRed = mesBal;
        h.formaTribPer = tribPer;
        return h;
    };
    auto quarterly = [](const char* tribPer) {
        auto h = header();
        h.formaApuracao = "T";
        h.mesBalRed = "";
        h.formaTribPer = tribPer;
        return h;
    };
    using Lines = std::vector<std::pair<std::string, std::string>>;  // PER_APUR, CODIGO|VALOR
    const struct {
        const char* what;
        sped::ecf::EcfHeader h;
        Lines want;
    } cases[] = {
        {"annual with monthly balances: under A12 only",
         annual("B", "R"),
         {{"A12", "4|10"}, {"A12", "29|50,25"}}},
        {"annual with A00 alone: none", annual("A", "R"), {}},
        {"annual under presumed profit: none", annual("B", "P"), {}},
        {"annual 'E' with monthly balances: under A12",
         annual("B", "E"),
         {{"A12", "4|10"}, {"A12", "29|50,25"}}},
        {"quarterly 'R': under the quarter whose dates match", quarterly("R"), {{"T01", "4|7"}}},
        {"quarterly 'E': no quarter rows in L030, so none", quarterly("E"), {}},
    };
    for (const auto& c : cases) {
        SetUp();
        l210("29", "2024-01-01", "2024-12-31", 50.25);
        l210("4", "2024-01-01", "2024-12-31", 10);
        l210("3", "2024-01-01", "2024-12-31", 0);
        l210("4", "2024-01-01", "2024-03-31", 7);
        l210("3", "2024-04-01", "2024-06-30", 0);
        Lines got;
        std::string per;
        for (const auto& r : blockL(c.h)) {
            if (r[0] == "L030") per = r[3];
            if (r[0] == "L210") got.push_back({per, r[1] + "|" + r[3]});
        }
        EXPECT_EQ(got, c.want) << c.what;
    }
}

// Blocks K and L of one file share what block K loaded; a later file (a new
// writer, possibly at the same address) reads the books again.
TEST_F(BlockL, ANewFileReadsTheBooksAgain) {
    const auto both = runBlocks([](EcfContext& ctx) {
        sped::ecf::writeBlockK(ctx);
        sped::ecf::writeBlockL(ctx);
    });
    EXPECT_EQ(lines(periodOf(both, "L030", "A00"), "L100").front(),
              "1.01.01.01.01|Caixa|A|5|||1000|D|500|200|1300|D");
    runBlocks([](EcfContext& ctx) { sped::ecf::writeBlockK(ctx); });
    balance(3, hostdb::Date(2024, 6, 1), 0, 50, 0);
    const auto later = blockL();
    EXPECT_EQ(lines(periodOf(later, "L030", "A00"), "L100").front(),
              "1.01.01.01.01|Caixa|A|5|||1000|D|550|200|1350|D");
}
