#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "hostdb/Connection.h"
#include "hostdb/schema/Database.h"

namespace cli {

// A wrong command line: the subcommand's name, the message and its usage on
// stderr; returns the usage exit status.
int usageError(const std::string& command, const std::string& message, const std::string& usage);
// A refused or failed run: the message on stderr; returns the failure status.
int refuse(const std::string& message);

// "123" as a number; nothing for anything else.
std::optional<int64_t> wholeNumber(const std::string& text);

// How the usage texts describe --pg: the password never goes on the command
// line (other users see it in the process list), it comes from the
// environment or the password file as libpq reads them.
extern const char* const kPgUsageNote;

// Where a subcommand's database is: --db FILE (SQLite) or --pg CONNINFO.
// CONNINFO may be empty ("") to take everything from libpq's PG* variables.
struct DatabaseArgs {
    std::string sqlitePath;
    std::string pgConnInfo;
    bool pg = false;

    // Takes "--db"/"--pg" with its value; false for any other option.
    bool take(const std::string& option, const std::string& value);
    bool given() const { return pg || !sqlitePath.empty(); }
    // What is wrong with the options (both kinds given, a password in the
    // connection string), or nothing.
    std::optional<std::string> problem() const;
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
// file) into the computation (kind "ECD" or "ECF"), with the generation date
// and user stamped when `stamp` is set. Throws when the file cannot be read.
void storeGeneratedFile(hostdb::Connection& c, int64_t computation, const std::string& kind,
                        const std::string& path, bool stamp);

}  // namespace cli
