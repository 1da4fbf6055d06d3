#include <QFile>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "ApuracaoFixture.h"
#include "RegistrosEcf.h"
#include "computation/AbaIrpjCsll.h"
#include "computation/AbaL210.h"
#include "computation/AbaParteA.h"
#include "computation/TF_Copiar_Parametrizacao.h"
#include "framework/DBGrid.h"
#include "framework/Dialogs.h"
#include "hostdb/Query.h"
#include "hostdb/routines/LalurLacs.h"
#include "hostdb/routines/PkgApuracaoContabil.h"
#include "sped/ecf/EcfGenerator.h"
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

int64_t demoApuracao(hostdb::Connection& db, bool fechada) {
    return db
        .scalar(std::string("SELECT MIN(ID_APURACAO_CONTABIL) FROM APURACAO_CONTABIL"
                            " WHERE CODIGO_EMPRESA = 1 AND DATA_FECHAMENTO IS ") +
                (fechada ? "NOT NULL" : "NULL"))
        .asInt();
}

// What one period of a computation's LALUR or LACS holds, one text per row,
// sorted: the values of the editable lines, the accounts of the lines, the
// entries linked to them and the Part B entries (with whether the Part B
// account belongs to the computation itself).
QStringList composicao(hostdb::Connection& db, AbaParteA::Livro livro, int64_t apuracao) {
    namespace ll = hostdb::routines::LalurLacs;
    const ll::Tabelas& t =
        ll::tabelas(livro == AbaParteA::Livro::Lalur ? ll::Livro::Lalur : ll::Livro::Lacs);
    const std::string linha =
        " JOIN " + t.linha + " A ON A.ID_" + t.linha + " = K.ID_" + t.linha + " JOIN " + t.tipo +
        " T ON T.ID_" + t.tipo + " = A.ID_" + t.tipo +
        " JOIN APURACAO_CONTABIL C ON C.ID_APURACAO_CONTABIL = A.ID_APURACAO_CONTABIL"
        " WHERE A.ID_APURACAO_CONTABIL = :ID AND A.DATA_INICIAL = C.DATA_INICIAL"
        " AND A.DATA_FINAL = C.DATA_FINAL";
    const std::pair<std::string, std::string> consultas[] = {
        {"linha", "SELECT T.CODIGO_LANCAMENTO, K.VALOR FROM " + t.linha + " K" + linha +
                      " AND T.TIPO = 'E' AND COALESCE(K.VALOR, 0) <> 0"},
        {"conta", "SELECT T.CODIGO_LANCAMENTO, K.CODIGO_CONTA_CONTABIL, K.VALOR, K.TIPO FROM " +
                      t.contas + " K" + linha},
        {"lancamento",
         "SELECT T.CODIGO_LANCAMENTO, K.CODIGO_CONTA_CONTABIL, X.NUMERO_LANCAMENTO"
         " FROM " +
             t.lancamentos + " X JOIN " + t.contas + " K ON K.ID_" + t.contas + " = X.ID_" +
             t.contas + linha},
        {"parteB",
         "SELECT T.CODIGO_LANCAMENTO, P.CODIGO_CONTA, K.VALOR, K.TIPO,"
         " CASE WHEN P.ID_APURACAO_CONTABIL = :ID THEN 'propria' ELSE 'alheia' END"
         " FROM " +
             t.parteB +
             " K JOIN APURACAO_LALUR_CONTAS_PARTEB P"
             " ON P.ID_LALUR_CONTAS_PARTEB = K." +
             t.parteBConta + linha}};
    QStringList r;
    for (const auto& [tipo, sql] : consultas) {
        hostdb::Query q(db, sql);
        q.bind("ID", apuracao).open();
        for (; !q.eof(); q.next()) {
            QStringList campos{QString::fromStdString(tipo)};
            for (int i = 0; i < q.fieldCount(); ++i) {
                const Value v = q.field(i);
                // Amounts in cents: the backends return them in different types.
                campos << (q.fieldName(i) == "VALOR"
                               ? QString::number(std::llround(v.asDouble() * 100))
                               : QString::fromStdString(v.asString()));
            }
            r << campos.join('|');
        }
    }
    r.sort();
    return r;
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

    // On the demo: a value typed on an editable line of the open computation,
    // saved by leaving the row, reaches the next ECF's L210 with the
    // calculated lines it changed, once, under the year's last period.
    void valorDigitadoChegaAoEcf() {
        ApuracaoFixture f{Demo{}};
        hostdb::Connection& db = f.db();
        const int64_t aberta = demoApuracao(db, false);
        // Monthly balance sheets: the year's last period carries the L210.
        db.execute(
            "UPDATE APURACAO_CONTABIL SET ECF_MES_BAL_RED = 'B' WHERE ID_APURACAO_CONTABIL = :ID",
            {{"ID", aberta}});
        f.altera(aberta, [&] {
            AbaL210& aba = abreL210(f);
            QCOMPARE(aba.TbC_L210->count(), 0);
            digita(aba, "2", 1234.56, true);
        });
        QStringList l210;
        QString periodo;
        for (const QStringList& r : ecf(db, aberta)) {
            if (r[0] == "L030") periodo = r.value(3);
            if (r[0] == "L210") l210 << periodo + " " + r.value(1) + " " + r.value(3);
        }
        QCOMPARE(l210, (QStringList{"A12 2 1234,56", "A12 31 1234,56", "A12 69 1234,56",
                                    "A12 99 1234,56"}));
    }

    // The LALUR and LACS copies from their page buttons, from the demo's book
    // of one year into the next year's computation: the editable lines with
    // their accounts, linked entries and Part B entries (on Part B accounts of
    // the destination), and the destination's automatic lines worked out
    // again rather than copied.
    void copiaLalurLacs() {
        ApuracaoFixture f{Demo{}};
        hostdb::Connection& db = f.db();
        namespace ll = hostdb::routines::LalurLacs;
        const int64_t origem = demoApuracao(db, true);
        const int64_t destino = demoApuracao(db, false);
        // The copy buttons work on an open computation.
        db.execute(
            "UPDATE APURACAO_CONTABIL SET DATA_FECHAMENTO = NULL, USUARIO_FECHAMENTO = NULL"
            " WHERE ID_APURACAO_CONTABIL = :ID",
            {{"ID", origem}});
        auto inicio = [&](int64_t id) {
            return db
                .scalar(
                    "SELECT DATA_INICIAL FROM APURACAO_CONTABIL WHERE ID_APURACAO_CONTABIL = :ID",
                    {{"ID", id}})
                .asDate();
        };
        const Date iniDestino = inicio(destino);
        const struct {
            AbaParteA::Livro livro;
            const char* janela;
        } casos[] = {{AbaParteA::Livro::Lalur, "TF_Copiar_Parametrizacao_M300"},
                     {AbaParteA::Livro::Lacs, "TF_Copiar_Parametrizacao_M350"}};
        for (const auto& caso : casos) {
            const ll::Tabelas& t = ll::tabelas(
                caso.livro == AbaParteA::Livro::Lalur ? ll::Livro::Lalur : ll::Livro::Lacs);
            // A wrong total in the source: the destination must not inherit it.
            db.execute("UPDATE " + t.linha + " SET VALOR = 12345 WHERE ID_APURACAO_CONTABIL = :ID" +
                           " AND ID_" + t.tipo + " = (SELECT ID_" + t.tipo + " FROM " + t.tipo +
                           " WHERE CODIGO_LANCAMENTO = '93')",
                       {{"ID", origem}});
            const QStringList fonte = composicao(db, caso.livro, origem);
            for (const char* tipo : {"linha|", "conta|", "lancamento|", "parteB|"})
                QVERIFY2(!fonte.filter(tipo).isEmpty(), tipo);
            QCOMPARE(composicao(db, caso.livro, destino), QStringList());

            f.script.clear();
            f.altera(origem, [&] {
                auto& d = f.detalhe();
                d.pgcParametros->setCurrentIndex(kIrpj);
                AbaParteA* aba = caso.livro == AbaParteA::Livro::Lalur ? d.irpjCsll->tsLalur
                                                                       : d.irpjCsll->tsLacs;
                d.irpjCsll->pgcIrpjCsll->setCurrentWidget(aba);
                f.script.drive([&](QDialog* w) {
                    auto* j = dynamic_cast<CopiaParametrizacao*>(w);
                    QVERIFY(j);
                    QCOMPARE(j->objectName(), QString(caso.janela));
                    QCOMPARE(j->CMB_Periodo->currentText(), QString("Ano"));
                    j->EDT_ApuracaoDestino->setText(QString::number(destino));
                    j->EDT_ApuracaoDestinoExit();
                    QCOMPARE(j->CMB_PeriodoDestino->currentText(), QString("Ano"));
                    j->B_Copiar->click();
                });
                aba->periodos[0].B_Copia->click();
            });
            QCOMPARE(f.script.texts(), QStringList{"Cópia efetuada com sucesso!"});
            QCOMPARE(composicao(db, caso.livro, destino), fonte);

            // Line 93 sums lines 6 to 92 of the destination.
            double soma = 0, total = 0;
            hostdb::Query q(db, "SELECT T.CODIGO_LANCAMENTO, COALESCE(A.VALOR, 0) FROM " + t.linha +
                                    " A JOIN " + t.tipo + " T ON T.ID_" + t.tipo + " = A.ID_" +
                                    t.tipo +
                                    " WHERE A.ID_APURACAO_CONTABIL = :ID AND A.DATA_INICIAL = :I");
            q.bind("ID", destino).bind("I", iniDestino).open();
            for (; !q.eof(); q.next()) {
                const double n = QString::fromStdString(q.field(0).asString()).toDouble();
                if (n == 93) total = q.field(1).asDouble();
                if (n >= 6 && n < 93) soma += q.field(1).asDouble();
            }
            QVERIFY(soma != 0);
            QCOMPARE(std::round(total * 100), std::round(soma * 100));
        }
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
        QVERIFY(w.CMB_Periodo->isReadOnly() && w.CMB_Periodo->isEnabled());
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
        QVERIFY(w.CMB_PeriodoDestino->isReadOnly());
        w.B_Copiar->click();
        QCOMPARE(f.script.lastText(),
                 QString("Os períodos de apuração não podem ser iguais! Por favor, verifique."));
        QVERIFY(recalculadas.empty());

        w.EDT_ApuracaoDestino->setText("21");
        w.EDT_ApuracaoDestinoExit();
        QCOMPARE(w.CMB_PeriodoDestino->count(), 4);
        QVERIFY(!w.CMB_PeriodoDestino->isReadOnly());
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

        // A copy failing halfway (the second of two missing lines cannot be
        // written) leaves the destination as it was.
        const char* const semLinhas =
            "DELETE FROM APURACAO_L210 WHERE ID_APURACAO_CONTABIL = 21 AND DATA_INICIAL = :I"
            " AND ID_TIPO_LANCAMENTO_L210 IN (SELECT ID_TIPO_LANCAMENTO_L210 FROM"
            " TIPO_LANCAMENTO_L210 WHERE CODIGO_LANCAMENTO IN ('3', '4'))";
        db.execute(semLinhas, {{"I", Date(2024, 7, 1)}});
        grava(db, 20, "2", 500);
        const int64_t proximo = db.nextValue("SQ_APURACAO_L210") + 2;
        db.execute(
            "INSERT INTO APURACAO_L210 (ID_APURACAO_L210, ID_APURACAO_CONTABIL,"
            " ID_TIPO_LANCAMENTO_L210, DATA_INICIAL, DATA_FINAL, VALOR) SELECT :N, 22,"
            " MIN(ID_TIPO_LANCAMENTO_L210), :I, :I, 0 FROM TIPO_LANCAMENTO_L210",
            {{"N", proximo}, {"I", Date(2023, 1, 1)}});
        auto linhasQ3 = [&] {
            return db
                .scalar(
                    "SELECT COUNT(*) FROM APURACAO_L210 WHERE ID_APURACAO_CONTABIL = 21"
                    " AND DATA_INICIAL = :I",
                    {{"I", Date(2024, 7, 1)}})
                .asInt();
        };
        const int64_t antes = linhasQ3();
        f.script.clear();
        f.script.answer(framework::mrYes);
        w.B_Copiar->click();
        QVERIFY(f.script.lastText() != QString("Cópia efetuada com sucesso!"));
        QCOMPARE(linhasQ3(), antes);
        QCOMPARE(valor(db, 21, Date(2024, 7, 1), "2"), 300.0);
        QVERIFY(!db.inTransaction());
        QCOMPARE(recalculadas.size(), size_t(2));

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
        QVERIFY(!m300.CMB_Periodo->isReadOnly());
        TF_Copiar_Parametrizacao_M350 m350(db, o, [](int64_t, const Date&, const Date&, int64_t) {},
                                           {});
        m350.show();
        QVERIFY(m350.CMB_Periodo->isReadOnly());
    }
};

static RegisterTest<L210JanelaTest> registro;
#include "L210Janela_test.moc"
