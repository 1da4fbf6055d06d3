/*
 * Checks what the user typed, opens the database it names, and reports progress and results in
 * Portuguese. Checks hand back an optional text: a value is the reason to refuse, in words ready
 * to print, and an empty one means go ahead. Refusals and progress go to stderr, the summary of a
 * written file to stdout, so redirecting the output keeps them apart. Database arguments are
 * judged first on their own, then against the disk, and only then is a connection opened.
 */
#include "CliSupport.h"

#include "Command.h"
#include "computation/services/ApuracaoFechada.h"
#include "computation/services/ArquivoGerado.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "hostdb/Query.h"
#include "hostdb/pg/PgConnection.h"
#include "hostdb/schema/Database.h"
#include "util/ArquivoGerado.h"
#include "util/Rotinas.h"

namespace cli {

const char* const kExitStatusHelp =
    "Códigos de saída: 0 concluído; 1 recusado ou falhou (a mensagem diz por quê);"
    " 2 erro de uso (opção que falta, sobra ou tem valor inválido).\n";

// The --help entry is added by hand, so it shows even for a command with no options, then without
// the "Opções:" heading.
std::string Command::help() const {
    std::string text = "Uso: apuracao " + usage + "\n\n" + summary + "\n";
    if (!options.empty()) text += "\nOpções:\n" + OptionParser(options, positionals).describe();
    text += "  --help\n      Mostra esta ajuda.\n";
    if (!details.empty()) text += "\n" + details;
    return text + "\n" + kExitStatusHelp;
}

// Returns the exit status, so a caller can print and leave in one statement.
int usageError(const std::string& command, const std::string& message) {
    std::cerr << "apuracao " << command << ": " << message << "\n"
              << "Veja as opções com: apuracao " << command << " --help\n";
    return kExitUsage;
}

int refuse(const std::string& message) {
    std::cerr << message << "\n";
    return kExitFailure;
}

std::optional<int64_t> wholeNumber(const std::string& text) {
    int64_t value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number: "12x" stops before the end, and empty text, a leading
    // space or "+", or a value beyond 64 bits fails too. "-5" is accepted, so a caller that needs
    // a positive number checks that itself.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

const char* const kPgUsageNote =
    "Banco PostgreSQL: texto de conexão (\"host=... dbname=... user=...\"; vazio \"\""
    " usa PGHOST, PGPORT, PGDATABASE, PGUSER). A senha vem de PGPASSWORD ou do arquivo"
    " ~/.pgpass, nunca da linha de comando.";

// Tests run from the path to its folder, and the first that fails gives the text. Nothing is
// created or opened, and an existing file is no problem here.
std::optional<std::string> outputPathProblem(const std::string& path) {
    namespace fs = std::filesystem;
    if (path.empty()) return std::string("Informe o arquivo de saída");
    std::error_code ec;
    if (fs::is_directory(path, ec))
        return "A saída " + path + " é uma pasta: informe o nome do arquivo (ex.: " +
               (fs::path(path) / "ARQUIVO.txt").string() + ")";
    fs::path folder = fs::path(path).parent_path();
    // A bare name such as "saida.txt" has no parent path; it means the current folder.
    if (folder.empty()) folder = ".";
    auto status = fs::status(folder, ec);
    if (!fs::exists(status)) return "A pasta " + folder.string() + " (de " + path + ") não existe";
    if (!fs::is_directory(status))
        return "O caminho " + folder.string() + " (de " + path + ") não é uma pasta";
    // Creating an entry in a folder takes both write and search permission on it.
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        return "Sem permissão para gravar na pasta " + folder.string() + " (de " + path + ")";
    return std::nullopt;
}

namespace {
// The steady clock doesn't jump when the system time is changed; only differences between two
// readings mean anything.
long long nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

// With stderr redirected to a file or pipe, no progress is written at all.
ProgressLine::ProgressLine(std::string label)
    : label_(std::move(label)), terminal_(isatty(fileno(stderr)) != 0) {}

void ProgressLine::show(int64_t records) {
    // Counts only grow: a late, smaller figure from another stage is not shown.
    if (!terminal_ || records <= lastShown_) return;
    long long now = nowMs();
    // The first figure shows at once, later ones at most every 200 ms. A skipped figure leaves
    // lastShown_ alone: after 1000 at 0 ms, 1500 at 100 ms is dropped and 1600 at 200 ms is shown.
    if (open_ && now - lastTime_ < 200) return;
    lastTime_ = now;
    lastShown_ = records;
    open_ = true;
    // The carriage return overwrites the same line; as counts grow, the new text is never shorter
    // and leaves no old digits behind.
    std::cerr << "\r" << label_ << records << std::flush;
}

// Ends the progress line so the next message starts on its own; without an open line it prints
// nothing, so a repeated call is harmless.
void ProgressLine::finish() {
    if (open_) std::cerr << "\n";
    open_ = false;
}

// Counts line feeds, so a last line without one is not counted; a file that can't be opened gives
// 0.
int64_t countLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> block(1 << 16);
    int64_t lines = 0;
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        // The last read is usually short: 70000 bytes come as 65536 and 4464. Counting up to
        // gcount() takes in that tail and leaves out the previous block's leftovers.
        lines += std::count(block.data(), block.data() + in.gcount(), '\n');
    }
    return lines;
}

// One decimal with a decimal comma: 12.34 gives "12,3 s".
std::string formatSeconds(double seconds) {
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(1);
    out << seconds;
    std::string text = out.str();
    std::replace(text.begin(), text.end(), '.', ',');
    return text + " s";
}

void reportWrittenFile(const std::string& path, int64_t lines, double seconds) {
    std::error_code ec;
    auto bytes = std::filesystem::file_size(path, ec);
    std::cout << "Arquivo " << path << ": " << lines << " linhas, " << (ec ? 0 : bytes)
              << " bytes, " << formatSeconds(seconds) << "\n";
}

OptionEntry dbOption() {
    return {"--db", "ARQUIVO",
            "Banco de dados SQLite (arquivo criado por `apuracao demo-db` ou pelo sistema)."};
}

OptionEntry pgOption() {
    return {"--pg", "CONEXAO", kPgUsageNote};
}

OptionEntry computationOption() {
    return {"--apuracao", "ID",
            "Número da apuração (ID_APURACAO_CONTABIL); ela precisa estar fechada.", true};
}

// The flag is kept apart from the text because --pg "" is a valid choice that leaves the
// connection to the PG* variables.
DatabaseArgs::DatabaseArgs(const ParsedArgs& args) {
    sqlitePath = args.value("--db");
    if (args.has("--pg")) {
        pg = true;
        pgConnInfo = args.value("--pg");
    }
}

std::optional<std::string> DatabaseArgs::problem() const {
    if (pg && !sqlitePath.empty()) return std::string("informe --db ou --pg, não os dois");
    if (!pg && sqlitePath.empty())
        return std::string("informe o banco de dados: --db ARQUIVO ou --pg CONEXAO");
    // The command line is visible to every user of the machine: refusing
    // teaches the safe way before the password is used.
    if (pg && hostdb::connInfoHasPassword(pgConnInfo))
        return std::string(
            "a senha não pode ir na linha de comando; use PGPASSWORD ou o arquivo ~/.pgpass");
    return std::nullopt;
}

// Only a SQLite path can be looked up on disk; for a server, the connection attempt itself tells.
std::optional<std::string> DatabaseArgs::missing() const {
    if (pg) return std::nullopt;
    std::error_code ec;
    auto status = std::filesystem::status(sqlitePath, ec);
    if (!std::filesystem::exists(status)) return "O banco de dados " + sqlitePath + " não existe";
    if (std::filesystem::is_directory(status))
        return "O banco de dados " + sqlitePath + " é uma pasta, não um arquivo";
    return std::nullopt;
}

hostdb::DatabaseLocation DatabaseArgs::location() const {
    hostdb::DatabaseLocation where;
    if (pg) {
        where.pg = true;
        where.pgConnInfo = pgConnInfo;
    } else {
        where.sqlitePath = sqlitePath;
    }
    return where;
}

std::unique_ptr<hostdb::Connection> DatabaseArgs::open(bool create) const {
    if (auto p = problem()) throw std::invalid_argument(*p);
    // A database about to be created has no file yet, so that check applies only to opening an
    // existing one.
    if (!create)
        if (auto p = missing()) throw std::invalid_argument(*p);
    return hostdb::openDatabase(location(), create);
}

// The first name found wins: the one the database connection gives, then USER, then the account of
// the effective user id; empty if none is known.
std::string currentUser(hostdb::Connection& c) {
    std::string user = util::UsuarioAtual(c);
    if (!user.empty()) return user;
    const char* os = std::getenv("USER");
    if (os && *os) return os;
    const passwd* pw = getpwuid(geteuid());
    return pw ? pw->pw_name : "";
}

// Only a closed computation passes; an unknown number and an open one get different texts, since
// the user can close the latter and try again.
std::optional<std::string> closedComputationRefusal(hostdb::Connection& c, int64_t computation) {
    using computation::services::SituacaoApuracao;
    switch (computation::services::situacaoApuracao(c, computation)) {
        case SituacaoApuracao::Inexistente:
            return "Apuração " + std::to_string(computation) + " não encontrada.";
        case SituacaoApuracao::Aberta:
            return std::string("Operação não permitida! A apuração " + std::to_string(computation) +
                               " está aberta: feche-a antes de gerar o arquivo (no sistema,"
                               " aba \"Fechamento\" da apuração, botão \"Fechar\").");
        case SituacaoApuracao::Fechada:
            break;
    }
    return std::nullopt;
}

void storeGeneratedFile(hostdb::Connection& c, int64_t computation, hostdb::StoredFileKind kind,
                        const std::string& path) {
    computation::services::guardaArquivoGerado(c, computation, kind, path, currentUser(c));
}

}  // namespace cli
