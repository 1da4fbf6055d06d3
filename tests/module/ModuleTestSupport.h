#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "hostdb/schema/Database.h"
#include "support/PgTestServer.h"

// A fresh host database per test: a SQLite file, or a database of the test
// server when the program runs with KALVO_TEST_BACKEND=postgres.
class TempHostDb {
  public:
    TempHostDb() {
        std::random_device rd;
        path_ = (std::filesystem::temp_directory_path() /
                 ("kalvo_module_" + std::to_string(rd()) + std::to_string(rd()) + ".db"))
                    .string();
        hostdb::DatabaseLocation where{path_, ""};
        if (testBackendIsPostgres()) {
            pg_ = std::make_unique<TempPgDatabase>();
            where = {"", pg_->connInfo()};
        }
        conn_ = hostdb::openDatabase(where, true);
    }
    ~TempHostDb() {
        conn_.reset();
        pg_.reset();
        for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(path_ + s);
    }
    hostdb::Connection& db() { return *conn_; }
    // What the module's SERVER NAME parameter names: the file or the
    // connection string.
    std::string serverName() const { return pg_ ? pg_->connInfo() : path_; }
    void addSessionRow(const std::string& name, const std::string& value, double order) {
        conn_->execute("INSERT INTO KALVO_SESSION (NAME, C_VALUE, N_VALUE) VALUES (:N, :V, :O)",
                       {{"N", name}, {"V", value}, {"O", order}});
    }

  private:
    std::string path_;
    std::unique_ptr<TempPgDatabase> pg_;  // dropped after the connection closes
    std::unique_ptr<hostdb::Connection> conn_;
};

// The "pg." copy without a server: every case skipped with the reason, or
// failed under CI=true.
class PgBackendEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        if (!testBackendIsPostgres() || !pgTestConnInfo().empty()) return;
        if (pgRequired()) FAIL() << KALVO_PG_MISSING " e CI=true exige o servidor";
        GTEST_SKIP() << KALVO_PG_MISSING;
    }
};
