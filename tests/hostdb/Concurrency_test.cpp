#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "TestDb.h"
#include "hostdb/Query.h"

using namespace hostdb;

// Two sessions on one file: the second writer waits for the first's commit
// instead of failing with "database is locked".
TEST(Concurrency, SecondConnectionWaitsForTheFirstTransaction) {
    TempDbFile file;
    SqliteConnection first(file.path());
    first.executeScript("CREATE TABLE C (N INTEGER)");
    first.startTransaction();
    first.execute("INSERT INTO C VALUES (1)");

    std::atomic<bool> done{false};
    std::string error;
    std::thread other([&] {
        try {
            SqliteConnection second(file.path());
            second.startTransaction();
            second.execute("INSERT INTO C VALUES (2)");
            second.commit();
        } catch (const std::exception& e) {
            error = e.what();
        }
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(done.load());  // still waiting on the lock
    first.commit();
    other.join();
    EXPECT_EQ(error, "");
    EXPECT_EQ(first.scalar("SELECT COUNT(*) FROM C").asInt(), 2);
}
