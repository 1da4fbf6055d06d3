#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Options.h"
#include "hostdb/Connection.h"
#include "hostdb/StoredFile.h"
#include "hostdb/schema/Database.h"

namespace cli {

// A wrong command line: the subcommand's name, the message and where the
// help is, on stderr; returns the usage exit status.
int usageError(const std::string& command, const std::string& message);
// A refused or failed run: the message on stderr; returns the failure status.
int refuse(const std::string& message);

// "123" as a number; nothing for anything else.
std::optional<int64_t> wholeNumber(const std::string& text);

// Checks made before any work on the file a command is to write: its folder
// exists and is a folder, and the name is not a folder itself. Returns the
// refusal, naming the path as the user gave it, or nothing.
std::optional<std::string> outputPathProblem(const std::string& path);

// Progress of a long run on stderr: on a terminal one line rewritten in place
// (at most a few times a second); elsewhere nothing until the end.
class ProgressLine {
  public:
    explicit ProgressLine(std::string label);
    void show(int64_t records);
    // Ends the line being rewritten, if any.
    void finish();

  private:
    std::string label_;
    bool terminal_;
    bool open_ = false;
    int64_t lastShown_ = -1;
    long long lastTime_ = 0;
};

// The lines of a written file (its line feeds).
int64_t countLines(const std::string& path);

// "1,5 s": seconds as the messages show them.
std::string formatSeconds(double seconds);

// The last line of a generation, on stdout: where the file is, its lines, its
// size and how long the run took.
void reportWrittenFile(const std::string& path, int64_t lines, double seconds);

// How the usage texts describe --pg: the password never goes on the command
// line (other users see it in the process list), it comes from the
// environment or the password file as libpq reads them.
extern const char* const kPgUsageNote;
// The option table entries of --db and --pg, shared by the commands.
OptionEntry dbOption();
OptionEntry pgOption();
// --apuracao, the closed computation a file is generated from.
OptionEntry computationOption();

// Where a subcommand's database is: --db FILE (SQLite) or --pg CONNINFO.
// CONNINFO may be empty ("") to take everything from libpq's PG* variables.
struct DatabaseArgs {
    std::string sqlitePath;
    std::string pgConnInfo;
    bool pg = false;

    // Takes "--db"/"--pg" from parsed arguments.
    explicit DatabaseArgs(const ParsedArgs& args);
    DatabaseArgs() = default;
    bool given() const { return pg || !sqlitePath.empty(); }
    // What is wrong with the options (neither or both kinds given, a password
    // in the connection string), or nothing: a usage error.
    std::optional<std::string> problem() const;
    // The SQLite file named does not exist or is a folder: a refusal.
    std::optional<std::string> missing() const;
    hostdb::DatabaseLocation location() const;
    std::unique_ptr<hostdb::Connection> open(bool create = false) const;
};

// The session's user; a command line without a host session names the
// operating-system user.
std::string currentUser(hostdb::Connection& c);

// Refuses generating from an open computation, as the detail window does.
// Returns the message to show, or nothing when the computation may be used.
std::optional<std::string> closedComputationRefusal(hostdb::Connection& c, int64_t computation);

// As the window's "Gerar" does: the file at `path` (the run's own complete
// file) into the computation, with the generation date and user stamped in
// the same transaction. Throws when the file cannot be read.
void storeGeneratedFile(hostdb::Connection& c, int64_t computation, hostdb::StoredFileKind kind,
                        const std::string& path);

}  // namespace cli
