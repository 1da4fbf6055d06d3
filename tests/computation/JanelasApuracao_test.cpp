#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>

#include "ApuracaoFixture.h"
#include "computation/AbaFechamento.h"
#include "framework/DBDateEdit.h"
#include "framework/DBGrid.h"
#include "framework/DBLookupCombo.h"
#include "framework/RotulosCampos.h"
#include "support/TestRegistry.h"

using hostdb::Date;
using hostdb::Value;
using namespace framework;

namespace {

bool ehControle(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QGroupBox*>(w);
}

// A visible control is reachable when no parent cuts it and it lies inside
// the area its scroll area can show (or inside the window when nothing
// scrolls it). Returns the names of those that are not.
QStringList inalcancaveis(QWidget* janela) {
    QStringList fora;
    for (QWidget* w : janela->findChildren<QWidget*>()) {
        if (!ehControle(w) || !w->isVisible() || w->objectName().isEmpty()) continue;
        // Parts of composite widgets (the scroll bars, a combo's line edit).
        if (w->objectName().startsWith("qt_")) continue;
        QRect r(QPoint(0, 0), w->size());
        QWidget* filho = w;
        bool ok = true;
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
            r.translate(filho->pos());
            filho = p;
            if (auto* s = qobject_cast<QScrollArea*>(
                    p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr);
                s && s->widget() == p) {
                ok = p->rect().contains(r);
                break;
            }
            if (!p->rect().contains(r)) {
                ok = false;
                break;
            }
            if (p == janela) break;
        }
        if (!ok) fora << w->objectName();
    }
    return fora;
}

}  // namespace

// How the windows meet a user: fitting a 1366x768 screen, the keyboard, a
// lookup showing the stored code, a message naming a field by its label, the
// question about an overlapping period.
class JanelasApuracaoTest : public QObject {
    Q_OBJECT
  private slots:
    void detalheCabeEm1366x768ComTudoAlcancavel() {
        ApuracaoFixture f;
        f.apuracao(101, Date(2023, 1, 1), Date(2023, 12, 31), {{"ECF_IND_PJ_HAB", "S"}});
        f.altera(101, [&] {
            auto& d = f.detalhe();
            // A taskbar and the title bar take about 70 pixels of the height.
            const QSize tela(1366, 768 - 70);
            QVERIFY2(d.minimumSizeHint().width() <= tela.width() &&
                         d.minimumSizeHint().height() <= tela.height(),
                     qPrintable(QString("%1x%2")
                                    .arg(d.minimumSizeHint().width())
                                    .arg(d.minimumSizeHint().height())));
            d.resize(tela);
            int vistas = 0;
            for (int i = 0; i < d.pgcPrincipal->count(); ++i) {
                d.pgcPrincipal->setCurrentIndex(i);
                const int abas = i == 0 ? d.pgcParametros->count() : 1;
                for (int j = 0; j < abas; ++j) {
                    if (i == 0) {
                        if (!d.pgcParametros->isTabVisible(j)) continue;
                        d.pgcParametros->setCurrentIndex(j);
                    }
                    auto* sub = d.findChild<QTabWidget*>("pgcAssinantes");
                    for (int k = 0; k < (i == 0 && j == 0 ? sub->count() : 1); ++k) {
                        if (i == 0 && j == 0) sub->setCurrentIndex(k);
                        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                        QStringList fora = inalcancaveis(&d);
                        QVERIFY2(fora.isEmpty(), qPrintable(QString("aba %1/%2/%3: %4")
                                                                .arg(i)
                                                                .arg(j)
                                                                .arg(k)
                                                                .arg(fora.join(", "))));
                        ++vistas;
                    }
                }
            }
            QVERIFY(vistas >= 7);
            // The signatories' fields needed to close a period are among them.
            for (const char* c : {"cbxContadorQualificacao", "cbxContadorUf", "edtContadorValidade",
                                  "rbContadorResponsavel", "rbProcuradorResponsavel"})
                QVERIFY2(f.controle<QWidget>(c), c);
            f.lista().MainTable.cancel();
        });
    }

    // The keyboard as the table has it.
    void teclado() {
        ApuracaoFixture f;
        f.apuracao(101, Date(2022, 1, 1), Date(2022, 12, 31));
        auto& l = f.lista();
        // The list starts in the grid, not in the company combo.
        QCOMPARE(l.focusWidget(), static_cast<QWidget*>(l.cxGridApuracaoContabil));

        // Enter on a row opens it as the double click does.
        bool abriu = false;
        f.script.drive([&](QDialog*) {
            abriu = true;
            QCOMPARE(l.MainTable.value("ID_APURACAO_CONTABIL").asInt(), int64_t(101));
        });
        l.cxGridApuracaoContabil->setCurrentIndex(l.cxGridApuracaoContabil->model()->index(0, 0));
        QTest::keyClick(l.cxGridApuracaoContabil, Qt::Key_Return);
        QVERIFY(abriu);

        // Alt + the underlined letter presses a toolbar button.
        l.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&l));
        abriu = false;
        f.script.drive([&](QDialog*) {
            abriu = true;
            // A new computation's start date takes typing from its first digit.
            auto* data = f.controle<DBDateEdit>("edtDataInicial");
            QFocusEvent entra(QEvent::FocusIn, Qt::TabFocusReason);
            QApplication::sendEvent(data, &entra);
            QTest::keyClicks(data, "15032024");
            QCOMPARE(data->text(), QString("15/03/2024"));
            f.lista().MainTable.cancel();
        });
        QTest::keyClick(&l, Qt::Key_N, Qt::AltModifier);
        QTRY_VERIFY(abriu);  // a mnemonic clicks after a short animation
        for (const char* b : {"B_Novo", "B_Altera", "B_Exclui", "B_Localiza", "B_Sair"})
            QVERIFY2(l.findChild<QAbstractButton*>(b)->text().contains('&'), b);
    }

    // The accountant's qualification copied from the last computation (900)
    // is what its combo shows, and the row id the files read goes with it.
    void qualificacaoCopiadaApareceNoCombo() {
        ApuracaoFixture f;
        f.apuracao(101, Date(2022, 1, 1), Date(2022, 12, 31),
                   {{"ECF_CONTADOR_COD_QUALIF", 900}, {"ECF_PROCURADOR_COD_QUALIF", 205}});
        f.novo([&] {
            auto& t = f.lista().MainTable;
            QCOMPARE(t.value("ECF_CONTADOR_COD_QUALIF").asInt(), int64_t(900));
            QVERIFY(!t.value("ID_ECF_COD_QUALIFICACAO").isNull());
            QVERIFY(f.controle<DBLookupCombo>("cbxContadorQualificacao")
                        ->currentText()
                        .startsWith("900 - "));
            QVERIFY(f.controle<DBLookupCombo>("cbxProcuradorQualificacao")
                        ->currentText()
                        .startsWith("205 - "));
            // Every lookup leads with its code.
            QVERIFY(f.controle<DBLookupCombo>("cbxFormaTributacao")->itemText(0).contains(" - "));
            // CRC, UF and validity follow the accountant's qualification.
            QVERIFY(f.controle<QWidget>("cbxContadorUf")->isEnabled());
            t.cancel();
        });
    }

    // A second computation of the same company overlapping the first is
    // saved only after a yes.
    void periodoSobrepostoPedeConfirmacao() {
        ApuracaoFixture f;
        f.apuracao(101, Date(2023, 1, 1), Date(2023, 12, 31));
        const QString pergunta =
            "O período 01/06/2023 a 31/12/2023 se sobrepõe ao da apuração 101 (01/01/2023 a "
            "31/12/2023) desta empresa.\nDeseja gravar mesmo assim?";
        for (int resposta : {int(mrNo), int(mrYes)}) {
            f.script.clear();
            f.novo([&] {
                auto& t = f.lista().MainTable;
                t.setValue("DATA_INICIAL", Date(2023, 6, 1));
                f.script.answer(resposta);
                f.detalhe().B_Grava->click();
                QCOMPARE(f.script.lastText(), pergunta);
                if (resposta == mrNo) {
                    QVERIFY(f.detalhe().isVisible());
                    t.cancel();
                }
            });
            QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM APURACAO_CONTABIL").asInt(),
                     resposta == mrYes ? 2 : 1);
        }
        // A period of its own asks nothing.
        f.script.clear();
        f.novo([&] {
            f.lista().MainTable.setValue("DATA_INICIAL", Date(2024, 1, 1));
            f.detalhe().B_Grava->click();
        });
        QVERIFY(f.script.messages().empty());
    }

    // A message about a column names it by the label the window shows.
    void mensagemNomeiaOCampoPeloRotulo() {
        ApuracaoFixture f;
        f.lista();  // the windows register their labels when built
        QCOMPARE(nomeiaCampos("Um campo obrigatório não foi informado (DATA_INICIAL)."),
                 QString("Um campo obrigatório não foi informado (\"Data Inicial\")."));
        QCOMPARE(nomeiaCampos("Valor não permitido (ECF_OPT_REFIS)."),
                 QString("Valor não permitido (\"Optante pelo REFIS\")."));
        QCOMPARE(nomeiaCampos("Sem rótulo (COLUNA_DESCONHECIDA)."),
                 QString("Sem rótulo (COLUNA_DESCONHECIDA)."));
    }
};

static RegisterTest<JanelasApuracaoTest> registro;
#include "JanelasApuracao_test.moc"
