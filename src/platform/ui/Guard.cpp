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

struct Pending {
    QPointer<QObject> sender;
    std::exception_ptr error;
};

// Errors that arrived while the handler was busy; handed over in arrival order.
std::deque<Pending> &pendingErrors()
{
    static std::deque<Pending> queue;
    return queue;
}

bool g_handling = false;
thread_local int t_suppress = 0;
constexpr std::size_t kMaxPending = 32;

void defaultHandler(QObject *, const std::exception_ptr &error)
{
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
    if (g_handling) {
        auto &queue = pendingErrors();
        if (queue.size() < kMaxPending)
            queue.push_back({QPointer<QObject>(sender), error});
        else
            qCWarning(lcGuard, "too many errors while the error window was open; one dropped");
        return;
    }
    g_handling = true;
    callHandler(sender, error);
    while (!pendingErrors().empty()) {
        Pending next = pendingErrors().front();
        pendingErrors().pop_front();
        callHandler(next.sender.data(), next.error);
    }
    g_handling = false;
}

SuppressErrors::SuppressErrors() { ++t_suppress; }
SuppressErrors::~SuppressErrors() { --t_suppress; }
bool SuppressErrors::active() { return t_suppress > 0; }

} // namespace fl::ui
