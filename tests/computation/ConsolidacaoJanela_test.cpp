/*
 * Works the consolidation tab and its two modal windows against the demo data, checking the
 * datasets on screen as well as the rows in the tables. One test completes the mapping of an
 * account, one adds a consolidated company with a start date first outside and then inside the
 * period, and one opens a closed computation. Where a window is involved, its handler is
 * registered through f.script.drive before the tab's button is clicked, and the checks after the
 * click see what the window left behind. Refused assignments and posts go through runGuarded,
 * which returns false, and the message is then read from f.script.lastText.
 */
#include <QTabWidget>
#include <QTest>

#include "ApuracaoFixture.h"
#include "computation/AbaConsolidacao.h"
#include "computation/PesquisasConsolidacao.h"
#include "computation/TF_ApuracaoContabilEmpresaConsolidada.h"
#include "computation/TF_ApuracaoContabilPlanoContasConsolidado.h"
#include "framework/DBCheckBox.h"
#include "framework/DBEdit.h"
#include "framework/DBGrid.h"
#include "framework/Guard.h"
#include "framework/SpeedButton.h"
#include "hostdb/demo/DemoChart.h"
#include "support/TestRegistry.h"

using hostdb::Date;
using hostdb::Value;
using namespace computation;
namespace demo = hostdb::demo;

namespace {

constexpr int kConsolidacao = 1;  // "Consolidação" among the parameter tabs

// The reduced code of an account of a company, by classification.
int64_t conta(hostdb::Connection& db, int64_t empresa, const std::string& cls) {
    return db
        .scalar("SELECT CONTA FROM CONTA_CONTABIL WHERE CODIGO_EMPRESA = :E AND CLASSIFICACAO = :C",
                {{"E", empresa}, {"C", cls}})
        .asInt();
}

// Gives the first grid column bound to campo, or -1 when no column shows that field.
int coluna(framework::DBGrid* g, const std::string& campo) {
    for (int c = 0; c < g->model()->columnCount(); ++c)
        if (g->columnField(c) == campo) return c;
    return -1;
}

}  // namespace

// The "Consolidação" tab on the demo's open consolidated computation: how far
// each account is mapped, the mapping finished through the chart window with
// each row written at once, the companies' checks, and a closed computation
// that only shows.
class ConsolidacaoJanelaTest : public QObject {
    Q_OBJECT
  private slots:
    void mapeamentoCompletadoPelaJanela() {
        ApuracaoFixture f{Demo{}};
        hostdb::Connection& db = f.db();
        const int64_t aberta = f.apuracaoAberta();
        // This is CODIGO_CONTA_CONTABIL, the key by which ECD_CONTA_CONSOLIDADA is counted below,
        // and not the CONTA that conta() returns. The two identify the same account but are not
        // interchangeable.
        const int64_t servicos =
            db.scalar(
                  "SELECT CODIGO_CONTA_CONTABIL FROM CONTA_CONTABIL WHERE CODIGO_EMPRESA = 1"
                  " AND CLASSIFICACAO = :C",
                  {{"C", demo::conta::kServicos}})
                .asInt();
        f.altera(aberta, [&] {
            auto& d = f.detalhe();
            d.pgcParametros->setCurrentIndex(kConsolidacao);
            AbaConsolidacao& aba = *d.consolidacao;
            QVERIFY(aba.DBCheckBox1->isChecked());
            // This single company sets the full count used below: one automatic row plus one row
            // for the company makes 2, so a MAPEAMENTO of 2 is complete and 1 is not.
            QCOMPARE(aba.Q_EmpresaConsolidada.recordCount(), 1);
            QVERIFY(aba.B_InserirEmpConsolidada->isEnabled());
            hostdb::Dataset& plano = aba.Q_PlanoContasConsolidado;
            auto* modelo = aba.gridPlanoContas->dataModel();
            const int colMap = coluna(aba.gridPlanoContas, "MAPEAMENTO");
            const int colCls = coluna(aba.gridPlanoContas, "CLASSIFICACAO");
            // Reads the style of the dataset's current record, using recNo as the model row, so a
            // locate must come before each use. A model that gives no colour yields an invalid
            // QColor, which differs from black, so the black check needs an explicit answer.
            auto estilo = [&](int col) {
                QModelIndex i = modelo->index(plano.recNo(), col);
                return std::pair{modelo->data(i, Qt::ForegroundRole).value<QColor>(),
                                 modelo->data(i, Qt::FontRole).value<QFont>().bold()};
            };
            // Mapped to the consolidated company: two of two, black.
            QVERIFY(plano.locate("CLASSIFICACAO", demo::conta::kVendaInterna));
            QCOMPARE(plano.value("MAPEAMENTO").asInt(), int64_t{2});
            QCOMPARE(plano.value("SITUACAO").asString(), std::string("C"));
            QCOMPARE(estilo(colMap), (std::pair{QColor(Qt::black), false}));
            QVERIFY(aba.B_AlterarPlanoContas->isEnabled());
            // A synthetic account has no count and cannot be opened.
            QVERIFY(plano.locate("CLASSIFICACAO", "4.1"));
            // The count is null rather than 0, which keeps an account that takes no mapping apart
            // from one that still lacks it.
            QVERIFY(plano.value("MAPEAMENTO").isNull());
            QVERIFY(!aba.B_AlterarPlanoContas->isEnabled());
            // Left unmapped by the demo: red bold in its mapping column only.
            QVERIFY(plano.locate("CLASSIFICACAO", demo::conta::kServicos));
            QCOMPARE(plano.value("MAPEAMENTO").asInt(), int64_t{1});
            QCOMPARE(plano.value("SITUACAO").asString(), std::string("I"));
            QCOMPARE(estilo(colMap), (std::pair{QColor(Qt::red), true}));
            // Only the bold flag is compared here; the colour of this column is left open.
            QCOMPARE(estilo(colCls).second, false);

            const int64_t outra = conta(db, demo::kEmpresaConsolidada, demo::conta::kServicos);
            // Taken from the consolidated company too, so that when it is refused below the cause
            // is the kind of account and not its company.
            const int64_t sintetica = conta(db, demo::kEmpresaConsolidada, "4.1");
            // Starts at -1 so that a handler that never ran, or stopped at a failed check, is told
            // apart from a count of zero rows.
            int gravadasAntesDeFechar = -1;
            f.script.drive([&](QDialog* w) {
                auto* j = dynamic_cast<TF_ApuracaoContabilPlanoContasConsolidado*>(w);
                QVERIFY(j);
                hostdb::Dataset& m = j->Q_Mapeamento;
                QCOMPARE(m.recordCount(), 1);
                QCOMPARE(m.value("ORIGEM").asString(), std::string("Automático"));
                // Both buttons are off while the automatic row is current; SpeedButton3 comes on
                // further down, once the manual row is current.
                QVERIFY(!j->SpeedButton2->isEnabled());
                QVERIFY(!j->SpeedButton3->isEnabled());
                j->SpeedButton1->click();
                QCOMPARE(m.state(), hostdb::DatasetState::Insert);
                // The company of the computation itself is refused on posting.
                m.setValue("CODIGO_EMPRESA", demo::kEmpresaMatriz);
                m.setValue("CONTA", conta(db, demo::kEmpresaMatriz, demo::conta::kServicos));
                // This rule acts on post, unlike the next two, which refuse the value as it is
                // assigned. The account does belong to the company given, so only the company rule
                // is at stake. The insert stays pending after the refusal, and the lines below
                // correct that same row instead of starting another.
                QVERIFY(!framework::runGuarded([&] { m.post(); }));
                QCOMPARE(f.script.lastText(),
                         QString("A Empresa informada deverá ser diferente da Empresa da "
                                 "Apuração! Por favor, verifique! "));
                // A branch is no head company; a synthetic account is refused.
                QVERIFY(!framework::runGuarded(
                    [&] { m.setValue("CODIGO_EMPRESA", demo::kEmpresaFilialCentro); }));
                QCOMPARE(f.script.lastText(), kEmpresaNaoMatriz);
                m.setValue("CODIGO_EMPRESA", demo::kEmpresaConsolidada);
                // The test never sets RAZAO_SOCIAL; assigning the company code fills it in.
                QVERIFY(!m.value("RAZAO_SOCIAL").asString().empty());
                QVERIFY(!framework::runGuarded([&] { m.setValue("CONTA", sintetica); }));
                QCOMPARE(f.script.lastText(), kContaSintetica);
                m.setValue("CONTA", outra);
                m.post();
                // Written at once, before the window closes.
                gravadasAntesDeFechar = static_cast<int>(
                    db.scalar("SELECT COUNT(*) FROM ECD_CONTA_CONSOLIDADA"
                              " WHERE ID_APURACAO_CONTABIL = :A AND CODIGO_CONTA_CONTABIL = :C",
                              {{"A", aberta}, {"C", servicos}})
                        .asInt());
                // The posted row is listed with ORIGEM set to Manual. Locating it makes it
                // current, which the button check on the next line depends on.
                QVERIFY(m.locate("ORIGEM", "Manual"));
                QVERIFY(j->SpeedButton3->isEnabled());
                j->B_Sair->click();
            });
            aba.B_AlterarPlanoContas->click();
            // One stored row against a MAPEAMENTO of 2: the automatic mapping counts on screen but
            // is not among the rows stored for this account.
            QCOMPARE(gravadasAntesDeFechar, 1);
            // Back on the same account, now complete.
            QCOMPARE(plano.value("CLASSIFICACAO").asString(), std::string(demo::conta::kServicos));
            QCOMPARE(plano.value("MAPEAMENTO").asInt(), int64_t{2});
            QCOMPARE(plano.value("SITUACAO").asString(), std::string("C"));
        });
    }

    // The period of a consolidated company lies inside the computation's.
    void empresaConsolidadaDentroDoPeriodo() {
        ApuracaoFixture f{Demo{}};
        hostdb::Connection& db = f.db();
        const int64_t aberta = f.apuracaoAberta();
        f.altera(aberta, [&] {
            auto& d = f.detalhe();
            d.pgcParametros->setCurrentIndex(kConsolidacao);
            AbaConsolidacao& aba = *d.consolidacao;
            // The start of the computation's own period, used below both as the expected default
            // and as the limit to step over.
            const Date inicio = d.MainTable->value("DATA_INICIAL").asDate();
            f.script.drive([&](QDialog* w) {
                auto* j = dynamic_cast<TF_ApuracaoContabilEmpresaConsolidada*>(w);
                QVERIFY(j);
                // The window edits the tab's own dataset, so setting fields here has the same
                // effect as filling in the form.
                hostdb::Dataset& e = aba.Q_EmpresaConsolidada;
                QVERIFY(!j->DBEdit1->isReadOnly());
                // A new row already arrives with the computation's start date filled in.
                QCOMPARE(e.value("DATA_INICIAL").asDate(), inicio);
                e.setValue("CODIGO_EMPRESA", demo::kEmpresaColigada);
                // One day early is the smallest breach: a period starting on 01/01/2023 would give
                // 31/12/2022.
                e.setValue("DATA_INICIAL", inicio.addDays(-1));
                j->B_Grava->click();
                // A refused save leaves the window open with the row still being edited, so the
                // date can be corrected and saved again.
                QVERIFY(j->isVisible());
                QCOMPARE(f.script.lastText(),
                         QString("O Período de Consolidação deverá pertencer ao Período da "
                                 "Apuração! Por favor, verifique! "));
                // The first day of the period itself is accepted, so the lower limit is inclusive.
                e.setValue("DATA_INICIAL", inicio);
                j->B_Grava->click();
            });
            aba.B_InserirEmpConsolidada->click();
            // B_Grava was clicked twice, and a count of exactly 1 shows that the refused attempt
            // left no row behind.
            QCOMPARE(db.scalar("SELECT COUNT(*) FROM ECD_EMPRESA_CONSOLIDADA"
                               " WHERE ID_APURACAO_CONTABIL = :A AND CODIGO_EMPRESA = :E",
                               {{"A", aberta}, {"E", demo::kEmpresaColigada}})
                         .asInt(),
                     int64_t{1});
            // A saved row keeps its company.
            QVERIFY(aba.Q_EmpresaConsolidada.locate("CODIGO_EMPRESA", demo::kEmpresaColigada));
            f.script.drive([&](QDialog* w) {
                auto* j = static_cast<TF_ApuracaoContabilEmpresaConsolidada*>(w);
                QVERIFY(j->DBEdit1->isReadOnly());
                QVERIFY(!j->SpeedButton8->isEnabled());
                j->B_Sair->click();
            });
            aba.B_AlterarEmpConsolidada->click();
        });
    }

    void apuracaoFechadaSoMostra() {
        ApuracaoFixture f{Demo{}};
        hostdb::Connection& db = f.db();
        // MIN settles on the same computation each time when several are closed.
        const int64_t fechada = db.scalar(
                                      "SELECT MIN(ID_APURACAO_CONTABIL) FROM APURACAO_CONTABIL"
                                      " WHERE CODIGO_EMPRESA = 1 AND DATA_FECHAMENTO IS NOT NULL")
                                    .asInt();
        // Flagged as consolidated by SQL before altera opens it, so the tab loads with the flag
        // already set.
        db.execute(
            "UPDATE APURACAO_CONTABIL SET ESCRITURACAO_CONSOLIDADA = 1"
            " WHERE ID_APURACAO_CONTABIL = :A",
            {{"A", fechada}});
        f.altera(fechada, [&] {
            auto& d = f.detalhe();
            d.pgcParametros->setCurrentIndex(kConsolidacao);
            AbaConsolidacao& aba = *d.consolidacao;
            QVERIFY(aba.Q_PlanoContasConsolidado.isOpen());
            // An account that can be mapped is chosen on purpose. On a synthetic one
            // B_AlterarPlanoContas is disabled even in an open computation, and the check below
            // would prove nothing about closing.
            QVERIFY(
                aba.Q_PlanoContasConsolidado.locate("CLASSIFICACAO", demo::conta::kVendaInterna));
            // The casts give the braced list a single element type, which the loop needs to deduce
            // it. On failure the message names the button that was still enabled.
            for (QWidget* b : {static_cast<QWidget*>(aba.B_InserirEmpConsolidada),
                               static_cast<QWidget*>(aba.B_AlterarEmpConsolidada),
                               static_cast<QWidget*>(aba.B_ExcluirEmpConsolidada),
                               static_cast<QWidget*>(aba.B_AlterarPlanoContas)})
                QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
            QVERIFY(aba.DBCheckBox1->isEnabled());  // readable, not greyed
        });
    }
};

static RegisterTest<ConsolidacaoJanelaTest> reg;
#include "ConsolidacaoJanela_test.moc"
