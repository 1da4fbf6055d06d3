/*
 * Exercises the tab that attaches journal entries of earlier periods to a computation. The helper
 * anexa plays one full attachment: it types the dates, queues handlers for the search and reason
 * windows, and clicks insert. The tests then compare what the search offered with the list on the
 * tab and with direct SQL counts. The rule running through them is that an entry is attached at
 * most once in the whole database, also when two sessions compete for it.
 */
#include <QApplication>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <algorithm>

#include "ApuracaoFixture.h"
#include "computation/AbaLancamentosExtemporaneos.h"
#include "computation/TF_MotivoLancamentoExtemporaneo.h"
#include "framework/DBDateEdit.h"
#include "framework/DBGrid.h"
#include "framework/SpeedButton.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "support/TestRegistry.h"

using hostdb::Date;
using hostdb::Value;
using namespace framework;
using computation::AbaLancamentosExtemporaneos;

namespace {

// Dates are typed as digits: the edit's mask puts the bars.
void digitaData(QLineEdit* e, const QString& texto) {
    // remove changes the string in place, so it works on a copy of the const argument:
    // "01/07/2023" is typed as 01072023.
    digita(e, QString(texto).remove('/'));
}

// The tab belongs to the detail window, so the reference is good just while the lambda given to
// altera is running.
AbaLancamentosExtemporaneos& aba(ApuracaoFixture& f) {
    return *f.detalhe().extemporaneos;
}

// Collects one column as integers, in the order of the result. The default column 0 is where the
// search query carries the entry id; the tab's list needs its column looked up by name. An empty
// result gives an empty vector.
std::vector<int64_t> ids(hostdb::Dataset& q, int coluna = 0) {
    std::vector<int64_t> v;
    for (int r = 0; r < q.recordCount(); ++r) v.push_back(q.valueAt(r, coluna).asInt());
    return v;
}

// Finds the demo's computation of company 1 by its start date. It matches periods that begin on
// the first of January, so one starting mid-year would not be found.
int64_t apuracaoDoAno(ApuracaoFixture& f, int ano) {
    return f.db()
        .scalar(
            "SELECT ID_APURACAO_CONTABIL FROM APURACAO_CONTABIL WHERE CODIGO_EMPRESA = 1 AND"
            " DATA_INICIAL = :d",
            {{"d", Date(ano, 1, 1)}})
        .asInt();
}

// Searches from `ini` to `fim`, keeps what the search offered and picks the
// row `escolhe` (none: cancels); with a pick, the reason window gets `motivo`
// and `antes` runs while it is open.
struct Anexacao {
    std::vector<int64_t> oferecidos;
    // Stays 0 when the search is cancelled.
    int64_t escolhido = 0;
};
// The windows are modal, so their handlers are queued before the click and run inside it. That is
// also why they may capture the locals by reference: the click returns before r goes out of scope.
Anexacao anexa(ApuracaoFixture& f, const QString& ini, const QString& fim, int escolhe,
               const QString& motivo, std::function<void(int64_t escolhido)> antes = {}) {
    Anexacao r;
    auto& a = aba(f);
    digitaData(a.edtDataIniExtemporaneo, ini);
    digitaData(a.edtDataFimExtemporaneo, fim);
    f.script.drive([&](QDialog* w) {
        auto* p = static_cast<TF_PesquisaGlobal5*>(w);
        r.oferecidos = ids(*p->Query);
        // A negative or too large index cancels the search. The offered ids were already copied on
        // the line before, so a caller can look at the offer without attaching anything.
        if (escolhe < 0 || escolhe >= p->Query->recordCount()) return p->B_Cancela->click();
        p->Query->moveTo(escolhe);
        // Column 0 of the chosen row is the same column that ids reads, so escolhido can be looked
        // up in oferecidos.
        r.escolhido = p->Query->value(0).asInt();
        p->B_OK->click();
    });
    // A cancelled search opens no reason window, so the second handler is queued just for a pick.
    // Handlers are matched to windows by order, and the casts rely on it: search first, reason
    // second.
    if (escolhe >= 0)
        f.script.drive([&](QDialog* w) {
            auto* m = static_cast<computation::TF_MotivoLancamentoExtemporaneo*>(w);
            QCOMPARE(m->windowTitle(), QString("Motivo Lançamento Extemporaneo"));
            QTest::keyClicks(m->Memo1, motivo);
            // Runs after the entry was chosen and before it is confirmed, the gap in which another
            // session can take the same entry.
            if (antes) antes(r.escolhido);
            m->btnConfirmar->click();
        });
    a.B_InserirLancaExtemporaneo->click();
    return r;
}

}  // namespace

// Late entries: the search dates, attaching with the reason (an entry is
// offered once in the whole database), the list and its items, detaching,
// and two users attaching the same entry.
class ExtemporaneosTest : public QObject {
    Q_OBJECT
  private slots:
    // The computation starts on 01/01/2024. The initial date must fall before that day; the final
    // date must too, and must not precede the initial one. An empty string means the date is not
    // typed, and an empty list means no message.
    void datasDaPesquisa_data() {
        QTest::addColumn<QString>("inicial");
        QTest::addColumn<QString>("final");
        QTest::addColumn<QStringList>("mensagens");
        using namespace computation;
        // The first day of the computation itself is already too late: the limit is exclusive.
        QTest::newRow("início na apuração") << "01/01/2024"
                                            << "" << QStringList{kMsgDataIniExtemporaneo};
        QTest::newRow("semestre anterior") << "01/07/2023"
                                           << "31/12/2023" << QStringList{};
        // One day is enough to break the order: 30/06/2023 comes just before 01/07/2023.
        QTest::newRow("final antes do inicial") << "01/07/2023"
                                                << "30/06/2023" << QStringList{kMsgDataFimAntesIni};
        QTest::newRow("final na apuração") << "01/07/2023"
                                           << "01/01/2024" << QStringList{kMsgDataFimExtemporaneo};
        // The final date is checked against the computation even when no initial date was given.
        QTest::newRow("só o final, depois") << ""
                                            << "15/03/2024" << QStringList{kMsgDataFimExtemporaneo};
        // February has no 31st, so the edit rejects the text itself before the period rules have a
        // date to judge.
        QTest::newRow("data que não existe")
            << "31/02/2023"
            << "" << QStringList{"'31/02/2023' não é uma data válida"};
    }
    void datasDaPesquisa() {
        QFETCH(QString, inicial);
        QFETCH(QString, final);
        QFETCH(QStringList, mensagens);
        ApuracaoFixture f;
        f.apuracao(101, Date(2024, 1, 1), Date(2024, 12, 31));
        f.altera(101, [&] {
            auto& a = aba(f);
            // An edit with no date is left untouched rather than entered empty, so no exit
            // handling runs for it.
            if (!inicial.isEmpty()) digitaData(a.edtDataIniExtemporaneo, inicial);
            if (!final.isEmpty()) digitaData(a.edtDataFimExtemporaneo, final);
            QCOMPARE(f.script.texts(), mensagens);
            for (const auto& m : f.script.messages()) QCOMPARE(m.type, MsgType::Error);
            // Without both dates nothing is searched.
            f.script.clear();
            // Removes the dates of the row, so that the second half starts alike in each run. Then
            // just the initial date is typed and the insert button must complain about the missing
            // one.
            a.edtDataIniExtemporaneo->clear();
            a.edtDataFimExtemporaneo->clear();
            digitaData(a.edtDataIniExtemporaneo, "01/07/2023");
            a.B_InserirLancaExtemporaneo->click();
            QCOMPARE(f.script.texts(), QStringList{computation::kMsgDatasPesquisa});
            // No window was opened by the click: the message came instead of the search, not after
            // it.
            QVERIFY(f.script.modalRuns().empty());
            f.lista().MainTable.cancel();
        });
    }

    // Attached with its reason, listed with its items, never offered again
    // (by any computation), detached after the question.
    void anexarListarEDesanexar() {
        // Uses the demo data, in which 2023 is open and 2022 closed. One entry of the second half
        // of 2022 is attached to the closed year beforehand, so the search made from 2023 has
        // something to leave out.
        ApuracaoFixture f{Demo{}};
        const int64_t aberta = apuracaoDoAno(f, 2023), fechada = apuracaoDoAno(f, 2022);
        // One entry of 2022 already attached to the closed computation.
        const Value outro = f.db().scalar(
            "SELECT MAX(ID_LANCAMENTO_CONTABIL) FROM LANCAMENTO_CONTABIL WHERE CODIGO_EMPRESA = 1"
            " AND DATA >= :i AND DATA <= :f",
            {{"i", Date(2022, 7, 1)}, {"f", Date(2022, 12, 31)}});
        f.db().execute(
            "INSERT INTO LANCAMENTO_EXTEMPORANEO (ID_LANCAMENTO_EXTEMPORANEO, ID_APURACAO_CONTABIL,"
            " ID_LANCAMENTO_CONTABIL, MOTIVO) VALUES (9001, :a, :l, 'outro')",
            {{"a", fechada}, {"l", outro}});
        const QString motivo = "Nota fiscal de dezembro recebida em janeiro.";
        // Declared outside the lambda because the id is needed after the window has closed, to
        // check that the entry survived its detaching.
        int64_t desanexado = 0;
        f.altera(aberta, [&] {
            auto& a = aba(f);
            auto& lista = a.qryLancaExtemporaneo;
            const int antes = lista.recordCount();
            QVERIFY(antes >= 1);  // the demo's own
            // The ids attached before the test adds its own; the search must not offer these
            // either.
            const auto jaAnexados = ids(lista, lista.fieldIndex("ID_LANCAMENTO_CONTABIL"));

            // Takes the first row offered for the second half of 2022. The checks that follow use
            // the offer as it stood before this attachment.
            Anexacao r = anexa(f, "01/07/2022", "31/12/2022", 0, motivo);
            QVERIFY2(f.script.messages().empty(), qPrintable(f.script.texts().join("|")));
            QVERIFY(!r.oferecidos.empty());
            QVERIFY(std::find(r.oferecidos.begin(), r.oferecidos.end(), outro.asInt()) ==
                    r.oferecidos.end());
            for (int64_t id : jaAnexados)
                QVERIFY(std::find(r.oferecidos.begin(), r.oferecidos.end(), id) ==
                        r.oferecidos.end());
            // Only the period's entries of the company.
            QCOMPARE(f.db()
                         .scalar("SELECT COUNT(*) FROM LANCAMENTO_CONTABIL WHERE CODIGO_EMPRESA = 1"
                                 " AND DATA >= :i AND DATA <= :f",
                                 {{"i", Date(2022, 7, 1)}, {"f", Date(2022, 12, 31)}})
                         .asInt(),
                     int64_t(r.oferecidos.size()) + 1);
            // The offer fell one short of the period's total, the missing entry being the one
            // attached to 2022. The list itself must grow by exactly the entry just picked.
            QCOMPARE(lista.recordCount(), antes + 1);

            // Listed by date (2022 before the demo's 2023 entry), its items below.
            QVERIFY(lista.locate("ID_LANCAMENTO_CONTABIL", r.escolhido));
            // Position 0 shows that the list was sorted by date after the insertion and not merely
            // appended to.
            QCOMPARE(lista.recNo(), 0);
            QCOMPARE(QString::fromStdString(lista.value("MOTIVO").asString()), motivo);
            const int64_t itens = f.db()
                                      .scalar(
                                          "SELECT COUNT(*) FROM ITEM_LANCAMENTO_CONTABIL"
                                          " WHERE ID_LANCAMENTO_CONTABIL = :l",
                                          {{"l", r.escolhido}})
                                      .asInt();
            // A double-entry record has at least a debit and a credit, so fewer than two items
            // would mean the comparison below proves little.
            QVERIFY(itens >= 2);
            // The items follow the current row of the list, which locate placed on the new entry
            // above.
            QCOMPARE(int64_t(a.qryItemLancaExtemporaneo.recordCount()), itens);
            QVERIFY(!a.qryItemLancaExtemporaneo.value("CONTA").isNull());
            // A cell of the new entry's row is made current first, row 0 as checked above, so that
            // mostraMotivo has a row whose reason it can show.
            a.grdLancaExtemporaneo->setCurrentIndex(a.grdLancaExtemporaneo->model()->index(0, 8));
            a.mostraMotivo();
            QCOMPARE(a.findChild<QPlainTextEdit*>("memMotivo")->toPlainText(), motivo);
            QCOMPARE(a.findChild<QPlainTextEdit*>("memMotivo")->width(), 550);
            a.findChild<QPlainTextEdit*>("memMotivo")->hide();

            // Offered once: the same search no longer has it.
            Anexacao de_novo = anexa(f, "01/07/2022", "31/12/2022", -1, {});
            QVERIFY(std::find(de_novo.oferecidos.begin(), de_novo.oferecidos.end(), r.escolhido) ==
                    de_novo.oferecidos.end());
            // Same period, one entry fewer: the one attached a moment ago, and no other, has left
            // the offer.
            QCOMPARE(de_novo.oferecidos.size(), r.oferecidos.size() - 1);

            // Detaching asks; No keeps the row.
            QVERIFY(lista.locate("ID_LANCAMENTO_CONTABIL", r.escolhido));
            desanexado = r.escolhido;
            // Queued before the click, because the question is answered while the click is still
            // running. No must leave the count as it was; the Yes further down brings it back to
            // antes.
            f.script.answer(mrNo);
            a.B_ExcluirLancaExtemporaneo->click();
            QCOMPARE(f.script.lastText(),
                     QString("Atenção! Tem certeza que deseja excluir o registro selecionado?"));
            QCOMPARE(lista.recordCount(), antes + 1);
            f.script.answer(mrYes);
            a.B_ExcluirLancaExtemporaneo->click();
            QCOMPARE(lista.recordCount(), antes);
            f.lista().MainTable.cancel();
        });
        // Detaching one entry must not touch the attachment made for the closed year.
        QCOMPARE(f.db()
                     .scalar("SELECT COUNT(*) FROM LANCAMENTO_EXTEMPORANEO WHERE"
                             " ID_LANCAMENTO_CONTABIL = :l",
                             {{"l", outro}})
                     .asInt(),
                 int64_t(1));
        // The journal entry itself is untouched.
        QCOMPARE(f.db()
                     .scalar("SELECT COUNT(*) FROM LANCAMENTO_CONTABIL L WHERE"
                             " L.ID_LANCAMENTO_CONTABIL = :l AND NOT EXISTS (SELECT 1 FROM"
                             " LANCAMENTO_EXTEMPORANEO X WHERE X.ID_LANCAMENTO_CONTABIL = :l)",
                             {{"l", desanexado}})
                     .asInt(),
                 int64_t(1));

        // Closed: nothing is searched, nothing detached.
        f.script.clear();
        // The closed computation keeps its one attached entry on view, but neither button may act.
        f.altera(fechada, [&] {
            auto& a = aba(f);
            QVERIFY(!a.B_InserirLancaExtemporaneo->isEnabled());
            QVERIFY(!a.B_ExcluirLancaExtemporaneo->isEnabled());
            QCOMPARE(a.qryLancaExtemporaneo.recordCount(), 1);
            // The handlers are called directly because click() does nothing on a disabled button.
            // This way their own check of the closed state is tested, not just the button's.
            a.B_InserirLancaExtemporaneoClick();
            a.B_ExcluirLancaExtemporaneoClick();
            f.lista().MainTable.cancel();
        });
        // The one modal run is the detail window that altera opened after the clear; a search
        // window would have made it two.
        QCOMPARE(f.script.modalRuns().size(), size_t(1));
        QVERIFY(f.script.messages().empty());
    }

    // Two users search at the same moment and both are offered the same
    // entry; the one who confirms second is told so, with no database error,
    // and the entry stays attached once.
    void doisUsuariosAnexamOMesmo() {
        // User A works through the window and user B through a second tab object on another
        // session. B attaches the entry while A's reason window is open, so A confirms an entry
        // that was free when the search ran.
        ApuracaoFixture f{Demo{}};
        const int64_t aberta = apuracaoDoAno(f, 2023);
        auto outra = f.outraSessao();
        // Declaration order matters here: abaB uses this dataset, and the dataset uses the
        // session, so they must be destroyed in the reverse order, which C++ does for locals.
        hostdb::Dataset apuracaoB(
            *outra, "SELECT * FROM APURACAO_CONTABIL WHERE ID_APURACAO_CONTABIL = :id");
        apuracaoB.setParam("id", aberta);
        apuracaoB.open();
        AbaLancamentosExtemporaneos abaB(apuracaoB, [] { return false; });
        abaB.prepara();
        const int antesB = abaB.qryLancaExtemporaneo.recordCount();
        f.altera(aberta, [&] {
            const int antes = aba(f).qryLancaExtemporaneo.recordCount();
            // Index 2 needs at least three entries on offer; with fewer, the search would be
            // cancelled and B would never get its turn.
            Anexacao r = anexa(f, "01/01/2022", "31/12/2022", 2, "de A", [&](int64_t escolhido) {
                // B attaches the entry A is about to confirm.
                QVERIFY(abaB.anexa(escolhido, "de B"));
            });
            // Exactly one message, and a warning: the lost race is reported as an ordinary
            // situation and no database error comes with it.
            QCOMPARE(f.script.texts(), QStringList{computation::kMsgLancamentoJaExtemporaneo});
            QCOMPARE(f.script.messages().front().type, MsgType::Warning);
            // A's list is reopened and shows B's row.
            QCOMPARE(aba(f).qryLancaExtemporaneo.recordCount(), antes + 1);
            QVERIFY(aba(f).qryLancaExtemporaneo.locate("ID_LANCAMENTO_CONTABIL", r.escolhido));
            // The reason tells whose attachment won: "de B" is there and A's "de A" was not stored
            // over it.
            QCOMPARE(aba(f).qryLancaExtemporaneo.value("MOTIVO").asString(), std::string("de B"));
            // And B attaching it again is told the same, not given an error.
            f.script.clear();
            // The duplicate is refused for the session that already holds the entry too, and the
            // false result tells the caller that nothing was attached.
            QVERIFY(!abaB.anexa(r.escolhido, "de novo"));
            QCOMPARE(f.script.texts(), QStringList{computation::kMsgLancamentoJaExtemporaneo});
            f.lista().MainTable.cancel();
        });
        // B's list is loaded again so that the count reflects the database. One row more, after
        // three attempts on the same entry, means that one of them succeeded.
        abaB.prepara();
        QCOMPARE(abaB.qryLancaExtemporaneo.recordCount(), antesB + 1);
        // Joins the table to itself to find two different attachments of the same entry. Zero
        // pairs proves the rule for the whole table, not just for the entry fought over here.
        QCOMPARE(f.db()
                     .scalar("SELECT COUNT(*) FROM LANCAMENTO_EXTEMPORANEO X JOIN"
                             " LANCAMENTO_EXTEMPORANEO Y ON X.ID_LANCAMENTO_CONTABIL ="
                             " Y.ID_LANCAMENTO_CONTABIL AND X.ID_LANCAMENTO_EXTEMPORANEO <>"
                             " Y.ID_LANCAMENTO_EXTEMPORANEO")
                     .asInt(),
                 int64_t(0));
    }
};

// static gives the object internal linkage, so the same name can serve in other test files without
// a clash at link time.
static RegisterTest<ExtemporaneosTest> registro;
#include "Extemporaneos_test.moc"
