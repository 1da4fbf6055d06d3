#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EcdFixture.h"
#include "hostdb/Query.h"
#include "hostdb/demo/DemoCompany.h"
#include "hostdb/routines/PkgApuracaoContabil.h"
#include "sped/ecd/EcdGenerator.h"
#include "sped/ecf/EcfGenerator.h"

// The demo built with the same options on SQLite and on PostgreSQL gives the
// same files, byte for byte: the server's routines, types, ordering and
// rounding are those of the file backend.
namespace {

struct Backend {
    std::string name;
    std::unique_ptr<hostdb::Connection> db;
};

// The first line where two files part, for a readable failure.
std::string firstDifference(const std::string& a, const std::string& b) {
    size_t line = 1, start = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] != b[i]) {
            auto cut = [&](const std::string& s) {
                return s.substr(start, s.find("\r\n", start) - start);
            };
            return "line " + std::to_string(line) + ":\n  SQLite:     " + cut(a) +
                   "\n  PostgreSQL: " + cut(b);
        }
        if (a[i] == '\n') {
            ++line;
            start = i + 1;
        }
    }
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
}

}  // namespace

class BackendParity : public ::testing::Test {
  protected:
    void SetUp() override { KALVO_SKIP_WITHOUT_PG(); }

    // The demo with the same options on each backend.
    void build(const hostdb::demo::DemoOptions& options = {}) {
        pg_ = std::make_unique<TempPgDatabase>();
        hostdb::DatabaseLocation file, server;
        file.sqlitePath = dir.file("demo.db");
        server.pgConnInfo = pg_->connInfo();
        backends_.push_back({"sqlite", hostdb::openDatabase(file, true)});
        backends_.push_back({"postgres", hostdb::openDatabase(server, true)});
        for (auto& b : backends_) hostdb::demo::buildDemo(*b.db, options);
    }

    // The file of each backend for the same computation.
    std::vector<std::string> ecd(int64_t computation) {
        std::vector<std::string> files;
        for (auto& b : backends_) {
            auto o = demoEcdOptions(*b.db, computation,
                                    dir.file(b.name + std::to_string(computation) + ".txt"));
            auto result = sped::ecd::generateEcd(*b.db, o);
            EXPECT_EQ(result.message, "Processamento Concluído!") << b.name;
            files.push_back(readFile(result.finalPath));
        }
        return files;
    }

    // The tax book of the closed computation, by the generator of its layout.
    std::vector<std::string> ecf() {
        std::vector<std::string> files;
        for (auto& b : backends_) {
            hostdb::Query a(*b.db,
                            "SELECT ID_APURACAO_CONTABIL, CODIGO_EMPRESA, DATA_INICIAL"
                            " FROM APURACAO_CONTABIL WHERE DATA_FECHAMENTO IS NOT NULL"
                            " ORDER BY ID_APURACAO_CONTABIL");
            a.open();
            const int64_t computation = a.field(0).asInt(), company = a.field(1).asInt();
            auto version = hostdb::routines::PkgApuracaoContabil::BuscaVersaoECF(
                *b.db, a.field(2).asDate(), std::nullopt);
            a.close();
            EXPECT_TRUE(sped::ecf::writesEcfLayout(version.value_or("")))
                << "no generator for layout " << version.value_or("");
            const std::string path = dir.file(b.name + ".ecf");
            sped::ecf::generateEcf(*b.db, {company, computation, path, version.value_or("")});
            files.push_back(readFile(path));
        }
        return files;
    }

    std::unique_ptr<TempPgDatabase> pg_;  // dropped after the sessions close
    TempDir dir;
    std::vector<Backend> backends_;
};

// The closed year and the consolidated one (blocks I, J and K).
TEST_F(BackendParity, DemoEcdFilesAreByteIdentical) {
    build();
    for (int64_t computation : {1, 2}) {
        auto files = ecd(computation);
        ASSERT_FALSE(files[0].empty());
        EXPECT_TRUE(files[0] == files[1])
            << "computation " << computation << ": " << firstDifference(files[0], files[1]);
    }
}

// The tax book of the demo's closed year in the latest layout.
TEST_F(BackendParity, DemoEcfFilesAreByteIdentical) {
    hostdb::demo::DemoOptions o;
    o.firstYear = 2023;
    build(o);
    auto files = ecf();
    ASSERT_EQ(files.size(), 2u);
    ASSERT_FALSE(files[0].empty());
    EXPECT_TRUE(files[0] == files[1]) << firstDifference(files[0], files[1]);
}
