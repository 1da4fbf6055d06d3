// Loads the built library as the host does and drives its three entries.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QWidget>

#include "HostSession.h"
#include "ModuleTestSupport.h"
#include "hostdb/demo/DemoCompany.h"

TEST(Exports, HostLoadsTheLibraryAndOpensTheWindow) {
    TempHostDb host;
    host.addSessionRow("*BDE*LANGUAGE", "1", 1);
    // RTLD_NOW resolves function references at load, so an unresolved one fails here rather than
    // in a later call; RTLD_LOCAL keeps the library's symbols from serving later loads.
    void* lib = dlopen(KALVO_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    // dlsym returns an untyped address, so nothing checks these signatures; a change to an entry's
    // parameters must be repeated here by hand.
    auto dbSync = reinterpret_cast<void (*)(void*, void*, void*)>(dlsym(lib, "DBSync"));
    auto ex = reinterpret_cast<void (*)(void*, uintptr_t)>(dlsym(lib, "Ex_F_ApuracaoContabil"));
    auto libExit = reinterpret_cast<void (*)()>(dlsym(lib, "LibExit"));
    ASSERT_TRUE(dbSync && ex && libExit);
    // The mangled name stands for module::CarregaModulo(). A null result means it is not exported.
    EXPECT_EQ(dlsym(lib, "_ZN6module13CarregaModuloEv"), nullptr) << "internals stay hidden";
    dbSync(nullptr, &host.db(), nullptr);
    // The low byte of 0x100 is 0x00, although the value as a whole is not zero.
    ex(nullptr, 0x100);  // only the low byte counts: modeless
    QWidget* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == "Apuração Contábil") shown = w;
    ASSERT_NE(shown, nullptr);
    // The row added at the start must be gone once the window has opened.
    EXPECT_EQ(host.db().scalar("SELECT COUNT(*) FROM KALVO_SESSION").asInt(), 0);
    // Comes before dlclose, while the library's code is still mapped.
    libExit();
    EXPECT_EQ(dlclose(lib), 0);
}

// The stand-in host's own hand-off: its session opens the database with the
// chosen company and language, writes the session rows before DBSync, and the
// module's window opens on that company and speaks that language.
TEST(Exports, HostSessionHandsCompanyAndLanguageToTheWindow) {
    TempHostDb base;
    hostdb::demo::DemoOptions demo;
    demo.items = 40;
    hostdb::demo::buildDemo(base.db(), demo);
    // Reads the expected name from the database, so the check follows whatever the demo data
    // holds.
    const std::string razao =
        base.db()
            .scalar("SELECT RAZAO_SOCIAL FROM EMPRESA WHERE CODIGO_EMPRESA = :E",
                    {{"E", hostdb::demo::kEmpresaConsolidada}})
            .asString();
    host::SessionOptions o;
    if (testBackendIsPostgres())
        o.pgConnInfo = QString::fromStdString(base.serverName());
    else
        o.sqlitePath = QString::fromStdString(base.serverName());
    o.company = hostdb::demo::kEmpresaConsolidada;
    o.language = "3";
    auto session = host::HostSession::open(o);

    void* lib = dlopen(KALVO_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto dbSync = reinterpret_cast<void (*)(void*, void*, void*)>(dlsym(lib, "DBSync"));
    auto ex = reinterpret_cast<void (*)(void*, uintptr_t)>(dlsym(lib, "Ex_F_ApuracaoContabil"));
    auto libExit = reinterpret_cast<void (*)()>(dlsym(lib, "LibExit"));
    ASSERT_TRUE(dbSync && ex && libExit);
    session->writeSessionParameters();
    dbSync(nullptr, session->handle(), nullptr);
    ex(nullptr, 0);
    QWidget* shown = nullptr;
    // Looks the window up by object name, which does not depend on the language chosen for this
    // session.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == "F_ApuracaoContabil") shown = w;
    ASSERT_NE(shown, nullptr);
    auto* empresa = shown->findChild<QComboBox*>("DBLookupComboBoxEmpresa");
    ASSERT_NE(empresa, nullptr);
    // Only the end of the entry is compared: a closing parenthesis, a space and the company name.
    EXPECT_TRUE(empresa->currentText().endsWith(") " + QString::fromStdString(razao)))
        << empresa->currentText().toStdString();
    auto* novo = shown->findChild<QAbstractButton*>("B_Novo");
    ASSERT_NE(novo, nullptr);
    // In Qt button text the ampersand marks the shortcut letter, so it is part of the expected
    // string.
    EXPECT_EQ(novo->text(), QString("&New"));
    libExit();
    EXPECT_EQ(dlclose(lib), 0);
}

int main(int argc, char** argv) {
    // Qt picks its platform plugin when QApplication is constructed, so this must be set first;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Must exist before any widget is created and outlive the whole test run.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new PgBackendEnvironment);
    return RUN_ALL_TESTS();
}
