// Block M on the small company: the relation of each LALUR/LACS line to its
// breakdown, IND_DAD, the order of the lines, the period list and M010.
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "EcfFixture.h"
#include "hostdb/demo/DemoCompany.h"
#include "util/Encoding.h"

namespace {

using Record = std::vector<std::string>;

struct Link {
    int64_t parteB;
    double valor;
    const char* tipo;
};
struct Account {
    int64_t conta;  // CONTA_CONTABIL of the fixture's chart
    double valor;
    const char* tipo;
    std::vector<int64_t> lancamentos;
};

// The lines from the M030 of a period up to the next M030 or M990.
std::vector<Record> periodLines(const std::vector<Record>& recs, const std::string& per) {
    std::vector<Record> out;
    bool in = false;
    for (const auto& r : recs) {
        if (r[0] == "M030" || r[0] == "M990") {
            if (in) break;
            in = r[0] == "M030" && r[3] == per;
            continue;
        }
        if (in) out.push_back(r);
    }
    return out;
}

class BlockM : public EcfFixture {
  protected:
    int64_t nextId_ = 5000;

    // The id of a line of the book's table ("LALUR" or "LACS"), added when missing.
    int64_t lineType(const std::string& book, const std::string& code) {
        const std::string table = "TIPO_LANCAMENTO_" + book;
        hostdb::Value id =
            db->scalar("SELECT ID_" + table + " FROM " + table + " WHERE CODIGO_LANCAMENTO = :C",
                       {{"C", code}});
        if (!id.isNull()) return id.asInt();
        int64_t n = ++nextId_;
        exec("INSERT INTO " + table + " (ID_" + table +
                 ", CODIGO_LANCAMENTO, DESCRICAO_LANCAMENTO, TIPO, TIPO_LANCAMENTO)"
                 " VALUES (:ID, :C, :D, 'E', 'A')",
             {{"ID", n}, {"C", code}, {"D", "Linha " + code}});
        return n;
    }

    int64_t standardCode(const char* code) {
        int64_t id = ++nextId_;
        exec(
            "INSERT INTO APURACAO_LALUR_TABELA_RFB (ID_APURACAO_LALUR_TABELA_RFB,"
            " CODIGO_TABELA_RFB, DESCRICAO, TRIBUTO) VALUES (:ID, :C, 'Código padrão', 'A')",
            {{"ID", id}, {"C", code}});
        return id;
    }

    // A Part B account; rfb 0 leaves it without a standard code.
    int64_t partB(const char* code, int64_t rfb, const char* tributo = "I",
                  hostdb::Value criacao = hostdb::Date(2023, 5, 10)) {
        int64_t id = ++nextId_;
        exec(
            "INSERT INTO APURACAO_LALUR_CONTAS_PARTEB (ID_LALUR_CONTAS_PARTEB,"
            " ID_APURACAO_CONTABIL, CODIGO_CONTA, DESCRICAO, DATA_CRIACAO,"
            " ID_APURACAO_LALUR_TABELA_RFB, DATA_LIMITE, SALDO_INICIAL, TIPO, CNPJ, TIPO_TRIBUTO)"
            " VALUES (:ID, 1, :C, :D, :CR, :R, :L, 1000.25, 'C', '12345678000190', :T)",
            {{"ID", id},
             {"C", code},
             {"D", std::string("Conta ") + code},
             {"CR", criacao},
             {"R", rfb ? hostdb::Value(rfb) : hostdb::Value()},
             {"L", hostdb::Date(2028, 12, 31)},
             {"T", tributo ? hostdb::Value(tributo) : hostdb::Value()}});
        return id;
    }

    // A line of a period with its Part B links and accounts.
    int64_t line(const std::string& book, const std::string& code, hostdb::Value valor,
                 const std::vector<Link>& links = {}, const std::vector<Account>& accounts = {},
                 hostdb::Date ini = hostdb::Date(2024, 1, 1),
                 hostdb::Date fin = hostdb::Date(2024, 12, 31)) {
        const std::string table = "APURACAO_" + book;
        int64_t id = ++nextId_;
        exec("INSERT INTO " + table + " (ID_" + table + ", ID_APURACAO_CONTABIL, DATA_INICIAL," +
                 " DATA_FINAL, ID_TIPO_LANCAMENTO_" + book +
                 ", VALOR, HISTORICO) VALUES (:ID, 1, :I, :F, :T, :V, :H)",
             {{"ID", id},
              {"I", ini},
              {"F", fin},
              {"T", lineType(book, code)},
              {"V", valor},
              {"H", "Histórico " + code}});
        const std::string linkColumn =
            book == "LALUR" ? "ID_APURACAO_LALUR_C_PARTEB" : "ID_APURACAO_LACS_CONTAS_PARTEB";
        for (const auto& l : links)
            exec("INSERT INTO " + table + "_LANC_PARTEB (ID_" + table + "_LANC_PARTEB, ID_" +
                     table + ", " + linkColumn + ", VALOR, TIPO) VALUES (:ID, :L, :P, :V, :T)",
                 {{"ID", ++nextId_}, {"L", id}, {"P", l.parteB}, {"V", l.valor}, {"T", l.tipo}});
        for (const auto& a : accounts) {
            int64_t acc = ++nextId_;
            exec("INSERT INTO " + table + "_CONTAS (ID_" + table + "_CONTAS, ID_" + table +
                     ", CODIGO_CONTA_CONTABIL, VALOR, TIPO) VALUES (:ID, :L, :C, :V, :T)",
                 {{"ID", acc}, {"L", id}, {"C", a.conta}, {"V", a.valor}, {"T", a.tipo}});
            for (int64_t n : a.lancamentos)
                exec("INSERT INTO " + table + "_LANCAMENTOS (ID_" + table + "_LANCAMENTOS, ID_" +
                         table + "_CONTAS, NUMERO_LANCAMENTO) VALUES (:ID, :A, :N)",
                     {{"ID", ++nextId_}, {"A", acc}, {"N", n}});
        }
        return id;
    }

    // Block M alone; every run also proves M990 counts the block's lines.
    std::vector<Record> blockM(const sped::ecf::EcfHeader& h = header()) {
        auto recs = runBlocks([](sped::ecf::EcfContext& ctx) { sped::ecf::writeBlockM(ctx); }, h);
        EXPECT_FALSE(recs.empty());
        if (recs.empty()) return recs;
        EXPECT_EQ(recs.front()[0], "M001");
        EXPECT_EQ(recs.back()[0], "M990");
        EXPECT_EQ(recs.back()[1], std::to_string(recs.size()));
        return recs;
    }

    static std::vector<std::string> regs(const std::vector<Record>& recs) {
        std::vector<std::string> out;
        for (const auto& r : recs) out.push_back(r[0]);
        return out;
    }
};

// The four relations in both books: which child lines follow each line and
// what they carry. Relation 3 is an entry with one Part B link and two
// accounts, each followed by its own entry numbers.
TEST_F(BlockM, RelationOfEachLineAndItsChildLines) {
    const int64_t pbI = partB("CTA-I", standardCode("1.01"), "I");
    const int64_t pbC = partB("CTA-C", standardCode("2.01"), "C");
    const std::vector<Account> two = {{14, 200.0, "D", {101}}, {12, 500.0, "C", {100, 102}}};
    // Child lines in LALUR registers; "B" stands for the book's Part B account.
    const Record m305{"M305", "B", "150,5", "D"};
    const Record m310a{"M310", "4.2.01", "", "200", "D"}, m310b{"M310", "4.1.01", "", "500", "C"};
    const Record n101{"M312", "101"}, n100{"M312", "100"}, n102{"M312", "102"};
    struct Case {
        const char* code;
        bool link;
        bool accounts;
        const char* relacao;
        std::vector<Record> children;
    } cases[] = {
        {"50", true, false, "1", {m305}},
        {"51", false, true, "2", {m310a, n101, m310b, n100, n102}},
        {"52", true, true, "3", {m305, m310a, n101, m310b, n100, n102}},
        {"53", false, false, "4", {}},
    };
    for (const auto& c : cases) {
        auto links = [&](int64_t pb) {
            return c.link ? std::vector<Link>{{pb, 150.5, "D"}} : std::vector<Link>{};
        };
        line("LALUR", c.code, 100.0, links(pbI), c.accounts ? two : std::vector<Account>{});
        line("LACS", c.code, 100.0, links(pbC), c.accounts ? two : std::vector<Account>{});
    }
    const auto a00 = periodLines(blockM(), "A00");
    for (const bool lalur : {true, false}) {
        std::vector<Record> expected;
        for (const auto& c : cases) {
            expected.push_back({"M300", c.code, std::string("Linha ") + c.code, "A", c.relacao,
                                "100", util::toWindows1252(std::string("Histórico ") + c.code)});
            for (Record r : c.children) {
                if (r[1] == "B") r[1] = lalur ? "CTA-I" : "CTA-C";
                expected.push_back(r);
            }
        }
        if (!lalur)  // M300 -> M350, M305 -> M355, M310 -> M360, M312 -> M362
            for (auto& r : expected)
                r[0] = r[0] == "M300"   ? "M350"
                       : r[0] == "M305" ? "M355"
                       : r[0] == "M310" ? "M360"
                                        : "M362";
        const size_t half = a00.size() / 2;
        std::vector<Record> got(lalur ? a00.begin() : a00.begin() + static_cast<long>(half),
                                lalur ? a00.begin() + static_cast<long>(half) : a00.end());
        EXPECT_EQ(got, expected) << (lalur ? "LALUR" : "LACS");
    }
}

// IND_DAD is 0 whenever the block has lines, its periods included, so zero
// and null values do not make it 1; lines are written whatever their value
// (null stays empty).
TEST_F(BlockM, IndDadAndZeroValuedLinesStillWritten) {
    struct Case {
        const char* what;
        std::function<void()> extra;
        const char* indDad;
    } cases[] = {
        {"zero and null values only", [] {}, "0"},
        {"a Part B account without standard code", [&] { partB("SEM-RFB", 0); }, "0"},
        {"a LALUR line of 0,01", [&] { line("LALUR", "7", 0.01); }, "0"},
        {"a LACS line of -5", [&] { line("LACS", "7", -5.0); }, "0"},
    };
    for (const auto& c : cases) {
        SetUp();
        line("LALUR", "6", 0.0);
        line("LACS", "6", hostdb::Value());
        c.extra();
        const auto recs = blockM();
        EXPECT_EQ(recs.front(), (Record{"M001", c.indDad})) << c.what;
        EXPECT_TRUE(only(recs, "M010").empty()) << c.what;
        const auto a00 = periodLines(recs, "A00");
        ASSERT_GE(a00.size(), 2u) << c.what;
        EXPECT_EQ(a00.front()[0], "M300");
        EXPECT_EQ(a00.front()[1], "6");
        EXPECT_EQ(a00.front()[5], "0") << c.what;
        const auto m350 = only(a00, "M350");
        ASSERT_FALSE(m350.empty());
        EXPECT_EQ(m350.front()[1], "6");
        EXPECT_EQ(m350.front()[5], "") << c.what;
    }
}

// By the leading non-digit part (numeric codes first), then by the number of
// the first run of digits; "266" and "266.01" share it and keep that order.
TEST_F(BlockM, LinesOrderedByPrefixThenNumber) {
    for (const char* code : {"A10", "10", "B2", "168", "2", "266.01", "A1", "93", "266"}) {
        line("LALUR", code, 1.0);
        line("LACS", code, 1.0);
    }
    const auto a00 = periodLines(blockM(), "A00");
    const std::vector<std::string> expected = {"2",      "10", "93",  "168", "266",
                                               "266.01", "A1", "A10", "B2"};
    for (const char* reg : {"M300", "M350"}) {
        std::vector<std::string> got;
        for (const auto& r : only(a00, reg)) got.push_back(r[1]);
        EXPECT_EQ(got, expected) << reg;
    }
}

// Taxation per quarter other than 'R' or 'E': the Part B accounts and the
// period list only, whatever lines are stored.
TEST_F(BlockM, OtherTaxationPerQuarterWritesNoLines) {
    partB("CTA-I", standardCode("1.01"));
    line("LALUR", "6", 10.0, {}, {{14, 10.0, "D", {101}}});
    line("LACS", "6", 10.0);
    for (const char* forma : {"P", "", "A"}) {
        auto h = header();
        h.formaTribPer = forma;
        std::vector<std::string> expected = {"M001", "M010"};
        expected.insert(expected.end(), 13, "M030");
        expected.push_back("M990");
        EXPECT_EQ(regs(blockM(h)), expected) << "'" << forma << "'";
    }
}

// Presumed and arbitrated profit, the immune and the exempt (forms 5 to 9)
// keep no LALUR or LACS: block M opens without data and closes, whatever is
// stored; without periods nor M010 a real-profit block has no data either.
TEST_F(BlockM, NoBookOutsideTheRealProfit) {
    partB("CTA-I", standardCode("1.01"));
    line("LALUR", "6", 10.0);
    for (int64_t forma : {5, 6, 7, 8, 9}) {
        auto h = header();
        h.formaTributacao = forma;
        EXPECT_EQ(blockM(h), (std::vector<Record>{{"M001", "1"}, {"M990", "2"}})) << forma;
    }
    SetUp();
    auto h = header();
    h.dataInicial.reset();
    EXPECT_EQ(blockM(h), (std::vector<Record>{{"M001", "1"}, {"M990", "2"}}));
}

// Label lines (type 'R' in the official table) never reach the file; the
// totals the table marks with the launch type 'R' go out without a type,
// which the layout does not take.
TEST_F(BlockM, LabelLinesAreNotWritten) {
    for (const char* code : {"1", "2", "3", "93"}) {
        line("LALUR", code, 0.0);
        line("LACS", code, 0.0);
    }
    const auto a00 = periodLines(blockM(), "A00");
    std::vector<std::string> got;
    for (const auto& r : a00) got.push_back(r[0] + " " + r[1] + " " + r[3]);
    EXPECT_EQ(got, (std::vector<std::string>{"M300 2 L", "M300 93 ", "M350 2 L", "M350 93 "}));
}

// M030 lies inside the computation period, has the months of monthly
// reduction balances alone, and is empty without the tax-form condition.
TEST_F(BlockM, PeriodList) {
    using sped::ecf::EcfHeader;
    struct Case {
        const char* what;
        std::function<void(EcfHeader&)> change;
        size_t rows;
        std::vector<Record> some;  // in their order among the rows
    } cases[] = {
        {"annual",
         [](EcfHeader&) {},
         13,
         {{"M030", "01012024", "31122024", "A00"},
          {"M030", "01012024", "31012024", "A01"},
          {"M030", "01012024", "29022024", "A02"},
          {"M030", "01012024", "31122024", "A12"}}},
        {"annual from 01/04",
         [](EcfHeader& h) { h.dataInicial = hostdb::Date(2024, 4, 1); },
         10,
         {{"M030", "01042024", "31122024", "A00"}, {"M030", "01042024", "30042024", "A04"}}},
        {"annual from 16/01",
         [](EcfHeader& h) { h.dataInicial = hostdb::Date(2024, 1, 16); },
         13,
         {{"M030", "16012024", "31122024", "A00"}, {"M030", "16012024", "31012024", "A01"}}},
        {"annual extinguished on 30/06",
         [](EcfHeader& h) { h.dataFinal = hostdb::Date(2024, 6, 30); },
         7,
         {{"M030", "01012024", "30062024", "A00"}, {"M030", "01012024", "30062024", "A06"}}},
        {"annual estimating on revenue",
         [](EcfHeader& h) { h.mesBalRed = "E"; },
         1,
         {{"M030", "01012024", "31122024", "A00"}}},
        {"quarterly from 01/04",
         [](EcfHeader& h) {
             h.formaApuracao = "T";
             h.dataInicial = hostdb::Date(2024, 4, 1);
         },
         3,
         {{"M030", "01042024", "30062024", "T02"},
          {"M030", "01072024", "30092024", "T03"},
          {"M030", "01102024", "31122024", "T04"}}},
        {"annual with taxation form 2",
         [](EcfHeader& h) { h.formaTributacao = 2; },
         4,
         {{"M030", "01012024", "31032024", "T01"}}},
        {"quarterly ending 30/11",
         [](EcfHeader& h) {
             h.formaApuracao = "T";
             h.dataFinal = hostdb::Date(2024, 11, 30);
         },
         4,
         {{"M030", "01102024", "30112024", "T04"}}},
        {"form 5 with bookkeeping 'C'", [](EcfHeader& h) { h.formaTributacao = 5; }, 0, {}},
        {"form 5 without 'C'",
         [](EcfHeader& h) {
             h.formaTributacao = 5;
             h.tipEscPre = "L";
         },
         0,
         {}},
        {"form 6", [](EcfHeader& h) { h.formaTributacao = 6; }, 0, {}},
    };
    for (const auto& c : cases) {
        auto h = header();
        c.change(h);
        const auto m030 = only(blockM(h), "M030");
        EXPECT_EQ(m030.size(), c.rows) << c.what;
        size_t at = 0;
        for (const auto& r : c.some) {
            while (at < m030.size() && m030[at] != r) ++at;
            EXPECT_LT(at, m030.size()) << c.what << ": " << r[3];
        }
    }
}

// The books keep whole calendar quarters. From 01/04 the first quarter is
// outside the file and its lines with it; from 16/01 the first quarter's
// row starts on the 16th and takes the lines kept for 01/01-31/03. Lines of
// a period not on the list go nowhere.
TEST_F(BlockM, QuarterlyLinesUnderTheirQuarter) {
    auto h = header();
    h.formaApuracao = "T";
    line("LALUR", "6", 1.0, {}, {}, hostdb::Date(2024, 1, 1), hostdb::Date(2024, 3, 31));
    line("LACS", "7", 2.0, {}, {}, hostdb::Date(2024, 4, 1), hostdb::Date(2024, 6, 30));
    line("LALUR", "12", 3.0, {}, {}, hostdb::Date(2024, 4, 1), hostdb::Date(2024, 12, 31));
    h.dataInicial = hostdb::Date(2024, 4, 1);
    auto recs = blockM(h);
    EXPECT_TRUE(periodLines(recs, "T01").empty());
    const auto t02 = periodLines(recs, "T02");
    ASSERT_EQ(t02.size(), 1u);
    EXPECT_EQ(t02[0][0], "M350");
    EXPECT_EQ(t02[0][1], "7");
    EXPECT_TRUE(only(recs, "M300").empty());

    h.dataInicial = hostdb::Date(2024, 1, 16);
    recs = blockM(h);
    EXPECT_EQ(only(recs, "M030").front(), (Record{"M030", "16012024", "31032024", "T01"}));
    const auto t01 = periodLines(recs, "T01");
    ASSERT_EQ(t01.size(), 1u);
    EXPECT_EQ(t01[0][0], "M300");
    EXPECT_EQ(t01[0][1], "6");
    EXPECT_EQ(only(recs, "M300").size(), 1u);
}

// M010 only for accounts with a standard code; the creation date falls back
// to the computation's end and the tax to 'I'; the code is cut to 6.
TEST_F(BlockM, PartBAccounts) {
    partB("CTA-1", standardCode("ABCDEFGH12"), "C");
    partB("CTA-2", standardCode("1.02"), nullptr, hostdb::Value());
    partB("CTA-3", 0);
    const auto m010 = only(blockM(), "M010");
    EXPECT_EQ(m010, (std::vector<Record>{{"M010", "CTA-1", "Conta CTA-1", "10052023", "ABCDEF",
                                          "31122028", "C", "1000,25", "C", "12345678000190"},
                                         {"M010", "CTA-2", "Conta CTA-2", "31122024", "1.02",
                                          "31122028", "I", "1000,25", "C", "12345678000190"}}));
}

// Through the whole generator: block M between L and V, listed in 9900 and
// counted in 9999 like any other block.
TEST_F(BlockM, WholeFileCountsBlockM) {
    const int64_t pb = partB("CTA-I", standardCode("1.01"));
    line("LALUR", "12", 100.0, {{pb, 150.5, "D"}}, {{14, 200.0, "D", {101}}});
    line("LACS", "12", 100.0, {}, {{14, 200.0, "D", {101}}});
    const auto recs = generateEcf();
    checkWholeEcf(recs);
    const auto all = regs(recs);
    const auto first = std::find(all.begin(), all.end(), "M001");
    ASSERT_NE(first, all.end());
    EXPECT_EQ(*(first - 1), "L990");
    EXPECT_EQ(*(std::find(all.begin(), all.end(), "M990") + 1), "V001");
}

// The demo's closed computation: every relation in both books for the year
// and the two months it fills, nothing under the other months, and the same
// lines whatever the size of the journal.
TEST_F(BlockM, DemoHasEveryRelationInTheYearAndTwoMonths) {
    std::vector<size_t> sizes;
    for (int64_t items : {int64_t{2}, int64_t{600}}) {
        TempDir demoDir;
        // On the suite's backend, so the "pg." copy builds its demo on the server.
        auto demo = hostdb::openDatabase(newDatabaseLocation(), true);
        hostdb::demo::DemoOptions o;
        o.items = items;
        o.firstYear = 2022;
        hostdb::demo::buildDemo(*demo, o);
        sped::ecf::EcfHeader h;
        h.present = true;
        h.dataInicial = hostdb::Date(2022, 1, 1);
        h.dataFinal = hostdb::Date(2022, 12, 31);
        h.formaApuracao = "A";
        h.formaTribPer = "E";
        h.mesBalRed = "B";
        h.formaTributacao = 1;
        const int64_t computation =
            demo->scalar(
                    "SELECT MIN(ID_APURACAO_CONTABIL) FROM APURACAO_CONTABIL"
                    " WHERE DATA_FECHAMENTO IS NOT NULL")
                .asInt();
        const std::string path = demoDir.file("m.txt");
        {
            sped::SpedWriter out(path);
            sped::ecf::EcfContext ctx{
                *demo, out, sped::ecf::layout0010(), hostdb::demo::kEmpresaMatriz, computation, h,
                {},    {}};
            sped::ecf::writeBlockM(ctx);
            out.close();
        }
        const auto recs = records(readFile(path));
        ASSERT_FALSE(recs.empty());
        EXPECT_EQ(recs.front(), (Record{"M001", "0"}));
        EXPECT_EQ(recs.back(), (Record{"M990", std::to_string(recs.size())}));
        EXPECT_EQ(only(recs, "M010").size(), 4u);
        for (const char* per : {"A00", "A03", "A06"})
            for (const char* reg : {"M300", "M350"}) {
                std::set<std::string> relations;
                for (const auto& r : periodLines(recs, per))
                    if (r[0] == reg) relations.insert(r[4]);
                EXPECT_EQ(relations, (std::set<std::string>{"1", "2", "3", "4"}))
                    << per << " " << reg;
            }
        EXPECT_TRUE(periodLines(recs, "A01").empty());
        sizes.push_back(only(recs, "M300").size() + only(recs, "M350").size());
    }
    EXPECT_EQ(sizes[0], sizes[1]);
}

}  // namespace
