/*
 * Opens the company database, SQLite or PostgreSQL, and prepares the session that the host passes
 * on. A SQLite file that does not exist yet is created and filled with the demonstration company
 * before the user and the current company are set on the connection. The parameter rows are a
 * separate step, to be repeated before each handover.
 */
#include "HostSession.h"

#include <QFileInfo>

#include "hostdb/demo/DemoCompany.h"
#include "hostdb/routines/PkgKalvo.h"
#include "hostdb/schema/Database.h"

namespace host {

std::unique_ptr<HostSession> HostSession::open(const SessionOptions& options) {
    auto s = std::make_unique<HostSession>();
    s->options_ = options;
    hostdb::DatabaseLocation where;
    bool create = false;
    if (options.pg || !options.pgConnInfo.isEmpty()) {
        where.pg = true;
        where.pgConnInfo = options.pgConnInfo.toStdString();
    } else {
        where.sqlitePath = options.sqlitePath.toStdString();
        // Decided before the open, because afterwards the file may exist and no longer tell a
        // first run apart. On PostgreSQL it stays false, so no demonstration data is ever built
        // there.
        create = !QFileInfo::exists(options.sqlitePath);
    }
    s->connection_ = hostdb::openDatabase(where, create);
    if (create) {
        hostdb::demo::DemoOptions demo;
        demo.firstYear = hostdb::demo::kDemoClosedYear;
        hostdb::demo::buildDemo(*s->connection_, demo);
    }
    hostdb::Connection& c = *s->connection_;
    c.session().userName = options.user.toStdString();
    hostdb::routines::PkgKalvo::SET_EMPRESA(c, options.company);
    return s;
}

void HostSession::writeSessionParameters() {
    hostdb::Connection& c = *connection_;
    // The prefix is five characters long, matching the SUBSTR length. Old rows go first, so
    // repeated calls replace the parameters instead of piling them up.
    c.execute("DELETE FROM KALVO_SESSION WHERE SUBSTR(NAME, 1, 5) = '*BDE*'");
    const std::pair<const char*, QString> params[] = {
        {"LANGUAGE", options_.language},
        {"DEFAULT COMPANY", QString::number(options_.company)},
        {"USER NAME", options_.user},
    };
    // Incremented before use, so LANGUAGE gets 1, DEFAULT COMPANY 2 and USER NAME 3 in N_VALUE.
    int n = 0;
    for (const auto& [key, value] : params)
        c.execute(
            "INSERT INTO KALVO_SESSION (NAME, C_VALUE, N_VALUE) VALUES (:NAME, :VALOR, :N)",
            {{"NAME", std::string("*BDE*") + key}, {"VALOR", value.toStdString()}, {"N", ++n}});
}

QString HostSession::description() const {
    return !options_.pg && options_.pgConnInfo.isEmpty() ? options_.sqlitePath
                                                         : QStringLiteral("PostgreSQL");
}

}  // namespace host
