// apuracao-bench [--items N[,N]...] [--runs R] [--accounts A] [--branches B] [--cache DIR]
//                [--build-only] [--verbose] [--only KIND] [--keep] [--pg CONNINFO]
//
// For each size N: a synthetic database (the demo's companies with a larger
// chart, more branches and N journal items in the closed year), built once
// and kept in the cache folder; then, R times each, the ECD of the closed
// computation, its ECF, and the baseline: one query streaming the year's items
// with their entry and account, in the ECD's order, into a file of the same
// line shape; then what the user waits for: each file generated and stored
// in the computation, saving the computation while its ECD is stored, and
// exporting the stored ECD. Every run is a child process, so its peak resident memory is its
// own. Prints the median times, their ratio to the baseline, output sizes and
// the largest peak memory. With --pg the databases are PostgreSQL databases
// of that server (built with COPY), and the floor is the server's own
// stream of the same items: COPY (query) TO STDOUT into a file.
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <libpq-fe.h>

#include "computation/services/ArquivoGerado.h"
#include "hostdb/Query.h"
#include "hostdb/StoredFile.h"
#include "hostdb/demo/DemoCompany.h"
#include "hostdb/pg/PgConnection.h"
#include "hostdb/routines/LalurLacs.h"
#include "hostdb/routines/PkgApuracaoContabil.h"
#include "hostdb/schema/Database.h"
#include "sped/Decimal.h"
#include "sped/NumberFormat.h"
#include "sped/ecd/EcdGenerator.h"
#include "sped/ecf/EcfGenerator.h"
#include "util/Text.h"

namespace fs = std::filesystem;

namespace {

// Raised when the generated data change, so cached databases are rebuilt.
constexpr int kDataVersion = 3;
constexpr int64_t kComputation = 1;  // the demo's closed computation
constexpr int kFirstYear = 2022;

struct Settings {
    std::vector<int64_t> items = {100'000};
    int runs = 3;
    int accounts = 3000;
    int branches = 20;
    fs::path cache;
    bool buildOnly = false;
    bool verbose = false;  // every run's figures as it ends
    std::string only;      // one kind ("baseline", "ecd", "save" ...) alone (for a profiler)
    bool keep = false;     // the files of the last run stay in the cache folder
    bool pg = false;       // PostgreSQL databases on the server of `conninfo`
    std::string conninfo;  // key=value form; the password from PGPASSWORD or ~/.pgpass
};

int usage(const std::string& message) {
    std::cerr << "apuracao-bench: " << message << "\n"
              << "Usage: apuracao-bench [--items N[,N]...] [--runs R] [--accounts A]"
                 " [--branches B] [--cache DIR]\n"
                 "  --items    journal items of the closed year, e.g. 100000,1000000,4000000"
                 " (default 100000)\n"
                 "  --runs     runs of each generation; the median is shown (default 3)\n"
                 "  --accounts accounts of the chart (default 3000)\n"
                 "  --branches active branches besides the head office (default 20)\n"
                 "  --cache    folder of the databases (default ~/.cache/kalvo-bench)\n"
                 "  --build-only  builds the missing databases and stops\n"
                 "  --verbose  prints every run's figures as it ends\n"
                 "  --only     baseline, ecd, ecf, ecd+store, ecf+store, save, export or totais:"
                 " that run alone, e.g. under a profiler\n"
                 "  --keep     keeps the files of the last run in the cache's out folder\n"
                 "  --pg       PostgreSQL server (\"host=... port=... user=...\"; \"\" for the"
                 " PG* variables): one database per size is built there, and the runs are\n"
                 "             measured against COPY (query) TO STDOUT of the same items\n";
    return 2;
}

bool parseCount(const std::string& text, int64_t& out) {
    if (text.empty()) return false;
    int64_t v = 0;
    for (char c : text) {
        if (c == '_') continue;
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

// ---------------------------------------------------------------- child runs

struct Outcome {
    bool ok = false;
    double seconds = 0;
    double cpuSeconds = 0;  // user and system time of the whole child
    long peakKb = 0;
    std::string error;
};

// Runs `work` in a child process; the child reports its own timing of the
// work through a pipe, the parent takes its peak memory from wait4.
Outcome inChild(const std::function<void()>& work) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    std::cout.flush();
    std::cerr.flush();
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        close(fds[0]);
        std::string report;
        int code = 0;
        try {
            auto t0 = std::chrono::steady_clock::now();
            work();
            double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            report = "OK " + std::to_string(s);
        } catch (const std::exception& e) {
            report = std::string("ERR ") + e.what();
            code = 1;
        }
        ssize_t ignored = write(fds[1], report.data(), report.size());
        (void)ignored;
        close(fds[1]);
        _exit(code);
    }
    close(fds[1]);
    std::string report;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) report.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    Outcome o;
    o.peakKb = usage.ru_maxrss;
    o.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    if (report.rfind("OK ", 0) == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        o.ok = true;
        o.seconds = std::stod(report.substr(3));
    } else {
        o.error = report.rfind("ERR ", 0) == 0 ? report.substr(4) : "the run ended abnormally";
    }
    return o;
}

// ---------------------------------------------------------------- database

fs::path databasePath(const Settings& s, int64_t items) {
    return s.cache / ("bench-v" + std::to_string(kDataVersion) + "-a" + std::to_string(s.accounts) +
                      "-b" + std::to_string(s.branches) + "-n" + std::to_string(items) + ".db");
}

// The server database of one size (a name of letters, digits and '_').
std::string serverDatabase(const Settings& s, int64_t items) {
    return "kalvo_bench_v" + std::to_string(kDataVersion) + "_a" + std::to_string(s.accounts) +
           "_b" + std::to_string(s.branches) + "_n" + std::to_string(items);
}

// The caller's connection string pointed at another database (a later
// keyword wins over an earlier one).
std::string onDatabase(const Settings& s, const std::string& database) {
    return s.conninfo + (s.conninfo.empty() ? "" : " ") + "dbname=" + database;
}

void removeDatabase(const fs::path& p) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(p.string() + suffix, ec);
}

std::unique_ptr<hostdb::Connection> openExisting(const Settings& s, int64_t items) {
    if (s.pg) {
        hostdb::DatabaseLocation where;
        where.pgConnInfo = onDatabase(s, serverDatabase(s, items));
        where.pg = true;
        return hostdb::openDatabase(where, false);
    }
    return hostdb::openDatabase(hostdb::DatabaseLocation{databasePath(s, items).string(), {}},
                                false);
}

void fillDatabase(const Settings& s, hostdb::Connection& db, int64_t items) {
    hostdb::demo::DemoOptions options;
    options.items = items;
    options.seed = 1;
    options.firstYear = kFirstYear;
    options.accounts = s.accounts;
    options.branches = s.branches;
    options.closedYearOnly = true;
    hostdb::demo::buildDemo(db, options);
}

// On the server: built under a temporary name, renamed at the end.
void ensureServerDatabase(const Settings& s, int64_t items) {
    const std::string name = serverDatabase(s, items), building = name + "_building";
    bool exists = false;
    {
        hostdb::PgConnection admin(s.conninfo);
        exists = admin.scalar("SELECT COUNT(*) FROM pg_database WHERE datname = :N", {{"N", name}})
                     .asInt() > 0;
        if (!exists) {
            admin.executeScript("DROP DATABASE IF EXISTS " + building);
            admin.executeScript("CREATE DATABASE " + building);
        }
    }
    if (exists) {
        Outcome o = inChild([&] { openExisting(s, items); });
        if (!o.ok) throw std::runtime_error("opening " + name + " failed: " + o.error);
        return;
    }
    std::cout << "Building database " << name << " (" << items << " items)..." << std::endl;
    Outcome o = inChild([&] {
        hostdb::DatabaseLocation where;
        where.pgConnInfo = onDatabase(s, building);
        where.pg = true;
        auto db = hostdb::openDatabase(where, true);
        fillDatabase(s, *db, items);
        db->executeScript("ANALYZE");
    });
    hostdb::PgConnection admin(s.conninfo);
    if (!o.ok) {
        admin.executeScript("DROP DATABASE IF EXISTS " + building);
        throw std::runtime_error("building the database failed: " + o.error);
    }
    admin.executeScript("ALTER DATABASE " + building + " RENAME TO " + name);
    std::cout << "  built in " << o.seconds << " s, peak memory " << o.peakKb / 1024 << " MB"
              << std::endl;
}

// Builds the database once (in a child, so the parent stays small), under a
// temporary name renamed at the end: an interrupted build leaves nothing.
void ensureDatabase(const Settings& s, int64_t items) {
    if (s.pg) return ensureServerDatabase(s, items);
    fs::path path = databasePath(s, items);
    if (fs::exists(path)) {
        // A database of an older schema is brought up to date here, not in
        // the first timed run.
        Outcome o = inChild([&] { openExisting(s, items); });
        if (!o.ok) throw std::runtime_error("opening " + path.string() + " failed: " + o.error);
        return;
    }
    fs::create_directories(s.cache);
    fs::path tmp = path.string() + ".building";
    removeDatabase(tmp);
    std::cout << "Building " << path.string() << " (" << items << " items)..." << std::endl;
    Outcome o = inChild([&] {
        auto db = hostdb::openDatabase(hostdb::DatabaseLocation{tmp.string(), {}}, true);
        fillDatabase(s, *db, items);
        db->executeScript("PRAGMA wal_checkpoint(TRUNCATE); ANALYZE;");
    });
    if (!o.ok) {
        removeDatabase(tmp);
        throw std::runtime_error("building the database failed: " + o.error);
    }
    fs::rename(tmp, path);
    std::error_code ec;
    for (const char* suffix : {"-wal", "-shm"}) fs::remove(tmp.string() + suffix, ec);
    std::cout << "  built in " << o.seconds << " s, " << fs::file_size(path) / 1'000'000
              << " MB, peak memory " << o.peakKb / 1024 << " MB" << std::endl;
}

// ---------------------------------------------------------------- the runs

// The least any ECD must do: the items of the year with their entry and
// account, in the file's order, written as I200 and I250 lines.
const char* const kItemsInFileOrder =
    "SELECT L.ID_LANCAMENTO_CONTABIL, L.DATA, L.VALOR, C.CLASSIFICACAO,"
    " I.CODIGO_OBJETO_CUSTO, I.VALOR, I.TIPO, H.CODIGO_HISTORICO"
    " FROM LANCAMENTO_CONTABIL L"
    " JOIN ITEM_LANCAMENTO_CONTABIL I"
    "  ON I.ID_LANCAMENTO_CONTABIL = L.ID_LANCAMENTO_CONTABIL"
    " JOIN CONTA_CONTABIL C ON C.CODIGO_CONTA_CONTABIL = I.CODIGO_CONTA_CONTABIL"
    " LEFT JOIN HISTORICO H ON H.ID_HISTORICO = L.ID_HISTORICO"
    " WHERE L.CODIGO_EMPRESA = :E AND L.DATA >= :S AND L.DATA < :F1"
    " ORDER BY L.DATA, L.DOCUMENTO, L.ID_LANCAMENTO_CONTABIL";

struct Period {
    int64_t company;
    hostdb::Date start, end;
};

Period closedPeriod(hostdb::Connection& c) {
    hostdb::Query period(c,
                         "SELECT CODIGO_EMPRESA, DATA_INICIAL, DATA_FINAL FROM APURACAO_CONTABIL"
                         " WHERE ID_APURACAO_CONTABIL = :ID");
    period.bind("ID", kComputation).open();
    return {period.field(0).asInt(), period.field(1).asDate(), period.field(2).asDate()};
}

// The server's own floor: COPY of the same items in the same order, as
// `psql \copy (SELECT ...) TO file` does, straight into a file.
void copyFloor(hostdb::Connection& c, const std::string& out) {
    auto* pg = dynamic_cast<hostdb::PgConnection*>(&c);
    if (!pg) throw std::runtime_error("the COPY floor needs a PostgreSQL database");
    const Period p = closedPeriod(c);
    // COPY takes no parameters: the values are ours (a number and two dates).
    std::string sql = kItemsInFileOrder;
    auto put = [&](const std::string& name, const std::string& literal) {
        sql.replace(sql.find(name), name.size(), literal);
    };
    put(":E", std::to_string(p.company));
    put(":S", "DATE '" + p.start.toIso() + "'");
    put(":F1", "DATE '" + p.end.addDays(1).toIso() + "'");
    pg->settle();
    PGconn* conn = pg->handle();
    PGresult* r = PQexec(conn, ("COPY (" + sql + ") TO STDOUT").c_str());
    const bool started = PQresultStatus(r) == PGRES_COPY_OUT;
    PQclear(r);
    if (!started) throw std::runtime_error(std::string("COPY failed: ") + PQerrorMessage(conn));
    std::FILE* f = std::fopen(out.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot create " + out);
    char* row = nullptr;
    int n = 0;
    bool written = true;
    while ((n = PQgetCopyData(conn, &row, 0)) > 0) {
        written = written && std::fwrite(row, 1, size_t(n), f) == size_t(n);
        PQfreemem(row);
    }
    while ((r = PQgetResult(conn))) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK) written = false;
        PQclear(r);
    }
    if (std::fclose(f) != 0 || !written || n == -2)
        throw std::runtime_error("COPY to " + out + " failed");
}

void baseline(hostdb::Connection& c, const std::string& out) {
    const Period p = closedPeriod(c);
    hostdb::Query q(c, kItemsInFileOrder);
    q.bind("E", p.company).bind("S", p.start).bind("F1", p.end.addDays(1));
    std::FILE* f = std::fopen(out.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot create " + out);
    std::string buf;
    buf.reserve(1 << 20);
    auto flush = [&] {
        if (std::fwrite(buf.data(), 1, buf.size(), f) != buf.size())
            throw std::runtime_error("write failed");
        buf.clear();
    };
    auto amount = [](const hostdb::Value& v) {
        return v.isNull() ? std::string("0")
                          : sped::formatGeneral(sped::Decimal::fromDouble(v.asDouble()));
    };
    int64_t entry = -1;
    for (q.open(); !q.eof(); q.next()) {
        int64_t id = q.field(0).asInt();
        if (id != entry) {
            entry = id;
            buf += "|I200|" + std::to_string(id) + "|" + q.field(1).asDate().toDDMMYYYY() + "|" +
                   amount(q.field(2)) + "|N| |\r\n";
        }
        buf += "|I250|" + q.field(3).asString() + "|" + q.field(4).asString() + "|" +
               amount(q.field(5)) + "|" + q.field(6).asString() + "||" + q.field(7).asString() +
               "| ||\r\n";
        if (buf.size() >= (1 << 20)) flush();
    }
    flush();
    if (std::fclose(f) != 0) throw std::runtime_error("write failed");
}

// The branch codes the ECD dialog lists for the company: head office and
// active own branches.
std::vector<std::string> branchLines(hostdb::Connection& c, int64_t company) {
    std::vector<std::string> lines = {"0"};
    hostdb::Query q(c,
                    "SELECT CODIGO_FILIAL FROM FILIAL WHERE CODIGO_EMPRESA = :E AND ATIVO = 1"
                    " AND COLIGADA = 0 ORDER BY CODIGO_FILIAL");
    q.bind("E", company);
    for (q.open(); !q.eof(); q.next()) lines.push_back(q.field(0).asString());
    return lines;
}

// The file kept in the computation with its stamp, as `apuracao ecd` and
// `apuracao ecf` do: passed to the generator, which stores the completed file
// before it takes its final name (beside its read-back check).
using Store = std::function<void(const std::string&)>;

Store storeAs(hostdb::Connection& c, hostdb::StoredFileKind kind) {
    return [&c, kind](const std::string& completed) {
        computation::services::guardaArquivoGerado(c, kComputation, kind, completed, "BENCH");
    };
}

void generateEcd(hostdb::Connection& c, const std::string& out, const Store& store) {
    hostdb::Query a(c,
                    "SELECT CODIGO_EMPRESA, DATA_INICIAL, DATA_FINAL FROM APURACAO_CONTABIL"
                    " WHERE ID_APURACAO_CONTABIL = :ID");
    a.bind("ID", kComputation).open();
    sped::ecd::EcdOptions o;
    o.company = a.field(0).asInt();
    o.start = a.field(1).asDate();
    o.end = a.field(2).asDate();
    a.close();
    o.branchLines = branchLines(c, o.company);
    o.order.assign(1, '1');  // "Ordem" 1
    o.computationId = kComputation;
    o.fileName = out;
    auto version = hostdb::routines::PkgApuracaoContabil::BuscaVersaoECD(c, *o.start);
    if (!version) throw std::runtime_error("no ECD layout for the period");
    o.layout = *version;
    auto result = sped::ecd::generateEcd(c, o, {}, store);
    if (!result.totalsReplaced) throw std::runtime_error(result.message);
}

void generateEcf(hostdb::Connection& c, const std::string& out, const Store& store) {
    int64_t company = c.scalar(
                           "SELECT CODIGO_EMPRESA FROM APURACAO_CONTABIL"
                           " WHERE ID_APURACAO_CONTABIL = :ID",
                           {{"ID", kComputation}})
                          .asInt();
    sped::ecf::generateEcf(c, {company, kComputation, out, "0010"}, {}, store);
}

void ecd(hostdb::Connection& c, const std::string& out) {
    generateEcd(c, out, {});
}
void ecf(hostdb::Connection& c, const std::string& out) {
    generateEcf(c, out, {});
}

// What the user waits for: the generation and the file kept in the
// computation.
void ecdStored(hostdb::Connection& c, const std::string& out) {
    generateEcd(c, out, storeAs(c, hostdb::StoredFileKind::Ecd));
}

void ecfStored(hostdb::Connection& c, const std::string& out) {
    generateEcf(c, out, storeAs(c, hostdb::StoredFileKind::Ecf));
}

// Saving the computation (the detail window's "Grava": one small column of
// its row) while its ECD is stored.
void save(hostdb::Connection& c, const std::string&) {
    if (!hostdb::hasStoredFile(c, kComputation, hostdb::StoredFileKind::Ecd))
        throw std::runtime_error("no ECD stored yet (run ecd+store first)");
    hostdb::TransactionScope t(c);
    // The column keeps its value: the row is written all the same, and the
    // next ECF of the book stays the file the other rounds wrote.
    c.execute(
        "UPDATE APURACAO_CONTABIL SET ECF_NUM_REC = ECF_NUM_REC WHERE ID_APURACAO_CONTABIL = :ID",
        {{"ID", kComputation}});
    t.commit();
}

// The stored ECD written back to a file ("Exportar").
void exportEcd(hostdb::Connection& c, const std::string& out) {
    if (!hostdb::exportStoredFile(c, kComputation, hostdb::StoredFileKind::Ecd, out))
        throw std::runtime_error("no ECD stored yet (run ecd+store first)");
}

// "Atualiza Totais" of the LALUR and of the LACS for the closed year (one
// period each): the book movements of the period and the automatic lines.
void totals(hostdb::Connection& c, const std::string&) {
    const Period p = closedPeriod(c);
    namespace ll = hostdb::routines::LalurLacs;
    ll::AtualizaTotalizadoresLaLur(c, p.company, p.start, p.end, kComputation);
    ll::AtualizaTotalizadoresLacs(c, p.company, p.start, p.end, kComputation);
}

struct Kind {
    std::string name;
    void (*run)(hostdb::Connection&, const std::string&);
};

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Figures {
    std::vector<double> seconds, cpu;
    long peakKb = 0;
    uintmax_t bytes = 0;
    std::string error;
};

// ---------------------------------------------------------------- machine

std::string firstMatch(const char* file, const std::string& key) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0) {
            auto colon = line.find(':');
            std::string v = colon == std::string::npos ? line : line.substr(colon + 1);
            v.erase(0, v.find_first_not_of(" \t"));
            return v;
        }
    return "?";
}

std::string fmt(double v, int decimals) {
    char b[64];
    std::snprintf(b, sizeof b, "%.*f", decimals, v);
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    Settings s;
    const char* home = std::getenv("HOME");
    s.cache = fs::path(home ? home : "/tmp") / ".cache" / "kalvo-bench";
    std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-h" || a == "--help") return usage("times the ECD and ECF generators");
        if (a == "--build-only" || a == "--verbose" || a == "--keep") {
            (a == "--verbose" ? s.verbose : a == "--keep" ? s.keep : s.buildOnly) = true;
            continue;
        }
        if (i + 1 >= args.size()) return usage(a + " needs a value");
        const std::string& v = args[++i];
        int64_t n = 0;
        if (a == "--items") {
            s.items.clear();
            std::stringstream list(v);
            for (std::string part; std::getline(list, part, ',');) {
                if (!parseCount(part, n) || n < 2) return usage("--items takes counts >= 2");
                s.items.push_back(n);
            }
        } else if (a == "--runs" || a == "--accounts" || a == "--branches") {
            if (!parseCount(v, n) || n < 1 || n > 100'000) return usage(a + " takes a count");
            (a == "--runs" ? s.runs : a == "--accounts" ? s.accounts : s.branches) = int(n);
        } else if (a == "--cache") {
            s.cache = v;
        } else if (a == "--pg") {
            if (v.rfind("postgres", 0) == 0)
                return usage("--pg takes the key=value form (host=... port=... user=...)");
            if (hostdb::connInfoHasPassword(v))
                return usage("--pg: the password comes from PGPASSWORD or ~/.pgpass");
            s.pg = true;
            s.conninfo = v;
        } else if (a == "--only") {
            if (v != "baseline" && v != "ecd" && v != "ecf" && v != "ecd+store" &&
                v != "ecf+store" && v != "save" && v != "export" && v != "copy" && v != "totais")
                return usage(
                    "--only takes baseline, copy, ecd, ecf, ecd+store, ecf+store, save, export"
                    " or totais");
            s.only = v;
        } else {
            return usage("unknown option " + a);
        }
    }
    if (s.branches < 2) return usage("--branches must be at least 2");

    // In this order in every round: the ECF and the save come right after an
    // ECD was stored.
    std::vector<Kind> kinds = {{"baseline", baseline}, {"ECD 9.00", ecd}};
    if (s.pg) kinds.insert(kinds.begin(), {"COPY floor", copyFloor});
    kinds.push_back({"ECF 0010", ecf});
    kinds.push_back({"ecd+store", ecdStored});
    kinds.push_back({"ecf+store", ecfStored});
    kinds.push_back({"save", save});
    kinds.push_back({"export ECD", exportEcd});
    kinds.push_back({"totais LALUR+LACS", totals});
    if (!s.only.empty())
        kinds.erase(std::remove_if(kinds.begin(), kinds.end(),
                                   [&](const Kind& k) {
                                       return util::lower(k.name.substr(0, k.name.find(' '))) !=
                                              s.only;
                                   }),
                    kinds.end());

    std::cout << "Machine: " << sysconf(_SC_NPROCESSORS_ONLN) << " cores, "
              << firstMatch("/proc/meminfo", "MemTotal") << ", "
              << firstMatch("/proc/cpuinfo", "model name") << "\n"
              << "Chart of about " << s.accounts << " accounts, " << s.branches
              << " branches and the head office; median of " << s.runs << " run(s)\n";
    if (s.pg) {
        hostdb::PgConnection server(s.conninfo);
        std::cout << "PostgreSQL " << server.scalar("SHOW server_version").asString() << " ("
                  << server.safeConnInfo() << "); ratios to the COPY floor\n";
    }
    int failures = 0;
    std::vector<std::string> table;
    for (int64_t items : s.items) {
        try {
            ensureDatabase(s, items);
        } catch (const std::exception& e) {
            std::cerr << "apuracao-bench: " << e.what() << "\n";
            return 1;
        }
        if (s.buildOnly) continue;
        fs::path outDir = s.cache / "out";
        fs::create_directories(outDir);
        std::map<std::string, Figures> figures;
        // Interleaved, so a busy moment of the machine spreads over all kinds.
        for (int r = 0; r < s.runs; ++r) {
            for (const Kind& k : kinds) {
                Figures& f = figures[k.name];
                if (!f.error.empty()) continue;
                std::string name = k.name.substr(0, k.name.find(' '));
                if (name == "export") name = "export-ECD";
                std::string out = (outDir / (name + "-" + std::to_string(items) + ".txt")).string();
                Outcome o = inChild([&] {
                    auto c = openExisting(s, items);
                    k.run(*c, out);
                });
                f.peakKb = std::max(f.peakKb, o.peakKb);
                if (!o.ok) {
                    f.error = o.error;
                    ++failures;
                    continue;
                }
                if (s.verbose)
                    std::cout << "  " << items << " " << k.name << " run " << r + 1 << ": "
                              << fmt(o.seconds, 2) << " s, cpu " << fmt(o.cpuSeconds, 2)
                              << " s, peak " << fmt(double(o.peakKb) / 1024, 1) << " MB"
                              << std::endl;
                f.seconds.push_back(o.seconds);
                f.cpu.push_back(o.cpuSeconds);
                std::error_code ec;
                f.bytes = fs::file_size(out, ec);
                if (ec) f.bytes = 0;
                if (!s.keep || r + 1 < s.runs) fs::remove(out, ec);
                // What a run wrote reaches the disk before the next one starts,
                // so none pays for another's write-back.
                ::sync();
            }
        }
        const std::string floor = s.pg ? "COPY floor" : "baseline";
        double base = median(figures[floor].seconds);
        double baseCpu = median(figures[floor].cpu);
        auto row = [&](const std::string& name) {
            const Figures& f = figures[name];
            std::string line = std::to_string(items);
            line.resize(10, ' ');
            line += name;
            line.resize(20, ' ');
            if (!f.error.empty()) return line + "failed: " + f.error;
            double t = median(f.seconds), cpu = median(f.cpu);
            std::string cols[] = {fmt(t, 3),
                                  base > 0 ? fmt(t / base, 2) : "-",
                                  fmt(cpu, 2),
                                  baseCpu > 0 ? fmt(cpu / baseCpu, 2) : "-",
                                  fmt(double(f.bytes) / 1e6, 1),
                                  fmt(double(f.peakKb) / 1024, 1)};
            const size_t widths[] = {9, 9, 9, 9, 12, 11};
            for (size_t i = 0; i < 6; ++i) {
                std::string c = cols[i];
                if (c.size() < widths[i]) c.insert(0, widths[i] - c.size(), ' ');
                line += c;
            }
            return line;
        };
        for (const Kind& k : kinds) table.push_back(row(k.name));
        std::cout << "Done: " << items << " items\n";
    }
    // Wall time of the generation itself; CPU time of the whole child (less
    // sensitive to a busy machine); ratios to the baseline's medians.
    std::cout << "\nitems     run          wall (s)   x base  cpu (s)   x base output (MB)"
                 "  peak (MB)\n";
    for (const auto& line : table) std::cout << line << "\n";
    return failures ? 1 : 0;
}
