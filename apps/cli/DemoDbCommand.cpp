// apuracao demo-db PATH [--entries N] [--seed S]
#include <charconv>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>

#include "Command.h"
#include "hostdb/demo/DemoCompany.h"
#include "hostdb/schema/Database.h"

namespace cli {

namespace {

template <class T>
std::optional<T> parseNumber(const std::string& text) {
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

int usageError(const std::string& message) {
    std::cerr << "apuracao demo-db: " << message << "\n"
              << "Uso: apuracao demo-db ARQUIVO [--entries N] [--seed S]\n";
    return kExitUsage;
}

int run(const std::vector<std::string>& args) {
    std::string path;
    hostdb::demo::DemoOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--entries" || a == "--seed") {
            if (i + 1 >= args.size()) return usageError(a + " requer um valor");
            const std::string& v = args[++i];
            if (a == "--entries") {
                auto n = parseNumber<int64_t>(v);
                if (!n || *n < 0 || *n == 1)
                    return usageError("--entries deve ser 0 ou um número inteiro >= 2");
                options.items = *n;
            } else {
                auto s = parseNumber<uint64_t>(v);
                if (!s) return usageError("--seed deve ser um número inteiro >= 0");
                options.seed = *s;
            }
        } else if (!a.empty() && a[0] == '-') {
            return usageError("opção desconhecida: " + a);
        } else if (path.empty()) {
            path = a;
        } else {
            return usageError("mais de um arquivo informado");
        }
    }
    if (path.empty()) return usageError("informe o arquivo do banco de dados");
    // Never mixes the demo into an existing database.
    if (std::filesystem::exists(path)) {
        std::cerr << "apuracao demo-db: o arquivo " << path << " já existe\n";
        return kExitFailure;
    }

    auto started = std::chrono::steady_clock::now();
    hostdb::demo::DemoSummary summary;
    try {
        auto connection = hostdb::openDatabase(hostdb::DatabaseLocation{path, {}}, true);
        summary = hostdb::demo::buildDemo(*connection, options);
    } catch (...) {
        // A failed run leaves no half-built database behind.
        for (const char* suffix : {"", "-wal", "-shm"}) {
            std::error_code ignored;
            std::filesystem::remove(path + suffix, ignored);
        }
        throw;
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::cout << "Banco de demonstração criado em " << path << ": " << summary.entries
              << " lançamentos, " << summary.items << " itens, " << summary.balanceRows
              << " saldos diários (" << seconds << " s)\n";
    return kExitOk;
}

}  // namespace

Command demoDbCommand() {
    return {"demo-db", "demo-db ARQUIVO [--entries N] [--seed S]",
            "cria um banco SQLite com a empresa de demonstração (N itens de lançamento, "
            "semente S)",
            run};
}

}  // namespace cli
