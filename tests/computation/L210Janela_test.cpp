#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "ApuracaoFixture.h"
#include "computation/AbaIrpjCsll.h"
#include "computation/AbaL210.h"
#include "computation/TF_Copiar_Parametrizacao.h"
#include "framework/DBGrid.h"
#include "framework/Dialogs.h"
#include "hostdb/routines/PkgApuracaoContabil.h"
#include "support/TestRegistry.h"

using hostdb::Date;
using hostdb::Value;
using namespace computation;

namespace {

constexpr int kIrpj = 5;  // "IRPJ e CSLL" among the parameter tabs

// The official table ships a subset of lines 2 to 29; the rest are added so a
// whole range can be filled.
void completaLinhas(hostdb::Connection& db) {
    int64_t id = db.scalar("SELECT MAX(ID_TIPO_LANCAMENTO_L210) FROM TIPO_LANCAMENTO_L210").asInt();
    for (int codigo = 5; codigo <= 28; ++codigo)
        db.execute(
            "INSERT INTO TIPO_LANCAMENTO_L210 (ID_TIPO_LANCAMENTO_L210, CODIGO_LANCAMENTO,"
            " DESCRICAO_LANCAMENTO, TIPO) VALUES (:ID, :C, 'Outro insumo', 'E')",
            {{"ID", ++id}, {"C", std::to_string(codigo)}});
}

// Stored value of a line in the period starting on `inicio`.
double valor(hostdb::Connection& db, int64_t apuracao, const Date& inicio, const char* codigo) {
    return db
        .scalar(
            "SELECT COALESCE(A.VALOR, 0) FROM APURACAO_L210 A JOIN TIPO_LANCAMENTO_L210 T"
            " ON T.ID_TIPO_LANCAMENTO_L210 = A.ID_TIPO_LANCAMENTO_L210"
            " WHERE A.ID_APURACAO_CONTABIL = :ID AND A.DATA_INICIAL = :I"
            " AND T.CODIGO_LANCAMENTO = :C",
            {{"ID", apuracao}, {"I", inicio}, {"C", std::string(codigo)}})
        .asDouble();
}

void grava(hostdb::Connection& db, int64_t apuracao, const char* codigo, double v) {
    db.execute(
        "UPDATE APURACAO_L210 SET VALOR = :V WHERE ID_APURACAO_CONTABIL = :ID"
        " AND ID_TIPO_LANCAMENTO_L210 = (SELECT ID_TIPO_LANCAMENTO_L210 FROM"
        " TIPO_LANCAMENTO_L210 WHERE CODIGO_LANCAMENTO = :C)",
        {{"V", v}, {"ID", apuracao}, {"C", std::string(codigo)}});
}

// Types a value on a line of the grid, as the user does; `sai` leaves the row.
void digita(AbaL210& aba, const char* codigo, double v, bool sai) {
    hostdb::Dataset& d = *aba.Q_Movimentos_L210;
    QVERIFY(d.locate("CODIGO_LANCAMENTO", codigo));
    QVERIFY(!aba.Grid_L210->readOnly());
    d.edit();
    d.setValue("VALOR", v);
    if (sai) {
        d.next();
        QCoreApplication::processEvents();
    }
}

AbaL210& abreL210(ApuracaoFixture& f) {
    auto& d = f.detalhe();
    d.pgcParametros->setCurrentIndex(kIrpj);
    d.irpjCsll->pgcIrpjCsll->setCurrentWidget(d.irpjCsll->tsL210);
    return *d.irpjCsll->tsL210;
}

}  // namespace

// The L210 inner tab: values typed on the editable lines, the calculated
// lines of the period worked out again when a value is saved.
class L210JanelaTest : public QObject {
    Q_OBJECT
  private slots:
    void calculadasAoGravar() {
        ApuracaoFixture f;
        hostdb::Connection& db = f.db();
        completaLinhas(db);
        f.apuracao(10, Date(2024, 1, 1), Date(2024, 12, 31));
        const Date ano(2024, 1, 1);
        f.altera(10, [&] {
            AbaL210& aba = abreL210(f);
            hostdb::Dataset& q = *aba.Q_Movimentos_L210;
            // Annual: no period tabs, the rows made on the first visit.
            QCOMPARE(aba.TbC_L210->count(), 0);
            QVERIFY(q.recordCount() > 50);
            QVERIFY(q.locate("CODIGO_LANCAMENTO", "31"));
            QVERIFY(aba.Grid_L210->readOnly());
            QVERIFY(q.locate("CODIGO_LANCAMENTO", "1"));
            QVERIFY(aba.Grid_L210->readOnly());

            for (int c = 3; c <= 29; ++c) grava(db, 10, std::to_string(c).c_str(), 100);
            for (auto [c, v] : std::initializer_list<std::pair<const char*, double>>{
                     {"30", 50},
                     {"33", 10},
                     {"36", 4},
                     {"39", 20},
                     {"65", 5},
                     {"67", 1},
                     {"71", 7},
                     {"94", 2},
                     {"97", 3},
                     {"31", 999},  // stale: 69 must not use it
                     {"66", 888}})
                grava(db, 10, c, v);
            aba.reabre();
            // Nothing is recalculated until a value is saved.
            QCOMPARE(valor(db, 10, ano, "31"), 999.0);
            digita(aba, "2", 100, true);
            QCOMPARE(valor(db, 10, ano, "2"), 100.0);
            QCOMPARE(valor(db, 10, ano, "31"), 2750.0);
            QCOMPARE(valor(db, 10, ano, "37"), 6.0);
            QCOMPARE(valor(db, 10, ano, "66"), 15.0);
            QCOMPARE(valor(db, 10, ano, "69"), 2772.0);
            QCOMPARE(valor(db, 10, ano, "98"), 8.0);
            QCOMPARE(valor(db, 10, ano, "99"), 2780.0);
            // The grid shows the new results, still on the row the user went to.
            QCOMPARE(q.value("CODIGO_LANCAMENTO").asString(), std::string("3"));
            QVERIFY(q.locate("CODIGO_LANCAMENTO", "99"));
            QCOMPARE(q.value("VALOR").asDouble(), 2780.0);

            // A line 31 the user may change keeps what was typed; 69 still
            // takes the result of the run.
            db.execute(
                "UPDATE TIPO_LANCAMENTO_L210 SET TIPO = 'CA' WHERE CODIGO_LANCAMENTO = '31'");
            grava(db, 10, "31", 123);
            aba.reabre();
            digita(aba, "30", 60, true);
            QCOMPARE(valor(db, 10, ano, "31"), 123.0);
            QCOMPARE(valor(db, 10, ano, "69"), 2762.0);
        });
    }

    void trimestres() {
        ApuracaoFixture f;
        hostdb::Connection& db = f.db();
        f.apuracao(11, Date(2024, 1, 1), Date(2024, 12, 31), {{"ECF_FORMA_APURACAO", "T"}});
        const Date t[] = {Date(2024, 1, 1), Date(2024, 4, 1), Date(2024, 7, 1), Date(2024, 10, 1)};
        f.altera(11, [&] {
            AbaL210& aba = abreL210(f);
            hostdb::Dataset& q = *aba.Q_Movimentos_L210;
            QCOMPARE(aba.TbC_L210->count(), 4);
            QCOMPARE(aba.TbC_L210->tabText(3), QString("4º Trimestre"));
            QCOMPARE(q.value("DATA_INICIAL").asDate(), t[0]);
            grava(db, 11, "2", 100);
            // Changing page without an edit recalculates nothing.
            aba.TbC_L210->setCurrentIndex(1);
            QCOMPARE(q.value("DATA_INICIAL").asDate(), t[1]);
            QCOMPARE(valor(db, 11, t[0], "31"), 0.0);
            // Leaving an edited row: only its quarter.
            digita(aba, "3", 10, true);
            QCOMPARE(valor(db, 11, t[1], "31"), 110.0);
            for (int i : {0, 2, 3}) QCOMPARE(valor(db, 11, t[i], "31"), 0.0);
            // Changing page with an edit pending: all four.
            digita(aba, "3", 20, false);
            aba.TbC_L210->setCurrentIndex(3);
            QCOMPARE(valor(db, 11, t[1], "3"), 20.0);
            QCOMPARE(valor(db, 11, t[1], "31"), 120.0);
            for (int i : {0, 2, 3}) QCOMPARE(valor(db, 11, t[i], "31"), 100.0);
            QCOMPARE(q.value("DATA_INICIAL").asDate(), t[3]);
            QVERIFY(q.locate("CODIGO_LANCAMENTO", "31"));
            QCOMPARE(q.value("VALOR").asDouble(), 100.0);
        });
    }

    void fechadaSomenteLeitura() {
        ApuracaoFixture f;
        f.apuracao(12, Date(2024, 1, 1), Date(2024, 12, 31));
        hostdb::routines::PkgApuracaoContabil::INSERE_PERIODOS_L210(f.db(), 12, 0,
                                                                    Date(2024, 1, 1));
        f.db().execute(
            "UPDATE APURACAO_CONTABIL SET DATA_FECHAMENTO = :D, USUARIO_FECHAMENTO = 'CONTADOR'"
            " WHERE ID_APURACAO_CONTABIL = 12",
            {{"D", Date(2025, 3, 1)}});
        f.altera(12, [&] {
            AbaL210& aba = abreL210(f);
            hostdb::Dataset& q = *aba.Q_Movimentos_L210;
            QVERIFY(q.locate("CODIGO_LANCAMENTO", "2"));
            QVERIFY(aba.Grid_L210->readOnly());
            const int linha = q.recNo();
            const int coluna = 2;
            const auto estilo = aba.Grid_L210->dataModel()->data(
                aba.Grid_L210->dataModel()->index(linha, coluna), Qt::BackgroundRole);
            QVERIFY(!estilo.isValid() ||
                    estilo.value<QColor>() != QApplication::palette().color(QPalette::ToolTipBase));
        });
    }

    // The L210 copy window: every refusal, the overwrite question only over
    // values, the copy and the recalculation of the destination.
    void copiaDeParametrizacao() {
        ApuracaoFixture f;
        hostdb::Connection& db = f.db();
        namespace pkg = hostdb::routines::PkgApuracaoContabil;
        f.apuracao(20, Date(2024, 1, 1), Date(2024, 12, 31));
        f.apuracao(21, Date(2024, 1, 1), Date(2024, 12, 31), {{"ECF_FORMA_APURACAO", "T"}});
        f.apuracao(22, Date(2023, 1, 1), Date(2023, 12, 31),
                   {{"DATA_FECHAMENTO", Date(2024, 3, 1)}, {"USUARIO_FECHAMENTO", "CONTADOR"}});
        pkg::INSERE_PERIODOS_L210(db, 20, 0, Date(2024, 1, 1));
        pkg::INSERE_PERIODOS_L210(db, 21, 1, Date(2024, 1, 1));
        grava(db, 20, "2", 100);
        std::vector<int64_t> recalculadas;
        CopiaParametrizacao::Origem o{20, Date(2024, 1, 1), Date(2024, 12, 31), "A", 0};
        TF_Copiar_Parametrizacao_L210 w(
            db, o,
            [&](int64_t empresa, const Date& di, const Date&, int64_t id) {
                QCOMPARE(empresa, int64_t(1));
                QCOMPARE(di, Date(2024, 1, 1));
                recalculadas.push_back(id);
            },
            {});
        w.show();
        QCOMPARE(w.CMB_Periodo->currentText(), QString("Ano"));
        QVERIFY(!w.CMB_Periodo->isEnabled());
        QCOMPARE(w.CMB_PeriodoDestino->count(), 5);
        w.B_Copiar->click();
        QCOMPARE(f.script.lastText(), QString("Por favor, informe a apuração de destino!"));
        for (auto [id, texto] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"22", "Apuração de Destino esta Fechada! Por favor, verifique."},
                 {"999", "Apuração não encontrada! Por favor, verifique."}}) {
            w.EDT_ApuracaoDestino->setText(id);
            w.EDT_ApuracaoDestinoExit();
            QCOMPARE(f.script.lastText(), QString(texto));
            f.script.clear();
            w.B_Copiar->click();
            QCOMPARE(f.script.lastText(), QString(texto));
        }
        w.EDT_ApuracaoDestino->setText("20");
        w.EDT_ApuracaoDestinoExit();
        QVERIFY(!w.CMB_PeriodoDestino->isEnabled());
        w.B_Copiar->click();
        QCOMPARE(f.script.lastText(),
                 QString("Os períodos de apuração não podem ser iguais! Por favor, verifique."));
        QVERIFY(recalculadas.empty());

        w.EDT_ApuracaoDestino->setText("21");
        w.EDT_ApuracaoDestinoExit();
        QCOMPARE(w.CMB_PeriodoDestino->count(), 4);
        QVERIFY(w.CMB_PeriodoDestino->isEnabled());
        w.CMB_PeriodoDestino->setCurrentIndex(2);
        f.script.clear();
        w.B_Copiar->click();  // an empty third quarter: no question
        QCOMPARE(f.script.messages().size(), size_t(1));
        QCOMPARE(f.script.lastText(), QString("Cópia efetuada com sucesso!"));
        QCOMPARE(valor(db, 21, Date(2024, 7, 1), "2"), 100.0);
        QCOMPARE(valor(db, 21, Date(2024, 4, 1), "2"), 0.0);
        QCOMPARE(recalculadas, std::vector<int64_t>{21});
        // Now it holds a value: asked, and No leaves it alone.
        grava(db, 20, "2", 300);
        f.script.clear();
        f.script.answer(framework::mrNo);
        w.B_Copiar->click();
        QCOMPARE(f.script.lastText(),
                 QString("Já possui valores informados no periodo destino, deseja prosseguir?"));
        QCOMPARE(valor(db, 21, Date(2024, 7, 1), "2"), 100.0);
        f.script.answer(framework::mrYes);
        w.B_Copiar->click();
        QCOMPARE(f.script.lastText(), QString("Cópia efetuada com sucesso!"));
        QCOMPARE(valor(db, 21, Date(2024, 7, 1), "2"), 300.0);
        QVERIFY(!db.inTransaction());

        // Within the same quarterly computation the source quarter is not offered.
        CopiaParametrizacao::Origem q{21, Date(2024, 1, 1), Date(2024, 12, 31), "T", 1};
        TF_Copiar_Parametrizacao_L210 w2(db, q, [](int64_t, const Date&, const Date&, int64_t) {},
                                         {});
        w2.show();
        QCOMPARE(w2.CMB_Periodo->currentText(), QString("2o Trimestre"));
        w2.EDT_ApuracaoDestino->setText("21");
        w2.EDT_ApuracaoDestinoExit();
        QCOMPARE(w2.CMB_PeriodoDestino->count(), 3);
        QCOMPARE(w2.CMB_PeriodoDestino->findText("2o Trimestre"), -1);
        // The LALUR window lets the source period be chosen; the LACS one not on an annual one.
        TF_Copiar_Parametrizacao_M300 m300(db, o, [](int64_t, const Date&, const Date&, int64_t) {},
                                           {});
        m300.show();
        QVERIFY(m300.CMB_Periodo->isEnabled());
        TF_Copiar_Parametrizacao_M350 m350(db, o, [](int64_t, const Date&, const Date&, int64_t) {},
                                           {});
        m350.show();
        QVERIFY(!m350.CMB_Periodo->isEnabled());
    }
};

static RegisterTest<L210JanelaTest> registro;
#include "L210Janela_test.moc"
