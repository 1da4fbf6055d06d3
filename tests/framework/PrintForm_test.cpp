#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "framework/DialogScript.h"
#include "framework/TF_Print_Form5.h"
#include "support/TestRegistry.h"

using namespace framework;

namespace {

// A report window whose "&Visualiza" runs long and keeps the window live, as
// the file generators do.
class Relatorio : public TF_Print_Form5 {
  public:
    int execucoes = 0;
    std::function<void()> durante;
    void B_VisualizaClick() override {
        ++execucoes;
        if (durante) {
            QTimer::singleShot(0, this, durante);
            QCoreApplication::processEvents();
        }
    }
};

}  // namespace

class PrintFormTest : public QObject {
    Q_OBJECT
  private slots:
    void toolbarOfTheReportWindows() {
        Relatorio r;
        r.show();
        QCOMPARE(r.windowTitle(), QString("Relatorio"));
        QVERIFY(r.B_Exportar->isHidden());
        QVERIFY(r.B_Envia->isHidden());
        QCOMPARE(r.B_Visualiza->toolTip(), QString("Exibir o relatório em vídeo"));
        QVERIFY(r.KeyPreview);
    }

    // A press while the action runs is ignored, and so is closing the window;
    // once it ends, whatever the outcome, the button works again.
    void aSecondPressDuringARunIsIgnored() {
        DialogScript script;
        Relatorio r;
        r.show();
        bool ocupado = false;
        r.durante = [&] {
            ocupado = r.BotaoClicado;
            r.B_Visualiza->click();
            r.close();
        };
        r.B_Visualiza->click();
        QVERIFY(ocupado);
        QCOMPARE(r.execucoes, 1);
        QVERIFY(r.isVisible());
        QVERIFY(!r.BotaoClicado);

        r.durante = nullptr;
        r.EventoVisualizaFilho = [&] {
            ++r.execucoes;
            throw std::runtime_error("Falhou");
        };
        r.B_Visualiza->click();
        QCOMPARE(script.lastText(), QString("Falhou"));
        QVERIFY(!r.BotaoClicado);
        r.B_Visualiza->click();
        QCOMPARE(r.execucoes, 3);

        int impressoes = 0;
        r.EventoImprimeFilho = [&] { ++impressoes; };
        r.B_Imprime->click();
        QCOMPARE(impressoes, 1);
        r.B_Sair->click();
        QVERIFY(!r.isVisible());
    }
};

static RegisterTest<PrintFormTest> registro;
#include "PrintForm_test.moc"
