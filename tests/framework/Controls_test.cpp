/*
 * Drives the bound input controls and the grid against a small database that is built anew for
 * each test. A test puts controls on a shared window, all bound to the same dataset, then acts as
 * a user would with keys, clicks and focus changes, and compares what the control shows with what
 * the dataset holds. Text goes from the control to the record when focus leaves or updateRecord is
 * called, and comes back to the control when the dataset moves or cancels. The number formatting
 * test needs no control at all.
 */
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

#include "framework/DBCheckBox.h"
#include "framework/DBDateEdit.h"
#include "framework/DBEdit.h"
#include "framework/DBGrid.h"
#include "framework/DBLookupCombo.h"
#include "framework/DBMemo.h"
#include "framework/DBNumberEdit.h"
#include "framework/DBRadioGroup.h"
#include "framework/DialogScript.h"
#include "framework/DisplayFormat.h"
#include "hostdb/TestDb.h"
#include "support/TestRegistry.h"

using namespace framework;
using hostdb::DatasetState;

// Data-aware controls and the grid model over a real table.
class ControlsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TempDbFile> file;
    // Handed to openTestConnection by reference together with the file, so both must outlive the
    // connection.
    std::unique_ptr<TempPgDatabase> pg;
    std::unique_ptr<hostdb::Connection> db;
    std::unique_ptr<hostdb::Dataset> ds, paises;
    std::unique_ptr<QWidget> window;

    // Creates a control of the given class as a child of the window, which therefore deletes it.
    // The field name doubles as the object name. Binding comes last, and since the dataset is
    // already open the control shows the current record from then on.
    template <typename W>
    W* add(const char* field) {
        auto* w = new W(window.get());
        w->setObjectName(field);
        window->layout()->addWidget(w);
        w->setDataSource(ds.get(), field);
        return w;
    }
    // Replaces the whole text by real key events, so input masks and key handling take part. The
    // old text is selected first and the new keys overwrite it. Empty text needs the Delete key,
    // because keyClicks with nothing to send would leave the old text standing.
    static void type(QWidget* w, const QString& text) {
        w->setFocus();
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(w, Qt::Key_Delete);
        else
            QTest::keyClicks(w, text);
    }

  private slots:
    // Qt Test calls this before each test function and again for each data row, so edits in one
    // row do not reach the next. Both datasets end up open, with ds on the record with ID 1.
    void init() {
        file = std::make_unique<TempDbFile>();
        db = openTestConnection(*file, pg);
        // The first item has a value in each column. The second has a null date and memo and a
        // negative number, which the blank mask, empty memo and bold row checks rely on.
        db->executeScript(
            "CREATE TABLE ITEM (ID INTEGER PRIMARY KEY, NOME TEXT, DATA DATE, VALOR REAL, "
            "ATIVO TEXT, TIPO INTEGER, PAIS INTEGER, OBS TEXT);"
            "INSERT INTO ITEM VALUES (1, 'Um', '2024-01-31', 1234.5, 'S', 2, 10, 'linha');"
            "INSERT INTO ITEM VALUES (2, 'Dois', NULL, -7, 'N', 1, 20, NULL);"
            "CREATE TABLE PAIS (CODIGO INTEGER, NOME TEXT);"
            "INSERT INTO PAIS VALUES (10, 'Brasil'), (20, 'Chile');");
        ds = std::make_unique<hostdb::Dataset>(*db, "SELECT * FROM ITEM ORDER BY ID");
        paises = std::make_unique<hostdb::Dataset>(*db, "SELECT * FROM PAIS ORDER BY CODIGO");
        ds->open();
        paises->open();
        window = std::make_unique<QWidget>();
        new QVBoxLayout(window.get());
    }
    // Takes things down against the order of their making: controls hold a pointer to the dataset,
    // datasets use the connection, and the connection uses the database behind it.
    void cleanup() {
        window.reset();
        ds.reset();
        paises.reset();
        db.reset();
        pg.reset();
        file.reset();
    }

    void typingEditsTheRecordAndLeavingWritesAndRunsTheExitHandler() {
        auto* nome = add<DBEdit>("NOME");
        auto* obs = add<DBMemo>("OBS");
        int exits = 0;
        // Counts the calls, so that the check below can tell one exit from none or two.
        nome->OnExit = [&](QWidget* sender) {
            QCOMPARE(sender, nome);
            ++exits;
        };
        window->show();
        window->activateWindow();
        // Without an active window Qt delivers no focus events, and the exit handler and the write
        // on leaving both hang on them.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QCOMPARE(nome->text(), QString("Um"));
        QCOMPARE(obs->toPlainText(), QString("linha"));
        type(nome, "Uno");
        QCOMPARE(ds->state(), DatasetState::Edit);
        QCOMPARE(ds->value("NOME").asString(), "Um");  // written on leaving
        // Moving the focus within an active window sends the focus events at once, so the results
        // can be checked without running the event loop.
        obs->setFocus();
        QCOMPARE(ds->value("NOME").asString(), "Uno");
        QCOMPARE(exits, 1);
        ds->post();
        // The second item has a null OBS, which the memo must show as empty text instead of
        // keeping "linha".
        ds->next();
        QCOMPARE(nome->text(), QString("Dois"));
        QCOMPARE(obs->toPlainText(), QString());
    }

    void typedTextBecomesATypedValue_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");  // Value::asString, "<null>" for null
        QTest::addColumn<bool>("refused");
        // Only digits are typed and the mask supplies the slashes. 2024 is a leap year, so 29
        // February is accepted.
        QTest::newRow("date") << "DATA"
                              << "29022024"
                              << "29/02/2024" << false;
        QTest::newRow("date cleared") << "DATA"
                                      << ""
                                      << "<null>" << false;
        // A refused text must leave the record as it was, so the expected value is the first
        // item's own date.
        QTest::newRow("impossible date") << "DATA"
                                         << "30022024"
                                         << "31/01/2024" << true;
        // The point groups thousands and the comma marks decimals: 1.234,56 is stored as 1234.56.
        QTest::newRow("number with comma") << "VALOR"
                                           << "1.234,56"
                                           << "1234.56" << false;
        QTest::newRow("not a number") << "VALOR"
                                      << "12a"
                                      << "1234.5" << true;
        QTest::newRow("text cleared is null") << "NOME"
                                              << ""
                                              << "<null>" << false;
    }
    void typedTextBecomesATypedValue() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, refused);
        DBEdit* edit = field == "DATA"    ? add<DBDateEdit>("DATA")
                       : field == "VALOR" ? static_cast<DBEdit*>(add<DBNumberEdit>("VALOR"))
                                          : add<DBEdit>("NOME");
        DialogScript script;
        type(edit, text);
        bool ok = true;
        try {
            // Called directly instead of by leaving the field, so that a refusal arrives here as
            // an exception the test can catch.
            edit->updateRecord();
        } catch (const std::exception&) {
            ok = false;
        }
        QCOMPARE(!ok, refused);
        // Checked for refused input too: after "12a" the field must still read 1234.5.
        const hostdb::Value& v = ds->value(field.toStdString());
        QTEST(v.isNull() ? QString("<null>") : QString::fromStdString(v.asString()), "stored");
    }

    void emptyDateShowsTheBlankMask() {
        auto* data = add<DBDateEdit>("DATA");
        QCOMPARE(data->displayText(), QString("31/01/2024"));
        ds->next();
        QCOMPARE(data->displayText(), QString("  /  /    "));
    }

    void choiceControlsWriteTheirValues() {
        auto* ativo = add<DBCheckBox>("ATIVO");
        auto* tipo = add<DBRadioGroup>("TIPO");
        // Labels and stored values are paired by position. The first item has TIPO 2, the second
        // value, so the index expected below is 1.
        tipo->setItems({"Débito", "Crédito", "Ambos"}, {1, 2, 3});
        auto* pais = add<DBLookupCombo>("PAIS");
        pais->setListSource(paises.get(), "CODIGO", "NOME");
        QVERIFY(ativo->isChecked());
        QCOMPARE(tipo->itemIndex(), 1);
        QCOMPARE(pais->currentText(), QString("Brasil"));

        ativo->click();
        tipo->button(2)->click();
        pais->setCurrentIndex(1);
        // Qt emits activated only when the user picks an entry. Setting the index from code does
        // not, so the signal is sent by hand to make the control write 20.
        emit pais->activated(1);
        QCOMPARE(ds->state(), DatasetState::Edit);
        QCOMPARE(ds->value("ATIVO").asString(), "N");
        QCOMPARE(ds->value("TIPO").asInt(), 3);
        QCOMPARE(ds->value("PAIS").asInt(), 20);

        ds->cancel();  // controls show the record again
        QVERIFY(ativo->isChecked());
        QVERIFY(tipo->button(1)->isChecked() && !tipo->button(2)->isChecked());
        QCOMPARE(pais->currentText(), QString("Brasil"));
    }

    void numbersFollowTheDisplayFormat_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("thousands, 2 decimals") << ",0.00" << 1234567.891 << "1.234.567,89";
        QTest::newRow("negative") << ",0.00" << -1234.5 << "-1.234,50";
        // The sign has to be decided after rounding: -0.001 becomes zero at two decimals and must
        // not appear as -0,00.
        QTest::newRow("rounds to zero without sign") << "0.00" << -0.001 << "0,00";
        // Rounding comes before grouping, as 999.6 turns into 1000 and only then gains its
        // thousands point.
        QTest::newRow("no decimals") << ",0" << 999.6 << "1.000";
        QTest::newRow("four decimals") << "0.0000" << 2.5 << "2,5000";
    }
    void numbersFollowTheDisplayFormat() {
        QFETCH(QString, format);
        QFETCH(double, value);
        QTEST(formatNumber(value, format), "text");
    }

    void gridShowsFormatsStylesAndTheRowBeingInserted() {
        DBGrid grid;
        grid.setDataset(ds.get());
        GridColumn nome, valor;
        nome.field = "NOME";
        nome.caption = "Nome";
        valor.field = "VALOR";
        valor.displayFormat = ",0.00";
        valor.readOnly = true;
        grid.setColumns({nome, valor});
        // Asks the model for a column by name and for any row, not just the current one. Row 0
        // holds 1234.5 and stays plain, row 1 holds -7 and turns bold.
        grid.dataModel()->rowStyle = [&](int row) {
            RowStyle s;
            s.bold = grid.dataModel()->valueAt(row, "VALOR").asDouble() < 0;
            return s;
        };
        auto* m = grid.model();
        QCOMPARE(m->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Nome"));
        // A column without a caption takes its field name as heading.
        QCOMPARE(m->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QString("VALOR"));
        QCOMPARE(m->data(m->index(0, 1), Qt::DisplayRole).toString(), QString("1.234,50"));
        QVERIFY(!m->data(m->index(0, 0), Qt::FontRole).value<QFont>().bold());
        QVERIFY(m->data(m->index(1, 0), Qt::FontRole).value<QFont>().bold());
        QVERIFY(!(m->flags(m->index(0, 1)) & Qt::ItemIsEditable));

        // The cursor goes to row 1, so the blank record takes index 1 and pushes "Dois" to index
        // 2. Cancelling brings the count from 3 back to 2.
        ds->last();
        ds->insert();  // stands before the last row
        QCOMPARE(m->rowCount(), 3);
        QCOMPARE(m->data(m->index(1, 0), Qt::DisplayRole).toString(), QString());
        QCOMPARE(m->data(m->index(2, 0), Qt::DisplayRole).toString(), QString("Dois"));
        ds->cancel();
        QCOMPARE(m->rowCount(), 2);

        // Editing a cell has to bring the dataset to that row before writing, which the record
        // number, counted from zero, confirms.
        QVERIFY(m->setData(m->index(0, 0), "Primeiro", Qt::EditRole));
        QCOMPARE(ds->recNo(), 0);
        QCOMPARE(ds->value("NOME").asString(), "Primeiro");
        // The grid's own setting overrides the column's: NOME was editable until now.
        grid.setReadOnly(true);
        QVERIFY(!(m->flags(m->index(0, 0)) & Qt::ItemIsEditable));

        ds->moveTo(1);
        QCOMPARE(grid.currentIndex().row(), 1);  // the grid follows the cursor
        grid.setCurrentIndex(m->index(0, 0));
        QCOMPARE(ds->recNo(), 0);  // and moves it
    }

    // Destroys the dataset while an edit and a grid are still bound to it. Detaching the edit
    // afterwards must not touch the dead object, and the grid's model must still answer for its
    // rows.
    void controlsSurviveTheirDataset() {
        auto* nome = add<DBEdit>("NOME");
        DBGrid grid;
        grid.setDataset(ds.get());
        ds.reset();
        nome->setDataSource(nullptr, "NOME");
        QCOMPARE(grid.model()->rowCount(), 2);  // stale but safe
    }
};

static RegisterTest<ControlsTest> reg;
#include "Controls_test.moc"
