#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace cli {

// One option of a subcommand, as its help shows it. An empty `value` makes
// it a switch that takes no value.
struct OptionEntry {
    std::string name;   // "--saida"
    std::string value;  // "ARQUIVO"
    std::string help;
    bool required = false;
    bool repeatable = false;
};

// What a command line gave, checked against the option table: every option
// known, every value present, no option twice unless it may repeat.
class ParsedArgs {
  public:
    bool has(const std::string& name) const { return values_.count(name) > 0; }
    // The option's value; empty when it was not given.
    std::string value(const std::string& name) const;
    const std::vector<std::string>& values(const std::string& name) const;
    const std::vector<std::string>& positional() const { return positional_; }

  private:
    friend class OptionParser;
    std::map<std::string, std::vector<std::string>> values_;
    std::vector<std::string> positional_;
};

// A usage error: what was wrong with the command line.
struct UsageProblem {
    std::string message;
};

class OptionParser {
  public:
    // `positionals` is how many plain arguments the command takes at most.
    OptionParser(std::vector<OptionEntry> options, size_t positionals = 0)
        : options_(std::move(options)), positionals_(positionals) {}

    // True when the arguments ask for the help ("-h", "--help" anywhere).
    static bool wantsHelp(const std::vector<std::string>& args);
    // The arguments checked against the table, or what is wrong with them.
    // Takes "--opcao valor" and "--opcao=valor".
    std::optional<UsageProblem> parse(const std::vector<std::string>& args, ParsedArgs& out) const;
    // The options' part of the help: one entry per option, its text wrapped.
    std::string describe() const;
    const std::vector<OptionEntry>& options() const { return options_; }

  private:
    const OptionEntry* find(const std::string& name) const;
    std::vector<OptionEntry> options_;
    size_t positionals_;
};

}  // namespace cli
