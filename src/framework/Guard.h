#pragma once
#include <concepts>
#include <exception>
#include <functional>
#include <string>
#include <utility>

namespace framework {

// Receives every exception that escapes a handler, except Abort. The module
// installs its error window here; until then a plain error message is shown.
using ExceptionHandler = std::function<void(std::exception_ptr)>;
void setApplicationExceptionHandler(ExceptionHandler handler);
void resetApplicationExceptionHandler();

// The user-facing text of an exception ("Erro desconhecido" for foreign types).
std::string exceptionText(std::exception_ptr error);

// Runs a handler so that no exception reaches Qt: Abort stops silently, any
// other exception goes to the application exception handler. Returns true when
// the handler ran to its end.
bool runGuarded(const std::function<void()>& handler);

// Wraps a handler for QObject::connect; the handler may take the signal's
// arguments or none:
//   connect(b, &QToolButton::clicked, this, guarded([this] { B_NovoClick(); }));
template <typename F>
auto guarded(F handler) {
    return [handler = std::move(handler)]<typename... A>(
        A && ... args) requires std::invocable<F&, A...> || std::invocable<F&> {
        runGuarded([&] {
            if constexpr (std::invocable<F&, A...>)
                std::invoke(handler, std::forward<A>(args)...);
            else
                std::invoke(handler);
        });
    };
}

}  // namespace framework
