// The one routine every generated file goes through: what it refuses, how
// it replaces, what it leaves behind.
#include "util/OutputFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class Folder {
  public:
    Folder() {
        std::random_device rd;
        path_ = fs::temp_directory_path() /
                ("kalvo_out_" + std::to_string(rd()) + "_" + std::to_string(rd()));
        fs::create_directories(path_);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    std::set<std::string> names() const {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(path_)) out.insert(e.path().filename());
        return out;
    }

  private:
    fs::path path_;
};

std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

unsigned modeOf(const std::string& path) {
    struct stat s {};
    EXPECT_EQ(::stat(path.c_str(), &s), 0) << path;
    return s.st_mode & 07777;
}

std::string refusal(const std::string& path, const std::vector<std::string>& db) {
    try {
        util::OutputFile target(path, db);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return {};
}

}  // namespace

// The database, its companions (present or not yet), and every way of
// naming them: a link, a hard link, "..", the folder itself.
TEST(OutputFile, RefusesTheDatabaseAndItsCompanionsHoweverNamed) {
    Folder d;
    const std::string db = d.file("demo.db");
    write(db, "database");
    write(db + "-wal", "wal");
    fs::create_directory(d.file("sub"));
    fs::create_symlink(db, d.file("link.txt"));
    fs::create_hard_link(db, d.file("hard.txt"));
    struct Case {
        std::string path;
        const char* expected;  // part of the message; empty: accepted
    } cases[] = {
        {db, "é o banco de dados em uso"},
        {db + "-wal", "é o banco de dados em uso"},
        {db + "-shm", "é o banco de dados em uso"},  // not there yet
        {db + "-journal", "é o banco de dados em uso"},
        {d.file("sub/../demo.db"), "é o banco de dados em uso"},
        {d.file("link.txt"), "é o banco de dados em uso"},
        {d.file("hard.txt"), "é o banco de dados em uso"},
        {d.file("sub"), "é uma pasta"},
        {d.file("missing/ECD.txt"), "não existe"},
        {"", "Informe o caminho"},
        {d.file("ECD.txt"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string message = refusal(c.path, {db});
        if (*c.expected)
            EXPECT_NE(message.find(c.expected), std::string::npos) << message;
        else
            EXPECT_EQ(message, "");
    }
    EXPECT_EQ(read(db), "database");
}

// Work files are fresh, private and never opened through a planted link; the
// final name is replaced by a rename, which replaces a link there instead of
// writing through it.
TEST(OutputFile, PlantedLinksAreNeverFollowed) {
    Folder d;
    Folder elsewhere;
    const std::string victim = elsewhere.file("secret");
    write(victim, "do not touch");
    ::chmod(victim.c_str(), 0600);
    // Links at the final name and at every name an older version used.
    for (const char* name : {"ECD.txt", "ECD_BKP.txt", "ECD_BKP.txt.I200", "ECD.txt.incompleto"})
        fs::create_symlink(victim, d.file(name));

    util::OutputFile target(d.file("ECD.txt"), {});
    auto work = target.newWorkFile();
    EXPECT_EQ(modeOf(work->path()), 0600u);
    ASSERT_EQ(::write(work->fd(), "new", 3), 3);
    target.install(*work);
    EXPECT_FALSE(fs::is_symlink(d.file("ECD.txt")));
    EXPECT_EQ(read(d.file("ECD.txt")), "new");

    auto failed = target.newWorkFile();
    ASSERT_EQ(::write(failed->fd(), "half", 4), 4);
    const std::string kept = target.keepFailed(*failed);
    EXPECT_EQ(kept, d.file("ECD.txt.incompleto-2"));  // the link's name is not reused
    EXPECT_EQ(read(kept), "half");

    EXPECT_EQ(read(victim), "do not touch");
    EXPECT_EQ(modeOf(victim), 0600u);
}

// A replaced file keeps its mode; a new one gets 0640 or what the umask
// leaves, the stricter.
TEST(OutputFile, ModeOfReplacedAndNewFiles) {
    Folder d;
    write(d.file("private.txt"), "old");
    ::chmod(d.file("private.txt").c_str(), 0600);
    util::writeOutput(d.file("private.txt"), "new", 3, {});
    EXPECT_EQ(modeOf(d.file("private.txt")), 0600u);
    EXPECT_EQ(read(d.file("private.txt")), "new");

    struct Case {
        mode_t umask;
        unsigned expected;
    } cases[] = {{000, 0640}, {022, 0640}, {027, 0640}, {077, 0600}};
    for (const auto& c : cases) {
        mode_t old = ::umask(c.umask);
        const std::string name = d.file("new" + std::to_string(c.umask) + ".txt");
        util::writeOutput(name, "x", 1, {});
        ::umask(old);
        EXPECT_EQ(modeOf(name), c.expected) << "umask " << c.umask;
    }
}

// Work files go away on every path that does not keep them.
TEST(OutputFile, WorkFilesAreRemovedUnlessKept) {
    Folder d;
    util::OutputFile target(d.file("ECF.txt"), {});
    {
        auto a = target.newWorkFile();
        auto b = target.newWorkFile();
        EXPECT_NE(a->path(), b->path());
        EXPECT_EQ(d.names().size(), 2u);
    }
    EXPECT_TRUE(d.names().empty());
    // A final name that became a folder after the check: install refuses,
    // the work file still goes.
    {
        auto w = target.newWorkFile();
        fs::create_directory(d.file("ECF.txt"));
        EXPECT_THROW(target.install(*w), std::runtime_error);
    }
    EXPECT_EQ(d.names(), (std::set<std::string>{"ECF.txt"}));
}
