#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <regex>
#include <string>

#include "../support/PgTestServer.h"
#include "hostdb/Connection.h"
#include "hostdb/Errors.h"
#include "hostdb/pg/PgConnection.h"
#include "hostdb/schema/Database.h"
#include "hostdb/sqlite/SqliteConnection.h"

// A fresh database file per test, removed afterwards.
class TempDbFile {
  public:
    TempDbFile() {
        path_ = (std::filesystem::temp_directory_path() / ("kalvo_test_" + randomSuffix() + ".db"))
                    .string();
    }
    ~TempDbFile() {
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path_ + suffix);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

#define KALVO_SKIP_WITHOUT_PG()                                                         \
    do {                                                                                \
        if (pgTestConnInfo().empty()) {                                                 \
            if (pgRequired()) FAIL() << KALVO_PG_MISSING " e CI=true exige o servidor"; \
            GTEST_SKIP() << KALVO_PG_MISSING;                                           \
        }                                                                               \
    } while (0)

// An empty database for one test: a SQLite file, or a database of the test
// server when the program runs with KALVO_TEST_BACKEND=postgres (the "pg."
// copy of the suite). `pg` must outlive the connection.
inline std::unique_ptr<hostdb::Connection> openTestConnection(const TempDbFile& file,
                                                              std::unique_ptr<TempPgDatabase>& pg) {
    if (!testBackendIsPostgres()) return std::make_unique<hostdb::SqliteConnection>(file.path());
    pg = std::make_unique<TempPgDatabase>();
    return std::make_unique<hostdb::PgConnection>(pg->connInfo());
}

// One empty database of either backend; connect() opens another session on it.
class TestDatabase {
  public:
    explicit TestDatabase(hostdb::Backend b) : backend_(b) {
        if (b == hostdb::Backend::Postgres) pg_ = std::make_unique<TempPgDatabase>();
    }
    hostdb::Backend backend() const { return backend_; }
    // Where it is, for openDatabase.
    hostdb::DatabaseLocation location() const {
        if (backend_ == hostdb::Backend::Postgres) return {"", pg_->connInfo()};
        return {file_.path(), ""};
    }
    std::unique_ptr<hostdb::Connection> connect() const {
        if (backend_ == hostdb::Backend::Postgres)
            return std::make_unique<hostdb::PgConnection>(pg_->connInfo());
        return std::make_unique<hostdb::SqliteConnection>(file_.path());
    }

  private:
    hostdb::Backend backend_;
    TempDbFile file_;
    std::unique_ptr<TempPgDatabase> pg_;
};

// A test body run once per backend: SQLite always, PostgreSQL when configured.
class BackendTest : public ::testing::TestWithParam<hostdb::Backend> {
  protected:
    void SetUp() override {
        if (GetParam() == hostdb::Backend::Postgres) KALVO_SKIP_WITHOUT_PG();
        testDb = std::make_unique<TestDatabase>(GetParam());
        db = testDb->connect();
    }
    bool isPg() const { return GetParam() == hostdb::Backend::Postgres; }
    // Test tables are written with SQLite's type names; the server's equivalents.
    std::string ddl(std::string sql) const {
        if (!isPg()) return sql;
        sql = std::regex_replace(sql, std::regex("\\bINTEGER\\b"), "BIGINT");
        sql = std::regex_replace(sql, std::regex("\\bREAL\\b"), "DOUBLE PRECISION");
        return std::regex_replace(sql, std::regex("\\bBLOB\\b"), "BYTEA");
    }

    std::unique_ptr<TestDatabase> testDb;
    std::unique_ptr<hostdb::Connection> db;
};

inline std::string backendName(const ::testing::TestParamInfo<hostdb::Backend>& info) {
    return info.param == hostdb::Backend::Postgres ? "Postgres" : "Sqlite";
}
#define KALVO_BACKEND_SUITE(Suite)                                                              \
    INSTANTIATE_TEST_SUITE_P(                                                                   \
        Backends, Suite, ::testing::Values(hostdb::Backend::Sqlite, hostdb::Backend::Postgres), \
        backendName)

// The same fault has a different code on each backend; tests compare the kind.
inline bool isUniqueViolation(const hostdb::DatabaseError& e) {
    return e.code() == "23505" || e.nativeCode() == 1555 || e.nativeCode() == 2067;
}
inline bool isCheckViolation(const hostdb::DatabaseError& e) {
    return e.code() == "23514" || e.nativeCode() == 275;
}
