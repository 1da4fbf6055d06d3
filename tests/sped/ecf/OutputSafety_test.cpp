// What a run does with the files around it: an output that is the
// database, two runs into one output, links planted at the names a run
// creates, a disk that fills up. Nothing written before is lost, and what
// is stored is exactly what the run completed.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <thread>

#include "EcfFixture.h"
#include "hostdb/Date.h"
#include "hostdb/Sessions.h"

namespace {

namespace fs = std::filesystem;

// Records what a run hands over to be stored.
class StoreDouble {
  public:
    sped::ecf::EcfStore store() {
        return [this](const std::string& arquivo) {
            std::ifstream in(arquivo, std::ios::binary);
            stored.assign(std::istreambuf_iterator<char>(in), {});
            ++stores;
        };
    }
    std::string stored;
    int stores = 0;
};

// A small tmpfs for the full-disk cases (needs the right to mount).
class SmallDisk {
  public:
    explicit SmallDisk(const std::string& where, const char* size) : where_(where) {
        fs::create_directories(where);
        mounted_ =
            ::mount("tmpfs", where.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount(where_.c_str());
    }
    bool mounted() const { return mounted_; }
    // Fills the disk to the last byte, then gives back `pages` pages.
    void leave(uint64_t pages) {
        const std::string name = where_ + "/filler";
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        std::string block(4096, 'x');
        off_t size = 0;
        for (;;) {
            ssize_t n = ::write(fd, block.data(), block.size());
            if (n <= 0) break;
            size += n;
        }
        ASSERT_GE(size, static_cast<off_t>(pages * 4096));
        ASSERT_EQ(::ftruncate(fd, size - static_cast<off_t>(pages * 4096)), 0);
        ::close(fd);
    }

  private:
    std::string where_;
    bool mounted_ = false;
};

class OutputSafety : public EcfFixture {
  protected:
    // One ECF run of the fixture's computation into `out`.
    sped::ecf::EcfResult runEcf(hostdb::Connection& c, const std::string& out, StoreDouble& s) {
        return sped::ecf::generateEcf(c, {kCompany, kComputation, out, "0010"}, {}, s.store());
    }
    bool onSqlite() const { return !location().sqlitePath.empty(); }
    std::string complete(const std::string& text) {
        auto recs = records(text);
        EXPECT_FALSE(recs.empty());
        if (recs.empty()) return "empty";
        EXPECT_EQ(recs.front()[0], "0000");
        EXPECT_EQ(only(recs, "9999").size(), 1u);
        EXPECT_EQ(text.find("QTD_LIN"), std::string::npos);
        return recs.front()[0];
    }
};

// The output named as the database (or a companion, or a link to it) is
// refused before anything is written, by both generators.
TEST_F(OutputSafety, TheDatabaseIsNeverTheOutput) {
    if (!onSqlite()) GTEST_SKIP() << "a server's database has no file";
    const std::string path = location().sqlitePath;
    fs::create_symlink(path, dir.file("link.txt"));
    for (const std::string& out : {path, path + "-wal", dir.file("link.txt")}) {
        SCOPED_TRACE(out);
        auto o = options();
        o.fileName = out;
        try {
            sped::ecd::generateEcd(*db, o);
            ADD_FAILURE() << "ECD accepted";
        } catch (const sped::ecd::EcdRefusal& e) {
            EXPECT_NE(std::string(e.what()).find("é o banco de dados em uso"), std::string::npos)
                << e.what();
        }
        StoreDouble host;
        EXPECT_THROW(runEcf(*db, out, host), sped::ecf::EcfRefusal);
        EXPECT_EQ(host.stores, 0);
    }
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM APURACAO_CONTABIL").asInt(), 1);
    EXPECT_TRUE(fs::is_symlink(dir.file("link.txt")));
}

// Two runs with different options into one output at once, on two
// sessions: a run either completes and stores exactly its own file or is
// refused as a second generation of the computation; the final file is one
// completed file whole, and no work file is left.
TEST_F(OutputSafety, TwoRunsIntoOneOutput) {
    auto other = hostdb::openDatabase(location());
    for (int trial = 0; trial < 3; ++trial) {
        SCOPED_TRACE(trial);
        std::string stored[2];
        std::string errors[2];
        auto run = [&](int i, hostdb::Connection& c) {
            auto o = options();
            o.order = std::to_string(i + 1);
            try {
                sped::ecd::generateEcd(c, o, {},
                                       [&](const std::string& f) { stored[i] = readFile(f); });
            } catch (const std::exception& e) {
                errors[i] = e.what();
            }
        };
        std::thread a(run, 0, std::ref(*db));
        std::thread b(run, 1, std::ref(*other));
        a.join();
        b.join();
        int completed = 0;
        for (int i = 0; i < 2; ++i) {
            if (!errors[i].empty()) {
                EXPECT_NE(errors[i].find("em andamento"), std::string::npos) << errors[i];
                EXPECT_EQ(stored[i], "");
                continue;
            }
            ++completed;
            complete(stored[i]);
            auto i030 = only(records(stored[i]), "I030");
            ASSERT_EQ(i030.size(), 1u);
            EXPECT_EQ(i030[0][2], std::to_string(i + 1));  // NUM_ORD of its own run
        }
        EXPECT_GE(completed, 1);
        const std::string final = readFile(dir.file("ECD.txt"));
        EXPECT_TRUE((!stored[0].empty() && final == stored[0]) ||
                    (!stored[1].empty() && final == stored[1]));
        std::set<std::string> left;
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (e.path().filename().string().rfind("ECD", 0) == 0)
                left.insert(e.path().filename().string());
        EXPECT_EQ(left, (std::set<std::string>{"ECD.txt"}));
    }
}

// Links planted at the final name and at every name an earlier version of
// the run used are replaced or ignored, never written through.
TEST_F(OutputSafety, PlantedLinksAreNeverWrittenThrough) {
    TempDir elsewhere;
    const std::string victim = elsewhere.file("root-only");
    { std::ofstream(victim) << "secret"; }
    ::chmod(victim.c_str(), 0600);
    char stamp[16];
    hostdb::DateTime now = hostdb::DateTime::now();
    std::snprintf(stamp, sizeof stamp, "%02d%02d%04d%02d%02d", now.date().day(), now.date().month(),
                  now.date().year(), now.hour(), now.minute());
    for (const std::string& name :
         {std::string("ECD.txt"), std::string("ECD_BKP.txt"), std::string("ECD_BKP.txt.I200"),
          "ECD" + std::string(stamp) + ".txt", std::string("ECD.txt.incompleto"),
          std::string("ECF.txt"), std::string("ECF.txt.incompleto")})
        fs::create_symlink(victim, dir.file(name));
    sped::ecd::generateEcd(*db, options());
    StoreDouble host;
    runEcf(*db, dir.file("ECF.txt"), host);
    EXPECT_EQ(readFile(victim), "secret");
    for (const char* name : {"ECD.txt", "ECF.txt"}) {
        EXPECT_FALSE(fs::is_symlink(dir.file(name))) << name;
        complete(readFile(dir.file(name)));
    }
    EXPECT_EQ(host.stored, readFile(dir.file("ECF.txt")));
}

// A disk that fills up during the ECF: the previous file and the stored
// copy stay, nothing is stamped; during the ECD's totals pass likewise, and
// the file to fix by hand is kept and named.
TEST_F(OutputSafety, FullDiskLosesNothing) {
    SmallDisk disk(dir.file("disk"), "1m");
    if (!disk.mounted()) GTEST_SKIP() << "no right to mount a small disk here";
    const std::string folder = dir.file("disk");

    // Sizes of complete files, to leave too little room for them.
    sped::ecd::generateEcd(*db, options());
    const auto ecdSize = fs::file_size(dir.file("ECD.txt"));
    {
        std::ofstream(folder + "/ECF.txt") << "anterior";
        std::ofstream(folder + "/ECD.txt") << "anterior";
    }
    disk.leave(0);
    StoreDouble host;
    try {
        runEcf(*db, folder + "/ECF.txt", host);
        ADD_FAILURE() << "a full disk was no failure";
    } catch (const sped::ecf::EcfError& e) {
        EXPECT_EQ(e.keptFile(), folder + "/ECF.txt.incompleto");
    }
    EXPECT_EQ(host.stores, 0);
    EXPECT_EQ(readFile(folder + "/ECF.txt"), "anterior");

    // Room for the work file but not for its stamped copy.
    fs::remove(folder + "/filler");
    fs::remove(folder + "/ECF.txt.incompleto");
    const uint64_t pages = (ecdSize + 4095) / 4096;
    if (pages < 2) GTEST_SKIP() << "the book is too small to fill the disk between two copies";
    disk.leave(pages + pages / 2);
    auto o = options();
    o.fileName = folder + "/ECD.txt";
    o.concurrentJournal = false;
    int stores = 0;
    auto r = sped::ecd::generateEcd(*db, o, {}, [&](const std::string&) { ++stores; });
    EXPECT_FALSE(r.totalsReplaced);
    EXPECT_EQ(r.finalPath, "");
    EXPECT_EQ(stores, 0);
    EXPECT_EQ(readFile(folder + "/ECD.txt"), "anterior");
    EXPECT_EQ(r.keptFile, folder + "/ECD.txt.incompleto");
    EXPECT_NE(r.message.find(r.keptFile), std::string::npos);
    EXPECT_NE(readFile(r.keptFile).find("QTD_LIN_I030"), std::string::npos);
}

// Balanced postings committed by another session all through the runs: each
// file reads one state of the books, so its month balances (I155) agree with
// its own journal (I200/I250), on both databases.
TEST_F(OutputSafety, PostingsDuringARunLeaveTheFileConsistent) {
    auto poster = hostdb::openDatabase(location());
    std::atomic<bool> stop{false};
    std::atomic<int> posted{0};
    std::string posterError;
    std::thread posting([&] {
        try {
            for (int n = 0; !stop && n < 240; ++n) {
                const hostdb::Date d = hostdb::Date(2024, 3, 1).addDays(n);
                const int64_t id = 1000 + n;
                const double v = 10.0 + n;
                hostdb::Transaction t(*poster);
                poster->execute(
                    "INSERT INTO LANCAMENTO_CONTABIL (ID_LANCAMENTO_CONTABIL, CODIGO_EMPRESA,"
                    " DATA, ORIGEM, DOCUMENTO) VALUES (:ID, 1, :D, 0, 'P')",
                    {{"ID", id}, {"D", d}});
                int64_t item = id * 100;
                for (auto [account, tipo] : {std::pair<int64_t, const char*>{3, "D"}, {12, "C"}}) {
                    poster->execute(
                        "INSERT INTO ITEM_LANCAMENTO_CONTABIL (ID_ITEM_LANCAMENTO,"
                        " ID_LANCAMENTO_CONTABIL, CODIGO_CONTA_CONTABIL, ID_FILIAL, TIPO, VALOR)"
                        " VALUES (:I, :L, :A, NULL, :T, :V)",
                        {{"I", ++item},
                         {"L", id},
                         {"A", account},
                         {"T", std::string(tipo)},
                         {"V", v}});
                    poster->execute(
                        "INSERT INTO SALDO_CONTA (CODIGO_CONTA_CONTABIL, DATA, ID_FILIAL,"
                        " TOTAL_DEBITO, TOTAL_CREDITO) VALUES (:A, :D, 0, :DB, :CR)",
                        {{"A", account},
                         {"D", d},
                         {"DB", *tipo == 'D' ? v : 0.0},
                         {"CR", *tipo == 'C' ? v : 0.0}});
                }
                t.commit();
                ++posted;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        } catch (const std::exception& e) {
            posterError = e.what();
        }
    });
    auto cents = [](const std::string& text) {
        std::string t = text;
        for (char& ch : t)
            if (ch == ',') ch = '.';
        return static_cast<int64_t>(std::llround(std::stod(t.empty() ? "0" : t) * 100));
    };
    int runs = 0;
    while (posted < 3 && posterError.empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (; runs < 8 && posted < 200 && posterError.empty(); ++runs) {
        SCOPED_TRACE(runs);
        sped::ecd::generateEcd(*db, options());
        auto recs = records(readFile(dir.file("ECD.txt")));
        // Journal sums per month and account, against the month balances.
        std::map<std::pair<std::string, std::string>, std::pair<int64_t, int64_t>> journal;
        std::string month;
        for (const auto& r : recs) {
            if (r[0] == "I200") month = r[2].substr(2, 6);
            if (r[0] == "I250") {
                auto& sums = journal[{month, r[1]}];
                (r[4] == "D" ? sums.first : sums.second) += cents(r[3]);
            }
        }
        int checked = 0;
        for (const auto& r : recs) {
            if (r[0] == "I150") month = r[1].substr(2, 6);
            if (r[0] != "I155") continue;
            auto it = journal.find({month, r[1]});
            const auto sums = it == journal.end() ? std::pair<int64_t, int64_t>{0, 0} : it->second;
            EXPECT_EQ(cents(r[5]), sums.first) << month << " " << r[1];
            EXPECT_EQ(cents(r[6]), sums.second) << month << " " << r[1];
            ++checked;
        }
        EXPECT_GT(checked, 0);
    }
    stop = true;
    posting.join();
    EXPECT_EQ(posterError, "");
    EXPECT_GT(runs, 0);
}

// A second generation of the same computation while one runs is refused
// with a message, on both databases; the mark goes with the first.
TEST_F(OutputSafety, ASecondGenerationOfOneComputationIsRefused) {
    auto other = hostdb::openDatabase(location());
    {
        auto held = hostdb::tryExclusive(*other, sped::kEcdGeneration, kComputation);
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(hostdb::tryExclusive(*db, sped::kEcdGeneration, kComputation), nullptr);
        try {
            sped::ecd::generateEcd(*db, options());
            ADD_FAILURE() << "not refused";
        } catch (const sped::ecd::EcdRefusal& e) {
            EXPECT_NE(std::string(e.what()).find("em andamento"), std::string::npos);
        }
        EXPECT_FALSE(fs::exists(dir.file("ECD.txt")));
        auto ecf = hostdb::tryExclusive(*other, sped::kEcfGeneration, kComputation);
        ASSERT_NE(ecf, nullptr);
        StoreDouble host;
        try {
            runEcf(*db, dir.file("ECF.txt"), host);
            ADD_FAILURE() << "not refused";
        } catch (const sped::ecf::EcfRefusal& e) {
            EXPECT_EQ(e.kind(), sped::ecf::EcfRefusal::Kind::Busy);
        }
        EXPECT_EQ(host.stores, 0);
    }
    sped::ecd::generateEcd(*db, options());
    complete(readFile(dir.file("ECD.txt")));
}

}  // namespace
