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

// Accepts the text only when std::from_chars uses all of it: "12a" stops at the "a" and gives
// nothing, as do "", " 12", "+12" and a number too large for T. With an unsigned T a leading minus
// is refused too, so "-1" never wraps to a huge seed.
template <class T>
std::optional<T> parseNumber(const std::string& text) {
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The cli:: qualifier is needed: unqualified, the call would find this one-argument function and
// not the shared one.
int usageError(const std::string& message) {
    return cli::usageError("demo-db", message);
}

// The host schemas of the server database that already exist; the demo goes
// only into a database without any of the module's tables.
std::vector<std::string> existingSchemas(hostdb::Connection& c, int64_t& tables) {
    // One query serves every schema, bound, opened and closed again on each turn. The names found
    // tell dropCreatedSchemas later what was there before the run.
    std::vector<std::string> found;
    hostdb::Query q(c, "SELECT nspname FROM pg_namespace WHERE nspname = :S");
    for (const auto& s : hostdb::kPgSchemas) {
        q.bind("S", s).open();
        if (!q.eof()) found.push_back(s);
        q.close();
    }
    // Counts tables, not schemas, so schemas that exist but are empty do not stop the demo. The
    // names are spelled out here while the loop above reads kPgSchemas; a schema added to one must
    // be added to the other.
    tables = c.scalar(
                  "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema IN"
                  " ('kalvo', 'kalvo_fis', 'kalvo_fin', 'kalvo_ger', 'kalvo_mat')")
                 .asInt();
    return found;
}

// A failed run leaves no half-built database behind: the schemas this run
// created go (with what it put in them).
void dropCreatedSchemas(const std::string& conninfo, const std::vector<std::string>& before) {
    // Cleanup runs while another exception is being handled. Its own failure, such as a lost
    // server, is swallowed so that the caller can rethrow the error that stopped the build.
    try {
        hostdb::PgConnection c(conninfo);
        // A schema listed in `before` is skipped: if "kalvo" was there at the start, it stays and
        // only the absent ones are dropped.
        for (const auto& s : hostdb::kPgSchemas)
            if (std::find(before.begin(), before.end(), s) == before.end())
                c.executeScript("DROP SCHEMA IF EXISTS " + s + " CASCADE");
    } catch (const std::exception&) {
    }
}

// `where` comes with its preposition, "em demo.db" or "no PostgreSQL (...)", because it is put
// straight into the sentence.
void report(const std::string& where, const hostdb::demo::DemoSummary& summary,
            std::chrono::steady_clock::time_point started) {
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::cout << "Banco de demonstração criado " << where << ": " << summary.entries
              << " lançamentos, " << summary.items << " itens, " << summary.balanceRows
              << " saldos diários (" << formatSeconds(seconds) << ")\n";
}

// Probes the server, builds, then reports. The list of schemas has to be taken before the build,
// since afterwards new and old ones look alike.
int buildOnServer(const DatabaseArgs& database, const hostdb::demo::DemoOptions& options) {
    auto started = std::chrono::steady_clock::now();
    std::vector<std::string> before;
    std::string where;
    {
        // The probe lives in its own block, so it is gone before the build opens a connection.
        // Only the text in `where` and the list in `before` outlive it.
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
        // Declared inside the try so that unwinding destroys it before the handler runs; a session
        // still holding locks on the new tables would make DROP SCHEMA wait.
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

// All options are checked before either kind of database is touched. An option not given leaves
// the default of DemoOptions, except the year, which starts from kDemoClosedYear.
int run(const ParsedArgs& args) {
    hostdb::demo::DemoOptions options;
    options.firstYear = hostdb::demo::kDemoClosedYear;
    if (args.has("--ano")) {
        auto y = parseNumber<int>(args.value("--ano"));
        // Both ends are allowed: 2008 and 2098 pass, 2007 and 2099 do not. The null test comes
        // first because *y may not be read without a value.
        if (!y || *y < 2008 || *y > 2098)
            return usageError("--ano deve ser um ano entre 2008 e 2098");
        options.firstYear = *y;
    }
    if (args.has("--entries")) {
        auto n = parseNumber<int64_t>(args.value("--entries"));
        // 0 and anything from 2 up pass; 1 and negative numbers are refused.
        if (!n || *n < 0 || *n == 1)
            return usageError("--entries deve ser 0 ou um número inteiro >= 2");
        options.items = *n;
    }
    if (args.has("--seed")) {
        auto seed = parseNumber<uint64_t>(args.value("--seed"));
        if (!seed) return usageError("--seed deve ser um número inteiro >= 0");
        options.seed = *seed;
    }
    // The parser lets at most one plain argument through, as `positionals` below is 1, so reading
    // the first loses nothing.
    const std::string path = args.positional().empty() ? std::string() : args.positional()[0];
    DatabaseArgs database(args);
    // The server branch returns here, so the file checks below apply to SQLite only. An empty
    // CONNINFO still counts as --pg, because the flag and not the text is tested.
    if (database.pg) {
        if (!path.empty()) return usageError("informe um arquivo ou --pg, não os dois");
        if (auto p = database.problem()) return usageError(*p);
        return buildOnServer(database, options);
    }
    if (path.empty()) return usageError("informe o arquivo do banco de dados a criar");
    // Never mixes the demo into an existing database.
    if (std::filesystem::exists(path))
        return refuse("O arquivo " + path +
                      " já existe: o banco de demonstração só é criado num arquivo novo (apague-o"
                      " ou escolha outro nome)");
    if (auto p = outputPathProblem(path)) return refuse(*p);

    auto started = std::chrono::steady_clock::now();
    hostdb::demo::DemoSummary summary;
    // By this point the path is known not to have existed, which is what allows the handler to
    // delete it. The connection is destroyed by unwinding before the files are removed.
    try {
        hostdb::DatabaseLocation where;
        where.sqlitePath = path;
        auto connection = hostdb::openDatabase(where, true);
        summary = hostdb::demo::buildDemo(*connection, options);
    } catch (...) {
        // A failed run leaves no half-built database behind.
        for (const char* suffix : {"", "-wal", "-shm"}) {
            // The error_code form of remove does not throw for a file that cannot be deleted, so
            // the exception rethrown below stays the original one.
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
    Command c;
    c.name = "demo-db";
    c.usage = "demo-db (ARQUIVO | --pg CONEXAO) [--entries N] [--seed S] [--ano AAAA]";
    c.summary =
        "Cria um banco de demonstração: um arquivo SQLite novo (ou as tabelas num banco"
        " PostgreSQL vazio) com as empresas, o plano de contas, dois anos de lançamentos e duas"
        " apurações: a 1, fechada, do ano AAAA, e a 2, aberta, do ano seguinte.";
    c.positionals = 1;
    // There is no --db entry: the new file is the plain argument, and the parser refuses --db as
    // unknown.
    c.options = {
        pgOption(),
        {"--entries", "N",
         "Itens de lançamento nos dois anos (padrão 6000; 2500000 dá cerca de 1 milhão no ano"
         " fechado)."},
        {"--seed", "S", "Semente dos lançamentos (outro conjunto determinístico; padrão 1)."},
        {"--ano", "AAAA",
         "Ano da apuração fechada (padrão " + std::to_string(hostdb::demo::kDemoClosedYear) +
             ", servido pelos dois arquivos: ECD 9.00 a partir de 2020, ECF 0010 a partir de"
             " 2023)."},
    };
    c.details =
        "ARQUIVO: o banco SQLite a criar; não pode existir.\n\n"
        "Exemplo:\n"
        "  apuracao demo-db demo.db\n";
    c.run = run;
    return c;
}

}  // namespace cli
