/*
 * Runs a list window and its modal record window over a real table and checks rights, saving,
 * discarding, deleting, focus, language and ordering. A test sets the rights, calls openList,
 * gives DialogScript a callback that plays the user in the record window, and then clicks a list
 * button, which blocks until that window closes. Both windows work on the list's MainTable, so its
 * state and pending updates show whether an edit was finished, while data->names() shows what the
 * database holds. The rights reader and the language are global, so cleanup puts them back.
 */
#include <QAction>
#include <QTest>

#include "Fixture.h"
#include "framework/DialogScript.h"
#include "framework/Guard.h"
#include "framework/LangDispatcher.h"
#include "framework/SpeedButton.h"
#include "framework/UserRights.h"
#include "support/TestRegistry.h"

using namespace framework;
using hostdb::DatasetState;

// Record life cycle of the list and record bases over a real table.
class RecordWindowsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<PessoaDb> data;
    // Owns the record window reached through detalhe(), so that pointer is valid only between
    // openList and cleanup.
    std::unique_ptr<PessoaLista> list;
    UserRights rights;

    // The rows go in before the list is built, so it opens with a current record. With filled
    // false the table stays empty and there is none.
    void openList(bool filled = true) {
        if (filled) data->fill();
        list = std::make_unique<PessoaLista>(data->db);
        list->show();
    }
    PessoaDetalhe* detalhe() { return list->detalhe; }
    // Types key by key over the selected old text, so the edit sees the same events as from a
    // user.
    static void type(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

  private slots:
    void init() {
        data = std::make_unique<PessoaDb>();
        // Qt Test uses one object for all test functions, so rights set by the previous test would
        // otherwise carry over.
        rights = {};
        // The reader looks at the member when it is called, so a test can change rights while the
        // list is open and the next record window sees them.
        setUserRightsReader([this](hostdb::Connection&) { return rights; });
    }
    void cleanup() {
        // The list works on data->db and has to go before it.
        list.reset();
        data.reset();
        // The installed reader captured this test object and must not outlive it.
        setUserRightsReader(nullptr);
        LangDispatcher::instance().setLanguage(1);
    }

    void rightsAndCurrentRecordSwitchTheListButtons_data() {
        QTest::addColumn<bool>("noInsert");
        QTest::addColumn<bool>("noDelete");
        QTest::addColumn<bool>("filled");
        QTest::addColumn<bool>("novo");
        QTest::addColumn<bool>("altera");
        QTest::addColumn<bool>("exclui");
        // Novo depends on the insert right alone, Altera and Print on a current record, Exclui on
        // both a record and the delete right. The last row shows it: with all rights but no
        // record, only Novo is enabled.
        QTest::newRow("all rights") << false << false << true << true << true << true;
        QTest::newRow("no delete") << false << true << true << true << true << false;
        QTest::newRow("no insert") << true << false << true << false << true << true;
        QTest::newRow("empty list") << false << false << false << true << false << false;
    }
    void rightsAndCurrentRecordSwitchTheListButtons() {
        QFETCH(bool, noInsert);
        QFETCH(bool, noDelete);
        QFETCH(bool, filled);
        rights.NO_Insert = noInsert;
        rights.NO_Delete = noDelete;
        openList(filled);
        QTEST(list->B_Novo->isEnabled(), "novo");
        QTEST(list->B_Altera->isEnabled(), "altera");
        // Print has no column of its own, since it needs just what Altera needs: a current record.
        QTEST(list->B_Print->isEnabled(), "altera");
        QTEST(list->B_Exclui->isEnabled(), "exclui");
        QTEST(list->Novo1->isEnabled(), "novo");
        QTEST(list->Exclui1->isEnabled(), "exclui");
        QTEST(list->Imprime1->isEnabled(), "altera");
    }

    void hiddenButtonIsNeverTouched() {
        openList(false);
        list->B_Print->hide();
        // The list is empty, so a visible Print button would be disabled by the next call. It
        // keeps the forced value because hidden buttons are skipped, which lets a window hide a
        // button and manage it by itself.
        list->B_Print->setEnabled(true);
        list->Ativa_Desativa_Botoes();
        QVERIFY(list->B_Print->isEnabled());
        QVERIFY(!list->B_Altera->isEnabled());
    }

    void recordWindowWithoutInsertRightDisablesNovo() {
        rights.NO_Insert = true;
        openList();
        DialogScript script;
        bool novo = true, novo1 = true;
        script.drive([&](QDialog*) {
            novo = detalhe()->B_Novo->isEnabled();
            novo1 = detalhe()->Novo1->isEnabled();
        });
        // Changing a record needs no insert right, so the window opens, but it must not offer a
        // way to a new record.
        list->B_Altera->click();
        QVERIFY(!novo && !novo1);
    }

    void closingWithoutChangeAsksNothing() {
        openList();
        DialogScript script;
        script.drive([](QDialog* w) { static_cast<PessoaDetalhe*>(w)->B_Sair->click(); });
        list->B_Altera->click();
        QVERIFY(script.messages().empty());
        // Opening the window for a change must not leave the table in an edit state when nothing
        // was typed.
        QCOMPARE(list->MainTable.state(), DatasetState::Browse);
    }

    void escAfterAChangeAsksAndTheAnswerDecides_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("staysOpen");
        QTest::addColumn<QString>("stored");
        // Here the question comes twice: Esc is answered with cancel, then the script closes the
        // window and answers no. That second answer discards the edit, so the table still holds
        // Ana.
        QTest::newRow("cancel keeps the window") << int(mrCancel) << true << "1=Ana;2=Bia;3=Caio;";
        QTest::newRow("no discards") << int(mrNo) << false << "1=Ana;2=Bia;3=Caio;";
        QTest::newRow("yes saves") << int(mrYes) << false << "1=Aninha;2=Bia;3=Caio;";
    }
    void escAfterAChangeAsksAndTheAnswerDecides() {
        QFETCH(int, answer);
        QFETCH(bool, staysOpen);
        openList();
        DialogScript script;
        script.answer(answer);
        bool openAfterEsc = false;
        script.drive([&](QDialog* w) {
            type(detalhe()->edtNome, "Aninha");
            QTest::keyClick(detalhe()->edtNome, Qt::Key_Escape);
            openAfterEsc = w->isVisible();
            if (openAfterEsc) script.answer(mrNo);  // the fallback close of the script
        });
        list->B_Altera->click();
        // The first message is named by index because the cancel case produces a second one.
        QCOMPARE(script.messages().at(0).text,
                 QString("Dados alterados. Deseja gravar o registro?"));
        QCOMPARE(script.messages().at(0).buttons, mbYesNoCancel);
        QCOMPARE(openAfterEsc, staysOpen);
        QTEST(QString::fromStdString(data->names()), "stored");
        QCOMPARE(list->MainTable.state(), DatasetState::Browse);
        // Whatever the answer, the session ends with a clean table: the edit is either written or
        // dropped, never left waiting in the cache.
        QVERIFY(!list->MainTable.updatesPending());
    }

    void userWithoutUpdateRightTypesAndNothingIsWritten() {
        rights.NO_Update = true;
        openList();
        DialogScript script;
        QList<bool> states;
        script.drive([&](QDialog* w) {
            auto* d = static_cast<PessoaDetalhe*>(w);
            // Without the update right just the two ways out stay enabled and the item grid is
            // read-only. Novo is off as well, although the insert right is there.
            states = {d->B_Novo->isEnabled(), d->B_Grava->isEnabled(), d->Grava1->isEnabled(),
                      d->B_Sair->isEnabled(), d->Sair1->isEnabled(),   d->gridItens->readOnly()};
            type(d->edtNome, "Zeca");
            // Esc closes at once here: what was typed does not count as a change, so there is no
            // question to answer.
            QTest::keyClick(d->edtNome, Qt::Key_Escape);
        });
        list->B_Altera->click();
        QCOMPARE(states, QList<bool>({false, false, false, true, true, true}));
        QVERIFY(script.messages().empty());
        QCOMPARE(data->names(), "1=Ana;2=Bia;3=Caio;");
        QVERIFY(!list->MainTable.updatesPending());
        // The typed text did not even reach the dataset, which still holds the value read from the
        // table.
        QCOMPARE(list->MainTable.value("NOME").asString(), "Ana");

        script.drive([](QDialog* w) { w->close(); });
        // Two read-only sessions in a row make the insert below undo a switch that was made twice.
        list->B_Altera->click();  // a second read-only session

        // The next insert undoes the read-only switch.
        rights.NO_Update = false;
        script.drive([&](QDialog*) {
            states = {detalhe()->B_Grava->isEnabled(), detalhe()->gridItens->readOnly()};
        });
        list->B_Novo->click();
        QCOMPARE(states, QList<bool>({true, false}));
    }

    void gravaWhileTypingSavesTheTextAndRunsTheExitHandlerOnce() {
        openList();
        DialogScript script;
        script.drive([&](QDialog*) {
            type(detalhe()->edtNome, "Ana Maria");
            // click() from code moves no focus, so the name edit is still active and has not
            // handed over its text. The save has to take the text and run the exit handler itself.
            detalhe()->B_Grava->click();
        });
        list->B_Altera->click();
        QCOMPARE(data->names(), "1=Ana Maria;2=Bia;3=Caio;");
        // Closing the window after the save must not run the handler a second time.
        QCOMPARE(detalhe()->nomeExits, 1);
        QVERIFY(script.messages().empty());
    }

    void failedSaveKeepsTheWindowInEditStateAndARetrySucceeds() {
        openList();
        DialogScript script;
        bool open = false;
        // Starts as Browse, so the Edit expected below can only come from the callback.
        DatasetState state = DatasetState::Browse;
        script.drive([&](QDialog* w) {
            type(detalhe()->edtNome, "proibido");
            detalhe()->B_Grava->click();
            open = w->isVisible();
            state = list->MainTable.state();
            // The refused save left the window and the record open, so the retry works in the same
            // edit and needs no new one.
            type(detalhe()->edtNome, "Permitido");
            detalhe()->B_Grava->click();
        });
        list->B_Altera->click();
        QVERIFY(open);
        QCOMPARE(state, DatasetState::Edit);
        QCOMPARE(script.messages().size(), size_t(1));
        QCOMPARE(script.messages()[0].type, MsgType::Error);
        // The save had opened its own transaction, so it also has to end it after a refusal.
        QVERIFY(!data->db.inTransaction());
        QCOMPARE(data->names(), "1=Permitido;2=Bia;3=Caio;");
        QCOMPARE(script.modalRuns().at(0).result, int(mrOk));
    }

    // A save inside a transaction the caller opened joins it: the caller
    // keeps the say over it, after a save and after a refused one alike.
    void saveInsideACallersTransactionLeavesItToTheCaller() {
        openList();
        DialogScript script;
        bool openAfterSave = false, openAfterRefusal = false;
        // Opened before the record window, so the save finds a transaction already running and
        // must neither commit it nor roll it back.
        data->db.startTransaction();
        script.drive([&](QDialog*) {
            type(detalhe()->edtNome, "Aninha");
            detalhe()->B_Grava->click();
            openAfterSave = data->db.inTransaction();
        });
        list->B_Altera->click();
        QVERIFY(openAfterSave);
        // The same connection sees its own uncommitted row. The rollback below takes it away
        // again, which proves that the save did not commit.
        QCOMPARE(data->names(), "1=Aninha;2=Bia;3=Caio;");
        data->db.rollback();
        QCOMPARE(data->names(), "1=Ana;2=Bia;3=Caio;");

        // The rollback went past the dataset, which is read anew so that the next edit starts from
        // Ana and not from the undone text.
        list->MainTable.refresh();
        data->db.startTransaction();
        script.drive([&](QDialog*) {
            type(detalhe()->edtNome, "proibido");
            detalhe()->B_Grava->click();
            openAfterRefusal = data->db.inTransaction();
            script.answer(mrNo);  // the fallback close of the script discards the edit
        });
        list->B_Altera->click();
        QVERIFY(openAfterRefusal);
        // names() is read only after this, because PostgreSQL can refuse further statements in a
        // transaction once one has failed.
        data->db.rollback();
        QCOMPARE(data->names(), "1=Ana;2=Bia;3=Caio;");
    }

    void novoSavesAndStartsAnotherRecord() {
        openList();
        DialogScript script;
        script.drive([&](QDialog*) {
            type(detalhe()->edtCodigo, "4");
            type(detalhe()->edtNome, "Davi");
            detalhe()->B_Novo->click();
            // Novo inside the window saves 4=Davi and goes straight to a blank record without
            // closing, so one modal run stores two rows.
            QCOMPARE(list->MainTable.state(), DatasetState::Insert);
            QVERIFY(detalhe()->edtNome->text().isEmpty());
            type(detalhe()->edtCodigo, "5");
            type(detalhe()->edtNome, "Edu");
            detalhe()->B_Grava->click();
        });
        list->B_Novo->click();
        QCOMPARE(data->names(), "1=Ana;2=Bia;3=Caio;4=Davi;5=Edu;");
        QCOMPARE(list->MainTable.recordCount(), 5);
    }

    void deleteAsksAndOnlyYesDeletes() {
        openList();
        DialogScript script;
        script.answer(mrNo);
        list->B_Exclui->click();
        // The current record is the first one, 1=Ana, which is the row missing after the yes.
        QCOMPARE(script.lastText(), QString("Deseja excluir registro?"));
        QCOMPARE(data->names(), "1=Ana;2=Bia;3=Caio;");
        script.answer(mrYes);
        list->B_Exclui->click();
        QCOMPARE(data->names(), "2=Bia;3=Caio;");
        QVERIFY(!list->MainTable.updatesPending());
    }

    void failedDeleteRollsBackAndDropsTheCache() {
        openList();
        data->db.executeScript(
            "CREATE TABLE FILHO (ID INTEGER, PAI INTEGER REFERENCES PESSOA(CODIGO));");
        // The same refusal in each database's trigger language.
        if (testBackendIsPostgres())
            data->db.executeScript(
                "CREATE FUNCTION NAO_EXCLUI() RETURNS trigger AS $$ BEGIN "
                "RAISE EXCEPTION 'registro em uso'; END $$ LANGUAGE plpgsql;"
                "CREATE TRIGGER NAO_EXCLUI BEFORE DELETE ON PESSOA FOR EACH ROW "
                "WHEN (OLD.CODIGO = 1) EXECUTE FUNCTION NAO_EXCLUI();");
        else
            data->db.executeScript(
                "CREATE TRIGGER NAO_EXCLUI BEFORE DELETE ON PESSOA WHEN OLD.CODIGO = 1 "
                "BEGIN SELECT RAISE(ABORT, 'registro em uso'); END;");
        DialogScript script;
        // Called directly, ExcluiRegistro takes the answer as an argument, so no question is
        // shown.
        list->detalhe->ExcluiRegistro(list->MainTable, false, mrNo);
        QCOMPARE(list->MainTable.recordCount(), 3);  // answer other than yes: nothing
        // runGuarded catches the exception, shows its text and gives false. The SQLite trigger's
        // ABORT undoes the statement but leaves the transaction open, so the rollback has to come
        // from the delete code.
        QVERIFY(!runGuarded([&] { list->detalhe->ExcluiRegistro(list->MainTable, false, mrYes); }));
        QVERIFY(script.lastText().contains("registro em uso"));
        QVERIFY(!data->db.inTransaction());
        QCOMPARE(data->names(), "1=Ana;2=Bia;3=Caio;");
        // The row taken out of the dataset is back, so the list agrees with the table again.
        QCOMPARE(list->MainTable.recordCount(), 3);
        QVERIFY(!list->MainTable.updatesPending());
    }

    void enterMovesFocusInEditsAndWrapsColumnsInAGrid() {
        openList();
        list->Grid->setFocus();
        // Column 2 is the last one: Return goes from there to column 0, and the next one to column
        // 1.
        list->Grid->setCurrentIndex(list->Grid->model()->index(0, 2));
        QTest::keyClick(list->Grid, Qt::Key_Return);
        QCOMPARE(list->Grid->currentIndex().column(), 0);
        QTest::keyClick(list->Grid, Qt::Key_Return);
        QCOMPARE(list->Grid->currentIndex().column(), 1);

        DialogScript script;
        QWidget* after = nullptr;
        script.drive([&](QDialog*) {
            detalhe()->edtCodigo->setFocus();
            QTest::keyClick(detalhe()->edtCodigo, Qt::Key_Return);
            // Read inside the callback, while the window is still open with its focus in place.
            after = detalhe()->focusWidget();
        });
        list->B_Altera->click();
        QCOMPARE(after, detalhe()->edtNome);
    }

    void languageSwitchRetranslatesLiveWindows() {
        openList();
        LangDispatcher::instance().setLanguage(3);
        QCOMPARE(list->B_Novo->text(), QString("&New"));
        QCOMPARE(list->Sair1->text(), QString("E&xit"));
        // The record window has not been shown yet and is translated all the same.
        QCOMPARE(detalhe()->Adiciona1->text(), QString("&Adds"));
        QCOMPARE(detalhe()->B_Grava->text(), QString("&Grava"));  // Portuguese only
        QCOMPARE(list->siLang_F_EntryGrid5.string("IDS_0"), QString("Report"));
        DialogScript script;
        list->B_Exclui->click();
        QCOMPARE(script.lastText(), QString("Do you delete record?"));
        LangDispatcher::instance().setLanguage(2);
        QCOMPARE(list->B_Localiza->text(), QString("En&contra"));
        // There are no texts for language 7, so the Portuguese ones come back instead of blank
        // captions.
        LangDispatcher::instance().setLanguage(7);
        QCOMPARE(list->B_Localiza->text(), QString("&Localiza"));
    }

    void titleClickOrdersAndTheGridViewVariantToggles() {
        openList();
        // PostgreSQL folds unquoted names to lower case: the clicked column is
        // quoted as the database reads it back.
        const bool pg = testBackendIsPostgres();
        const std::string nome = pg ? "\"nome\"" : "\"NOME\"";
        const std::string valor = pg ? "\"valor\"" : "\"VALOR\"";
        list->CliqueTitulo(list->Grid, 1);
        QVERIFY(list->MainTable.sql().ends_with("/* Clausula ORDER BY */\nORDER BY " + nome));
        list->Grid->setCurrentIndex(list->Grid->model()->index(0, 2));
        // This variant takes the column from the current cell, here VALOR. The first call on it
        // orders ascending, the second turns the direction around.
        list->CliqueTituloCxGrid(list->Grid);
        QVERIFY(list->MainTable.sql().ends_with("ORDER BY " + valor + " ASC"));
        list->CliqueTituloCxGrid(list->Grid);
        QVERIFY(list->MainTable.sql().ends_with("ORDER BY " + valor + " DESC"));
        list->MainTable.first();
        // Descending, PostgreSQL puts the empty value first, SQLite last.
        QCOMPARE(list->MainTable.value("NOME").asString(), pg ? "Caio" : "Ana");
        // The first and the last WHERE marker are at the same place, so reordering three times did
        // not duplicate it.
        QCOMPARE(list->MainTable.sql().find("/* Clausula WHERE */"),
                 list->MainTable.sql().rfind("/* Clausula WHERE */"));
    }
};

// Runs the registration by being constructed before main.
static RegisterTest<RecordWindowsTest> reg;
#include "RecordWindows_test.moc"
