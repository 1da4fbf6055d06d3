// The demo company's closed computation as a tax book: the whole file in the
// annual and the quarterly form, its partners and cost composition, and the
// balance-sheet balances against the ECD of the same period and branches.
#include <map>

#include "EcfFixture.h"
#include "hostdb/demo/DemoCompany.h"
#include "hostdb/routines/PkgApuracaoContabil.h"

namespace {

class EcfDemo : public EcfFixture {
  protected:
    static constexpr int kYear = 2023;  // the first year of layout 0010

    void SetUp() override {
        db = hostdb::openDatabase({dir.file("demo.db"), {}}, true);
        hostdb::demo::DemoOptions o;
        o.firstYear = kYear;
        hostdb::demo::buildDemo(*db, o);
        computation_ = db->scalar(
                             "SELECT MIN(ID_APURACAO_CONTABIL) FROM APURACAO_CONTABIL"
                             " WHERE DATA_FECHAMENTO IS NOT NULL")
                           .asInt();
    }

    std::vector<Record> generate() {
        hostdb::Query a(*db,
                        "SELECT CODIGO_EMPRESA, DATA_INICIAL FROM APURACAO_CONTABIL"
                        " WHERE ID_APURACAO_CONTABIL = :ID");
        a.bind("ID", computation_).open();
        auto version = hostdb::routines::PkgApuracaoContabil::BuscaVersaoECF(
            *db, a.field(1).asDate(), std::nullopt);
        EXPECT_EQ(version, "0010");
        const std::string path = dir.file("demo.ecf");
        sped::ecf::generateEcf(*db,
                               {a.field(0).asInt(), computation_, path, version.value_or("0010")});
        return records(readFile(path));
    }

    // The ECD of the same period over the head office and the active branches
    // (the branches the tax book adds up).
    std::vector<Record> ecd() {
        auto o = demoEcdOptions(*db, computation_, dir.file("demo.ecd"));
        EXPECT_EQ(o.company, hostdb::demo::kEmpresaMatriz);
        EXPECT_EQ(*o.start, hostdb::Date(kYear, 1, 1));
        EXPECT_EQ(*o.end, hostdb::Date(kYear, 12, 31));
        auto result = sped::ecd::generateEcd(*db, o);
        return records(readFile(result.finalPath));
    }

    static std::string signedText(const std::string& value, const std::string& indicator) {
        if (value.empty() || value == "0") return "0";
        return (indicator == "C" ? "-" : "") + value;
    }

    void update(const std::string& assignments) {
        db->execute(
            "UPDATE APURACAO_CONTABIL SET " + assignments + " WHERE ID_APURACAO_CONTABIL = :ID",
            {{"ID", computation_}});
    }

    static hostdb::Date dateOf(const std::string& ddmmyyyy) {
        return hostdb::Date(std::stoi(ddmmyyyy.substr(4)), std::stoi(ddmmyyyy.substr(2, 2)),
                            std::stoi(ddmmyyyy.substr(0, 2)));
    }

    // The layout's rules that a written file must keep, each fault named with
    // its line: mapping lines after every balance, period rows inside the file
    // and months only where the monthly estimate says 'B', balance-sheet codes
    // alone in L100, no label lines, no LALUR outside the real profit, block
    // indicators that agree with their blocks, required fields filled.
    static std::vector<std::string> layoutFaults(const std::vector<Record>& recs) {
        std::vector<std::string> faults;
        auto fault = [&](size_t line, const std::string& what) {
            if (faults.size() < 10) faults.push_back(std::to_string(line + 1) + ": " + what);
        };
        const auto r0000 = only(recs, "0000");
        const auto r0010 = only(recs, "0010");
        const auto r0020 = only(recs, "0020");
        if (r0000.size() != 1 || r0010.size() != 1 || r0020.size() != 1) return {"block 0"};
        for (size_t i : {1, 2, 3, 4, 5, 6, 9, 10, 11, 13})
            if (r0000[0][i].empty()) fault(0, "0000 field " + std::to_string(i + 1));
        for (size_t i : {2, 3})
            if (r0010[0][i].empty()) fault(2, "0010 field " + std::to_string(i + 1));
        for (size_t i = 1; i < r0020[0].size(); ++i)
            if (r0020[0][i].empty()) fault(3, "0020 field " + std::to_string(i + 1));
        const hostdb::Date start = dateOf(r0000[0][9]), end = dateOf(r0000[0][10]);
        const std::string mesBalRed = r0010[0][7];
        const int forma = std::stoi(r0010[0][3]);
        for (size_t i = 0; i < recs.size(); ++i) {
            const Record& r = recs[i];
            const std::string& reg = r[0];
            const std::string next = i + 1 < recs.size() ? recs[i + 1][0] : "";
            if (reg == "K155" && next != "K156") fault(i, "K155 " + r[1] + " without K156");
            if (reg == "K355" && next != "K356") fault(i, "K355 " + r[1] + " without K356");
            if (reg == "K030" || reg == "L030" || reg == "M030") {
                if (dateOf(r[1]) < start || dateOf(r[2]) > end || dateOf(r[1]) > dateOf(r[2]))
                    fault(i, reg + " " + r[3] + " outside the file");
                const int month = r[3][0] == 'A' ? std::stoi(r[3].substr(1)) : 0;
                if (month > 0 && (mesBalRed.size() != 12 || mesBalRed[month - 1] != 'B'))
                    fault(i, reg + " " + r[3] + " without a balance sheet month");
            }
            if (reg == "L100" && r[1].rfind("3", 0) == 0) fault(i, "L100 " + r[1]);
            if ((reg == "M300" || reg == "M350") && r[3] == "R") fault(i, reg + " label " + r[1]);
            if (forma >= 5 && (reg == "M010" || reg == "M030")) fault(i, reg + " of form 5 to 9");
            if (reg.size() == 4 && reg.compare(1, 3, "001") == 0) {
                const bool empty = next.size() == 4 && next.compare(1, 3, "990") == 0;
                if ((r[1] == "1") != empty) fault(i, reg + " " + r[1] + " before " + next);
            }
        }
        return faults;
    }

    int64_t computation_ = 0;
};

TEST_F(EcfDemo, AnnualFileAgreesWithTheEcd) {
    auto recs = generate();
    checkWholeEcf(recs);

    auto y600 = only(recs, "Y600");
    EXPECT_EQ(y600.size(), 5u);
    std::map<std::string, int> countries;
    for (const auto& r : y600) ++countries[r[3]];
    EXPECT_EQ(countries, (std::map<std::string, int>{{"105", 4}, {"607", 1}}));
    EXPECT_EQ(only(recs, "Y001")[0][1], "0");
    EXPECT_EQ(only(recs, "0010")[0][6], "EEEE");
    EXPECT_EQ(only(recs, "0010")[0][7], "BBBBBBBBBBBB");
    EXPECT_FALSE(only(recs, "J050").empty());
    EXPECT_FALSE(only(recs, "L210").empty());

    // Balance-sheet accounts: K155 closing of the last period against the
    // ECD's I155 closing of December.
    std::map<std::string, std::string> k155, i155;
    for (const auto& r : recs) {
        if (r[0] == "K030") k155.clear();
        if (r[0] == "K155") k155[r[1]] = signedText(r[7], r[8]);
    }
    auto ecdRecs = ecd();
    std::string month;
    for (const auto& r : ecdRecs) {
        if (r[0] == "I150") month = r[1].substr(2);
        if (r[0] == "I155" && month == "12" + std::to_string(kYear))
            i155[r[1]] = signedText(r[7], r[8]);
    }
    ASSERT_FALSE(k155.empty());
    ASSERT_FALSE(i155.empty());
    for (const auto& [account, closing] : k155) {
        auto it = i155.find(account);
        EXPECT_EQ(closing, it == i155.end() ? "0" : it->second) << account;
    }
}

TEST_F(EcfDemo, QuarterlyFile) {
    db->execute(
        "UPDATE APURACAO_CONTABIL SET ECF_FORMA_APURACAO = 'T', ECF_FORMA_TRIB_PER = 'R',"
        " ECF_MES_BAL_RED = NULL WHERE ID_APURACAO_CONTABIL = :ID",
        {{"ID", computation_}});
    auto recs = generate();
    checkWholeEcf(recs);
    std::vector<std::string> periods;
    for (const auto& r : only(recs, "K030")) periods.push_back(r[3]);
    EXPECT_EQ(periods, (std::vector<std::string>{"T01", "T02", "T03", "T04"}));
    EXPECT_EQ(only(recs, "0010")[0][6], "RRRR");
    EXPECT_EQ(only(recs, "0010")[0][7], "");
}

}  // namespace

namespace {

// The demo's computation as the variants of the tax book: annual and
// quarterly real profit, presumed profit on accrual and on cash, a start of
// activity on 01/04 and on 16/01, an extinction on 30/06. None breaks the
// layout's rules above.
TEST_F(EcfDemo, VariantsKeepTheLayoutsRules) {
    const std::string y = std::to_string(kYear);
    const struct {
        const char* what;
        std::string assignments;
        bool books;  // keeps blocks J and K
    } cases[] = {
        {"annual", "ECF_FORMA_APURACAO = 'A'", true},
        {"quarterly", "ECF_FORMA_APURACAO = 'T', ECF_FORMA_TRIB_PER = 'R', ECF_MES_BAL_RED = NULL",
         true},
        {"presumed on accrual",
         "ECF_FORMA_TRIBUTACAO = 5, ECF_FORMA_APURACAO = 'T', ECF_FORMA_TRIB_PER = 'P',"
         " ECF_MES_BAL_RED = NULL, ECF_TIP_ESC_PRE = 'C', ECF_IND_REC_RECEITA = 2",
         true},
        {"presumed on cash",
         "ECF_FORMA_TRIBUTACAO = 5, ECF_FORMA_APURACAO = 'T', ECF_FORMA_TRIB_PER = 'P',"
         " ECF_MES_BAL_RED = NULL, ECF_TIP_ESC_PRE = 'L', ECF_IND_REC_RECEITA = 1",
         false},
        {"start on 01/04", "DATA_INICIAL = '" + y + "-04-01', ECF_IND_SIT_INI_PER = 1", true},
        {"start on 16/01", "DATA_INICIAL = '" + y + "-01-16', ECF_IND_SIT_INI_PER = 1", true},
        {"extinction on 30/06",
         "DATA_FINAL = '" + y + "-06-30', ECF_SIT_ESPECIAL = 1, ECD_DATA_SIT_ESP = '" + y +
             "-06-30'",
         true},
    };
    // Each variant starts from the demo's own settings.
    const std::vector<std::string> columns = {
        "DATA_INICIAL",        "DATA_FINAL",       "ECF_FORMA_TRIBUTACAO", "ECF_FORMA_APURACAO",
        "ECF_FORMA_TRIB_PER",  "ECF_MES_BAL_RED",  "ECF_TIP_ESC_PRE",      "ECF_IND_REC_RECEITA",
        "ECF_IND_SIT_INI_PER", "ECF_SIT_ESPECIAL", "ECD_DATA_SIT_ESP"};
    std::map<std::string, hostdb::Value> demo;
    for (const auto& col : columns)
        demo[col] =
            db->scalar("SELECT " + col + " FROM APURACAO_CONTABIL WHERE ID_APURACAO_CONTABIL = :ID",
                       {{"ID", computation_}});
    for (const auto& c : cases) {
        for (const auto& [col, value] : demo)
            db->execute(
                "UPDATE APURACAO_CONTABIL SET " + col + " = :V WHERE ID_APURACAO_CONTABIL = :ID",
                {{"V", value}, {"ID", computation_}});
        update(c.assignments);
        const auto recs = generate();
        checkWholeEcf(recs);
        EXPECT_EQ(layoutFaults(recs), std::vector<std::string>{}) << c.what;
        EXPECT_EQ(only(recs, "K030").empty(), !c.books) << c.what;
    }
}

}  // namespace
