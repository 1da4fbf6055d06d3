/*
 * Builds the data module that holds the module's connection, seeds its parameter list from the
 * deployment settings and loads the grid texts. The hook set in the constructor runs when
 * Database1 opens a connection of its own: it activates the role, sets the NLS parameters and then
 * selects the company found in the parameter list. Data_Base() hands that connection to the rest
 * of the module and needs the data module to exist.
 */
#include "module/DataModuleLibrary.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <charconv>
#include <cmath>

#include "hostdb/Errors.h"
#include "hostdb/routines/PkgKalvo.h"
#include "module/ModuleObjects.h"
#include "module/RolePassword.h"
#include "module/SessionParameters.h"

namespace module {

namespace {
QString gPastaExecutavel;  // empty: the host executable's folder

// "DEFAULT COMPANY" read as a number ("7" or "7.0"); 1 when missing or not a number.
int64_t empresaPadrao(const std::vector<std::string>& params) {
    std::string v = ValorParametro(params, "DEFAULT COMPANY");
    double d = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), d);
    // The number has to use up the whole text: "7.0" gives 7, while "7x" gives 1.
    if (v.empty() || ec != std::errc() || p != v.data() + v.size()) return 1;
    return std::llround(d);
}
}  // namespace

TDataModule_Library::TDataModule_Library(QObject* owner) : QObject(owner) {
    setObjectName("DataModule_Library");
    // The parameter list in force until DBSync replaces it: the deployment's own.
    std::string server = DeploymentSetting("KALVO_DATABASE", "database");
    if (!server.empty()) Database1.Params.push_back("SERVER NAME=" + server);
    Database1.Params.push_back("DEFAULT COMPANY=1");
    Database1.AfterConnect = [this](TDatabase& db) { Database1AfterConnect(db); };
}

QString TDataModule_Library::PastaExecutavel() {
    return gPastaExecutavel.isEmpty() ? QCoreApplication::applicationDirPath() : gPastaExecutavel;
}

void TDataModule_Library::DataModuleCreate() {
    // Grid and editor texts: "[section]" blocks in file order; the second one is used.
    QFile f(PastaExecutavel() + "/traducaodevexpress.ini");
    if (!f.exists() || !f.open(QIODevice::ReadOnly | QIODevice::Text)) return;
    QTextStream in(&f);
    int section = -1;
    // Reached only once the file has opened, so a missing file leaves the texts and the active
    // flag as they were.
    cxLocalizer.clear();
    while (!in.atEnd()) {
        QString line = in.readLine().trimmed();
        if (line.startsWith('[') && line.endsWith(']')) {
            ++section;
            continue;
        }
        int eq = line.indexOf('=');
        // A line that starts with '=' has no key and is skipped. The key is trimmed, but blanks
        // right after '=' stay in the text.
        if (section == 1 && eq > 0) cxLocalizer[line.left(eq).trimmed()] = line.mid(eq + 1);
    }
    cxLocalizerActive = true;
}

void TDataModule_Library::Database1AfterConnect(TDatabase& db) {
    hostdb::Connection& conn = db.Connection();
    // An unset or wrong password throws here, so neither later step runs and
    // TDatabase::Connection() drops the new connection.
    AtivaPapel(conn, "KALVO_USER", DeploymentSetting("KALVO_ROLE_PASSWORD", "role_password"));
    hostdb::routines::SET_NLS_PARAMETERS(conn);
    hostdb::routines::PkgKalvo::SET_EMPRESA(conn, empresaPadrao(db.Params));
}

void TDataModule_Library::SetEmpresa(int64_t empresa) {
    hostdb::routines::PkgKalvo::SET_EMPRESA(Data_Base(), empresa);
}

hostdb::Connection& Data_Base() {
    auto& m = Modulo();
    if (!m.DataModule_Library) throw hostdb::UsageError("Módulo não carregado");
    return m.DataModule_Library->Database1.Connection();
}

}  // namespace module
