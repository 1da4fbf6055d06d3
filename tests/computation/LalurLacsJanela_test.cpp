#include <QFile>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "ApuracaoFixture.h"
#include "RegistrosEcf.h"
#include "computation/AbaIrpjCsll.h"
#include "computation/AbaParteA.h"
#include "computation/DemonstracaoLucroDetalhes.h"
#include "framework/DBGrid.h"
#include "framework/DBNumberEdit.h"
#include "framework/SpeedButton.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "hostdb/demo/DemoChart.h"
#include "hostdb/routines/LalurLacs.h"
#include "sped/ecf/EcfGenerator.h"
#include "support/TestRegistry.h"

using hostdb::Date;
using hostdb::Value;
using namespace computation;
namespace ll = hostdb::routines::LalurLacs;

namespace {

constexpr int kIrpj = 5;  // "IRPJ e CSLL" among the parameter tabs

// The value a grid shows for a line.
double valorNaGrade(AbaParteA::Periodo& p, const char* codigo) {
    hostdb::Dataset& d = *p.linhas;
    for (int r = 0; r < d.recordCount(); ++r)
        if (d.valueAt(r, d.fieldIndex("CODIGO_LANCAMENTO")).asString() == codigo)
            return d.valueAt(r, d.fieldIndex("VALOR")).asDouble();
    return 0;  // a line the book does not have
}

// Block M of the computation's ECF for the year (A00): the line `codigo` of
// the book with the accounts and entry numbers after it.
struct LinhaM {
    QStringList linha;
    QStringList contas;  // classifications
    int lancamentos = 0;
};
LinhaM linhaDoBlocoM(hostdb::Connection& db, int64_t apuracao, AbaParteA::Livro livro,
                     const char* codigo) {
    QTemporaryDir dir;
    const QString arquivo = dir.filePath("ECF.txt");
    sped::ecf::generateEcf(db, {1, apuracao, arquivo.toStdString(), "0010"});
    const bool lalur = livro == AbaParteA::Livro::Lalur;
    const QString reg = lalur ? "M300" : "M350", conta = lalur ? "M310" : "M360",
                  lanc = lalur ? "M312" : "M362";
    LinhaM m;
    bool periodo = false, dentro = false;
    for (const QStringList& r : registros(arquivo)) {
        if (r[0] == "M030") periodo = r.value(3) == "A00";
        if (!periodo) continue;
        if (r[0] == "M300" || r[0] == "M350") dentro = r[0] == reg && r.value(1) == codigo;
        if (!dentro) continue;
        if (r[0] == reg) m.linha = r;
        if (r[0] == conta) m.contas << r.value(1);
        if (r[0] == lanc) ++m.lancamentos;
    }
    return m;
}

}  // namespace

// The LALUR and LACS tabs of the detail window with their line windows, on
// the demo: a line edited through its window changes the grid, the stored
// rows and the automatic lines; a closed computation only shows its lines.
class LalurLacsJanelaTest : public QObject {
    Q_OBJECT
  private slots:
    void linhaEditadaPelaJanela() {
        ApuracaoFixture f{Demo{}};
        hostdb::Connection& db = f.db();
        const int64_t aberta = f.apuracaoAberta();
        const int64_t venda =
            db.scalar(
                  "SELECT CODIGO_CONTA_CONTABIL FROM CONTA_CONTABIL WHERE CODIGO_EMPRESA = 1"
                  " AND CLASSIFICACAO = :C",
                  {{"C", hostdb::demo::conta::kVendaInterna}})
                .asInt();
        f.altera(aberta, [&] {
            auto& d = f.detalhe();
            d.pgcParametros->setCurrentIndex(kIrpj);
            AbaIrpjCsll& irpj = *d.irpjCsll;
            QCOMPARE(irpj.pgcIrpjCsll->currentIndex(), 0);
            for (AbaParteA* aba : {irpj.tsLalur, irpj.tsLacs}) {
                const ll::Tabelas& t = ll::tabelas(aba->livro());
                irpj.pgcIrpjCsll->setCurrentWidget(aba);
                // Annual: the periods' rows made on the first visit.
                QCOMPARE(aba->pgcPeriodos->tabText(0), QString("Anual"));
                QVERIFY(!aba->pgcPeriodos->isTabVisible(3));
                AbaParteA::Periodo& p = aba->periodos[0];
                QVERIFY(p.linhas->recordCount() > 20);
                QVERIFY(p.B_AtualizaTotais->isEnabled());
                // A computed line cannot be opened; an editable one can.
                QVERIFY(p.linhas->locate("CODIGO_LANCAMENTO", "93"));
                QVERIFY(!p.B_Altera->isEnabled());
                QVERIFY(p.linhas->locate("CODIGO_LANCAMENTO", "6"));
                QVERIFY(p.B_Altera->isEnabled());
                const int64_t linha = p.linhas->value("ID_" + t.linha).asInt();
                const ll::Movimento m = ll::ValorMovimentadoPorContaContabilPeriodo(
                    db, 1, venda, p.linhas->value("DATA_INICIAL").asDate(),
                    p.linhas->value("DATA_FINAL").asDate());
                QVERIFY(m.valor > 0);
                QCOMPARE(m.sigla, std::string("C"));

                // The sales account added through the search, then once more.
                int lancamentos = -1;
                f.script.drive([&](QDialog* w) {
                    auto* j = dynamic_cast<DemonstracaoLucroDetalhes*>(w);
                    QVERIFY(j);
                    QVERIFY(!j->edtValor->isReadOnly());
                    f.script.drive([&](QDialog* s) {
                        auto* pesquisa = static_cast<framework::TF_PesquisaGlobal5*>(s);
                        const std::string cls = std::string(hostdb::demo::conta::kVendaInterna) +
                                                (aba->livro() == AbaParteA::Livro::Lacs ? " " : "");
                        QVERIFY(pesquisa->Query->locate("Classificação", cls));
                        pesquisa->B_OK->click();
                    });
                    j->pgcDetalhes->setCurrentIndex(1);
                    j->B_AddConta->click();
                    QCOMPARE(j->Q_Contas->recordCount(), 1);
                    j->adicionaConta(venda);
                    QCOMPARE(j->Q_Contas->recordCount(), 1);
                    lancamentos = j->Q_Lancamentos->recordCount();
                    QVERIFY(j->edtValor->isReadOnly());
                    j->B_Grava->click();
                });
                p.B_Altera->click();
                QVERIFY(lancamentos > 0);
                // An addition from a result account with a credit movement: negative.
                const double valor =
                    db.scalar("SELECT VALOR FROM " + t.linha + " WHERE ID_" + t.linha + " = :ID",
                              {{"ID", linha}})
                        .asDouble();
                QCOMPARE(valor, -m.valor);
                QCOMPARE(valorNaGrade(p, "6"), -m.valor);
                // One link per entry of the period on the account (the grid shows
                // each item of them on it).
                const int64_t links =
                    db.scalar("SELECT COUNT(*) FROM " + t.lancamentos + " X JOIN " + t.contas +
                                  " K ON K.ID_" + t.contas + " = X.ID_" + t.contas +
                                  " WHERE K.ID_" + t.linha + " = :ID",
                              {{"ID", linha}})
                        .asInt();
                QVERIFY(links > 0);
                QVERIFY(lancamentos >= links);
                // The automatic lines followed: 93 adds 6 (and the CSLL of 9) up.
                QCOMPARE(valorNaGrade(p, "93"), -m.valor + valorNaGrade(p, "9"));
                // The ECF carries what was stored: the line with its account and entries.
                const LinhaM noArquivo = linhaDoBlocoM(db, aberta, aba->livro(), "6");
                QCOMPARE(noArquivo.linha.value(4), QString("2"));
                QCOMPARE(noArquivo.contas,
                         QStringList{QString(hostdb::demo::conta::kVendaInterna)});
                QCOMPARE(int64_t{noArquivo.lancamentos}, links);

                // The last account removed: the line is 0 again.
                QVERIFY(p.linhas->locate("CODIGO_LANCAMENTO", "6"));
                f.script.drive([&](QDialog* w) {
                    auto* j = dynamic_cast<DemonstracaoLucroDetalhes*>(w);
                    QCOMPARE(j->Q_Contas->recordCount(), 1);
                    f.script.answer(framework::mrYes);
                    j->B_ExcluiConta->click();
                    QCOMPARE(j->Q_Contas->recordCount(), 0);
                    j->B_Grava->click();
                });
                p.B_Altera->click();
                QCOMPARE(valorNaGrade(p, "6"), 0.0);
                QCOMPARE(valorNaGrade(p, "93"), valorNaGrade(p, "9"));
                QCOMPARE(db.scalar("SELECT COUNT(*) FROM " + t.contas + " WHERE ID_" + t.linha +
                                       " = :ID",
                                   {{"ID", linha}})
                             .asInt(),
                         int64_t{0});
                QCOMPARE(f.script.lastText(), QString("Deseja Excluir o Registro?"));
            }
        });
    }

    // Quarterly: four pages of the calendar quarters, and "Atualiza Totais"
    // works out the quarter of the active page only.
    void trimestresAtualizaSoOAtivo() {
        ApuracaoFixture f;
        f.apuracao(101, Date(2024, 3, 15), Date(2024, 12, 31), {{"ECF_FORMA_APURACAO", "T"}});
        hostdb::Connection& db = f.db();
        auto poe = [&](const Date& ini, const char* codigo, double v) {
            db.execute(
                "UPDATE APURACAO_LALUR SET VALOR = :V WHERE ID_APURACAO_CONTABIL = 101"
                " AND DATA_INICIAL = :I AND ID_TIPO_LANCAMENTO_LALUR = (SELECT"
                " ID_TIPO_LANCAMENTO_LALUR FROM TIPO_LANCAMENTO_LALUR WHERE CODIGO_LANCAMENTO = "
                ":C)",
                {{"V", v}, {"I", ini}, {"C", codigo}});
        };
        f.altera(101, [&] {
            auto& d = f.detalhe();
            d.pgcParametros->setCurrentIndex(kIrpj);
            AbaParteA& aba = *d.irpjCsll->tsLalur;
            const char* titulos[] = {"1º Trimestre", "2º Trimestre", "3º Trimestre",
                                     "4º Trimestre"};
            for (int i = 0; i < 4; ++i) {
                QVERIFY(aba.pgcPeriodos->isTabVisible(i));
                QCOMPARE(aba.pgcPeriodos->tabText(i), QString(titulos[i]));
                QCOMPARE(aba.periodos[i].linhas->value("DATA_INICIAL").asDate(),
                         Date(2024, i * 3 + 1, 1));
            }
            QCOMPARE(aba.periodos[2].linhas->value("DATA_FINAL").asDate(), Date(2024, 9, 30));
            poe(Date(2024, 1, 1), "7", 40);
            poe(Date(2024, 7, 1), "7", 15);
            aba.pgcPeriodos->setCurrentIndex(2);
            aba.periodos[2].B_AtualizaTotais->click();
            QVERIFY(aba.lblAguarde->isHidden());
            QCOMPARE(valorNaGrade(aba.periodos[2], "93"), 15.0);
            QCOMPARE(valorNaGrade(aba.periodos[2], "175"), 15.0);
            aba.periodos[0].linhas->refresh();
            QCOMPARE(valorNaGrade(aba.periodos[0], "93"), 0.0);
        });
    }

    void apuracaoFechadaSoMostra() {
        ApuracaoFixture f{Demo{}};
        const int64_t fechada = f.db()
                                    .scalar(
                                        "SELECT MIN(ID_APURACAO_CONTABIL) FROM APURACAO_CONTABIL"
                                        " WHERE CODIGO_EMPRESA = 1 AND DATA_FECHAMENTO IS NOT NULL")
                                    .asInt();
        f.altera(fechada, [&] {
            auto& d = f.detalhe();
            d.pgcParametros->setCurrentIndex(kIrpj);
            AbaParteA::Periodo& p = d.irpjCsll->tsLalur->periodos[0];
            QVERIFY(p.linhas->locate("CODIGO_LANCAMENTO", "6"));
            QVERIFY(!p.B_Altera->isEnabled());
            QVERIFY(!p.B_AtualizaTotais->isEnabled());
            // Double click does nothing: no window opens.
            const size_t janelas = f.script.modalRuns().size();
            emit p.grade->doubleClicked(p.grade->model()->index(p.linhas->recNo(), 0));
            QCOMPARE(f.script.modalRuns().size(), janelas);
            // The demo's lines with their breakdown and the totals worked out.
            QVERIFY(valorNaGrade(p, "6") != 0);
            QVERIFY(valorNaGrade(p, "2") != 0);
        });
    }
};

static RegisterTest<LalurLacsJanelaTest> registro;
#include "LalurLacsJanela_test.moc"
