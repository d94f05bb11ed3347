#pragma once

#include <QPointer>
#include <QString>
#include <exception>
#include <functional>
#include <stdexcept>
#include <type_traits>
#include <utility>

class QObject;

namespace fl::ui {

// Stops the current operation without any message (a screen's silent abort). The handler guard
// swallows it; it never reaches the installed exception handler.
class SilentAbort : public std::exception {
public:
    const char *what() const noexcept override { return "operation aborted"; }
};

// An error raised by the library's own code with an operator message (the text shown as is).
class UserError : public std::runtime_error {
public:
    explicit UserError(const QString &message);
    const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
};

// The application-wide exception handler: receives the object whose handler failed (may be
// null) and the exception. It runs on the user-interface thread and must not throw; the guard
// catches and logs anything it throws anyway.
using ExceptionHandler = std::function<void(QObject *sender, const std::exception_ptr &error)>;

// Installs the handler (the error window's Translate once the host bound the session). An empty
// function restores the default, which shows the message text in a plain message box.
void setExceptionHandler(ExceptionHandler handler);
bool hasCustomExceptionHandler();

// The message text of an exception: a DbError's message, a UserError's message, what() of any
// other std::exception read as UTF-8, "Erro desconhecido" otherwise.
QString errorMessage(const std::exception_ptr &error);
QString errorMessage(const std::exception &error);

// Hands an exception to the installed handler. Never throws. A SilentAbort is dropped. While
// the error window is showing (an ErrorWindowShowing lives), exceptions wait in one queue and
// are handed over in arrival order once it closes, so that window never opens inside itself.
// Any other window the handler opens (a list the operator works in) holds nothing back: an
// error there is shown at once.
void handleException(QObject *sender, std::exception_ptr error) noexcept;

// Marks the time the error window (or the plain error box before it exists) is showing. When
// the last instance ends, the errors that waited are handed to the handler.
class ErrorWindowShowing {
public:
    ErrorWindowShowing();
    ~ErrorWindowShowing();
    ErrorWindowShowing(const ErrorWindowShowing &) = delete;
    ErrorWindowShowing &operator=(const ErrorWindowShowing &) = delete;
    static bool active();
    // Runs `show` now, or in its turn after the error window closed when it is showing.
    static void whenFree(QObject *sender, std::function<void()> show);
};

// While an instance lives on this thread, exceptions reaching the guard are dropped (logged at
// debug level only). Used where a Part says an error of a step is ignored, e.g. moving the focus
// out of an edit whose exit handler fails.
class SuppressErrors {
public:
    SuppressErrors();
    ~SuppressErrors();
    SuppressErrors(const SuppressErrors &) = delete;
    SuppressErrors &operator=(const SuppressErrors &) = delete;
    static bool active();
};

// Runs f; any exception goes to handleException. Returns true when f finished normally.
template <class F>
bool guard(QObject *sender, F &&f) noexcept
{
    try {
        std::invoke(std::forward<F>(f));
        return true;
    } catch (const SilentAbort &) {
    } catch (...) {
        handleException(sender, std::current_exception());
    }
    return false;
}

// A functor for QObject::connect that runs the wrapped callable inside the guard. It accepts
// exactly the argument lists the wrapped callable accepts, so Qt can match signal arguments.
template <class F>
struct Guarded {
    QPointer<QObject> sender;
    F f;

    template <class... A>
    auto operator()(A &&...args)
        -> decltype(std::invoke(std::declval<F &>(), std::forward<A>(args)...), void())
    {
        guard(sender.data(), [&] { std::invoke(f, std::forward<A>(args)...); });
    }
};

// connect(button, &QAbstractButton::clicked, this, guarded(this, [this] { ... }));
template <class F>
Guarded<std::decay_t<F>> guarded(QObject *sender, F &&f)
{
    return Guarded<std::decay_t<F>>{QPointer<QObject>(sender), std::forward<F>(f)};
}

} // namespace fl::ui
