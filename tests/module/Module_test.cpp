/*
 * Runs the module's entry points against a fresh host database for each test and checks what they
 * leave in the database, the module's objects and the windows. Tests on ModuleLifecycle have the
 * module loaded before the body and released after it; where a test calls DBSyncImpl, that call
 * attaches the host's connection and must come before the code that relies on it. A DialogScript
 * is created before anything opens a window, then records messages and modal runs or drives the
 * open dialog. The process environment, the clipboard and the QApplication are shared by the whole
 * run.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>

#include <QLabel>
#include <QTextDocument>
#include "ModuleTestSupport.h"
#include "framework/DialogScript.h"
#include "framework/Guard.h"
#include "framework/LangDispatcher.h"
#include "framework/TF_Listagem5.h"
#include "hostdb/Errors.h"
#include "hostdb/routines/PkgInconsistenciaContabil.h"
#include "module/ClockCheck.h"
#include "module/DataModuleLibrary.h"
#include "module/Database.h"
#include "module/ModuleObjects.h"
#include "module/RolePassword.h"
#include "module/SessionParameters.h"
#include "module/TF_Erro.h"
#include "module/TF_ProcessarContabilizacaoInconsistencia.h"

using namespace module;
using hostdb::Date;
using hostdb::DateTime;

TEST(SessionHandOver, RowsBecomeTheParameterListAndAreConsumed) {
    struct Case {
        const char* name;
        // Name, value and N_VALUE of each row, inserted in the order written here.
        std::vector<std::tuple<std::string, std::string, double>> rows;
        std::vector<std::string> expected;
        // What ParametroInteiro gives with a default of 1, so a 1 here means the key was absent or
        // its value was not a number.
        int language;
    } cases[] = {
        {"no LANGUAGE", {{"*BDE*USER NAME", "ANA", 1}}, {"USER NAME=ANA"}, 1},
        {"LANGUAGE not a number", {{"*BDE*LANGUAGE", "x", 1}}, {"LANGUAGE=x"}, 1},
        {"LANGUAGE 2", {{"*BDE*LANGUAGE", "2", 1}}, {"LANGUAGE=2"}, 2},
        {"marker twice in a name", {{"*BDE*LANG*BDE*UAGE", "3", 1}}, {"LANGUAGE=3"}, 3},
        {"N_VALUE order, first key wins",
         {{"*BDE*LANGUAGE", "3", 20}, {"*BDE*LANGUAGE", "2", 10}, {"OUTRA", "9", 5}},
         {"LANGUAGE=2", "LANGUAGE=3"},
         2},
    };
    for (const auto& c : cases) {
        TempHostDb h;
        // The last case inserts N_VALUE 20 before 10, so getting LANGUAGE=2 first proves the
        // reader sorts rather than returning insertion order.
        for (auto& [n, v, o] : c.rows) h.addSessionRow(n, v, o);
        auto lines = LeParametrosSessao(h.db());
        EXPECT_EQ(lines, c.expected) << c.name;
        // With the lines LANGUAGE=2 and LANGUAGE=3 the first match counts, giving 2.
        EXPECT_EQ(ParametroInteiro(lines, "LANGUAGE", 1), c.language) << c.name;
        // Consumed: only rows of other sessions' kinds stay.
        EXPECT_EQ(
            h.db().scalar("SELECT COUNT(*) FROM KALVO_SESSION WHERE NAME LIKE '*BDE*%'").asInt(),
            0);
        EXPECT_TRUE(LeParametrosSessao(h.db()).empty()) << "second call finds nothing";
    }
}

TEST(ClockCheck, ThreeHoursExactlyPassesOneSecondMoreRefuses) {
    DateTime server(Date(2024, 3, 10), 12, 0, 0);
    // The limit is inclusive in both directions: 09:00:00 and 15:00:00 are 10800 seconds from noon
    // and pass, 08:59:59 and 15:00:01 are 10801 and do not. The last case has the same time of day
    // on the next date, so the date must count too.
    struct Case {
        DateTime local;
        bool ok;
    } cases[] = {
        {DateTime(Date(2024, 3, 10), 9, 0, 0), true},
        {DateTime(Date(2024, 3, 10), 15, 0, 0), true},
        {DateTime(Date(2024, 3, 10), 8, 59, 59), false},
        {DateTime(Date(2024, 3, 10), 15, 0, 1), false},
        {DateTime(Date(2024, 3, 11), 12, 0, 0), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RelogiosCompativeis(server, c.local), c.ok) << c.local.toDmy();
}

class ModuleLifecycle : public ::testing::Test {
  protected:
    void SetUp() override { CarregaModulo(); }
    void TearDown() override { LiberaModulo(); }
    // As a member, it is built before SetUp and destroyed after TearDown, so the connection the
    // module was given is still open while LiberaModulo runs.
    TempHostDb host;
};

TEST_F(ModuleLifecycle, DBSyncAttachesTakesParametersAndSetsLanguage) {
    host.addSessionRow("*BDE*LANGUAGE", "3", 1);
    DBSyncImpl(&host.db());
    // Compares addresses: the module must work on the host's own connection object, not on a
    // second one to the same database.
    EXPECT_EQ(&Data_Base(), &host.db());
    EXPECT_EQ(framework::LangDispatcher::instance().language(), 3);
    EXPECT_EQ(Modulo().DataModule_Library->Database1.Params,
              std::vector<std::string>{"LANGUAGE=3"});
    // The first call consumed the rows, so this one must replace the old list and language instead
    // of keeping them.
    DBSyncImpl(&host.db());  // no rows left: empty list, Portuguese
    EXPECT_TRUE(Modulo().DataModule_Library->Database1.Params.empty());
    EXPECT_EQ(framework::LangDispatcher::instance().language(), 1);
}

TEST_F(ModuleLifecycle, ModalOpeningChecksTheClock) {
    DBSyncImpl(&host.db());
    framework::DialogScript script;
    // Dropping the time gives yesterday at midnight, at least 24 hours behind and so well past the
    // three-hour limit at whatever hour the test runs.
    Modulo().RelogioLocal = [] { return hostdb::DateTime::now().date().addDays(-1); };
    ExApuracaoContabilImpl(true);
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_EQ(script.lastText(), QString::fromUtf8(kMensagemRelogio));
    // The refusal comes before the window is run, not after it.
    EXPECT_TRUE(script.modalRuns().empty());
    Modulo().RelogioLocal = [] { return hostdb::DateTime::now(); };
    ExApuracaoContabilImpl(true);
    EXPECT_EQ(script.modalRuns().size(), 1u);
    EXPECT_TRUE(Modulo().F_ApuracaoContabil.isNull()) << "a modal window is freed after its run";
}

TEST_F(ModuleLifecycle, ErrorWindowTranslatesAndCopiesBothTexts) {
    DBSyncImpl(&host.db());
    framework::DialogScript script;
    std::string technical;
    // The same failing statement runs twice: here directly, to learn the database's own text on
    // the current backend, then under runGuarded, to see what the window makes of it.
    try {
        host.db().execute("INSERT INTO KALVO_SESSION (NAME) VALUES (NULL)");
    } catch (const hostdb::DatabaseError& e) {
        technical = e.what();
    }
    ASSERT_FALSE(technical.empty());
    framework::runGuarded(
        [&] { host.db().execute("INSERT INTO KALVO_SESSION (NAME) VALUES (NULL)"); });
    // Unlike the modal window of the clock test, this one is still there after its run, so its
    // fields can be read.
    TF_Erro& erro = *Modulo().F_Erro;
    ASSERT_EQ(script.modalRuns().size(), 1u);
    EXPECT_EQ(erro.sMensagemTecnica.toStdString(), technical);
    EXPECT_NE(erro.Memo1->toPlainText().toStdString(), technical)
        << "shown text is the translation";
    erro.Copiarinformaestcnicas1Click();
    EXPECT_EQ(QApplication::clipboard()->text(),
              "****** Mensagem Exibida ******\n" + erro.Memo1->toPlainText() +
                  "\n\n****** Mensagem Técnica ******\n" + QString::fromStdString(technical));
}

TEST_F(ModuleLifecycle, OwnConnectionNeedsTheRolePasswordAndNeverShowsIt) {
    const std::string secret = "SEGREDO123";
    // A digest of the older kind (one salted SHA-256), upgraded by the first
    // successful check.
    host.db().execute(
        "INSERT INTO PAPEL_BANCO (NOME, SAL, HASH_SENHA) VALUES ('KALVO_USER', 'ab', :H)",
        {{"H", DigestoSenha("ab", secret)}});
    TDatabase& db = Modulo().DataModule_Library->Database1;
    db.Close();
    // Same NAME=value form as the lines read from the session rows. The server name points at the
    // host's database, so host.db() can inspect what the module's own connection changed.
    db.Params = {"SERVER NAME=" + host.serverName(), "DEFAULT COMPANY=7"};
    // With no settings file at this path, the environment variable is the source of the password.
    setenv("KALVO_SETTINGS", "/nonexistent", 1);
    setenv("KALVO_ROLE_PASSWORD", "errada", 1);
    try {
        db.Connection();
        FAIL() << "wrong password accepted";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()).find("errada"), std::string::npos);
    }
    // A refused role must not leave a half-opened connection behind.
    EXPECT_FALSE(db.Connected());
    setenv("KALVO_ROLE_PASSWORD", secret.c_str(), 1);
    hostdb::Connection& c = db.Connection();
    EXPECT_EQ(c.session().company.value_or(0), 7);
    unsetenv("KALVO_ROLE_PASSWORD");

    const std::string sal =
        host.db().scalar("SELECT SAL FROM PAPEL_BANCO WHERE NOME = 'KALVO_USER'").asString();
    const std::string hash =
        host.db().scalar("SELECT HASH_SENHA FROM PAPEL_BANCO WHERE NOME = 'KALVO_USER'").asString();
    // After the upgrade SAL holds the scheme and the iteration count ahead of the salt; rfind from
    // position 0 tests for that prefix.
    EXPECT_EQ(sal.rfind("pbkdf2-sha256$" + std::to_string(kIteracoesSenha) + "$", 0), 0u) << sal;
    // DigestoSenha takes its method from the salt text: a plain "ab" gives the older digest, the
    // prefixed salt the new one.
    EXPECT_EQ(hash, DigestoSenha(sal, secret));
    EXPECT_NE(hash, DigestoSenha("ab", secret));
    EXPECT_EQ(hash.find(secret), std::string::npos);
    // The upgraded digest still opens the role; a wrong password does not.
    EXPECT_NO_THROW(AtivaPapel(host.db(), "KALVO_USER", secret));
    EXPECT_THROW(AtivaPapel(host.db(), "KALVO_USER", "errada"), hostdb::DatabaseError);
}

// The password in a settings file other users can read is refused, with a
// message that says why and never the password.
TEST_F(ModuleLifecycle, RolePasswordInAFileOthersCanReadIsRefused) {
    // The process id keeps test programs running side by side from sharing the file.
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("kalvo-papel-" + std::to_string(::getpid()) + ".ini"))
                                 .string();
    {
        // The inner block closes the stream, so the text is on disk before it is read.
        std::ofstream out(file);
        out << "role_password = SEGREDO9\n";
    }
    setenv("KALVO_SETTINGS", file.c_str(), 1);
    unsetenv("KALVO_ROLE_PASSWORD");
    // Group and others together, group alone, others alone: either read bit is enough for a
    // refusal.
    for (mode_t mode : {0644, 0640, 0604}) {
        ::chmod(file.c_str(), mode);
        try {
            DeploymentSetting("KALVO_ROLE_PASSWORD", "role_password");
            ADD_FAILURE() << "accepted at mode " << std::oct << mode;
        } catch (const std::exception& e) {
            std::string text = e.what();
            EXPECT_NE(text.find("pode ser lido por outros usuários"), std::string::npos) << text;
            EXPECT_EQ(text.find("SEGREDO9"), std::string::npos);
        }
    }
    ::chmod(file.c_str(), 0600);
    // Same content, only the mode differs, so the refusals above came from the permissions.
    EXPECT_EQ(DeploymentSetting("KALVO_ROLE_PASSWORD", "role_password"), "SEGREDO9");
    // The environment outlives the test and would point later ones at a deleted file.
    unsetenv("KALVO_SETTINGS");
    std::remove(file.c_str());
}

TEST_F(ModuleLifecycle, PostingErrorsListTheInconsistenciesThenClearThem) {
    namespace pkg = hostdb::routines::PkgInconsistenciaContabil;
    DBSyncImpl(&host.db());
    framework::DialogScript script;
    // Nothing recorded: the error shows nothing at all.
    framework::runGuarded([] { throw std::runtime_error("falha CTB_ONLINE sem registros"); });
    EXPECT_TRUE(script.messages().empty());
    EXPECT_TRUE(script.modalRuns().empty());

    // The later date is recorded first, so key 78 (4 January) coming before 77 (5 January) shows
    // sorting by date.
    pkg::registra_inconsistencia(host.db(),
                                 {1, Date(2024, 1, 5), "77", "NF", "123", "Conta sem histórico"});
    pkg::registra_inconsistencia(host.db(),
                                 {1, Date(2024, 1, 4), "78", "NF", "124", "Sem centro de custo"});
    QString footer, firstKey;
    // Runs while the window is open; what is checked afterwards is copied out to footer and
    // firstKey.
    script.drive([&](QDialog* w) {
        auto* janela = qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(w);
        // A failed assertion here leaves only the lambda, not the test.
        ASSERT_NE(janela, nullptr);
        footer = janela->Rodape->text();
        firstKey = QString::fromStdString(janela->Q_Inconsistencia->value("CHAVE").asString());
        QString printed;
        // Takes the place of printing and flattens the report to text, cells joined by "|".
        // B_ImprimeClick calls it before returning, so the local it fills is still alive.
        janela->Imprimir = [&](framework::TF_Listagem5& rel) {
            printed = rel.Titulo + "\n" + rel.Subtitulos.join("\n");
            for (const auto& linha : rel.linhas)
                printed += "\n" + QStringList(linha.begin(), linha.end()).join("|");
        };
        janela->B_ImprimeClick();
        EXPECT_TRUE(printed.contains("Relação Inconsistências Contabilização"));
        EXPECT_TRUE(printed.contains("Período: " + janela->sPeriodoContabil));
        EXPECT_TRUE(printed.contains("1|NF|124|Sem centro de custo|04/01/2024|78"))
            << printed.toStdString();
    });
    framework::runGuarded(
        [] { throw std::runtime_error("ORA-20000: erro CTB_ONLINE na contabilização"); });
    ASSERT_EQ(script.modalRuns().size(), 1u);
    EXPECT_EQ(footer, "Total:2");
    EXPECT_EQ(firstKey, "78") << "ordered by date";
    // The rows were still readable inside the driver; they are gone once the guarded call has
    // returned.
    EXPECT_EQ(host.db().scalar("SELECT COUNT(*) FROM INCONSISTENCIA_CONTABILIZACAO").asInt(), 0);
    EXPECT_TRUE(script.messages().empty());
}

int main(int argc, char** argv) {
    // Must precede QApplication, which picks its platform plugin when constructed; offscreen lets
    // the windows run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new PgBackendEnvironment);
    // Answers or drivers a test queued and no dialog used fail that test.
    framework::DialogScript::setUnusedHandler([](const QString& what) {
        // A test that already failed may have stopped before reaching its dialogs, so leftovers
        // are reported only when nothing else failed.
        if (!::testing::Test::HasFailure()) ADD_FAILURE() << "DialogScript: " << what.toStdString();
    });
    return RUN_ALL_TESTS();
}
