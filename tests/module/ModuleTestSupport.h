#pragma once
#include <QApplication>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "hostdb/schema/Database.h"

// A fresh host database file per test.
class TempHostDb {
  public:
    TempHostDb() {
        std::random_device rd;
        path_ = (std::filesystem::temp_directory_path() /
                 ("kalvo_module_" + std::to_string(rd()) + std::to_string(rd()) + ".db"))
                    .string();
        conn_ = hostdb::openDatabase({path_, ""}, true);
    }
    ~TempHostDb() {
        conn_.reset();
        for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(path_ + s);
    }
    hostdb::Connection& db() { return *conn_; }
    const std::string& path() const { return path_; }
    void addSessionRow(const std::string& name, const std::string& value, double order) {
        conn_->execute("INSERT INTO KALVO_SESSION (NAME, C_VALUE, N_VALUE) VALUES (:N, :V, :O)",
                       {{"N", name}, {"V", value}, {"O", order}});
    }

  private:
    std::string path_;
    std::unique_ptr<hostdb::Connection> conn_;
};
