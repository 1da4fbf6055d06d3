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
#include <stdexcept>
#include <string>
#include <vector>

#include "HostSession.h"
#include "hostdb/pg/PgConnection.h"

namespace {

using DBSyncFn = void (*)(void*, void*, void*);
using ExFn = void (*)(void*, uintptr_t);
using LibExitFn = void (*)();

// KALVO_MODULE wins and is taken as given, without an existence check. Otherwise the first
// existing candidate is used, from beside the executable outwards to the build path. When none
// exists the build path is still returned, so that dlopen fails on a concrete name and main can
// show its message.
QString modulePath(const QString& exeDir) {
    if (const char* p = std::getenv("KALVO_MODULE")) return QString::fromLocal8Bit(p);
    for (const QString& candidate :
         {exeDir + "/libApuracaoContabil.so", exeDir + "/../../src/module/libApuracaoContabil.so",
          exeDir + "/../lib/libApuracaoContabil.so", QStringLiteral(KALVO_MODULE_BUILD_PATH)})
        if (QFileInfo::exists(candidate)) return QFileInfo(candidate).absoluteFilePath();
    return QStringLiteral(KALVO_MODULE_BUILD_PATH);
}

// A non-empty QT_QPA_PLATFORM counts as a display, since a platform such as offscreen needs no
// screen. The check matters because QApplication ends the process by itself when it finds no
// usable platform.
bool hasDisplay() {
    const char* qpa = std::getenv("QT_QPA_PLATFORM");
    return (qpa && *qpa) || std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

// Where the host keeps its demo database when no --db or --pg is given.
QString defaultDemoPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/kalvo/demo.db";
}

// The options, their value names and texts: the parser and the help both read them.
struct HostOption {
    const char* name;
    const char* value;  // empty: a switch
    QString help;
    const char* defaultValue = "";
};

// The names must match those main asks for through its option lookup. An empty value name makes
// the entry a switch, for the parser and the help alike. db has no default, and main turns its
// empty value into the demonstration path.
std::vector<HostOption> hostOptions() {
    return {
        {"db", "ARQUIVO",
         "Banco SQLite. Sem --db nem --pg, usa " + defaultDemoPath() +
             ", criado com a empresa de demonstração na primeira vez."},
        {"pg", "CONEXAO",
         "Banco PostgreSQL: texto de conexão (\"host=... dbname=... user=...\"; vazio usa as"
         " variáveis PG* do ambiente). A senha vem de PGPASSWORD ou ~/.pgpass, nunca da linha de"
         " comando."},
        {"language", "N", "Idioma do módulo: 1 português (padrão), 2 espanhol, 3 inglês.", "1"},
        {"company", "N", "Empresa corrente da sessão (padrão 1, a matriz da demonstração).", "1"},
        {"user", "NOME", "Usuário da sessão (padrão CONTADOR).", "CONTADOR"},
        {"modeless", "", "Abre a janela do módulo sem modo exclusivo."},
    };
}

void printHelp(const char* program) {
    std::string text = std::string("Uso: ") + program +
                       " [OPÇÕES]\n\n"
                       "Sistema de demonstração: abre o banco de dados, registra a sessão e abre"
                       " o módulo Apuração Contábil\n(menu \"Contabilidade\" > \"Apuração"
                       " Contábil\").\n\nOpções:\n";
    for (const auto& o : hostOptions()) {
        // The value name appears only for options that take one, as in "--company N" against plain
        // "--modeless".
        text += std::string("  --") + o.name + (*o.value ? std::string(" ") + o.value : "") + "\n";
        text += "      " + o.help.toStdString() + "\n";
    }
    text +=
        "  --help\n      Mostra esta ajuda.\n\n"
        "Precisa de uma tela (DISPLAY). Sem tela, para testes automáticos: xvfb-run -a ";
    text += program;
    text +=
        "\n\nCódigos de saída: 0 janela fechada normalmente; 1 banco ou módulo não abriu;"
        " 2 erro de uso ou sem tela.\n";
    std::fputs(text.c_str(), stdout);
}

}  // namespace

// Runs in a fixed order: command line, display check, QApplication, session, module, window. Usage
// problems and a missing screen return 2, a database or module that cannot be opened returns 1,
// and otherwise the result of the event loop is returned.
int main(int argc, char** argv) {
    // The command line is read before any window exists, so --help and a
    // wrong option are answered without a screen, in Portuguese.
    QCoreApplication::setApplicationName("kalvo");
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    // Scanned by hand ahead of the parser, so a request for help wins over any mistake elsewhere
    // on the line.
    for (const QString& a : arguments.mid(1))
        if (a == "-h" || a == "--help" || a == "--ajuda") {
            printHelp(argv[0]);
            return 0;
        }
    QCommandLineParser cli;
    // Kept alongside the parser because the lookups below return references into this vector. It
    // must not grow once they are taken, or they would dangle.
    std::vector<QCommandLineOption> options;
    for (const auto& o : hostOptions()) {
        if (*o.value)
            options.emplace_back(o.name, o.help, o.value, o.defaultValue);
        else
            options.emplace_back(o.name, o.help);
        cli.addOption(options.back());
    }
    // parse, unlike process, neither prints nor exits, which keeps the messages and the exit
    // status in this program's hands. A failure without unknown names is reported as an option
    // lacking its value.
    if (!cli.parse(arguments)) {
        QString problem = cli.unknownOptionNames().isEmpty()
                              ? QString("opção sem o seu valor")
                              : "opção desconhecida: " + cli.unknownOptionNames().join(", ");
        std::fprintf(stderr, "kalvo-host: %s\nVeja as opções com: %s --help\n",
                     problem.toLocal8Bit().constData(), argv[0]);
        return 2;
    }
    if (!cli.positionalArguments().isEmpty()) {
        std::fprintf(stderr,
                     "kalvo-host: argumento inesperado: %s\nVeja as opções com: %s --help\n",
                     cli.positionalArguments().first().toLocal8Bit().constData(), argv[0]);
        return 2;
    }
    if (!hasDisplay()) {
        std::fprintf(stderr,
                     "kalvo-host: não há tela disponível (DISPLAY não definido).\n"
                     "Abra-o numa sessão gráfica; para testes automáticos sem tela:"
                     " xvfb-run -a %s [opções]\n",
                     argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    // Finds an option by its first name. The throw can only be reached when a name asked for below
    // is not in the hostOptions table, which is a programming error rather than a user's.
    auto option = [&](const char* name) -> const QCommandLineOption& {
        for (const auto& o : options)
            if (o.names().first() == name) return o;
        throw std::logic_error(name);
    };
    const QCommandLineOption& dbOpt = option("db");
    const QCommandLineOption& pgOpt = option("pg");
    const QCommandLineOption& langOpt = option("language");
    const QCommandLineOption& companyOpt = option("company");
    const QCommandLineOption& userOpt = option("user");
    const QCommandLineOption& modelessOpt = option("modeless");

    // Qt's own texts (Yes/No, file dialogs, key names) in the session's language;
    // the module switches them again when the host hands the language over.
    QTranslator qtTexts;
    // For 3 nothing is loaded, since Qt's built-in texts are already English. 2 picks Spanish and
    // everything else Portuguese, including text that is not a number, which toInt turns into 0.
    // If the translation file is not found, load returns false and the English texts remain.
    const int language = cli.value(langOpt).toInt();
    if (language != 3 && qtTexts.load(language == 2 ? "qtbase_es" : "qtbase_pt_BR",
                                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    host::SessionOptions opts;
    opts.language = cli.value(langOpt);
    opts.company = cli.value(companyOpt).toLongLong();
    opts.user = cli.value(userOpt);
    // isSet, not the value, makes the choice, because an empty --pg is valid and means the PG*
    // variables. When both options are given, --pg prevails and --db is ignored.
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
        // SQLite creates a missing file but not its directories, so the folder of the default path
        // is made first. A path given with --db is used as it is.
        if (db.isEmpty()) {
            db = defaultDemoPath();
            QDir().mkpath(QFileInfo(db).absolutePath());
        }
        opts.sqlitePath = db;
    }

    // Declared outside the try block because the menu action and the module use its connection
    // until the event loop ends.
    std::unique_ptr<host::HostSession> session;
    try {
        session = host::HostSession::open(opts);
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, "kalvo-host", QString::fromUtf8(e.what()));
        return 1;
    }

    QString lib = modulePath(QCoreApplication::applicationDirPath());
    // RTLD_NOW resolves every symbol at load time, so a missing dependency shows up here as an
    // error message and not as a crash on a later call. RTLD_LOCAL keeps the module's symbols from
    // being used to resolve other libraries.
    void* module = dlopen(lib.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        QMessageBox::critical(
            nullptr, "kalvo-host",
            "Não foi possível carregar o módulo: " + QString::fromLocal8Bit(dlerror()));
        return 1;
    }
    // dlsym yields untyped addresses, so the casts are taken on trust by the compiler: the
    // function types declared above must match the module's exports exactly.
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
    // The lambda captures by reference, which holds because all it uses are locals of main that
    // outlive app.exec(). The parameter rows are written before DBSync receives the connection,
    // and the window is opened last.
    QObject::connect(open, &QAction::triggered, [&] {
        // Each call hands fresh session parameters over, as the host does.
        session->writeSessionParameters();
        dbSync(nullptr, session->handle(), nullptr);
        exApuracao(nullptr, modal ? 1 : 0);
    });
    main.show();
    // A zero timer fires once the event loop is running, so the module's window opens on its own
    // at startup, after the main window has been shown.
    QTimer::singleShot(0, open, &QAction::trigger);
    int rc = app.exec();
    // The module gets its exit call while its code is loaded and the session's connection is still
    // open. After dlclose the function pointers must not be used again.
    libExit();
    dlclose(module);
    return rc;
}
