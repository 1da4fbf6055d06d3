#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "EcdFixture.h"
#include "hostdb/StoredFile.h"
#include "hostdb/sqlite/SqliteConnection.h"
#include "sped/StructureCheck.h"
#include "sped/ecd/EcdFiles.h"
#include "sped/ecd/EcdStructure.h"
#include "util/OutputFile.h"

using sped::ecd::EcdOptions;

// A general journal of the fixture: every count of the file agrees, the
// placeholders carry the totals, and the balance sheet closes.
TEST_F(EcdFixture, GeneralJournalWholeFileAndTotals) {
    auto recs = generate();
    checkWholeFile(recs);
    ASSERT_EQ(only(recs, "0000").size(), 1u);
    EXPECT_EQ(only(recs, "0000")[0][3], "31122024");
    EXPECT_EQ(only(recs, "0000")[0][5], "12345678000190");
    EXPECT_EQ(only(recs, "0000")[0][8], "3550308");
    EXPECT_EQ(only(recs, "I010")[0], (Record{"I010", "G", "9.00"}));
    EXPECT_TRUE(only(recs, "I012").empty());
    EXPECT_TRUE(only(recs, "I300").empty());
    EXPECT_TRUE(only(recs, "I500").empty());
    EXPECT_TRUE(only(recs, "K001").empty());  // not consolidated: no block K
    // Text never carries the field separator into the file.
    bool capital = false;
    for (const auto& r : only(recs, "I050"))
        if (r[5] == "3.1") {
            capital = true;
            EXPECT_EQ(r[7], "CAPITAL   SOCIAL");
        }
    EXPECT_TRUE(capital);

    // J100 at the closing: assets = liabilities + equity.
    std::map<std::string, std::pair<std::string, std::string>> j100;
    for (const auto& r : only(recs, "J100")) j100[r[1]] = {r[9], r[10]};
    EXPECT_EQ(j100["1"], (std::pair<std::string, std::string>{"1300", "D"}));
    EXPECT_EQ(j100["3"], (std::pair<std::string, std::string>{"1300", "C"}));
    EXPECT_EQ(j100["2"], (std::pair<std::string, std::string>{"0", "D"}));  // synthetic: always
    EXPECT_EQ(j100.count("2.1.01"), 0u);  // analytic without balance: left out
}

// The months of a period that starts on the 15th and ends mid-month; an
// account with an opening balance and no movement still has its I155 line.
TEST_F(EcdFixture, MonthsOfAPeriodStartingMidMonth) {
    EcdOptions o = options();
    o.start = hostdb::Date(2024, 1, 15);
    o.end = hostdb::Date(2024, 3, 20);
    auto recs = generate(o);
    checkWholeFile(recs);
    std::vector<Record> months = only(recs, "I150");
    EXPECT_EQ(months, (std::vector<Record>{{"I150", "15012024", "31012024"},
                                           {"I150", "01022024", "29022024"},
                                           {"I150", "01032024", "20032024"}}));
    // First month: the cash holds the opening and the sale of the 10th, nothing moves.
    std::vector<Record> first;
    for (const auto& r : recs) {
        if (r[0] == "I150" && r[1] != "15012024") break;
        if (r[0] == "I155") first.push_back(r);
    }
    EXPECT_EQ(first[0], (Record{"I155", "1.1.01", "", "1500", "D", "0", "0", "1500", "D"}));
}

// Each book form writes its own records.
TEST_F(EcdFixture, BookFormsChooseTheirRecords) {
    struct Case {
        const char* form;
        std::vector<int> natures;
        std::vector<const char*> present, absent;
    } cases[] = {
        {"G",
         {},
         {"I052", "I075", "I200", "I250", "I350", "I355", "J005", "J100", "J150"},
         {"I012", "I015", "I300", "I310", "I500", "I550"}},
        // The auxiliary books carry no statements, no agglutination codes and
        // no result closings (the manual's book composition).
        {"A",
         {11},
         {"I012", "I015", "I075", "I200", "I250"},
         {"I052", "I350", "I355", "J005", "J100", "J150", "I500"}},
        {"R", {1}, {"I012", "I015", "I075", "I200", "I250"}, {"I300", "I500"}},
        {"B", {1, 2}, {"I012", "I300", "I310"}, {"I015", "I075", "I200", "I250", "I500"}},
        {"Z",
         {12},
         {"I012", "I015", "I075", "I500", "I510", "I550", "I555"},
         {"I200", "I250", "I300", "I052", "I350", "I355", "J005", "J100", "J150"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        exec("UPDATE EMPRESA SET FORMA_ESCRITURACAO_SPED = :F WHERE CODIGO_EMPRESA = 1",
             {{"F", c.form}});
        EcdOptions o = options();
        for (int n : c.natures) o.natures[n - 1] = true;
        auto recs = generate(o);
        checkWholeFile(recs);
        for (const char* reg : c.present) EXPECT_FALSE(only(recs, reg).empty()) << reg;
        for (const char* reg : c.absent) EXPECT_TRUE(only(recs, reg).empty()) << reg;
        auto i012 = only(recs, "I012");
        ASSERT_EQ(i012.size(), c.natures.size());
        if (std::string(c.form) == "R" || std::string(c.form) == "B") {
            // Upper-case SHA-1 of the accountant's name.
            EXPECT_EQ(i012[0][4].size(), 40u);
            EXPECT_EQ(i012[0][4].find_first_not_of("0123456789ABCDEF"), std::string::npos);
        }
        if (std::string(c.form) == "B") {
            EXPECT_EQ(i012[1], (Record{"I012", "2", "RAZAO", "0", i012[0][4]}));
            // The day of the sale: debit of the cash, credit of the sales.
            auto days = only(recs, "I300");
            EXPECT_EQ(days[0], (Record{"I300", "10012024"}));
        }
        if (std::string(c.form) == "Z") {
            EXPECT_EQ(i012[0], (Record{"I012", "1", "LIVRO BALANCETE DIARIO", "0", ""}));
            // Every ledger value fits the size its I510 line declares.
            auto i510 = only(recs, "I510");
            ASSERT_EQ(i510.size(), 10u);
            for (const auto& line : only(recs, "I550"))
                for (size_t k = 0; k < i510.size(); ++k)
                    EXPECT_LE(line[k + 1].size(), std::stoul(i510[k][4])) << i510[k][1];
            EXPECT_EQ(i510[1][4], "10");  // DATA as DD/MM/YYYY
            // The summarised book's account codes as I050 has them: no padding.
            for (const auto& r : only(recs, "I015")) EXPECT_NE(r[1].back(), ' ');
            EXPECT_EQ(only(recs, "I015")[0][1], "1.1.01");
            // The ledger balance of the cash covers the selected head office
            // and branch: 1000 + 500 - 200.
            auto totals = only(recs, "I555");
            auto cash = std::find_if(totals.begin(), totals.end(), [](const Record& r) {
                return r[7] == "500" && r[8] == "200";
            });
            ASSERT_NE(cash, totals.end());
            EXPECT_EQ((*cash)[9], "1300");
            EXPECT_EQ((*cash)[10], "D");
        }
    }
}

// A book of form "B" without a nature stops the run with the generation error.
TEST_F(EcdFixture, MissingNatureIsAGenerationErrorAndLeavesNoFinalFile) {
    exec("UPDATE EMPRESA SET FORMA_ESCRITURACAO_SPED = 'B' WHERE CODIGO_EMPRESA = 1");
    try {
        sped::ecd::generateEcd(*db, options());
        FAIL() << "no error";
    } catch (const sped::ecd::EcdError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Ocorreu um erro tentar gerar o arquivo ECD. Segue abaixo o erro retornado.\n"
                  "É necessário selecionar a Natureza do Livro!\n"
                  "O arquivo incompleto foi mantido em " +
                      dir.file("ECD.txt.incompleto"));
        // The dialog tells it from other failures by its kind, not its text.
        EXPECT_EQ(e.kind(), sped::ecd::EcdError::Kind::Refused);
        EXPECT_EQ(e.field(), sped::ecd::EcdField::Natures);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("ECD.txt")));
}

// A run stopped from its progress callback ends as a cancellation.
TEST_F(EcdFixture, ProgressCallbackCancelsTheRun) {
    try {
        sped::ecd::generateEcd(*db, options(), [](int64_t) { throw sped::Cancelled(); });
        FAIL() << "no error";
    } catch (const sped::ecd::EcdError& e) {
        EXPECT_EQ(e.kind(), sped::ecd::EcdError::Kind::Cancelled) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("ECD.txt")));
}

// A late entry of the computation is written at the period's end with "X",
// its own date in DT_LCTO_EXT and its reason in the items' HIST.
TEST_F(EcdFixture, LateEntryInI200AndI250) {
    entry(90, hostdb::Date(2023, 6, 10), 0, {{14, 'D', 50.0, 0}, {3, 'C', 50.0, 0}});
    exec(
        "INSERT INTO LANCAMENTO_EXTEMPORANEO (ID_LANCAMENTO_EXTEMPORANEO,"
        " ID_APURACAO_CONTABIL, ID_LANCAMENTO_CONTABIL, MOTIVO) VALUES (1, 1, 90, 'Esquecido')");
    auto recs = generate();
    checkWholeFile(recs);
    auto i200 = only(recs, "I200");
    ASSERT_EQ(i200.size(), 4u);
    EXPECT_EQ(i200[0],
              (Record{"I200", "90", "31122024", "50", "X", "10062023"}));  // own date first
    EXPECT_EQ(i200[1], (Record{"I200", "100", "10012024", "500", "N", ""}));
    EXPECT_EQ(i200[3][4], "E");  // the closing entry
    auto i250 = only(recs, "I250");
    EXPECT_EQ(i250[0], (Record{"I250", "4.2.01", "", "50", "D", "", "", "Esquecido", ""}));
    EXPECT_EQ(i250[2][7], "");
    // Its amounts count where the file dates it: out of the opening balance
    // of the cash, into December's movement; the year's closing is the same.
    std::string month;
    std::map<std::string, Record> cash;
    for (const auto& r : recs) {
        if (r[0] == "I150") month = r[1].substr(2, 2);
        if (r[0] == "I155" && r[1] == "1.1.01") cash[month] = r;
    }
    EXPECT_EQ(cash["01"], (Record{"I155", "1.1.01", "", "1000", "D", "500", "0", "1500", "D"}));
    EXPECT_EQ(cash["12"], (Record{"I155", "1.1.01", "", "1300", "D", "0", "50", "1250", "D"}));
    for (const auto& r : only(recs, "J100"))
        if (r[1] == "1.1.01") {
            EXPECT_EQ(r[7], "1000");
            EXPECT_EQ(r[9], "1250");
        }
    // Before the closing, the expenses hold the year's 200 and the late 50
    // once: dated on the last day, out of the balance before it.
    auto i355 = only(recs, "I355");
    auto expenses =
        std::find_if(i355.begin(), i355.end(), [](const Record& r) { return r[1] == "4.2.01"; });
    ASSERT_NE(expenses, i355.end());
    EXPECT_EQ(*expenses, (Record{"I355", "4.2.01", "", "250", "D"}));
}

// A late entry attached to the computation but dated inside the period is an
// ordinary entry of the journal, and the run says so.
TEST_F(EcdFixture, LateEntryInsideThePeriodIsNoted) {
    exec(
        "INSERT INTO LANCAMENTO_EXTEMPORANEO (ID_LANCAMENTO_EXTEMPORANEO,"
        " ID_APURACAO_CONTABIL, ID_LANCAMENTO_CONTABIL, MOTIVO) VALUES (1, 1, 101, 'Dentro')");
    auto result = sped::ecd::generateEcd(*db, options());
    ASSERT_EQ(result.notes.size(), 1u);
    EXPECT_EQ(result.notes[0],
              "O lançamento extemporâneo 101, de 15/02/2024, tem data dentro do período e foi "
              "escrito como lançamento comum.");
    auto recs = records(readFile(result.finalPath));
    for (const auto& r : only(recs, "I200"))
        if (r[1] == "101") {
            EXPECT_EQ(r[4], "N");
        }
}

// The journal takes the items of the selected branches only: an entry's value
// is the sum of those items' debits, and an entry without any is left out.
TEST_F(EcdFixture, JournalOfTheSelectedBranches) {
    entry(200, hostdb::Date(2024, 7, 1), 0,
          {{3, 'D', 40.0, 0}, {12, 'C', 40.0, 0}, {3, 'D', 25.0, 10}, {12, 'C', 25.0, 10}});
    entry(201, hostdb::Date(2024, 7, 2), 0, {{3, 'D', 7.0, 10}, {12, 'C', 7.0, 10}});
    struct Case {
        std::vector<std::string> branches;
        const char* value200;
        size_t items200;
        bool with201;
    } cases[] = {{{"0", "1"}, "65", 4, true}, {{"0"}, "40", 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.branches.size());
        auto o = options();
        o.branchLines = c.branches;
        auto recs = generate(o);
        size_t items = 0;
        bool in200 = false, seen201 = false;
        for (const auto& r : recs) {
            if (r[0] == "I200") {
                in200 = r[1] == "200";
                seen201 = seen201 || r[1] == "201";
                if (in200) {
                    EXPECT_EQ(r[3], c.value200);
                }
            }
            if (r[0] == "I250" && in200) ++items;
        }
        EXPECT_EQ(items, c.items200);
        EXPECT_EQ(seen201, c.with201);
    }
}

// Histories that name the item: the codes (item numbers) come in text order
// across numbers of different lengths, merged with the plain history, and a
// late entry's items take their place among them.
TEST_F(EcdFixture, ItemHistoriesInTextOrderAcrossNumberLengths) {
    exec(
        "INSERT INTO HISTORICO (ID_HISTORICO, CODIGO_EMPRESA, CODIGO_HISTORICO, DESCRICAO,"
        " ENVIA_NUM_LANC_ECD) VALUES (2, 1, '11', 'VENDA NF', 1)");
    entry(9, hostdb::Date(2024, 3, 1), 0, {{3, 'D', 10.0, 0}, {12, 'C', 10.0, 0}}, 2);
    entry(99, hostdb::Date(2024, 3, 2), 0, {{3, 'D', 20.0, 0}, {12, 'C', 20.0, 0}}, 2);
    entry(1000, hostdb::Date(2024, 3, 3), 0, {{3, 'D', 30.0, 10}, {12, 'C', 30.0, 10}}, 2);
    entry(95, hostdb::Date(2023, 6, 1), 0, {{3, 'D', 5.0, 0}, {12, 'C', 5.0, 0}}, 2);
    exec(
        "INSERT INTO LANCAMENTO_EXTEMPORANEO (ID_LANCAMENTO_EXTEMPORANEO,"
        " ID_APURACAO_CONTABIL, ID_LANCAMENTO_CONTABIL, MOTIVO) VALUES (1, 1, 95, 'Atrasado')");
    // Two items of entry 9 numbered after entry 1000's: out of their entries' order.
    for (auto [id, tipo] : {std::pair{100003, "D"}, std::pair{100004, "C"}})
        exec(
            "INSERT INTO ITEM_LANCAMENTO_CONTABIL (ID_ITEM_LANCAMENTO, ID_LANCAMENTO_CONTABIL,"
            " CODIGO_CONTA_CONTABIL, TIPO, VALOR) VALUES (:I, 9, 3, :T, 1)",
            {{"I", id}, {"T", tipo}});
    // And two more of entry 9 numbered first and last of their length: the
    // items between (entries 99 and 1000) lie outside the entries of those two.
    for (auto [id, tipo] : {std::pair{100000, "D"}, std::pair{100007, "C"}})
        exec(
            "INSERT INTO ITEM_LANCAMENTO_CONTABIL (ID_ITEM_LANCAMENTO, ID_LANCAMENTO_CONTABIL,"
            " CODIGO_CONTA_CONTABIL, TIPO, VALOR) VALUES (:I, 9, 3, :T, 1)",
            {{"I", id}, {"T", tipo}});
    for (auto [id, tipo] : {std::pair{100005, "D"}, std::pair{100006, "C"}})
        exec(
            "INSERT INTO ITEM_LANCAMENTO_CONTABIL (ID_ITEM_LANCAMENTO, ID_LANCAMENTO_CONTABIL,"
            " CODIGO_CONTA_CONTABIL, TIPO, VALOR) VALUES (:I, 99, 3, :T, 1)",
            {{"I", id}, {"T", tipo}});
    balance(3, hostdb::Date(2024, 3, 1), 0, 1.0, 1.0);
    balance(3, hostdb::Date(2024, 3, 2), 0, 1.0, 1.0);
    // A history whose own code equals an item number, and one whose code
    // begins with the items' prefix: the item codes take a longer one.
    exec(
        "INSERT INTO HISTORICO (ID_HISTORICO, CODIGO_EMPRESA, CODIGO_HISTORICO, DESCRICAO,"
        " ENVIA_NUM_LANC_ECD) VALUES (3, 1, '901', 'OUTRO', 0), (4, 1, 'L7', 'SEM USO', 0)");
    entry(50, hostdb::Date(2024, 4, 1), 0, {{3, 'D', 1.0, 0}, {12, 'C', 1.0, 0}}, 3);
    // A history whose entry has items of a branch left out of the list only.
    exec(
        "INSERT INTO HISTORICO (ID_HISTORICO, CODIGO_EMPRESA, CODIGO_HISTORICO, DESCRICAO,"
        " ENVIA_NUM_LANC_ECD) VALUES (5, 1, '77', 'OUTRA FILIAL', 0)");
    entry(60, hostdb::Date(2024, 4, 2), 0, {{3, 'D', 1.0, 77}, {12, 'C', 1.0, 77}}, 5);
    auto recs = generate();
    checkWholeFile(recs);
    std::vector<std::string> codes;
    for (const auto& r : only(recs, "I075")) codes.push_back(r[1]);
    EXPECT_EQ(codes,
              (std::vector<std::string>{"10", "901", "LL100000", "LL100001", "LL100002", "LL100003",
                                        "LL100004", "LL100005", "LL100006", "LL100007", "LL901",
                                        "LL902", "LL9501", "LL9502", "LL9901", "LL9902"}));
    EXPECT_EQ(only(recs, "I075")[1][2], "OUTRO");
    for (size_t k : {2, 5, 6, 9, 10}) EXPECT_EQ(only(recs, "I075")[k][2], "VENDA NF DOC9  -") << k;
    EXPECT_EQ(only(recs, "I075")[3][2], only(recs, "I075")[4][2]);   // entry 1000's
    EXPECT_EQ(only(recs, "I075")[7][2], only(recs, "I075")[14][2]);  // entry 99's
    // The items carry their own numbers as history codes, with the prefix.
    std::set<std::string> used;
    for (const auto& r : only(recs, "I250")) used.insert(r[6]);
    EXPECT_TRUE(used.count("LL100001"));
    EXPECT_TRUE(used.count("901"));
}

// The initial value of a J150 line with one, two and three J005 rows.
TEST_F(EcdFixture, J150InitialValueChain) {
    struct Case {
        const char* name;
        bool previousYear;
        bool midYearClosing;
        std::vector<std::array<const char*, 4>> sales;  // VL_CTA_INI, IND, VL_CTA_FIN, IND
    } cases[] = {
        {"one closing: its own final value", false, false, {{"500", "C", "500", "C"}}},
        {"closing a year earlier: its final value", true, false, {{"80", "C", "500", "C"}}},
        {"three rows: the row before",
         true,
         true,
         {{"80", "C", "500", "C"}, {"500", "C", "500", "C"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();  // a fresh database per case
        if (c.previousYear) {
            entry(80, hostdb::Date(2023, 3, 1), 0, {{3, 'D', 80.0, 0}, {12, 'C', 80.0, 0}});
            entry(81, hostdb::Date(2023, 12, 31), 9, {{12, 'D', 80.0, 0}, {9, 'C', 80.0, 0}});
            exec(
                "INSERT INTO CONFIGURACAO_EXERCICIO (ID_CONFIGURACAO_EXERCICIO, CODIGO_EMPRESA,"
                " DATA_INICIO, DATA_FINAL) VALUES (2, 1, '2023-01-01', '2023-12-31')");
            exec(
                "INSERT INTO ENCERRAMENTO_EXERCICIO (ID_ENCERRAMENTO_EXERCICIO,"
                " ID_CONFIGURACAO_EXERCICIO, DATA_BASE) VALUES (2, 2, '2023-12-31')");
        }
        if (c.midYearClosing) {
            exec(
                "INSERT INTO CONFIGURACAO_EXERCICIO (ID_CONFIGURACAO_EXERCICIO, CODIGO_EMPRESA,"
                " DATA_INICIO, DATA_FINAL) VALUES (3, 1, '2024-01-01', '2024-06-30')");
            exec(
                "INSERT INTO ENCERRAMENTO_EXERCICIO (ID_ENCERRAMENTO_EXERCICIO,"
                " ID_CONFIGURACAO_EXERCICIO, DATA_BASE) VALUES (3, 3, '2024-06-30')");
        }
        auto recs = generate();
        checkWholeFile(recs);
        EXPECT_EQ(only(recs, "J005").size(), c.sales.size());
        std::vector<std::array<std::string, 4>> got;
        for (const auto& r : only(recs, "J150"))
            if (r[2] == "4.1.01") got.push_back({r[7], r[8], r[9], r[10]});
        ASSERT_EQ(got.size(), c.sales.size());
        for (size_t k = 0; k < got.size(); ++k)
            for (size_t f = 0; f < 4; ++f) EXPECT_EQ(got[k][f], c.sales[k][f]) << k << "/" << f;
    }
}

// J100 lines: synthetic accounts always, their group and the parent by ".".
TEST_F(EcdFixture, J100RowsAndParents) {
    account(15, kCompany, "2.1.01.001", "FORNECEDOR X", 7, 2);
    entry(103, hostdb::Date(2024, 5, 2), 0, {{3, 'D', 70.0, 0}, {15, 'C', 70.0, 0}});
    auto recs = generate();
    std::map<std::string, Record> j100;
    for (const auto& r : only(recs, "J100")) j100[r[1]] = r;
    EXPECT_EQ(j100["2.1.01.001"], (Record{"J100", "2.1.01.001", "D", "4", "2.1.01", "P",
                                          "FORNECEDOR X", "0", "D", "70", "C", ""}));
    EXPECT_EQ(j100["2.1.01"][2], "T");  // now it has a sub-account
    EXPECT_EQ(j100["2"][4], "");        // top level: no parent
    EXPECT_EQ(j100["1.1.01"][5], "A");
    EXPECT_EQ(j100.count("4"), 0u);  // result accounts go to J150
    EXPECT_EQ(j100.count("1.1.02"), 0u);
}

// A consolidated book: the balance of an account with two eliminated values
// enters its K300 group once; each K310 is followed by the K315 lines of its
// participating company. The declarant heads K100, every K210 company is in
// K100 and every K300 account has its K200, as the validator demands.
TEST_F(EcdFixture, ConsolidatedBlockKWithTwoEliminatedValues) {
    company(3, "Controlada SA", "98.765.432/0001-10", "999", "G");
    company(4, "Fora da Consolidacao SA", "11.222.333/0001-81", "888", "G");
    account(104, 4, "1.1.01", "CAIXA", 0, 1);
    account(101, 3, "1", "ATIVO", 0, 1);
    account(102, 3, "1.1", "CIRCULANTE", 101, 1);
    account(103, 3, "1.1.01", "CAIXA", 102, 1);
    balance(103, hostdb::Date(2024, 6, 1), 0, 400, 0);
    exec("UPDATE APURACAO_CONTABIL SET ESCRITURACAO_CONSOLIDADA = 1");
    exec(
        "INSERT INTO ECD_EMPRESA_CONSOLIDADA (ID_ECD_EMPRESA_CONSOLIDADA, ID_APURACAO_CONTABIL,"
        " CODIGO_EMPRESA, DATA_INICIAL, DATA_FINAL, PARTICIPACAO, PERCENTUAL_CONSOLIDACAO)"
        " VALUES (1, 1, 3, '2024-01-01', '2024-12-31', 50.5, 100)");
    exec(
        "INSERT INTO ECD_CONTA_CONSOLIDADA (ID_ECD_CONTA_CONSOLIDADA, ID_APURACAO_CONTABIL,"
        " CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA_CONSOLIDADA)"
        " VALUES (1, 1, 3, 3, 103), (2, 1, 3, 4, 104)");
    exec(
        "INSERT INTO ECD_VALOR_ELIMINADO (ID_ECD_VALOR_ELIMINADO, ID_APURACAO_CONTABIL,"
        " CODIGO_CONTA_CONTABIL, EMPRESA_PARTICIPANTE, CONTRA_PARTIDA, VALOR, TIPO)"
        " VALUES (1, 1, 3, 3, 7, 100, 'D'), (2, 1, 3, 3, 7, 50, 'D'),"
        " (3, 1, 4, 3, 7, 80, 'C')");  // BANCOS: no movement, only an elimination
    auto recs = generate();
    checkWholeFile(recs);
    EXPECT_EQ(only(recs, "0000")[0][19], "S");
    EXPECT_EQ(only(recs, "K001")[0], (Record{"K001", "0"}));
    EXPECT_EQ(only(recs, "K030")[0], (Record{"K030", "01012024", "31122024"}));
    EXPECT_EQ(only(recs, "K100"),
              (std::vector<Record>{{"K100", "01058", "1", "12345678", "Empresa Teste Ltda",
                                    "100,0000", "N", "100,0000", "01012024", "31122024"},
                                   {"K100", "01058", "3", "98765432", "Controlada SA", "50,5000",
                                    "N", "100,0000", "01012024", "31122024"}}));
    std::set<std::string> k100Companies, k200Analytic;
    for (const auto& r : only(recs, "K100")) k100Companies.insert(r[2]);
    for (const auto& r : only(recs, "K200"))
        if (r[2] == "A") k200Analytic.insert(r[4]);
    for (const auto& r : only(recs, "K210")) EXPECT_TRUE(k100Companies.count(r[1])) << r[1];
    for (const auto& r : only(recs, "K300")) EXPECT_TRUE(k200Analytic.count(r[1])) << r[1];
    EXPECT_TRUE(k200Analytic.count("1.1.02"));
    std::vector<Record> k2, k3;
    bool inCash = false;
    for (const auto& r : recs) {
        if (r[0] == "K200") inCash = r[4] == "1.1.01";
        if (inCash && r[0] == "K210") k2.push_back(r);
        if (r[0] == "K300") inCash = false;
    }
    EXPECT_EQ(k2, (std::vector<Record>{{"K210", "3", "1.1.01"}, {"K210", "1", "1.1.01"}}));
    bool started = false;
    for (const auto& r : recs) {
        if (r[0] == "K300") started = r[1] == "1.1.01";
        if (started && (r[0] == "K300" || r[0] == "K310" || r[0] == "K315")) k3.push_back(r);
    }
    // Own 1300 (head office and branch) + mapped 400 = 1700, less 150 eliminated.
    std::vector<Record> expected = {
        {"K300", "1.1.01", "1700,00", "D", "150,00", "D", "1550,00", "D"},
        {"K310", "1", "100,00", "D"},
        {"K315", "3", "2.1.01", "100,00", "C"},
        {"K315", "3", "2.1.01", "50,00", "C"},
        {"K310", "1", "50,00", "D"},
        {"K315", "3", "2.1.01", "100,00", "C"},
        {"K315", "3", "2.1.01", "50,00", "C"},
    };
    EXPECT_EQ(k3, expected);
    // A counterpart keeps its zero group.
    bool counterpart = false;
    for (const auto& r : only(recs, "K300"))
        if (r[1] == "2.1.01") {
            counterpart = true;
            EXPECT_EQ(r, (Record{"K300", "2.1.01", "0,00", "D", "0,00", "D", "0,00", "D"}));
        }
    EXPECT_TRUE(counterpart);
}

// A substitute book: the verification term spans lines inside one J801
// record, counted once, and its signatory, the term's accountant (910),
// signs the term alone (J932: J930 has no 910 nor 920).
TEST_F(EcdFixture, SubstituteBookWritesTheTermOnce) {
    std::string rtf = "{\\rtf1\\ansi\r\nTermo de verifica\xE7\xE3o\r\n}";  // Windows-1252 bytes
    exec(
        "UPDATE APURACAO_CONTABIL SET ECD_FINALIDADE_ESCRITURACAO = '1',"
        " ECD_HASH_ESCRITU_SUBSTITUIDA = '0123456789abcdef0123456789ABCDEF01234567',"
        " ECD_NOME_ARQUIVO_RTF = 'C:\\termos\\termo.rtf', CODIGO_MOTIVO_SUBSTITUICAO = '001',"
        " ECD_RESP_TERMO_NOME = 'Auditor', ECD_RESP_TERMO_CNPJ_CPF = '111.222.333-44',"
        " ECD_RESP_TERMO_COD_QUALIF = 910, ECD_RESP_TERMO_CRC = '9', ECD_RESP_TERMO_CRC_UF = 'RJ',"
        " ECD_RESP_TERMO_CRC_DATA = '2019-02-03', ID_ECD_RESP_TERMO_COD_QUALIF = 910");
    size_t given = 0;
    hostdb::storeFile(*db, options().computationId, hostdb::StoredFileKind::Termo,
                      [&](unsigned char* buffer, size_t capacity) {
                          size_t n = std::min(capacity, rtf.size() - given);
                          std::memcpy(buffer, rtf.data() + given, n);
                          given += n;
                          return n;
                      });
    auto result = sped::ecd::generateEcd(*db, options());
    std::string text = readFile(result.finalPath);
    EXPECT_NE(text.find("|J801|001|termo.rtf|001||{\\rtf1\\ansi\r\nTermo de verifica\xE7\xE3o\r\n}"
                        "\r\n|J801FIM|\r\n"),
              std::string::npos);
    auto recs = records(text);
    checkWholeFile(recs);
    EXPECT_EQ(only(recs, "0000")[0][14], "0123456789ABCDEF0123456789ABCDEF01234567");
    auto j930 = only(recs, "J930");
    ASSERT_EQ(j930.size(), 1u);
    EXPECT_EQ(j930[0][1], "Fulano Contador");
    EXPECT_EQ(only(recs, "J932")[0][1], "Auditor");
    EXPECT_EQ(only(recs, "J932")[0][2], "11122233344");  // kept with its mask, written bare
    EXPECT_EQ(only(recs, "J932")[0][9], "RJ20199");
}

// Checks made before writing: nothing is written and the messages are the dialog's.
TEST_F(EcdFixture, RefusalsBeforeWriting) {
    struct Case {
        const char* name;
        std::function<void(EcdOptions&)> change;
        const char* message;
        sped::ecd::EcdRefusal::Kind kind;
        sped::ecd::EcdField field = sped::ecd::EcdField::None;  // the option at fault
    } cases[] = {
        {"unknown branch",
         [](EcdOptions& o) {
             o.branchLines = {"0", " ", "7"};
         },
         "Filial (7) não cadastrada para empresa informada!", sped::ecd::EcdRefusal::Kind::Error,
         sped::ecd::EcdField::Branches},
        {"period before 2014", [](EcdOptions& o) { o.start = hostdb::Date(2013, 12, 31); },
         "Período não permitido nesta versão. Para datas até 31/12/2013 utilizar a versão "
         "anterior específica para o período!",
         sped::ecd::EcdRefusal::Kind::Warning},
        {"empty date: the period message first", [](EcdOptions& o) { o.start.reset(); },
         "Período não permitido nesta versão. Para datas até 31/12/2013 utilizar a versão "
         "anterior específica para o período!",
         sped::ecd::EcdRefusal::Kind::Warning},
        {"start after end", [](EcdOptions& o) { o.start = hostdb::Date(2025, 1, 1); },
         "A Data Final deverá ser maior que a Data Inicial!", sped::ecd::EcdRefusal::Kind::Error,
         sped::ecd::EcdField::End},
        {"no order", [](EcdOptions& o) { o.order = " "; }, "É necessário preencher o campo Ordem!",
         sped::ecd::EcdRefusal::Kind::Error, sped::ecd::EcdField::Order},
        {"no path", [](EcdOptions& o) { o.fileName.clear(); },
         "É necessário informar o Caminho onde o Arquivo será gerado!",
         sped::ecd::EcdRefusal::Kind::Error, sped::ecd::EcdField::Output},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EcdOptions o = options();
        c.change(o);
        try {
            sped::ecd::generateEcd(*db, o);
            ADD_FAILURE() << "no refusal";
        } catch (const sped::ecd::EcdRefusal& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
            EXPECT_EQ(e.kind(), c.kind);
            EXPECT_EQ(e.field(), c.field);
        }
        for (const auto& f : std::filesystem::directory_iterator(dir.path()))
            EXPECT_NE(f.path().filename().string().rfind("ECD", 0), 0u) << f.path();
    }
}

// A query failing halfway: the error is wrapped, the final file keeps what it
// held before, and the work file stays for inspection under a name that says
// it is incomplete.
TEST_F(EcdFixture, FailingQueryLeavesNoFinalFile) {
    {
        std::ofstream old(dir.file("ECD.txt"));
        old << "anterior";
    }
    exec("DROP TABLE OBJETO_CUSTO");  // read by I100, after the first records
    try {
        sped::ecd::generateEcd(*db, options());
        FAIL() << "no error";
    } catch (const sped::ecd::EcdError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Ocorreu um erro tentar gerar o arquivo ECD. Segue "
                                              "abaixo o erro retornado.\n",
                                              0),
                  0u);
        EXPECT_NE(e.original().find("OBJETO_CUSTO"), std::string::npos);
        EXPECT_EQ(e.keptFile(), dir.file("ECD.txt.incompleto"));
        EXPECT_NE(std::string(e.what()).find("O arquivo incompleto foi mantido em " + e.keptFile()),
                  std::string::npos);
    }
    EXPECT_EQ(readFile(dir.file("ECD.txt")), "anterior");
    EXPECT_NE(readFile(dir.file("ECD.txt.incompleto")).find("|I050|"), std::string::npos);
}

// A failure of the journal, written on a session of its own, fails the run
// like any other: the last complete file stays, the journal's file goes.
TEST_F(EcdFixture, JournalFailureFailsTheRun) {
    {
        std::ofstream old(dir.file("ECD.txt"));
        old << "anterior";
    }
    exec("ALTER TABLE LANCAMENTO_EXTEMPORANEO DROP COLUMN MOTIVO");  // read by the journal alone
    try {
        sped::ecd::generateEcd(*db, options());
        FAIL() << "no error";
    } catch (const sped::ecd::EcdError& e) {
        std::string text = e.original();
        for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_NE(text.find("MOTIVO"), std::string::npos) << e.original();
    }
    EXPECT_EQ(readFile(dir.file("ECD.txt")), "anterior");
    std::set<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().filename().string().rfind("ECD", 0) == 0)
            left.insert(e.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"ECD.txt", "ECD.txt.incompleto"}));
}

// Any final name works, with or without ".txt", and only the final file is left.
TEST_F(EcdFixture, AnyFinalNameLeavesOnlyTheFinalFile) {
    EcdOptions o = options();
    o.fileName = dir.file("ECD.dat");
    auto result = sped::ecd::generateEcd(*db, o);
    EXPECT_EQ(result.finalPath, o.fileName);
    checkWholeFile(records(readFile(o.fileName)));
    int ecdFiles = 0;
    for (const auto& f : std::filesystem::directory_iterator(dir.path()))
        if (f.path().filename().string().rfind("ECD", 0) == 0) ++ecdFiles;
    EXPECT_EQ(ecdFiles, 1);  // neither the work nor the stamped file is left
}

// Started inside the caller's transaction, the run joins it and ends nothing
// of it: the transaction is still open afterwards and a rollback takes the
// caller's entry away again. The file is the one a run of its own writes (the
// DRE balances of J150 read back inside the caller's transaction), and the
// journal, written on the caller's session, has the caller's uncommitted entry
// in I200 and I250 with the block counts agreeing (a second session would not
// see it).
TEST_F(EcdFixture, InsideTheCallersTransactionTheRunCommitsNothing) {
    const std::string alone = readFile(sped::ecd::generateEcd(*db, options()).finalPath);
    ASSERT_FALSE(only(records(alone), "J150").empty());

    db->startTransaction();
    EXPECT_EQ(readFile(sped::ecd::generateEcd(*db, options()).finalPath), alone);
    EXPECT_TRUE(db->inTransaction());

    entry(300, hostdb::Date(2024, 8, 5), 0, {{3, 'D', 70.0, 0}, {12, 'C', 70.0, 0}});
    auto recs = generate();
    EXPECT_TRUE(db->inTransaction());
    if (db->inTransaction()) db->rollback();
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM LANCAMENTO_CONTABIL WHERE ID_LANCAMENTO_CONTABIL"
                         " = 300")
                  .asInt(),
              0);
    checkWholeFile(recs);
    auto i200 = only(recs, "I200");
    ASSERT_EQ(i200.size(), 4u);
    EXPECT_EQ(i200[2], (Record{"I200", "300", "05082024", "70", "N", ""}));
    int items = 0;
    for (const auto& r : only(recs, "I250"))
        if (r[3] == "70") ++items;
    EXPECT_EQ(items, 2);
}

// A second session that cannot be opened leaves the journal to this session:
// the file is the same, and the run's notes say why it was written in turn.
TEST_F(EcdFixture, NoSecondSessionIsToldInTheNotes) {
    if (location().sqlitePath.empty()) GTEST_SKIP() << "a session of a server opens its own";
    const std::string alone = readFile(sped::ecd::generateEcd(*db, options()).finalPath);
    class NoReader : public hostdb::SqliteConnection {
      public:
        using SqliteConnection::SqliteConnection;
        std::unique_ptr<hostdb::Connection> openReader() const override {
            throw std::runtime_error("limite de conexões atingido");
        }
    };
    NoReader c(location().sqlitePath);
    hostdb::prepareDatabase(c);
    c.session() = db->session();
    auto result = sped::ecd::generateEcd(c, options());
    EXPECT_EQ(readFile(result.finalPath), alone);
    EXPECT_EQ(result.notes,
              std::vector<std::string>{
                  "Não foi possível abrir uma segunda sessão do banco de dados para gravar o "
                  "diário (I200/I250) em paralelo; ele foi gravado em sequência, nesta sessão. "
                  "Motivo: limite de conexões atingido"});
}

// A completed copy that fails the structural check never replaces the final
// file: the fault names its line, and the copy goes with its work file.
TEST_F(EcdFixture, StructureFaultLeavesTheFinalFileAlone) {
    {
        std::ofstream old(dir.file("ECD.txt"));
        old << "anterior";
    }
    {
        util::OutputFile target(dir.file("ECD.txt"), {});
        auto work = target.newWorkFile();
        const std::string bad = "|0000|LECD|\r\n|0001|0|\r\n";  // 0000 short of its fields, no 9999
        work->write(bad.data(), bad.size());
        auto stamped = target.newWorkFile();
        sped::ecd::substituiTotalizadores(*work, *stamped, {2, 0});
        try {
            sped::checkSpedStructure(stamped->path(), sped::ecd::ecdStructure900());
            FAIL() << "accepted";
        } catch (const sped::SpedStructureError& e) {
            EXPECT_EQ(e.line(), 1);
            EXPECT_NE(std::string(e.what()).find("o registro 0000 tem 2 campos; o leiaute pede 23"),
                      std::string::npos)
                << e.what();
        }
    }
    EXPECT_EQ(readFile(dir.file("ECD.txt")), "anterior");
    std::set<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().filename().string().rfind("ECD", 0) == 0)
            left.insert(e.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"ECD.txt"}));
}

// Refused before anything is written: a substitute book without the replaced
// file's hash, and a company other than the computation's.
TEST_F(EcdFixture, ComputationChecksBeforeWriting) {
    struct Case {
        const char* name;
        const char* finalidade;
        const char* hash;
        int64_t company;
        const char* message;  // empty: accepted
    } cases[] = {
        {"original without hash", "0", nullptr, kCompany, ""},
        {"substitute without hash", "1", nullptr, kCompany,
         "É necessário informar o Hash da Escrituração Substituída (40 caracteres "
         "hexadecimais) quando a Finalidade da Escrituração for Substituta."},
        {"substitute with a short hash", "1", "ABC", kCompany,
         "É necessário informar o Hash da Escrituração Substituída (40 caracteres "
         "hexadecimais) quando a Finalidade da Escrituração for Substituta."},
        {"substitute with a hash", "1", "0123456789ABCDEF0123456789ABCDEF01234567", kCompany, ""},
        {"another company", "0", nullptr, kBranchCompany,
         "A empresa 2 não é a empresa da apuração (1): a ECD da apuração é gerada para a "
         "empresa dela."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(dir.file("ECD.txt"));
        exec(
            "UPDATE APURACAO_CONTABIL SET ECD_FINALIDADE_ESCRITURACAO = :F,"
            " ECD_HASH_ESCRITU_SUBSTITUIDA = :H",
            {{"F", c.finalidade}, {"H", c.hash ? hostdb::Value(c.hash) : hostdb::Value()}});
        EcdOptions o = options();
        o.company = c.company;
        try {
            sped::ecd::generateEcd(*db, o);
            EXPECT_STREQ(c.message, "");
            EXPECT_TRUE(std::filesystem::exists(dir.file("ECD.txt")));
        } catch (const sped::ecd::EcdRefusal& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
            EXPECT_FALSE(std::filesystem::exists(dir.file("ECD.txt")));
        }
    }
}

// Amounts of any size the database holds are written exactly: the entry's
// value, its items and the month's balances agree to the cent (values a
// double holds exactly where the database keeps doubles).
TEST_F(EcdFixture, LargeAmountsKeepTheirCents) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1000000000000.01, "1000000000000,01"},
        {12345678901234.56, "12345678901234,56"},
        {100000000000000.25, "100000000000000,25"},
    };
    int64_t id = 200;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        exec("DELETE FROM ITEM_LANCAMENTO_CONTABIL WHERE ID_LANCAMENTO_CONTABIL >= 200");
        exec("DELETE FROM LANCAMENTO_CONTABIL WHERE ID_LANCAMENTO_CONTABIL >= 200");
        exec("DELETE FROM SALDO_CONTA WHERE DATA = '2024-07-01'");
        entry(++id, hostdb::Date(2024, 7, 1), 0, {{4, 'D', c.value, 0}, {7, 'C', c.value, 0}});
        auto recs = generate();
        checkWholeFile(recs);
        bool entryFound = false;
        for (const auto& r : only(recs, "I200"))
            if (r[1] == std::to_string(id)) {
                EXPECT_EQ(r[3], c.text);
                entryFound = true;
            }
        EXPECT_TRUE(entryFound);
        int items = 0;
        for (const auto& r : only(recs, "I250"))
            if (r[1] == "1.1.02" || r[1] == "2.1.01") {
                EXPECT_EQ(r[3], c.text);
                ++items;
            }
        EXPECT_EQ(items, 2);
        // July's balances of the bank: the debit, and the closing balance.
        std::string month;
        bool balanceFound = false;
        for (const auto& r : recs) {
            if (r[0] == "I150") month = r[1];
            if (r[0] == "I155" && month == "01072024" && r[1] == "1.1.02") {
                EXPECT_EQ(r[5], c.text);
                EXPECT_EQ(r[7], c.text);
                balanceFound = true;
            }
        }
        EXPECT_TRUE(balanceFound);
    }
}
