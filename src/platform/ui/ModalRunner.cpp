#include "platform/ui/ModalRunner.h"

#include <QApplication>
#include <QDialog>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

Q_LOGGING_CATEGORY(lcModal, "floorline.ui.modal", QtWarningMsg)

namespace fl::ui {

namespace {

ModalResponder *g_responder = nullptr;
UnansweredModalHandler g_unanswered = nullptr;
int g_depth = 0;

// Calls the responder for one dialog while it is shown, again and again until it closes.
class ResponderDriver : public QObject {
public:
    ResponderDriver(QDialog *dialog, ModalResponder *responder)
        : m_dialog(dialog), m_responder(responder)
    {
        m_timer.setSingleShot(true);
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, &ResponderDriver::tick);
        connect(dialog, &QDialog::finished, this, [this] {
            m_timer.stop();
            if (!m_answered && m_dialog)
                m_responder->closedWithoutAnswer(m_dialog);
        });
        m_timer.start();
    }

private:
    void tick()
    {
        if (!m_dialog || !m_dialog->isVisible())
            return;
        // Answer the window once it is the active window, as a person would see it: focus
        // changes and exit handlers only happen in an active window.
        if (!m_dialog->isActiveWindow() && m_activationTries < 50) {
            if (m_activationTries++ == 0)
                m_dialog->activateWindow();
            m_timer.setInterval(2);
            m_timer.start();
            return;
        }
        m_answered = true;
        try {
            m_responder->respond(m_dialog);
        } catch (const std::exception &e) {
            qCCritical(lcModal, "responder failed on %s: %s", qPrintable(describeWindow(m_dialog)), e.what());
            if (m_dialog)
                m_dialog->reject();
        } catch (...) {
            if (m_dialog)
                m_dialog->reject();
        }
        if (m_dialog && m_dialog->isVisible()) {
            // Still open: ask again once the events the answer caused have run.
            m_timer.setInterval(5);
            m_timer.start();
        }
    }

    QPointer<QDialog> m_dialog;
    ModalResponder *m_responder;
    QTimer m_timer;
    int m_activationTries = 0;
    bool m_answered = false;
};

} // namespace

ModalResponder *setModalResponder(ModalResponder *responder)
{
    ModalResponder *previous = g_responder;
    g_responder = responder;
    return previous;
}

ModalResponder *modalResponder()
{
    return g_responder;
}

int modalDepth()
{
    return g_depth;
}

QString describeWindow(const QWidget *window)
{
    if (!window)
        return QStringLiteral("(none)");
    QString name = window->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(window->metaObject()->className());
    if (!window->windowTitle().isEmpty())
        name += QStringLiteral(" \"") + window->windowTitle() + QLatin1Char('"');
    return name;
}

UnansweredModalHandler setUnansweredModalHandler(UnansweredModalHandler handler)
{
    UnansweredModalHandler previous = g_unanswered;
    g_unanswered = handler;
    return previous;
}

int runModal(QDialog *dialog)
{
    if (!dialog)
        return QDialog::Rejected;
    ModalResponder *responder = g_responder;
    if (!responder && g_unanswered) {
        g_unanswered(dialog);
        qCWarning(lcModal, "modal window %s not shown: nobody can answer it", qPrintable(describeWindow(dialog)));
        return QDialog::Rejected;
    }
    ++g_depth;
    // The window that opened this one gets the keyboard back when it closes: without a window
    // manager (a bare X server) nobody else activates it, and an inactive screen would take typed
    // text but never run its exit handlers.
    struct DepthGuard {
        QPointer<QWidget> opener;
        ~DepthGuard()
        {
            --g_depth;
            if (opener && opener->isVisible() && QApplication::activeWindow() != opener)
                opener->activateWindow();
        }
    } depthGuard{QApplication::activeWindow() ? QApplication::activeWindow()
                                              : (dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr)};
    if (responder) {
        ResponderDriver driver(dialog, responder);
        return dialog->exec();
    }
    return dialog->exec();
}

} // namespace fl::ui
