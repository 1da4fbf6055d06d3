#include <QApplication>
#include <QTest>
#include <cstdio>
#include <memory>
#include <vector>

#include "framework/DialogScript.h"
#include "support/PgTestServer.h"
#include "support/TestRegistry.h"

std::vector<TestFactory>& testRegistry() {
    static std::vector<TestFactory> r;
    return r;
}

int main(int argc, char** argv) {
    // The "pg." copy without a server: skipped with its reason, failed under CI.
    if (testBackendIsPostgres() && pgTestConnInfo().empty()) {
        std::fprintf(stderr, "%s\n",
                     pgRequired() ? KALVO_PG_MISSING " e CI=true exige o servidor"
                                  : KALVO_PG_MISSING "; as janelas não foram testadas no servidor");
        return pgRequired() ? 1 : kSkipExitCode;
    }
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // Answers or drivers a test queued and no dialog used fail that test (once:
    // a test already failed may well have stopped before its dialogs came).
    framework::DialogScript::setUnusedHandler([](const QString& what) {
        if (!QTest::currentTestFailed())
            QTest::qFail(qPrintable("DialogScript: " + what), __FILE__, __LINE__);
    });
    // Qt Test's crash handler can loop forever after an uncaught exception: a
    // crash must end the run at once and be reported as one.
    std::vector<char*> args(argv, argv + argc);
    char noCrashHandler[] = "-nocrashhandler";
    args.push_back(noCrashHandler);
    int failed = 0;
    for (auto& make : testRegistry()) {
        std::unique_ptr<QObject> test(make());
        failed += QTest::qExec(test.get(), static_cast<int>(args.size()), args.data());
    }
    return failed == 0 ? 0 : 1;
}
