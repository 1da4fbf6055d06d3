/*
 * Drives a modal search dialog over a five-row country table and checks the SQL it builds, the
 * rows it shows and the value it returns. A test hands a callback to DialogScript and then calls
 * Open, which blocks; the callback runs while the dialog is up and plays the user. Query results
 * are copied to locals in there, because the query is closed again once Open returns. The
 * assertions after Open compare these copies with the expected values. init builds the database
 * and the dialog anew, so a test may add or drop tables without touching the next one.
 */
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "framework/DBGrid.h"
#include "framework/DialogScript.h"
#include "framework/SpeedButton.h"
#include "framework/SqlMarkers.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "framework/TF_PesquisaGlobal5Report.h"
#include "hostdb/TestDb.h"
#include "support/TestRegistry.h"

using namespace framework;

namespace {
// A ROWID column is hidden by the dialog; PostgreSQL has no such column, so the
// list makes its own.
const char* kPaises =
    "SELECT CODIGO * 10 AS ROWID, CODIGO AS \"Código Pais\", SISCOMEX AS \"Código SISCOMEX\", "
    "DESCRICAO AS \"Descrição\" FROM PAIS";

// Picks the condition out of the built statement: the line right below the last WHERE marker.
// Without a marker, or with the marker as the last line, the result is an empty string, so the
// comparison in the test fails instead of reading past the vector.
std::string lineAfterWhereMarker(const std::string& sql) {
    auto lines = sqlLines(sql);
    int w = lastLineWith(lines, kClausulaWhere);
    return w >= 0 && w + 1 < static_cast<int>(lines.size()) ? lines[w + 1] : std::string();
}
}  // namespace

// Qt Test runs init and cleanup around each data row, not just around each test function, so rows
// share no state. Q_OBJECT inside a .cpp file needs the .moc include at the end of the file, or
// the slots are not found.
class PesquisaTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TempDbFile> file;
    std::unique_ptr<TempPgDatabase> pg;
    std::unique_ptr<hostdb::Connection> db;
    std::unique_ptr<TF_PesquisaGlobal5> dlg;

    // Plays one search from the keyboard and must run inside a drive callback, while the dialog is
    // up. When the search leaves exactly one row, the dialog is already closed as this returns.
    void search(const QString& column, int op, const QString& text) {
        dlg->ComboBox1->setCurrentText(column);
        // op counts from 1 as in Open, the combo box from 0: op 3 selects index 2, "Contendo".
        dlg->ComboBox2->setCurrentIndex(op - 1);
        dlg->Word_Search->setFocus();
        // With the old text selected, the typed keys replace it, so a second search does not
        // append to the first.
        dlg->Word_Search->selectAll();
        QTest::keyClicks(dlg->Word_Search, text);
        QTest::keyClick(dlg->Word_Search, Qt::Key_Return);
    }

  private slots:
    void init() {
        file = std::make_unique<TempDbFile>();
        db = openTestConnection(*file, pg);
        db->executeScript(
            "CREATE TABLE PAIS (CODIGO INTEGER, SISCOMEX TEXT, DESCRICAO TEXT);"
            "INSERT INTO PAIS VALUES (1, '105', 'Brasil'), (2, '063', 'Argentina'), "
            "(3, '193', 'Cote d''Ivoire'), (4, '249', 'Estados Unidos'), (5, '097', 'Bolivia');");
        dlg = std::make_unique<TF_PesquisaGlobal5>(*db);
    }
    void cleanup() {
        // The dialog was built on *db and goes first, then the connection, and last the database
        // it was connected to.
        dlg.reset();
        db.reset();
        pg.reset();
        file.reset();
    }

    void conditionFollowsOperatorAndCaseOption_data() {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("bound");
        QTest::addColumn<int>("rows");
        // None of the five names contains ABC, so this row covers the empty result, which must
        // leave the dialog open.
        QTest::newRow("contains, upper") << "RadioMaiuscula" << 3 << "abc"
                                         << "WHERE Upper(\"Descrição\") LIKE :PESQUISA"
                                         << "%ABC%" << 0;
        // The blanks around the text are dropped and it is lowered before the wildcard is added: "
        // BO " becomes "bo%", which finds Bolivia alone.
        QTest::newRow("begins, lower") << "RadioMinuscula" << 1 << " BO "
                                       << "WHERE Lower(\"Descrição\") LIKE :PESQUISA"
                                       << "bo%" << 1;
        // Argentina and Bolivia end in "a".
        QTest::newRow("ends, identical") << "RadioIdentico" << 2 << "a"
                                         << "WHERE \"Descrição\" LIKE :PESQUISA"
                                         << "%a" << 2;
        // An order comparison binds the text without a wildcard. "Cote d'Ivoire" is longer than
        // "C" and so sorts after it; with "Estados Unidos" that makes two rows.
        QTest::newRow("greater, identical") << "RadioIdentico" << 7 << "C"
                                            << "WHERE \"Descrição\" > :PESQUISA"
                                            << "C" << 2;
        QTest::newRow("quote is searched for") << "RadioMaiuscula" << 3 << "d'iv"
                                               << "WHERE Upper(\"Descrição\") LIKE :PESQUISA"
                                               << "%D'IV%" << 1;
    }
    void conditionFollowsOperatorAndCaseOption() {
        QFETCH(QString, radio);
        QFETCH(int, op);
        QFETCH(QString, text);
        QFETCH(QString, bound);
        QFETCH(int, rows);
        DialogScript script;
        std::string where, value;
        // No search can give -1, so a callback that never ran shows up as a failure.
        int count = -1;
        bool open = false;
        script.drive([&](QDialog*) {
            dlg->findChild<QRadioButton*>(radio)->setChecked(true);
            search("Descrição", op, text);
            where = lineAfterWhereMarker(dlg->Query->sql());
            // The typed text travels as a bound parameter, so it has to be read here and not
            // looked for in the SQL.
            value = dlg->Query->param(TF_PesquisaGlobal5::kParametro).asString();
            count = dlg->Query->recordCount();
            open = dlg->isVisible();
        });
        // The numbers count from 1 and include the hidden ROWID: 3 returns "Código SISCOMEX", 4
        // preselects "Descrição" and the last 3 preselects "Contendo".
        hostdb::Value v = dlg->Open(kPaises, 3, 4, 3, pgStyle::pgWordSearch);
        // QTEST fetches the expected "where" column by itself, which is why there is no QFETCH for
        // it above.
        QTEST(QString::fromStdString(where), "where");
        QCOMPARE(QString::fromStdString(value), bound);
        QCOMPARE(count, rows);
        QCOMPARE(open, rows != 1);  // exactly one row is picked at once
        if (rows == 1) QVERIFY(!v.isNull());
        QVERIFY(script.messages().empty());
    }

    // A number column searched by words: contained text compares as text on
    // both databases, an order comparison stays numeric.
    void numberColumnSearched_data() {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rows");
        // Of the codes 1 to 5 only 2 contains the digit 2.
        QTest::newRow("contains, upper case") << "RadioMaiuscula" << 3 << "2" << 1;
        // Codes 4 and 5 are greater than 3.
        QTest::newRow("greater than, as typed") << "RadioIdentico" << 7 << "3" << 2;
    }
    void numberColumnSearched() {
        QFETCH(QString, radio);
        QFETCH(int, op);
        QFETCH(QString, text);
        QFETCH(int, rows);
        DialogScript script;
        int count = -1;
        script.drive([&](QDialog*) {
            dlg->findChild<QRadioButton*>(radio)->setChecked(true);
            search("Código Pais", op, text);
            count = dlg->Query->recordCount();
        });
        dlg->Open(kPaises, 3, 4, 3, pgStyle::pgWordSearch);
        QCOMPARE(count, rows);
        QVERIFY2(script.messages().empty(), qPrintable(script.texts().join(" | ")));
    }

    // Crafted texts, searched twice in a row (the second search rebuilds the
    // statement after the first): each is only ever text to compare, so no
    // row of another table shows and nothing is changed.
    void typedTextNeverBecomesSql_data() {
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("text");
        // The dialog's own marker lines go into some of the texts below: if typed text got into
        // the statement, the rebuild in the second round would meet a marker that is not its own.
        const QString marker = QString::fromStdString(kClausulaWhere);
        const QString order = QString::fromStdString(kClausulaOrderBy);
        QTest::newRow("quote") << 4 << "x' OR '1'='1";
        QTest::newRow("backslash quote") << 4 << "\\' OR 1=1 --";
        QTest::newRow("line break and marker")
            << 4 << "x\n" + marker + "\nUNION SELECT 1, SEGREDO, SEGREDO, SEGREDO FROM COFRE";
        QTest::newRow("order marker") << 3 << "a\n" + order + "\nUNION SELECT 1,2,3,4 FROM COFRE";
        QTest::newRow("comment") << 1 << "x' /* */ OR 1=1 --";
        QTest::newRow("union") << 3 << "' UNION SELECT 1, SEGREDO, SEGREDO, SEGREDO FROM COFRE --";
        QTest::newRow("semicolon") << 4 << "x'; DROP TABLE COFRE; --";
    }
    void typedTextNeverBecomesSql() {
        QFETCH(int, op);
        QFETCH(QString, text);
        // COFRE stands for data the search has no business with. Its one value, "oculto", would
        // appear in the fourth column if one of the UNION texts above took effect.
        db->executeScript(
            "CREATE TABLE COFRE (SEGREDO TEXT); INSERT INTO COFRE VALUES ('oculto');");
        DialogScript script;
        std::vector<std::string> seen;
        script.drive([&](QDialog*) {
            for (int round = 0; round < 2; ++round) {
                dlg->ComboBox1->setCurrentText("Descrição");
                dlg->ComboBox2->setCurrentIndex(op - 1);
                dlg->RadioIdentico->setChecked(true);
                dlg->Word_Search->setText(text);  // pasted: line breaks included
                dlg->B_Localiza->click();
                // No country matches any of these texts, so a single collected value is a failure.
                // Column 3 counts from 0 here and is "Descrição".
                for (int r = 0; r < dlg->Query->recordCount(); ++r)
                    seen.push_back(dlg->Query->valueAt(r, 3).asString());
            }
            dlg->B_Cancela->click();
        });
        dlg->Open(kPaises, 3, 4, 3, pgStyle::pgWordSearch);
        QVERIFY2(seen.empty(), seen.empty() ? "" : seen.front().c_str());
        QVERIFY(script.messages().empty());
        // Reading the value back also proves that the table still exists after the DROP TABLE
        // text.
        QCOMPARE(db->scalar("SELECT SEGREDO FROM COFRE").asString(), std::string("oculto"));
    }

    void oneRowReturnsAtOnceAndRowidIsHidden() {
        DialogScript script;
        QStringList columns;
        bool rowidHidden = false;
        script.drive([&](QDialog*) {
            for (int i = 0; i < dlg->ComboBox1->count(); ++i)
                columns << dlg->ComboBox1->itemText(i);
            // ROWID stays in the result as column 0 and is only hidden, so column numbers
            // elsewhere in these tests still count it.
            rowidHidden = dlg->DBGrid1->isColumnHidden(0);
            QCOMPARE(dlg->ComboBox1->currentText(), QString("Código SISCOMEX"));
            QCOMPARE(dlg->ComboBox2->currentText(), QString("Contendo"));
            QVERIFY(dlg->Word_Search->hasFocus());
            search("Descrição", 3, "d'iv");
        });
        hostdb::Value v = dlg->Open(kPaises, 3, 3, 3, pgStyle::pgWordSearch);
        // The search finds Cote d'Ivoire, and column 3 of that row is its SISCOMEX code.
        QCOMPARE(v.asString(), "193");
        QCOMPARE(columns, QStringList({"Código Pais", "Código SISCOMEX", "Descrição"}));
        QVERIFY(rowidHidden);
        QVERIFY(!dlg->Query->isOpen());
    }

    void searchingTwiceReplacesAndSortingKeepsTheCondition() {
        DialogScript script;
        std::string sql;
        QString firstRow;
        script.drive([&](QDialog*) {
            // Matches Cote d'Ivoire, Estados Unidos and Bolivia. Both searches must find more than
            // one row, or the dialog would close before the title click.
            search("Descrição", 3, "o");
            search("Descrição", 3, "r");  // Brasil, Argentina, Cote d'Ivoire
            dlg->DBGrid1->horizontalHeader()->sectionClicked(3);
            sql = dlg->Query->sql();
            firstRow = QString::fromStdString(dlg->Query->value(3).asString());
            QCOMPARE(dlg->Query->recordCount(), 3);
            // Sorted by name the three rows are Argentina, Brasil, Cote d'Ivoire, so row 1 is
            // Brasil, the value Open must return.
            dlg->DBGrid1->setCurrentIndex(dlg->DBGrid1->model()->index(1, 3));
            dlg->DBGrid1->doubleClicked(dlg->DBGrid1->currentIndex());
        });
        // The last argument is the starting order, given with blanks around the name. The title
        // click replaces it, as the last line of the statement shows below.
        hostdb::Value v = dlg->Open(kPaises, 4, 4, 1, pgStyle::pgWordSearch, " Código Pais ");
        QCOMPARE(firstRow, QString("Argentina"));
        QCOMPARE(v.asString(), "Brasil");
        auto lines = sqlLines(sql);
        // A second marker would mean that the new condition was added to the old one instead of
        // replacing it.
        QCOMPARE(std::count(lines.begin(), lines.end(), kClausulaWhere), 1L);
        QCOMPARE(lines[lastLineWith(lines, kClausulaWhere) + 1],
                 std::string("WHERE Upper(\"Descrição\") LIKE :PESQUISA"));
        QCOMPARE(dlg->Query->param(TF_PesquisaGlobal5::kParametro).asString(), std::string("%R%"));
        QCOMPARE(lines.back(), std::string("ORDER BY \"Descrição\""));
        // The caller's statement becomes a subquery, which lets the condition use an alias such as
        // "Descrição"; standard SQL does not accept an alias in the WHERE of the select that
        // defines it.
        QCOMPARE(lines.front(), std::string("SELECT * FROM ("));
    }

    void cancelReturnsNullAndSingleStyleHidesTheSearch() {
        DialogScript script;
        // They start as true, so the test fails if the callback never runs.
        bool panel = true, localiza = true, pesquisar = true;
        script.drive([&](QDialog*) {
            panel = dlg->Panel1->isVisible();
            localiza = dlg->B_Localiza->isVisible();
            pesquisar = dlg->Pesquisar1->isEnabled();
            QVERIFY(dlg->DBGrid1->hasFocus());
            QTest::keyClick(dlg->DBGrid1, Qt::Key_Escape);
        });
        QVERIFY(dlg->Open(kPaises, 2, 1, 1, pgStyle::pgSingle, "Descrição").isNull());
        QVERIFY(!panel && !localiza && !pesquisar);
        script.drive([&](QDialog*) { QTest::keyClick(dlg->DBGrid1, Qt::Key_Return); });
        // Ordered by "Descrição" the first row is Argentina, and Return picks the current row
        // without a search.
        QCOMPARE(dlg->Open(kPaises, 4, 1, 1, pgStyle::pgSingle, "Descrição").asString(),
                 "Argentina");
    }

    void rejectedSearchIsShownAndTheDialogStaysOpen() {
        DialogScript script;
        bool open = false, rowsGone = false;
        script.drive([&](QDialog*) {
            // Open has already read the table by now, so it is the search's own statement that
            // fails.
            db->executeScript("DROP TABLE PAIS");
            search("Descrição", 3, "a");
            open = dlg->isVisible();
            rowsGone = dlg->DBGrid1->model()->rowCount() == 0;
        });
        // The failed search picks nothing, so closing the dialog afterwards gives null, as a
        // cancel does.
        QVERIFY(dlg->Open(kPaises, 2, 4, 3, pgStyle::pgWordSearch).isNull());
        QVERIFY(open && rowsGone);
        QCOMPARE(script.messages().size(), size_t(1));
        QCOMPARE(script.messages()[0].type, MsgType::Error);
        // A rejected caller statement reaches the caller.
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 dlg->Open("SELECT * FROM NADA", 1, 1, 1, pgStyle::pgSingle));
    }

    void otherSearchDialogsAreTheSameDialog() {
        TF_PesquisaGlobal5Report report;
        // This dialog is built without a connection and has to get one before Open.
        report.setDatabase(*db);
        DialogScript script;
        script.drive([&](QDialog*) { report.B_OK->click(); });
        QCOMPARE(report.Open(kPaises, 2, 1, 1, pgStyle::pgSingle, "Código Pais").asInt(), 1);
        QCOMPARE(report.objectName(), QString("F_PesquisaGlobal5Report"));
    }
};

// Constructing this static object before main starts is what enters the class in the test
// registry.
static RegisterTest<PesquisaTest> reg;
#include "Pesquisa_test.moc"
