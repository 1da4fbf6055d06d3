#include "CliSupport.h"
#include "Command.h"

#include <pwd.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include "hostdb/Query.h"
#include "hostdb/pg/PgConnection.h"
#include "hostdb/schema/Database.h"
#include "util/ArquivoGerado.h"
#include "util/Rotinas.h"

namespace cli {

int usageError(const std::string& command, const std::string& message, const std::string& usage) {
    std::cerr << "apuracao " << command << ": " << message << "\n" << usage;
    return kExitUsage;
}

int refuse(const std::string& message) {
    std::cerr << message << "\n";
    return kExitFailure;
}

std::optional<int64_t> wholeNumber(const std::string& text) {
    int64_t value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

const char* const kPgUsageNote =
    "--pg CONEXAO: texto de conexão do PostgreSQL (\"host=... dbname=... user=...\"; vazio"
    " usa PGHOST, PGPORT, PGDATABASE, PGUSER); a senha vem de PGPASSWORD ou do arquivo"
    " ~/.pgpass, nunca da linha de comando.\n";

bool DatabaseArgs::take(const std::string& option, const std::string& value) {
    if (option == "--db") {
        sqlitePath = value;
        return true;
    }
    if (option == "--pg") {
        pg = true;
        pgConnInfo = value;
        return true;
    }
    return false;
}

std::optional<std::string> DatabaseArgs::problem() const {
    if (pg && !sqlitePath.empty()) return std::string("informe --db ou --pg, não os dois");
    // The command line is visible to every user of the machine: refusing
    // teaches the safe way before the password is used.
    if (pg && hostdb::connInfoHasPassword(pgConnInfo))
        return std::string(
            "a senha não pode ir na linha de comando; use PGPASSWORD ou o arquivo ~/.pgpass");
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
    return hostdb::openDatabase(location(), create);
}

std::string currentUser(hostdb::Connection& c) {
    std::string user = util::UsuarioAtual(c);
    if (!user.empty()) return user;
    const char* os = std::getenv("USER");
    if (os && *os) return os;
    const passwd* pw = getpwuid(geteuid());
    return pw ? pw->pw_name : "";
}

std::optional<std::string> closedComputationRefusal(hostdb::Connection& c, int64_t computation) {
    hostdb::Query a(c,
                    "SELECT DATA_FECHAMENTO, USUARIO_FECHAMENTO FROM APURACAO_CONTABIL"
                    " WHERE ID_APURACAO_CONTABIL = :ID");
    a.bind("ID", computation).open();
    if (a.eof()) return "Apuração " + std::to_string(computation) + " não encontrada.";
    if (a.field("DATA_FECHAMENTO").isNull() || a.field("USUARIO_FECHAMENTO").isNull())
        return std::string(
            "Operação não permitida! Não existe apuração fechada no período informado.");
    return std::nullopt;
}

void storeGeneratedFile(hostdb::Connection& c, int64_t computation, const std::string& kind,
                        const std::string& path, bool stamp) {
    if (kind != "ECD" && kind != "ECF") throw std::invalid_argument("tipo de arquivo: " + kind);
    util::GravaArquivoGerado(
        c, computation, kind == "ECD" ? hostdb::StoredFileKind::Ecd : hostdb::StoredFileKind::Ecf,
        path, stamp ? std::optional<std::string>(currentUser(c)) : std::nullopt);
}

}  // namespace cli
