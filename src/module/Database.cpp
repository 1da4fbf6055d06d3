/*
 * Gives the module its connection: either the host's, which is borrowed and not freed here, or one
 * opened on demand and owned. Connection() prefers the attached handle, then an own connection
 * already open, and otherwise opens one from Params and runs AfterConnect on it. The lower half
 * looks up deployment settings, first in the environment and then in a key=value file.
 */
#include "module/Database.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "hostdb/Errors.h"
#include "hostdb/schema/Database.h"
#include "module/SessionParameters.h"

namespace module {

void TDatabase::Attach(hostdb::Connection* handle) {
    // Attaching closes an own connection, so at most one of the two pointers is set.
    own_.reset();
    attached_ = handle;
}

void TDatabase::Detach() {
    attached_ = nullptr;
}

void TDatabase::Close() {
    attached_ = nullptr;
    own_.reset();
}

hostdb::Connection& TDatabase::Connection() {
    if (attached_) return *attached_;
    if (!own_) {
        std::string server = ValorParametro(Params, "SERVER NAME");
        if (server.empty())
            throw hostdb::UsageError(
                "Banco de dados não configurado: informe o parâmetro SERVER NAME ou "
                "KALVO_DATABASE.");
        hostdb::DatabaseLocation where;
        if (server.find('=') != std::string::npos)
            where.pgConnInfo = server;  // "host=... dbname=..."
        else
            where.sqlitePath = server;
        // own_ is set before the hook runs, because the data module's hook calls Connection()
        // again and would otherwise open another one.
        own_ = hostdb::openDatabase(where);
        try {
            if (AfterConnect) AfterConnect(*this);
        } catch (...) {
            own_.reset();  // a failed connect leaves nothing half-open
            throw;
        }
    }
    return *own_;
}

namespace {
std::string settingsFile() {
    if (const char* f = std::getenv("KALVO_SETTINGS")) return f;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"))
        return std::string(x) + "/kalvo/apuracao.ini";
    if (const char* h = std::getenv("HOME")) return std::string(h) + "/.config/kalvo/apuracao.ini";
    return {};
}
}  // namespace

std::string DeploymentSetting(const std::string& envName, const std::string& fileKey) {
    // A variable set to an empty string counts as unset and falls through to the file.
    if (const char* v = std::getenv(envName.c_str()); v && *v) return v;
    std::string path = settingsFile();
    if (path.empty()) return {};
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string k = line.substr(0, eq);
        while (!k.empty() && k.back() == ' ') k.pop_back();
        // The first matching line wins. Blanks around '=' are dropped, so "database = x.db" gives
        // "x.db", but a blank in front of the key stops it from matching.
        if (k == fileKey) {
            // A secret kept in a file other users can read is no secret: refused.
            struct stat st {};
            // 077 masks the group and other bits: mode 0640 is refused, 0600 passes.
            if (fileKey.find("password") != std::string::npos && ::stat(path.c_str(), &st) == 0 &&
                (st.st_mode & 077) != 0)
                throw hostdb::DatabaseError(
                    "O arquivo de configuração " + path + " guarda a senha (" + fileKey +
                        ") e pode ser lido por outros usuários; restrinja-o ao dono (chmod 600 " +
                        path + ").",
                    "ROLE");
            std::string v = line.substr(eq + 1);
            while (!v.empty() && v.front() == ' ') v.erase(0, 1);
            return v;
        }
    }
    return {};
}

}  // namespace module
