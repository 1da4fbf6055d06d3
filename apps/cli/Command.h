#pragma once
#include <functional>
#include <string>
#include <vector>

namespace cli {

// One subcommand of `apuracao`: its name, a usage line and its body, which gets
// the arguments after the name and returns the exit status.
struct Command {
    std::string name;
    std::string usage;
    std::string summary;
    std::function<int(const std::vector<std::string>&)> run;
};

// Exit statuses shared by the subcommands.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// One factory per subcommand file.
Command demoDbCommand();
Command ecdCommand();
Command ecfCommand();

}  // namespace cli
