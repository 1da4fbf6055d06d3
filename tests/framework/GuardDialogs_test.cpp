/*
 * Tests how errors thrown in guarded code reach the user, and the DialogScript that stands in for
 * the user in other tests. While a script object lives, messages, file dialogs and modal windows
 * take their replies from its queues instead of waiting for input, and it records what was asked.
 * The guard tests therefore read errors from the script or from a handler they install, and the
 * last tests check the script's own rules for order, defaults and leftovers.
 */
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <stdexcept>

#include "framework/DialogScript.h"
#include "framework/Dialogs.h"
#include "framework/Guard.h"
#include "hostdb/Errors.h"
#include "support/TestRegistry.h"

using namespace framework;

class GuardDialogsTest : public QObject {
    Q_OBJECT
  private slots:
    // Handlers installed by the tests may refer to local variables, so the default goes back
    // before the next test can raise an error.
    void cleanup() { resetApplicationExceptionHandler(); }

    void abortIsSilentOtherErrorsReachTheInstalledHandler() {
        DialogScript script;
        QStringList seen;
        setApplicationExceptionHandler(
            [&](std::exception_ptr e) { seen << QString::fromStdString(exceptionText(e)); });
        // runGuarded returns true only when the function finishes. Abort also gives false, but it
        // never reaches the handler, so seen ends with two texts out of three failures.
        QVERIFY(!runGuarded([] { throw hostdb::Abort{}; }));
        QVERIFY(!runGuarded([] { throw std::runtime_error("Falhou"); }));
        // A thrown value that is not a std::exception carries no text, so exceptionText gives the
        // fixed "Erro desconhecido".
        QVERIFY(!runGuarded([] { throw 42; }));
        QVERIFY(runGuarded([] {}));
        QCOMPARE(seen, QStringList({"Falhou", "Erro desconhecido"}));
        QVERIFY(script.messages().empty());
    }

    void defaultHandlerShowsAnErrorMessageAndAFailingHandlerFallsBackToIt() {
        DialogScript script;
        runGuarded([] { throw std::runtime_error("Sem conexão"); });
        // When the handler itself throws, the user must still learn of the first error: the
        // message shows "Original", not "x".
        setApplicationExceptionHandler([](std::exception_ptr) { throw std::runtime_error("x"); });
        runGuarded([] { throw std::runtime_error("Original"); });
        QCOMPARE(script.texts(), QStringList({"Sem conexão", "Original"}));
        QCOMPARE(script.messages()[0].type, MsgType::Error);
    }

    void guardedSlotsTakeTheSignalArgumentsOrNone() {
        DialogScript script;
        QLineEdit edit;
        QString got;
        int calls = 0;
        QObject::connect(&edit, &QLineEdit::textChanged, &edit,
                         guarded([&](const QString& t) { got = t; }));
        // The same signal feeds a slot that takes its argument and one that takes none. The second
        // throws, and the guard has to stop that inside the slot because Qt does not support
        // exceptions passing through its signal code.
        QObject::connect(&edit, &QLineEdit::textChanged, &edit, guarded([&] {
            ++calls;
            throw std::runtime_error("no handler");
        }));
        edit.setText("abc");
        QCOMPARE(got, QString("abc"));
        QCOMPARE(calls, 1);
        QCOMPARE(script.lastText(), QString("no handler"));
    }

    void scriptAnswersInOrderAndUnansweredQuestionsEscape() {
        DialogScript script;
        script.answer(mrYes);
        QCOMPARE(messageDlg("Q1", MsgType::Confirmation, mbYesNo), int(mrYes));
        // With the queue empty, a question gets its way out: Cancel when that button exists,
        // otherwise No, and OK for a plain notice. Those three replies are what unanswered()
        // counts.
        QCOMPARE(messageDlg("Q2", MsgType::Confirmation, mbYesNoCancel), int(mrCancel));
        QCOMPARE(messageDlg("Q3", MsgType::Confirmation, mbYesNo), int(mrNo));
        QCOMPARE(messageDlg("Info", MsgType::Information, mbOK, "Apuração Contábil"), int(mrOk));
        QCOMPARE(script.unanswered(), 3);
        QCOMPARE(script.messages()[3].caption, QString("Apuração Contábil"));
        script.answerFile("/tmp/a.xlsx");
        QCOMPARE(saveFileDialog("Exportar", "Excel XLSX (*.xlsx)|*.XLSX", "Null"),
                 QString("/tmp/a.xlsx"));
        // File dialogs have their own queue. With no path left the result is an empty string, as
        // if the user had cancelled.
        QCOMPARE(openFileDialog("Abrir", "RTF (*.rtf)|*.RTF"), QString());
        QCOMPARE(script.fileDialogTitles(), QStringList({"Exportar", "Abrir"}));
    }

    void modalRunsAreDrivenWhileOpenAndNestedRunsTakeTheNextDriver() {
        DialogScript script;
        QDialog outer;
        outer.setObjectName("Outer");
        QDialog inner;
        inner.setObjectName("Inner");
        int innerResult = -1;
        // The outer window takes the first driver. While that driver runs, it opens the inner
        // window, which takes the second, so drivers must be queued in the order the windows open.
        script.drive([&](QDialog* w) {
            QVERIFY(w->isVisible());
            innerResult = execModal(&inner);
            w->done(mrOk);
        });
        script.drive([&](QDialog* w) { QCOMPARE(w, &inner); });  // left open: closed for it
        QCOMPARE(execModal(&outer), int(mrOk));
        QCOMPARE(innerResult, int(QDialog::Rejected));
        // Runs are recorded as they end, so the inner window comes first although it opened
        // second.
        QCOMPARE(script.modalRuns().size(), size_t(2));
        QCOMPARE(script.modalRuns()[0].window, QString("Inner"));
        QVERIFY(!outer.isVisible() && !inner.isVisible());
        QCOMPARE(execModal(&outer), int(QDialog::Rejected));  // no driver: never blocks
    }

    // What a test queued and no dialog took is reported when the script ends;
    // clear() forgets the queues with the record, so nothing is reported then.
    void unusedAnswersFilesAndDriversAreReportedAndClearForgetsThem() {
        QStringList reported;
        // The setter returns the handler it replaces, which is kept so that it can be put back
        // once both scripts have ended. The inner blocks exist to end each script at a known
        // point.
        const auto previous =
            DialogScript::setUnusedHandler([&](const QString& what) { reported << what; });
        {
            DialogScript script;
            script.answer(mrYes);
            script.answer(mrNo);
            script.answerFile("/tmp/nunca.txt");
            script.drive([](QDialog*) {});
            // One of the two answers is used here, so the report counts one answer, one file and
            // one window. The second script adds nothing, and reported has a single entry.
            QCOMPARE(messageDlg("Q1", MsgType::Confirmation, mbYesNo), int(mrYes));
        }
        {
            DialogScript script;
            script.answer(mrYes);
            script.answerFile("/tmp/nunca.txt");
            script.drive([](QDialog*) {});
            messageDlg("Q1", MsgType::Information, mbOK);
            script.clear();
            QCOMPARE(script.pendingAnswers() + script.pendingFiles() + script.pendingDrivers(), 0);
            QVERIFY(script.messages().empty());
            QCOMPARE(messageDlg("Q2", MsgType::Confirmation, mbYesNo), int(mrNo));
        }
        DialogScript::setUnusedHandler(previous);
        QCOMPARE(reported,
                 QStringList{"1 resposta(s) não usada(s); 1 arquivo(s) não usado(s): "
                             "/tmp/nunca.txt; 1 janela(s) modal(is) esperada(s) e não aberta(s)"});
    }
};

static RegisterTest<GuardDialogsTest> reg;
#include "GuardDialogs_test.moc"
