/*
 * Sends exceptions from guarded code to one replaceable handler and holds them back while an error
 * window is up. handleException drops silent and suppressed errors, then queues the rest or calls
 * the handler. The queue is emptied by drain, run when the last ErrorWindowShowing ends or after a
 * direct handler call. The window count, draining flag and queue are unlocked globals that must
 * stay on one thread; the suppression count is per thread.
 */
#include "platform/ui/Guard.h"

#include "platform/db/DbError.h"
#include "platform/ui/Messages.h"

#include <QLoggingCategory>
#include <QPointer>
#include <deque>

Q_LOGGING_CATEGORY(lcGuard, "floorline.ui.guard", QtWarningMsg)

namespace fl::ui {

namespace {

ExceptionHandler &installedHandler()
{
    static ExceptionHandler handler;
    return handler;
}

// Work that waited for the error window to close, in arrival order: errors for the handler,
// or a window's own showing (whenFree).
struct Pending {
    // Becomes null if the sender dies while the entry waits; the handler must accept that.
    QPointer<QObject> sender;
    std::exception_ptr error;
    std::function<void()> show;
};

std::deque<Pending> &pendingErrors()
{
    static std::deque<Pending> queue;
    return queue;
}

int g_errorWindow = 0;
bool g_draining = false;
thread_local int t_suppress = 0;
constexpr std::size_t kMaxPending = 32;

void callHandler(QObject *sender, const std::exception_ptr &error) noexcept;

// The limit covers errors and waiting windows alike: with 32 entries queued, the 33rd is dropped
// and the older ones keep their turn.
void queue(Pending p)
{
    auto &q = pendingErrors();
    if (q.size() < kMaxPending)
        q.push_back(std::move(p));
    else
        qCWarning(lcGuard, "too many errors while the error window was open; one dropped");
}

// Hands over what waited, once the error window is closed; a window shown from here that
// holds errors back again is waited for by this same loop.
void drain() noexcept
{
    // Closing a box shown by the loop below ends its ErrorWindowShowing, which calls drain again.
    // That inner call returns here, so with A and B waiting, B opens from the outer loop after A
    // closes, not nested inside A's destructor.
    if (g_draining)
        return;
    g_draining = true;
    while (g_errorWindow == 0 && !pendingErrors().empty()) {
        Pending next = std::move(pendingErrors().front());
        pendingErrors().pop_front();
        if (next.show) {
            // An exception leaving this noexcept function would end the process.
            try {
                next.show();
            } catch (...) {
                qCCritical(lcGuard, "showing an error failed");
            }
        } else {
            callHandler(next.sender.data(), next.error);
        }
    }
    g_draining = false;
}

void defaultHandler(QObject *, const std::exception_ptr &error)
{
    // Must be counted before the box opens, because errors raised during its modal loop would
    // otherwise open further boxes on top.
    ErrorWindowShowing showing;
    showMessage(nullptr, QStringLiteral("Erro"), errorMessage(error), QMessageBox::Critical);
}

void callHandler(QObject *sender, const std::exception_ptr &error) noexcept
{
    try {
        const ExceptionHandler &h = installedHandler();
        if (h)
            h(sender, error);
        else
            defaultHandler(sender, error);
    } catch (const SilentAbort &) {
    } catch (const std::exception &e) {
        qCCritical(lcGuard, "the exception handler failed: %s", e.what());
    } catch (...) {
        qCCritical(lcGuard, "the exception handler failed");
    }
}

} // namespace

UserError::UserError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

void setExceptionHandler(ExceptionHandler handler)
{
    installedHandler() = std::move(handler);
}

bool hasCustomExceptionHandler()
{
    return static_cast<bool>(installedHandler());
}

QString errorMessage(const std::exception &e)
{
    if (auto *db = dynamic_cast<const fl::db::DbError *>(&e))
        return db->message();
    if (auto *ue = dynamic_cast<const UserError *>(&e))
        return ue->message();
    return QString::fromUtf8(e.what());
}

QString errorMessage(const std::exception_ptr &error)
{
    // std::rethrow_exception must not be given a null pointer.
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return errorMessage(e);
    } catch (...) {
    }
    return QStringLiteral("Erro desconhecido");
}

void handleException(QObject *sender, std::exception_ptr error) noexcept
{
    if (!error)
        return;
    try {
        std::rethrow_exception(error);
    } catch (const SilentAbort &) {
        return;
    } catch (...) {
    }
    if (t_suppress > 0) {
        qCDebug(lcGuard, "error ignored by the caller");
        return;
    }
    if (g_errorWindow > 0) {
        queue({QPointer<QObject>(sender), error, {}});
        return;
    }
    // The drain that follows finds nothing if closing the window already emptied the queue, and
    // returns at once when this call came from within drain.
    callHandler(sender, error);
    drain();
}

ErrorWindowShowing::ErrorWindowShowing() { ++g_errorWindow; }

ErrorWindowShowing::~ErrorWindowShowing()
{
    if (--g_errorWindow == 0)
        drain();
}

bool ErrorWindowShowing::active() { return g_errorWindow > 0; }

void ErrorWindowShowing::whenFree(QObject *sender, std::function<void()> show)
{
    if (g_errorWindow > 0) {
        queue({QPointer<QObject>(sender), nullptr, std::move(show)});
        return;
    }
    // Run directly, an exception from show reaches the caller; a queued one is caught and logged
    // in drain.
    show();
}

// A count lets instances nest: when the inner of two ends, 2 becomes 1 and errors are still
// dropped.
SuppressErrors::SuppressErrors() { ++t_suppress; }
SuppressErrors::~SuppressErrors() { --t_suppress; }
bool SuppressErrors::active() { return t_suppress > 0; }

} // namespace fl::ui
