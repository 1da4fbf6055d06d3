/*
 * Tests the small helpers behind the entry forms: user rights, sorting by a column title,
 * detection of unsaved changes, locking of controls, filter criteria and exit handlers. The first
 * ones call the helper directly and compare its result, with data tables where many inputs share
 * one check. The last two drive a whole PessoaLista form, with a fake filter or a script in place
 * of the user, because the rule under test lies in how the form reacts to the reply.
 */
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "Fixture.h"
#include "framework/DBDateEdit.h"
#include "framework/DialogScript.h"
#include "framework/FiltroGlobal.h"
#include "framework/HabilitaControle.h"
#include "framework/RegistroAlterado.h"
#include "framework/SqlMarkers.h"
#include "framework/UserRights.h"
#include "hostdb/Errors.h"
#include "support/TestRegistry.h"

using namespace framework;

namespace {
// A filter dialog stand-in: adds a criterion and ends with the given answer.
class FakeFiltro : public FiltroGlobal {
  public:
    // The test creates one of these for each click on the filter button, so anything it has to
    // report goes out through seenRows, a reference to the test's variable.
    FakeFiltro(hostdb::Connection& db, const std::string& sql, bool ok, int& seenRows)
        : criterio_(db, sql), ok_(ok), seen_(seenRows) {
        // The statements are bare SQL comments, so the criteria are edited in memory and have no
        // table to be written to.
        criterio_.setUpdateObject({"/* */", "/* */", "/* */"});
    }
    hostdb::Dataset& Q_Criterio() override { return criterio_; }
    // Counts the criteria before adding its own, which tells the test what the form handed over.
    // The row is posted whatever the answer, so on a cancel the form has something to discard.
    bool Filtra(hostdb::Dataset&) override {
        seen_ = criterio_.recordCount();
        criterio_.append();
        criterio_.setValue("campo", "NOME");
        criterio_.setValue("valor1", "Ana");
        criterio_.post();
        return ok_;
    }

  private:
    hostdb::Dataset criterio_;
    bool ok_;
    int& seen_;
};
}  // namespace

class HelpersTest : public QObject {
    Q_OBJECT
  private slots:
    void rightsComeFromTheHostRoutines_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QList<bool>>("rights");
        // The name is matched without regard to case, and the NULL in NO_UPDATE counts as not
        // withdrawn. An inactive user loses all three rights although the columns hold 0, while a
        // user with no row loses none.
        QTest::newRow("delete withdrawn") << "ana" << QList<bool>{false, false, true};
        QTest::newRow("inactive user") << "BIA" << QList<bool>{true, true, true};
        QTest::newRow("unknown user") << "CAIO" << QList<bool>{false, false, false};
    }
    void rightsComeFromTheHostRoutines() {
        QFETCH(QString, user);
        if (testBackendIsPostgres()) QSKIP("the rights are read through a SQLite function here");
        // init() has installed a stub for every test; without this line the test would read the
        // stub instead of the table.
        setUserRightsReader(nullptr);  // the host's
        TempDbFile file;
        hostdb::SqliteConnection db(file.path());
        db.executeScript(
            "CREATE TABLE USUARIO (USUARIO TEXT, ATIVO INT, NO_INSERT INT, NO_UPDATE INT, "
            "NO_DELETE INT);"
            "INSERT INTO USUARIO VALUES ('ANA', 1, 0, NULL, 1), ('BIA', 0, 0, 0, 0);");
        db.session().userName = user.toStdString();
        // The function reads the session name when the query calls it, not when it is registered.
        // It holds a reference to db, so it is only valid while this connection lives.
        db.registerFunction("KALVO_USUARIO", 0, [&db](const std::vector<hostdb::Value>&) {
            return hostdb::Value(db.session().userName);
        });
        UserRights r = lerDireitosUsuario(db);
        QTEST((QList<bool>{r.NO_Insert, r.NO_Update, r.NO_Delete}), "rights");
    }

    void titleSortReplacesOnlyTheOrderingTail_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("rule");
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("expected");
        // The two rules decide when a WHERE marker is added: list adds it when it is missing,
        // record only when there is no ORDER BY marker either. Hence the third case gets no WHERE
        // marker.
        const int list = int(WhereMarkerRule::WhenMissing);
        const int record = int(WhereMarkerRule::WhenNoOrderMarker);
        QTest::newRow("list, markers and old order")
            << "SELECT A\nFROM T\n/* Clausula WHERE */\nWHERE A > 1\n/* Clausula ORDER BY "
               "*/\nORDER BY B"
            << list << ""
            << "SELECT A\nFROM T\n/* Clausula WHERE */\nWHERE A > 1\n/* Clausula ORDER BY */\n"
               "ORDER BY \"NO\"\"ME\"";
        QTest::newRow("list, no markers") << "SELECT A FROM T" << list << "DESC"
                                          << "SELECT A FROM T\n/* Clausula WHERE */\n"
                                             "/* Clausula ORDER BY */\nORDER BY \"NO\"\"ME\" DESC";
        QTest::newRow("record, order marker found")
            << "SELECT A FROM T\n/* Clausula ORDER BY */\nORDER BY B" << record << ""
            << "SELECT A FROM T\n/* Clausula ORDER BY */\nORDER BY \"NO\"\"ME\"";
        // A marker on the first line is not taken as the start of the ordering tail, since cutting
        // there would remove the whole SELECT. A new pair of markers is appended instead.
        QTest::newRow("marker on the first line stays")
            << "/* Clausula ORDER BY */ SELECT A FROM T" << list << ""
            << "/* Clausula ORDER BY */ SELECT A FROM T\n/* Clausula WHERE */\n"
               "/* Clausula ORDER BY */\nORDER BY \"NO\"\"ME\"";
    }
    void titleSortReplacesOnlyTheOrderingTail() {
        QFETCH(QString, sql);
        QFETCH(int, rule);
        QFETCH(QString, direction);
        // The column name contains a quote, which must be doubled inside the quoted identifier:
        // NO"ME becomes "NO""ME". The rule travels through the data table as an int and is cast
        // back here.
        QTEST(QString::fromStdString(sqlOrderedBy(hostdb::Backend::Sqlite, sql.toStdString(),
                                                  "NO\"ME", WhereMarkerRule(rule),
                                                  direction.toStdString())),
              "expected");
    }

    void registroAlteradoSeesUnsavedChangesOnly() {
        PessoaDb data;
        data.fill();
        hostdb::Dataset ds(data.db, "SELECT * FROM PESSOA ORDER BY CODIGO");
        QVERIFY(!RegistroAlterado(nullptr));
        QVERIFY(!RegistroAlterado(&ds));  // closed
        ds.open();
        QVERIFY(!RegistroAlterado(&ds));
        ds.edit();
        // Being in edit state is not enough, and neither is assigning a field: the comparison is
        // by value, so writing back what the row already holds leaves it unchanged.
        ds.setValue("VALOR", 1234.5);  // same value again
        QVERIFY(!RegistroAlterado(&ds));
        ds.setValue("NOME", "Outra");
        QVERIFY(RegistroAlterado(&ds));
        ds.cancel();
        ds.insert();
        QVERIFY(!RegistroAlterado(&ds));  // all null
        ds.cancel();
        // An inserted row is compared with nulls, so a default of 0 set by the event makes it
        // count as altered before the user types anything.
        ds.afterInsert = [](hostdb::Dataset& d) { d.setValue("VALOR", 0); };
        ds.insert();
        QVERIFY(RegistroAlterado(&ds));  // a default counts
    }

    void habilitaControleActsOnTheExactClassesOnly() {
        // The subclass has no Q_OBJECT, so its meta-object still names QLineEdit. It can only be
        // told apart by its real C++ type, and the test expects it to be left alone.
        class MinhaEdit : public QLineEdit {};
        QLineEdit plain;
        DBDateEdit date;
        MinhaEdit sub;
        QPlainTextEdit memo;
        for (QWidget* w : std::initializer_list<QWidget*>{&plain, &date, &sub, &memo})
            HabilitaControle(w, false);
        QVERIFY(plain.isReadOnly() && date.isReadOnly() && memo.isReadOnly());
        QCOMPARE(plain.focusPolicy(), Qt::NoFocus);
        QCOMPARE(memo.focusPolicy(), Qt::StrongFocus);  // a memo stays in the tab order
        QVERIFY(!sub.isReadOnly());
        QCOMPARE(sub.focusPolicy(), Qt::StrongFocus);
        plain.setEnabled(false);
        // Enabling has to undo more than the read-only flag: the control was also disabled by hand
        // just above, and the background must return to white.
        HabilitaControle(&plain, 1);
        QVERIFY(!plain.isReadOnly() && plain.isEnabled());
        QCOMPARE(plain.palette().color(QPalette::Base), QColor(Qt::white));
    }

    void init() {
        setUserRightsReader([](hostdb::Connection&) { return UserRights{}; });
    }
    void cleanup() { setUserRightsReader(nullptr); }

    void filterCriteriaAreKeptOnlyWhenTheDialogEndsWithOk() {
        PessoaDb data;
        PessoaLista list(data.db);
        list.show();
        int seen = -1;
        bool ok = false;
        std::string sql = list.Q_Criterio_Filtro2.sql();
        // The lambda holds ok and seen by reference, so each click sees their current values. That
        // is why the factory is removed before those variables go out of scope.
        setFiltroGlobalFactory(
            [&](TF_EntryGrid5&) { return std::make_unique<FakeFiltro>(data.db, sql, ok, seen); });
        list.B_Filtro->click();
        QCOMPARE(seen, 0);
        QCOMPARE(list.Q_Criterio_Filtro2.recordCount(), 0);  // cancelled: nothing kept
        ok = true;
        list.B_Filtro->click();
        QCOMPARE(list.Q_Criterio_Filtro2.recordCount(), 1);
        QCOMPARE(list.Q_Criterio_Filtro2.value("valor1").asString(), "Ana");
        list.B_Filtro->click();
        QCOMPARE(seen, 1);  // the next use starts from the kept criteria
        QCOMPARE(list.Q_Criterio_Filtro2.recordCount(), 2);
        QVERIFY(list.F_FiltroGlobal2 == nullptr);
        setFiltroGlobalFactory(nullptr);
    }

    void refusedValueInTheExitHandlerStopsTheSave() {
        PessoaDb data;
        data.fill();
        PessoaLista list(data.db);
        list.show();
        auto* d = list.detalhe;
        // Abort stops the operation without a second message, so the warning shown here is the one
        // the user sees.
        d->edtNome->OnExit = [](QWidget*) {
            messageDlg("Nome inválido", MsgType::Warning, mbOK);
            throw hostdb::Abort{};
        };
        DialogScript script;
        bool open = false;
        script.drive([&](QDialog* w) {
            d->edtNome->setFocus();
            d->edtNome->selectAll();
            QTest::keyClicks(d->edtNome, "X");
            // click() does not move the focus by itself, so it is the save that has to make the
            // field's exit handler run before anything is written.
            d->B_Grava->click();
            open = w->isVisible();
            // The driver leaves the window open and it is closed afterwards. Without the handler
            // the field can be left, and the No queued below answers the question about the
            // unsaved "X"; queued earlier, it would have gone to the warning.
            d->edtNome->OnExit = nullptr;
            QCOMPARE(d->focusWidget(), d->edtNome);  // the focus went back to it
            script.answer(mrNo);
        });
        list.B_Altera->click();
        QVERIFY(open);
        QCOMPARE(script.texts().first(), QString("Nome inválido"));
        QCOMPARE(data.names(), "1=Ana;2=Bia;3=Caio;");
    }
};

static RegisterTest<HelpersTest> reg;
#include "Helpers_test.moc"
