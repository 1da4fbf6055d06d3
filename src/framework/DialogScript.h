#pragma once
#include <QPointer>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "framework/Dialogs.h"

class QDialog;

namespace framework {

// Test hook of the dialogs seam. While an instance lives, message dialogs and
// file dialogs are answered from its queues instead of being shown, every text
// is recorded, and each modal run is handed to the next driver while the window
// is open. A question with no queued answer gets the escape result (Cancel,
// else No, else OK) and is counted in unanswered(). A script that ends with
// answers, file names or drivers never used reports them to the handler the
// test program installs (a test that queued them expected dialogs that never
// came); without a handler that ends the program.
class DialogScript {
  public:
    struct Message {
        MsgType type;
        QString text;
        QString caption;
        int buttons;
        int answer;
    };
    struct ModalRun {
        QString window;  // object name
        int result;
    };
    using Driver = std::function<void(QDialog*)>;
    using UnusedHandler = std::function<void(const QString& what)>;

    DialogScript();
    ~DialogScript();
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    static DialogScript* current();
    // Told, when a script ends, what it left unused; returns the one it replaces.
    static UnusedHandler setUnusedHandler(UnusedHandler handler);

    void answer(int result) { answers_.push_back(result); }
    void answerFile(const QString& name) { files_.push_back(name); }  // empty = cancel
    // Runs while the next modal window is open (inside its event loop). A window
    // the driver leaves open is closed afterwards; if it refuses, it is ended
    // with Cancel.
    void drive(Driver driver) { drivers_.push_back(std::move(driver)); }

    const std::vector<Message>& messages() const { return messages_; }
    QStringList texts() const;
    QString lastText() const { return messages_.empty() ? QString() : messages_.back().text; }
    const std::vector<ModalRun>& modalRuns() const { return modalRuns_; }
    const QStringList& fileDialogTitles() const { return fileTitles_; }
    // The name each file dialog proposed.
    const QStringList& fileDialogProposals() const { return fileProposals_; }
    int unanswered() const { return unanswered_; }
    int pendingAnswers() const { return static_cast<int>(answers_.size()); }
    int pendingDrivers() const { return static_cast<int>(drivers_.size()); }
    int pendingFiles() const { return static_cast<int>(files_.size()); }
    // What was queued and not used, in words; empty when everything was.
    QString unused() const;
    // Forgets everything: the record and the queues.
    void clear();

    // Called by the seam.
    int onMessage(MsgType type, const QString& text, const QString& caption, int buttons);
    QString onFileDialog(const QString& title, const QString& proposal = {});
    int onModal(QDialog* window);
    // A file handed to the desktop's default program: recorded, not opened.
    bool onOpenFile(const QString& path);
    const QStringList& openedFiles() const { return openedFiles_; }

  private:
    std::deque<int> answers_;
    std::deque<QString> files_;
    std::deque<Driver> drivers_;
    std::vector<Message> messages_;
    std::vector<ModalRun> modalRuns_;
    QStringList fileTitles_;
    QStringList fileProposals_;
    QStringList openedFiles_;
    int unanswered_ = 0;
    DialogScript* previous_;
};

}  // namespace framework
