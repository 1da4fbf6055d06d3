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
        auto g = sped::ecf::createEcfGenerator(version.value_or("0010"), *db, nullptr);
        g->GerarArquivoECF(path, a.field(0).asInt(), computation_);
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
