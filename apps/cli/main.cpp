// apuracao: the command line of the module, one subcommand per file.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "Command.h"

namespace {

std::vector<cli::Command> commands() {
    return {cli::demoDbCommand(), cli::ecdCommand(), cli::ecfCommand()};
}

void printUsage(std::ostream& out, const std::vector<cli::Command>& all) {
    out << "Uso: apuracao COMANDO [ARGUMENTOS]\n\nComandos:\n";
    for (const auto& c : all) out << "  " << c.usage << "\n      " << c.summary << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    auto all = commands();
    if (argc < 2) {
        printUsage(std::cerr, all);
        return cli::kExitUsage;
    }
    std::string name = argv[1];
    if (name == "-h" || name == "--help" || name == "help") {
        printUsage(std::cout, all);
        return cli::kExitOk;
    }
    for (const auto& c : all) {
        if (c.name != name) continue;
        std::vector<std::string> args(argv + 2, argv + argc);
        try {
            return c.run(args);
        } catch (const std::exception& e) {
            std::cerr << "apuracao " << name << ": " << e.what() << "\n";
            return cli::kExitFailure;
        }
    }
    std::cerr << "apuracao: comando desconhecido: " << name << "\n\n";
    printUsage(std::cerr, all);
    return cli::kExitUsage;
}
