#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "../hostdb/TestDb.h"
#include "SpedTestUtil.h"
#include "hostdb/Query.h"
#include "hostdb/demo/DemoCompany.h"
#include "sped/ecd/EcdGenerator.h"

// Two users of one server database generate files at the same time: each
// session's scratch lists (the branch selection above all) stay its own, so
// a run interrupted by another one with a different selection writes the
// same file as when it runs alone.
class SessionConcurrency : public ::testing::Test {
  protected:
    void SetUp() override {
        KALVO_SKIP_WITHOUT_PG();
        pg_ = std::make_unique<TempPgDatabase>();
        where_.pgConnInfo = pg_->connInfo();
        auto db = hostdb::openDatabase(where_, true);
        hostdb::demo::buildDemo(*db);
        // A second computation of the same year: two generations of one
        // computation at once are refused, of two they run side by side.
        db->executeScript(
            "CREATE TEMP TABLE COPIA AS SELECT * FROM APURACAO_CONTABIL"
            " WHERE ID_APURACAO_CONTABIL = 1;"
            "UPDATE COPIA SET ID_APURACAO_CONTABIL = 99;"
            "INSERT INTO APURACAO_CONTABIL SELECT * FROM COPIA;");
    }

    // The closed year of the demo company, for the given branch codes.
    sped::ecd::EcdOptions options(hostdb::Connection& db, const std::vector<std::string>& branches,
                                  const std::string& file, int64_t computation = 1) {
        sped::ecd::EcdOptions o;
        hostdb::Query a(db,
                        "SELECT CODIGO_EMPRESA, DATA_INICIAL, DATA_FINAL FROM APURACAO_CONTABIL"
                        " WHERE ID_APURACAO_CONTABIL = 1");
        a.open();
        o.company = a.field(0).asInt();
        o.start = a.field(1).asDate();
        o.end = a.field(2).asDate();
        o.branchLines = branches;
        o.order = "1";
        o.computationId = computation;
        o.fileName = dir.file(file);
        return o;
    }

    std::string alone(const sped::ecd::EcdOptions& o) {
        auto db = hostdb::openDatabase(where_);
        return readFile(sped::ecd::generateEcd(*db, o).finalPath);
    }

    std::unique_ptr<TempPgDatabase> pg_;
    TempDir dir;
    hostdb::DatabaseLocation where_;
};

TEST_F(SessionConcurrency, ScratchListsOfTwoGeneratingSessionsStayApart) {
    sped::ecd::EcdOptions all, head;
    {
        auto db = hostdb::openDatabase(where_);
        std::vector<std::string> branches{"0"};
        hostdb::Query f(*db,
                        "SELECT CODIGO_FILIAL FROM FILIAL WHERE CODIGO_EMPRESA = 1 AND ATIVO = 1"
                        " AND COLIGADA = 0 ORDER BY CODIGO_FILIAL");
        for (f.open(); !f.eof(); f.next()) branches.push_back(f.field(0).asString());
        ASSERT_GE(branches.size(), 2u);  // the two selections differ
        all = options(*db, branches, "all.txt");
        head = options(*db, {"0"}, "head.txt", 99);
    }
    const std::string wholeAlone = alone(all), headAlone = alone(head);
    ASSERT_NE(wholeAlone, headAlone);

    // The first session stops after its lists are written and its first
    // records are out; the second runs from start to end meanwhile, clearing
    // and refilling the same keys.
    std::mutex m;
    std::condition_variable cv;
    bool paused = false, secondDone = false;
    std::string first, second, error;
    all.fileName = dir.file("all2.txt");
    head.fileName = dir.file("head2.txt");
    std::thread a([&] {
        try {
            auto db = hostdb::openDatabase(where_);
            bool once = false;
            auto r = sped::ecd::generateEcd(*db, all, [&](int64_t) {
                if (once) return;
                once = true;
                std::unique_lock<std::mutex> lock(m);
                paused = true;
                cv.notify_all();
                // Bounded, so a second run that never ends fails the case.
                if (!cv.wait_for(lock, std::chrono::minutes(2), [&] { return secondDone; }))
                    error += "a segunda geração não terminou em 2 minutos; ";
            });
            first = readFile(r.finalPath);
        } catch (const std::exception& e) {
            std::lock_guard<std::mutex> lock(m);
            error += e.what();
            paused = true;
            cv.notify_all();
        }
    });
    {
        std::unique_lock<std::mutex> lock(m);
        if (!cv.wait_for(lock, std::chrono::minutes(2), [&] { return paused; }))
            error += "a primeira geração não chegou aos registros em 2 minutos; ";
    }
    try {
        second = alone(head);
    } catch (const std::exception& e) {
        std::lock_guard<std::mutex> lock(m);
        error += e.what();
    }
    {
        std::lock_guard<std::mutex> lock(m);
        secondDone = true;
    }
    cv.notify_all();
    a.join();
    ASSERT_EQ(error, "");
    EXPECT_TRUE(first == wholeAlone);
    EXPECT_TRUE(second == headAlone);
}
