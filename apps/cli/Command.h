#pragma once
#include <functional>
#include <string>
#include <vector>

#include "Options.h"

namespace cli {

// One subcommand of `apuracao`: its name, its usage line, what it does, its
// options (which give both the parsing and the help) and its body. The body
// gets arguments already checked against the options and returns the exit
// status; what it still finds wrong with them it reports through usageError
// before doing any work.
struct Command {
    std::string name;
    std::string usage;    // "ecd (--db ARQUIVO | --pg CONEXAO) ..."
    std::string summary;  // one line for the list of commands
    std::vector<OptionEntry> options;
    size_t positionals = 0;  // plain arguments taken (demo-db's file)
    std::string details;     // the help's text after the options: notes, examples
    std::function<int(const ParsedArgs&)> run;

    // The whole `--help` text.
    std::string help() const;
};

// Exit statuses shared by the subcommands.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// How every help ends.
extern const char* const kExitStatusHelp;

// One factory per subcommand file.
Command demoDbCommand();
Command ecdCommand();
Command ecfCommand();

}  // namespace cli
