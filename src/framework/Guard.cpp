/*
 * Runs event handlers so that no exception escapes into the event loop. runGuarded passes a caught
 * error to the installed handler, which by default shows its text in a message box.
 */
#include "framework/Guard.h"

#include "framework/Dialogs.h"
#include "hostdb/Errors.h"

namespace framework {

namespace {

void defaultHandler(std::exception_ptr error) {
    messageDlg(QString::fromStdString(exceptionText(error)), MsgType::Error, mbOK);
}

ExceptionHandler& installed() {
    static ExceptionHandler h = defaultHandler;
    return h;
}

}  // namespace

void setApplicationExceptionHandler(ExceptionHandler handler) {
    // An empty handler brings back the default, so the stored function is callable.
    installed() = handler ? std::move(handler) : ExceptionHandler(defaultHandler);
}

void resetApplicationExceptionHandler() {
    installed() = defaultHandler;
}

// Rethrowing is how the type behind an exception_ptr is found. The pointer must not be null.
std::string exceptionText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Erro desconhecido";
    }
}

// Returns true only when the handler finishes; Abort ends it quietly, without a message.
bool runGuarded(const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const hostdb::Abort&) {
        return false;
    } catch (...) {
        auto error = std::current_exception();
        try {
            installed()(error);
        } catch (...) {
            // The error window itself failed: the user still sees the first error.
            try {
                messageDlg(QString::fromStdString(exceptionText(error)), MsgType::Error, mbOK);
            } catch (...) {
            }
        }
        return false;
    }
}

}  // namespace framework
