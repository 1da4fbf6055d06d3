#pragma once
#include <cstdlib>
#include <random>
#include <string>

#include "hostdb/pg/PgConnection.h"

// The PostgreSQL server the test programs run on, shared by the GoogleTest and
// the Qt Test suites.

inline std::string randomSuffix() {
    std::random_device rd;
    return std::to_string(rd()) + "_" + std::to_string(rd());
}

// The server the PostgreSQL cases run on (scripts/with-postgres sets it); empty
// when none is configured.
inline std::string pgTestConnInfo() {
    const char* s = std::getenv("KALVO_TEST_PG");
    return s ? s : "";
}
// Under CI=true a missing server fails the PostgreSQL cases instead of
// skipping them, so a run without one cannot pass.
inline bool pgRequired() {
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}
#define KALVO_PG_MISSING "PostgreSQL não configurado (KALVO_TEST_PG)"

// The window suites run a second time on the server with
// KALVO_TEST_BACKEND=postgres (CMake registers them as "pg." copies).
inline bool testBackendIsPostgres() {
    const char* b = std::getenv("KALVO_TEST_BACKEND");
    return b && std::string(b) == "postgres";
}
// CTest reports a program that exits with this code as skipped.
inline constexpr int kSkipExitCode = 77;

// A fresh database on the test server per test, dropped afterwards, so tests
// run in parallel and each sees the real schemas and search_path.
class TempPgDatabase {
  public:
    TempPgDatabase() : name_("kalvo_t_" + randomSuffix()) {
        hostdb::PgConnection(pgTestConnInfo()).executeScript("CREATE DATABASE " + name_);
    }
    ~TempPgDatabase() {
        try {
            hostdb::PgConnection(pgTestConnInfo())
                .executeScript("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
        } catch (...) {
        }
    }
    TempPgDatabase(const TempPgDatabase&) = delete;
    TempPgDatabase& operator=(const TempPgDatabase&) = delete;
    std::string connInfo() const { return pgTestConnInfo() + " dbname=" + name_; }

  private:
    std::string name_;
};
