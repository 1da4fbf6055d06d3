// apuracao demo-db (PATH | --pg CONNINFO) [--entries N] [--seed S] [--ano AAAA]
#include <algorithm>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>

#include "CliSupport.h"
#include "Command.h"
#include "hostdb/Query.h"
#include "hostdb/demo/DemoCompany.h"
#include "hostdb/pg/PgConnection.h"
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
    return cli::usageError("demo-db", message,
                           std::string("Uso: apuracao demo-db (ARQUIVO | --pg CONEXAO) [--entries N]"
                                       " [--seed S] [--ano AAAA]\n") +
                               kPgUsageNote);
}

// The host schemas of the server database that already exist; the demo goes
// only into a database without any of the module's tables.
std::vector<std::string> existingSchemas(hostdb::Connection& c, int64_t& tables) {
    std::vector<std::string> found;
    hostdb::Query q(c, "SELECT nspname FROM pg_namespace WHERE nspname = :S");
    for (const auto& s : hostdb::kPgSchemas) {
        q.bind("S", s).open();
        if (!q.eof()) found.push_back(s);
        q.close();
    }
    tables = c.scalar(
                  "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema IN"
                  " ('kalvo', 'kalvo_fis', 'kalvo_fin', 'kalvo_ger', 'kalvo_mat')")
                 .asInt();
    return found;
}

// A failed run leaves no half-built database behind: the schemas this run
// created go (with what it put in them).
void dropCreatedSchemas(const std::string& conninfo, const std::vector<std::string>& before) {
    try {
        hostdb::PgConnection c(conninfo);
        for (const auto& s : hostdb::kPgSchemas)
            if (std::find(before.begin(), before.end(), s) == before.end())
                c.executeScript("DROP SCHEMA IF EXISTS " + s + " CASCADE");
    } catch (const std::exception&) {
    }
}

void report(const std::string& where, const hostdb::demo::DemoSummary& summary,
            std::chrono::steady_clock::time_point started) {
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::cout << "Banco de demonstração criado " << where << ": " << summary.entries
              << " lançamentos, " << summary.items << " itens, " << summary.balanceRows
              << " saldos diários (" << seconds << " s)\n";
}

int buildOnServer(const DatabaseArgs& database, const hostdb::demo::DemoOptions& options) {
    auto started = std::chrono::steady_clock::now();
    std::vector<std::string> before;
    std::string where;
    {
        hostdb::PgConnection probe(database.pgConnInfo);
        where = probe.safeConnInfo();
        int64_t tables = 0;
        before = existingSchemas(probe, tables);
        if (tables > 0) {
            std::cerr << "apuracao demo-db: o banco PostgreSQL já contém tabelas do módulo\n";
            return kExitFailure;
        }
    }
    hostdb::demo::DemoSummary summary;
    try {
        auto connection = database.open(true);
        summary = hostdb::demo::buildDemo(*connection, options);
    } catch (...) {
        dropCreatedSchemas(database.pgConnInfo, before);
        throw;
    }
    report(where.empty() ? std::string("no PostgreSQL") : "no PostgreSQL (" + where + ")", summary,
           started);
    return kExitOk;
}

int run(const std::vector<std::string>& args) {
    std::string path;
    DatabaseArgs database;
    hostdb::demo::DemoOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--pg") {
            if (i + 1 >= args.size()) return usageError(a + " requer um valor");
            database.take(a, args[++i]);
        } else if (a == "--ano") {
            // The closed computation's year; the open one is the next.
            if (i + 1 >= args.size()) return usageError(a + " requer um valor");
            auto y = parseNumber<int>(args[++i]);
            if (!y || *y < 2008 || *y > 2098)
                return usageError("--ano deve ser um ano entre 2008 e 2098");
            options.firstYear = *y;
        } else if (a == "--entries" || a == "--seed") {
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
    if (database.pg) {
        if (!path.empty()) return usageError("informe um arquivo ou --pg, não os dois");
        if (auto p = database.problem()) return usageError(*p);
        return buildOnServer(database, options);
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
        hostdb::DatabaseLocation where;
        where.sqlitePath = path;
        auto connection = hostdb::openDatabase(where, true);
        summary = hostdb::demo::buildDemo(*connection, options);
    } catch (...) {
        // A failed run leaves no half-built database behind.
        for (const char* suffix : {"", "-wal", "-shm"}) {
            std::error_code ignored;
            std::filesystem::remove(path + suffix, ignored);
        }
        throw;
    }
    report("em " + path, summary, started);
    return kExitOk;
}

}  // namespace

Command demoDbCommand() {
    return {"demo-db", "demo-db (ARQUIVO | --pg CONEXAO) [--entries N] [--seed S] [--ano AAAA]",
            "cria um banco SQLite (ou as tabelas num banco PostgreSQL vazio) com a empresa de "
            "demonstração (N itens de lançamento, semente S, apuração fechada do ano AAAA e "
            "aberta do seguinte); a senha do PostgreSQL vem de "
            "PGPASSWORD ou ~/.pgpass",
            run};
}

}  // namespace cli
