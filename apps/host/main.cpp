// kalvo-host: the stand-in host ERP. Opens the company database, hands the
// session parameters over, loads the module and opens its window.
#include <dlfcn.h>

#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>

#include "HostSession.h"
#include "hostdb/pg/PgConnection.h"

namespace {

using DBSyncFn = void (*)(void*, void*, void*);
using ExFn = void (*)(void*, uintptr_t);
using LibExitFn = void (*)();

QString modulePath(const QString& exeDir) {
    if (const char* p = std::getenv("KALVO_MODULE")) return QString::fromLocal8Bit(p);
    for (const QString& candidate :
         {exeDir + "/libApuracaoContabil.so", exeDir + "/../../src/module/libApuracaoContabil.so",
          exeDir + "/../lib/libApuracaoContabil.so", QStringLiteral(KALVO_MODULE_BUILD_PATH)})
        if (QFileInfo::exists(candidate)) return QFileInfo(candidate).absoluteFilePath();
    return QStringLiteral(KALVO_MODULE_BUILD_PATH);
}

bool hasDisplay() {
    const char* qpa = std::getenv("QT_QPA_PLATFORM");
    return (qpa && *qpa) || std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char** argv) {
    if (!hasDisplay()) {
        std::fprintf(stderr,
                     "kalvo-host: não há tela disponível (DISPLAY não definido).\n"
                     "Execute sob Xvfb: xvfb-run -a %s [opções]\n",
                     argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("kalvo");
    QCommandLineParser cli;
    cli.setApplicationDescription("Host de demonstração do módulo Apuração Contábil");
    cli.addHelpOption();
    QCommandLineOption dbOpt(
        "db", "Arquivo do banco SQLite (criado com a empresa de demonstração se não existir).",
        "FILE");
    QCommandLineOption pgOpt("pg", "Conexão PostgreSQL (ou as variáveis PG* do ambiente).",
                             "CONNINFO");
    QCommandLineOption langOpt("language", "Idioma: 1 português, 2 espanhol, 3 inglês.", "N", "1");
    QCommandLineOption companyOpt("company", "Empresa corrente da sessão.", "N", "1");
    QCommandLineOption userOpt("user", "Usuário da sessão.", "NAME", "CONTADOR");
    QCommandLineOption modelessOpt("modeless", "Abre a janela do módulo sem modo exclusivo.");
    cli.addOptions({dbOpt, pgOpt, langOpt, companyOpt, userOpt, modelessOpt});
    cli.process(app);

    // Qt's own texts (Yes/No, file dialogs, key names) in the session's language;
    // the module switches them again when the host hands the language over.
    QTranslator qtTexts;
    const int language = cli.value(langOpt).toInt();
    if (language != 3 && qtTexts.load(language == 2 ? "qtbase_es" : "qtbase_pt_BR",
                                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    host::SessionOptions opts;
    opts.language = cli.value(langOpt);
    opts.company = cli.value(companyOpt).toLongLong();
    opts.user = cli.value(userOpt);
    if (cli.isSet(pgOpt)) {
        opts.pg = true;
        opts.pgConnInfo = cli.value(pgOpt);
        // A password on the command line is visible to every user of the machine.
        if (hostdb::connInfoHasPassword(opts.pgConnInfo.toStdString())) {
            QMessageBox::critical(nullptr, "kalvo-host",
                                  "Não informe a senha em --pg: use PGPASSWORD ou ~/.pgpass.");
            return 2;
        }
    } else {
        QString db = cli.value(dbOpt);
        if (db.isEmpty()) {
            QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
            QDir().mkpath(dir);
            db = dir + "/demo.db";
        }
        opts.sqlitePath = db;
    }

    std::unique_ptr<host::HostSession> session;
    try {
        session = host::HostSession::open(opts);
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, "kalvo-host", QString::fromUtf8(e.what()));
        return 1;
    }

    QString lib = modulePath(QCoreApplication::applicationDirPath());
    void* module = dlopen(lib.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        QMessageBox::critical(
            nullptr, "kalvo-host",
            "Não foi possível carregar o módulo: " + QString::fromLocal8Bit(dlerror()));
        return 1;
    }
    auto dbSync = reinterpret_cast<DBSyncFn>(dlsym(module, "DBSync"));
    auto exApuracao = reinterpret_cast<ExFn>(dlsym(module, "Ex_F_ApuracaoContabil"));
    auto libExit = reinterpret_cast<LibExitFn>(dlsym(module, "LibExit"));
    if (!dbSync || !exApuracao || !libExit) {
        QMessageBox::critical(nullptr, "kalvo-host", "O módulo não exporta as entradas esperadas.");
        return 1;
    }

    const bool modal = !cli.isSet(modelessOpt);
    QMainWindow main;
    main.setObjectName("KalvoHost");
    main.setWindowTitle("Kalvo — " + session->description());
    main.resize(900, 600);
    auto* label =
        new QLabel("Empresa " + QString::number(opts.company) + " — usuário " + opts.user, &main);
    label->setAlignment(Qt::AlignCenter);
    main.setCentralWidget(label);
    QAction* open = main.menuBar()->addMenu("&Contabilidade")->addAction("Apuração Contábil");
    open->setObjectName("MenuApuracaoContabil");
    QObject::connect(open, &QAction::triggered, [&] {
        // Each call hands fresh session parameters over, as the host does.
        session->writeSessionParameters();
        dbSync(nullptr, session->handle(), nullptr);
        exApuracao(nullptr, modal ? 1 : 0);
    });
    main.show();
    QTimer::singleShot(0, open, &QAction::trigger);
    int rc = app.exec();
    libExit();
    dlclose(module);
    return rc;
}
