/*
 * Enters a partner and a late entry through their modal windows on computation 2 of the demo data,
 * then exports the ECF and ECD text files and looks for the same values in their records. The work
 * takes two passes over that computation, with an SQL update between them that sets the closing
 * date and user. Handlers for the windows are registered through f.script.drive ahead of the click
 * that opens them, and what they pick is carried out to the final checks in captured locals.
 */
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "ApuracaoFixture.h"
#include "computation/AbaFechamento.h"
#include "computation/AbaLancamentosExtemporaneos.h"
#include "computation/AbaY600.h"
#include "computation/TF_ApuracaoContabilY600.h"
#include "computation/TF_ExportacaoECD_90.h"
#include "computation/TF_MotivoLancamentoExtemporaneo.h"
#include "framework/DBDateEdit.h"
#include "framework/DBEdit.h"
#include "framework/DBLookupCombo.h"
#include "framework/DBNumberEdit.h"
#include "framework/DBRadioGroup.h"
#include "framework/SpeedButton.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "support/TestRegistry.h"

using hostdb::Date;
using hostdb::Value;
using namespace framework;

namespace {

// Keeps the lines whose first field is exactly registro; the closing pipe in the prefix stops I200
// from matching a longer code. A file that cannot be opened gives an empty list, so a failed
// export surfaces as a wrong size in the caller.
QStringList linhas(const QString& caminho, const QString& registro) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList r;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("|" + registro.toLatin1() + "|")) r << QString::fromLatin1(l).trimmed();
    return r;
}

}  // namespace

// What the partners' and late entries' windows store is what the next ECF
// (Y600) and ECD (I200 'X' with its reason) carry.
class ArquivosDasJanelasTest : public QObject {
    Q_OBJECT
  private slots:
    void ecfEEcdMostramOQueAsJanelasGravaram() {
        QTemporaryDir dir;
        ApuracaoFixture f{Demo{}};
        const QString motivo = "Nota de 2022 recebida em 2023";
        // Zero means that no entry was picked. A failed QVERIFY inside a lambda returns from that
        // lambda only, so the test checks this value again after altera.
        int64_t escolhido = 0;
        QString dataEscolhido;
        f.altera(2, [&] {
            auto& d = f.detalhe();
            d.findChild<QTabWidget*>("pgcAssinantes")->setCurrentIndex(1);
            f.script.drive([&](QDialog* w) {
                auto& j = *static_cast<computation::TF_ApuracaoContabilY600*>(w);
                digita(j.edtdt_alt_soc, "01022021");
                digita(j.edtPais, "607");
                j.rbtind_qualif->button(2)->click();
                digita(j.edtCNPJ_CPF, "11222333000181");
                digita(j.edtnom_emp, "PINHO HOLDING SA");
                // The item is found by its text, so the order of the list does not matter. Qt
                // emits activated only for user interaction, not for setCurrentIndex, hence the
                // explicit emit.
                for (int i = 0; i < j.cmbqualif->count(); ++i)
                    if (j.cmbqualif->itemText(i).startsWith("08 - ")) {
                        j.cmbqualif->setCurrentIndex(i);
                        emit j.cmbqualif->activated(i);
                    }
                digita(j.edtperc_cap_tot, "2,5");
                digita(j.edtperc_cap_vot, "2,5");
                digita(j.edtvl_luc_div, "1234,5");
                j.B_Grava->click();
            });
            d.y600->btnAdicionarY600->click();

            auto& a = *d.extemporaneos;
            digita(a.edtDataIniExtemporaneo, "01082022");
            digita(a.edtDataFimExtemporaneo, "31082022");
            // Two handlers are registered in the order their windows are expected: the search
            // first, then the reason.
            f.script.drive([&](QDialog* w) {
                auto* p = static_cast<TF_PesquisaGlobal5*>(w);
                QVERIFY(p->Query->recordCount() > 0);
                escolhido = p->Query->value(0).asInt();
                // Dropping the slashes gives the date form of the exported file: 15/08/2022
                // becomes 15082022.
                dataEscolhido = QString::fromStdString(p->Query->value(1).asString()).remove('/');
                p->B_OK->click();
            });
            f.script.drive([&](QDialog* w) {
                auto* m = static_cast<computation::TF_MotivoLancamentoExtemporaneo*>(w);
                QTest::keyClicks(m->Memo1, motivo);
                m->btnConfirmar->click();
            });
            a.B_InserirLancaExtemporaneo->click();
            QVERIFY2(f.script.messages().empty(), qPrintable(f.script.texts().join("|")));
            f.lista().MainTable.cancel();
        });
        QVERIFY(escolhido > 0);
        f.db().execute(
            "UPDATE APURACAO_CONTABIL SET DATA_FECHAMENTO = '2024-07-25', "
            "USUARIO_FECHAMENTO = 'CONTADOR' WHERE ID_APURACAO_CONTABIL = 2");

        const QString ecf = dir.filePath("ECF.txt"), ecd = dir.filePath("ECD.txt");
        f.altera(2, [&] {
            auto* fe = f.detalhe().fechamento;
            fe->edtCaminhoECF->setText(ecf);
            fe->btnGerarECF->click();
            fe->edtCaminhoECD->setText(ecd);
            f.script.drive([&](QDialog* d) {
                auto* g = qobject_cast<computation::TF_ExportacaoECD_90*>(d);
                QVERIFY(g);
                g->Edit2->setText("1");
                g->B_Visualiza->click();
                QVERIFY(g->arquivoGerado());
            });
            fe->btnGerarECD->click();
            f.lista().MainTable.cancel();
        });

        const QStringList y600 = linhas(ecf, "Y600");
        // Exactly one row must match, so a partner stored twice fails as well as a missing one.
        const QStringList deles = y600.filter("|PINHO HOLDING SA|");
        QVERIFY2(deles.size() == 1, qPrintable(y600.join("\n")));
        const QStringList c = deles[0].split('|');
        // The line starts with a pipe, so split leaves c[0] empty and the record code sits at
        // c[1]; mid(1, 10) covers c[1] to c[10].
        QCOMPARE(c.mid(1, 10), QStringList({"Y600", "01022021", "", "607", "PJ", "11222333000181",
                                            "PINHO HOLDING SA", "08", "2,5", "2,5"}));
        QCOMPARE(c.value(14), QString("1234,5"));

        const QStringList i200 = linhas(ecd, "I200");
        const QStringList deste = i200.filter("|I200|" + QString::number(escolhido) + "|");
        QCOMPARE(deste.size(), 1);
        // The row is dated 31122023, while the chosen entry's own date goes in the last field,
        // after the X.
        QVERIFY2(deste[0].startsWith("|I200|" + QString::number(escolhido) + "|31122023|"),
                 qPrintable(deste[0]));
        QVERIFY2(deste[0].endsWith("|X|" + dataEscolhido + "|"), qPrintable(deste[0]));
        // A double entry has at least one debit and one credit line, and the reason is expected on
        // both.
        QVERIFY(linhas(ecd, "I250").filter("|" + motivo + "|").size() >= 2);
    }
};

static RegisterTest<ArquivosDasJanelasTest> registro;
#include "ArquivosDasJanelas_test.moc"
