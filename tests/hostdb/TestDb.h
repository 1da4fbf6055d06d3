#pragma once
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "hostdb/sqlite/SqliteConnection.h"

// A fresh database file per test, removed afterwards.
class TempDbFile {
public:
    TempDbFile() {
        std::random_device rd;
        path_ = (std::filesystem::temp_directory_path() /
                 ("kalvo_test_" + std::to_string(rd()) + "_" + std::to_string(rd()) + ".db"))
                    .string();
    }
    ~TempDbFile() {
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path_ + suffix);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};
