#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "TestDb.h"
#include "hostdb/Query.h"

using namespace hostdb;

class ConcurrencyTest : public BackendTest {};
KALVO_BACKEND_SUITE(ConcurrencyTest);

// Two sessions change the same row: the second waits for the first's commit
// (the file's write lock, the server's row lock) instead of failing, and no
// update is lost.
TEST_P(ConcurrencyTest, SecondSessionWaitsForTheFirstTransaction) {
    db->executeScript(
        ddl("CREATE TABLE C (ID INTEGER PRIMARY KEY, N INTEGER);"
            "INSERT INTO C VALUES (1, 0);"));
    db->startTransaction();
    db->execute("UPDATE C SET N = N + 1 WHERE ID = 1");

    std::atomic<bool> done{false};
    std::string error;
    std::thread other([&] {
        try {
            auto second = testDb->connect();
            second->startTransaction();
            second->execute("UPDATE C SET N = N + 1 WHERE ID = 1");
            second->commit();
        } catch (const std::exception& e) {
            error = e.what();
        }
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(done.load());  // still waiting on the lock
    db->commit();
    other.join();
    EXPECT_EQ(error, "");
    EXPECT_EQ(db->scalar("SELECT N FROM C").asInt(), 2);
}

// Scratch lists belong to the session: two users generating files at the same
// time fill the same keys and each query sees only its own rows.
TEST_P(ConcurrencyTest, ScratchListsArePrivateToEachSession) {
    db->executeScript(
        ddl("CREATE TABLE CONTA (ID INTEGER PRIMARY KEY);"
            "INSERT INTO CONTA VALUES (1), (2), (3), (7);"));
    auto second = testDb->connect();
    std::unique_ptr<Connection>* sessions[] = {&db, &second};
    for (auto* s : sessions)
        (*s)->executeScript(
            "CREATE TEMP TABLE CLAUSULA_IN (CHAVE INTEGER NOT NULL, NUMERO NUMERIC, DATA DATE, "
            "CARACTER VARCHAR(100))");
    auto write = [](Connection& c, std::vector<int> ids) {
        c.execute("DELETE FROM CLAUSULA_IN WHERE CHAVE = 3");
        for (int id : ids)
            c.execute("INSERT INTO CLAUSULA_IN (CHAVE, NUMERO) VALUES (3, :N)", {{"N", id}});
    };
    auto seen = [](Connection& c) {
        std::string s;
        Query q(c,
                "SELECT ID FROM CONTA WHERE ID IN (SELECT NUMERO FROM CLAUSULA_IN "
                "WHERE CHAVE = 3) ORDER BY ID");
        for (q.open(); !q.eof(); q.next()) s += q.field(0).asString() + ";";
        return s;
    };
    // Interleaved and committed at once (no transaction hides anything), as
    // two generators would run.
    write(*db, {1, 2});
    write(*second, {7});
    EXPECT_EQ(seen(*db), "1;2;");
    EXPECT_EQ(seen(*second), "7;");
    write(*second, {3});
    EXPECT_EQ(seen(*db), "1;2;");
    EXPECT_EQ(seen(*second), "3;");
}

// A reader session beside this one, as the same user and company, sees what
// was committed, not what is pending; a statement running on it, a long sort
// or wait included, stops with an error when interrupted from another thread.
// An in-memory database has no second session.
TEST_P(ConcurrencyTest, ReaderSessionSeesCommittedDataAndCanBeInterrupted) {
    db->executeScript(ddl("CREATE TABLE R (ID INTEGER PRIMARY KEY); INSERT INTO R VALUES (1);"));
    db->session().company = 42;
    db->session().userName = "MARIA";
    auto reader = db->openReader();
    ASSERT_TRUE(reader);
    // It reads as the same user of the same company, on the server too.
    EXPECT_EQ(reader->session().company, std::optional<int64_t>(42));
    EXPECT_EQ(reader->session().userName, "MARIA");
    if (isPg()) {
        EXPECT_EQ(reader->scalar("SELECT current_setting('kalvo.empresa')").asString(), "42");
    }
    db->startTransaction();
    db->execute("INSERT INTO R VALUES (2)");
    EXPECT_EQ(reader->scalar("SELECT COUNT(*) FROM R").asInt(), 1);
    db->commit();
    EXPECT_EQ(reader->scalar("SELECT COUNT(*) FROM R").asInt(), 2);

    const std::string endless =
        isPg() ? "SELECT pg_sleep(120)"
               : "WITH RECURSIVE C(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM C"
                 " WHERE X < 3000000000) SELECT COUNT(*) FROM C";
    std::atomic<bool> done{false};
    std::string error, code;
    int nativeCode = 0;
    std::thread running([&] {
        try {
            reader->scalar(endless);
        } catch (const DatabaseError& e) {
            error = e.what();
            code = e.code();
            nativeCode = e.nativeCode();
        }
        done = true;
    });
    // Asked until it stops (a request made before the statement starts is
    // lost); without the interruption it would run for minutes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        reader->interrupt();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(done.load()) << "a instrução não parou em 60 segundos";
    running.join();
    // The error is the interruption itself (query_canceled, SQLITE_INTERRUPT),
    // not any failure of the statement.
    if (isPg())
        EXPECT_EQ(code, "57014") << error;
    else
        EXPECT_EQ(nativeCode, 9) << code << ": " << error;

    EXPECT_FALSE(SqliteConnection(":memory:").openReader());
}
