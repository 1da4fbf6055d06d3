// apuracao: the command line of the module, one subcommand per file.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "CliSupport.h"
#include "Command.h"

namespace {

// The order here is the order of the usage listing. main looks commands up by comparing names one
// after another, so two entries with the same name would leave the second unreachable.
std::vector<cli::Command> commands() {
    return {cli::demoDbCommand(), cli::ecdCommand(), cli::ecfCommand()};
}

void printUsage(std::ostream& out, const std::vector<cli::Command>& all) {
    out << "Uso: apuracao COMANDO [OPÇÕES]\n\nComandos:\n";
    for (const auto& c : all) out << "  " << c.name << "\n      " << c.summary << "\n";
    out << "\n`apuracao COMANDO --help` explica as opções de cada comando.\n\n"
        << cli::kExitStatusHelp;
}

}  // namespace

int main(int argc, char** argv) {
    auto all = commands();
    // A missing command is a usage error on stderr, while an explicit request for help below goes
    // to stdout with the success status, so it can be piped.
    if (argc < 2) {
        printUsage(std::cerr, all);
        return cli::kExitUsage;
    }
    std::string name = argv[1];
    if (name == "-h" || name == "--help" || name == "--ajuda" || name == "help" ||
        name == "ajuda") {
        printUsage(std::cout, all);
        return cli::kExitOk;
    }
    for (const auto& c : all) {
        if (c.name != name) continue;
        std::vector<std::string> args(argv + 2, argv + argc);
        // Help is looked for before parsing, so it is answered even when the other options of the
        // command would be rejected.
        if (cli::OptionParser::wantsHelp(args)) {
            std::cout << c.help();
            return cli::kExitOk;
        }
        cli::ParsedArgs parsed;
        if (auto problem = cli::OptionParser(c.options, c.positionals).parse(args, parsed))
            return cli::usageError(c.name, problem->message);
        // Only the run itself is guarded: a std::exception becomes one line on stderr and the
        // failure status, distinct from usage errors.
        try {
            return c.run(parsed);
        } catch (const std::exception& e) {
            std::cerr << "apuracao " << name << ": " << e.what() << "\n";
            return cli::kExitFailure;
        }
    }
    std::cerr << "apuracao: comando desconhecido: " << name << "\n\n";
    printUsage(std::cerr, all);
    return cli::kExitUsage;
}
