// Loads the built library as the host does and drives its three entries.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "ModuleTestSupport.h"

TEST(Exports, HostLoadsTheLibraryAndOpensTheWindow) {
    TempHostDb host;
    host.addSessionRow("*BDE*LANGUAGE", "1", 1);
    void* lib = dlopen(KALVO_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto dbSync = reinterpret_cast<void (*)(void*, void*, void*)>(dlsym(lib, "DBSync"));
    auto ex = reinterpret_cast<void (*)(void*, uintptr_t)>(dlsym(lib, "Ex_F_ApuracaoContabil"));
    auto libExit = reinterpret_cast<void (*)()>(dlsym(lib, "LibExit"));
    ASSERT_TRUE(dbSync && ex && libExit);
    EXPECT_EQ(dlsym(lib, "_ZN6module13CarregaModuloEv"), nullptr) << "internals stay hidden";
    dbSync(nullptr, &host.db(), nullptr);
    ex(nullptr, 0x100);  // only the low byte counts: modeless
    QWidget* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == "Apuração Contábil") shown = w;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(host.db().scalar("SELECT COUNT(*) FROM KALVO_SESSION").asInt(), 0);
    libExit();
    EXPECT_EQ(dlclose(lib), 0);
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
