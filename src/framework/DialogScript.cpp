/*
 * Answers dialogs in place of a user: callers find the living script through current(), take
 * queued answers, file names and drivers in order, and leave a record of each request. Scripts
 * nest like a stack: the constructor puts the new one on top and remembers the one below, and the
 * destructor restores that one, so they must end in reverse order of creation.
 */
#include "framework/DialogScript.h"

#include <QCoreApplication>
#include <QDialog>
#include <QThread>
#include <QTimer>
#include <functional>
#include <memory>
#include <utility>

#include "framework/Guard.h"

namespace framework {

namespace {
DialogScript* g_current = nullptr;
// Built on first use, so it is ready whatever the order of static initialisation.
DialogScript::UnusedHandler& unusedHandler() {
    static DialogScript::UnusedHandler h;
    return h;
}
}  // namespace

DialogScript::DialogScript() : previous_(g_current) {
    g_current = this;
}
DialogScript::~DialogScript() {
    // Restored before the report, so a dialog raised by the handler no longer reaches this ending
    // script.
    g_current = previous_;
    const QString left = unused();
    if (left.isEmpty()) return;
    if (unusedHandler())
        unusedHandler()(left);
    else
        qFatal("DialogScript: %s", qPrintable(left));
}

DialogScript::UnusedHandler DialogScript::setUnusedHandler(UnusedHandler handler) {
    return std::exchange(unusedHandler(), std::move(handler));
}

QString DialogScript::unused() const {
    QStringList parts;
    if (!answers_.empty()) parts << QString("%1 resposta(s) não usada(s)").arg(answers_.size());
    if (!files_.empty())
        parts << QString("%1 arquivo(s) não usado(s): %2")
                     .arg(files_.size())
                     .arg(QStringList(files_.begin(), files_.end()).join(", "));
    if (!drivers_.empty())
        parts << QString("%1 janela(s) modal(is) esperada(s) e não aberta(s)").arg(drivers_.size());
    return parts.join("; ");
}

DialogScript* DialogScript::current() {
    return g_current;
}

QStringList DialogScript::texts() const {
    QStringList list;
    for (const auto& m : messages_) list << m.text;
    return list;
}

void DialogScript::clear() {
    answers_.clear();
    files_.clear();
    drivers_.clear();
    messages_.clear();
    modalRuns_.clear();
    fileTitles_.clear();
    fileProposals_.clear();
    openedFiles_.clear();
    unanswered_ = 0;
}

int DialogScript::onMessage(MsgType type, const QString& text, const QString& caption,
                            int buttons) {
    int result;
    if (answers_.empty()) {
        result = escapeResult(buttons);
        ++unanswered_;
    } else {
        result = answers_.front();
        answers_.pop_front();
    }
    messages_.push_back({type, text, caption, buttons, result});
    return result;
}

QString DialogScript::onFileDialog(const QString& title, const QString& proposal) {
    // Recorded before the queue is looked at, so an unanswered request leaves its title and
    // proposal too.
    fileTitles_ << title;
    fileProposals_ << proposal;
    if (files_.empty()) {
        ++unanswered_;
        return {};
    }
    QString name = files_.front();
    files_.pop_front();
    return name;
}

int DialogScript::onModal(QDialog* window) {
    Driver driver;
    if (!drivers_.empty()) {
        driver = std::move(drivers_.front());
        drivers_.pop_front();
    }
    // Turns null if the window is destroyed during the run; the checks on w below depend on it.
    QPointer<QDialog> w(window);
    // A window may process events while it is being shown (before its own
    // loop runs); ending it then would leave exec() waiting for ever, so the
    // driver waits until the window's loop is the one running.
    const int outerLevel = QThread::currentThread()->loopLevel();
    // The function holds a pointer to itself so that it outlives this call's timer and can be
    // armed again. Clearing it at the end also destroys its captures, so that must stay the last
    // statement.
    auto step = std::make_shared<std::function<void()>>();
    *step = [w, driver, outerLevel, step] {
        if (!w) return;
        // Started at loop level 1, exec() runs at level 2; a step that still sees level 1 came too
        // early and arms itself again.
        if (QThread::currentThread()->loopLevel() <= outerLevel) {
            QTimer::singleShot(0, w, *step);
            return;
        }
        // Shortcuts and focus act only in the active window, as for a user.
        w->activateWindow();
        // At most 100 rounds of up to 10 ms; after that the driver runs even if the window never
        // became active.
        for (int i = 0; i < 100 && w && !w->isActiveWindow(); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (driver && w) runGuarded([&] { driver(w); });
        if (w && w->isVisible()) w->close();
        // A window may refuse close(); done() ends it anyway, as exec() below would otherwise not
        // return.
        if (w && w->isVisible()) w->done(QDialog::Rejected);
        *step = nullptr;  // breaks the self-reference
    };
    QTimer::singleShot(0, window, *step);
    int result = window->exec();
    modalRuns_.push_back({w ? w->objectName() : QString(), result});
    return result;
}

bool DialogScript::onOpenFile(const QString& path) {
    openedFiles_ << path;
    return true;
}

}  // namespace framework
