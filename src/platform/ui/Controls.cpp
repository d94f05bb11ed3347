/*
 * Adds two behaviours to existing widgets without subclassing them: a handler run on loss of
 * focus, and forced letter case. Each onExit() call installs an event filter owned by the control.
 * A failed handler raises a process-wide counter, which leaveFocusedControl() compares before and
 * after clearing the focus to learn the outcome.
 */
#include "platform/ui/Controls.h"

#include "platform/ui/Guard.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QValidator>

namespace fl::ui {

namespace {

int g_exitFailures = 0;

class ExitFilter : public QObject {
public:
    ExitFilter(QWidget *control, std::function<void()> handler)
        : QObject(control), m_control(control), m_handler(std::move(handler))
    {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_control || event->type() != QEvent::FocusOut)
            return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Popups and the menu bar borrow the focus for a moment, so opening a context menu does
        // not count as leaving the control.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason
            || reason == Qt::MenuBarFocusReason)
            return false;
        if (!m_control->window()->isVisible())
            return false;
        if (!guard(m_control, m_handler)) {
            ++g_exitFailures;
            QPointer<QWidget> control(m_control);
            // Queued because the focus change is still in progress inside this event. By the time
            // it runs the control may be hidden, hence the check.
            QTimer::singleShot(0, m_control, [control] {
                if (control && control->isVisible())
                    control->setFocus(Qt::OtherFocusReason);
            });
        }
        // The event is not consumed, so the control still does its own focus-out work even after a
        // failed handler.
        return false;
    }

private:
    QWidget *m_control;
    std::function<void()> m_handler;
};

class CaseValidator : public QValidator {
public:
    CaseValidator(CharCase c, QObject *parent) : QValidator(parent), m_case(c) {}
    State validate(QString &input, int &) const override
    {
        // Rewrites the input instead of rejecting it: QLineEdit takes the changed string back, so
        // "aB" becomes "AB".
        input = m_case == CharCase::Upper ? input.toUpper() : input.toLower();
        return Acceptable;
    }

private:
    CharCase m_case;
};

} // namespace

void onExit(QWidget *control, std::function<void()> handler)
{
    new ExitFilter(control, std::move(handler));
}

int exitFailures()
{
    return g_exitFailures;
}

bool leaveFocusedControl(QWidget *window)
{
    QWidget *focused = window ? window->focusWidget() : nullptr;
    if (!focused)
        return true;
    const int before = g_exitFailures;
    focused->clearFocus();
    return g_exitFailures == before;
}

void setCharCase(QLineEdit *edit, CharCase charCase)
{
    if (charCase == CharCase::Normal) {
        edit->setValidator(nullptr);
        return;
    }
    edit->setValidator(new CaseValidator(charCase, edit));
    edit->setText(charCase == CharCase::Upper ? edit->text().toUpper() : edit->text().toLower());
}

} // namespace fl::ui
