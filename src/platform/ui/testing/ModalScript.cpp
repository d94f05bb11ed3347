/*
 * Answers modal windows from a queue of steps, so a test can drive code that opens them. respond()
 * checks a window against the front step and runs its action; a window that does not match is
 * recorded and closed while the step stays queued. Actions can use the free functions below, which
 * throw when a control is missing or unusable, and respond() turns that into a recorded failure.
 */
#include "platform/ui/testing/ModalScript.h"

#include "platform/ui/Messages.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

namespace fl::ui::testing {

namespace {
// Rejecting gives a dialog's caller a refusal as the result; null is ignored.
void closeWindow(QWidget *window)
{
    if (auto *d = qobject_cast<QDialog *>(window))
        d->reject();
    else if (window)
        window->close();
}
} // namespace

ModalScript::ModalScript()
{
    m_previous = setModalResponder(this);
}

ModalScript::~ModalScript()
{
    // Scripts that nest must end in reverse order, or an older responder is restored over a live
    // one.
    setModalResponder(m_previous);
}

ModalScript &ModalScript::expect(const QString &window, Action action)
{
    m_steps.push_back(Step{window, std::move(action), false, 0});
    return *this;
}

ModalScript &ModalScript::expectSelfClose(const QString &window, int limitMs)
{
    m_steps.push_back(Step{window, {}, true, limitMs});
    return *this;
}

void ModalScript::respond(QWidget *window)
{
    // The limit is checked only when respond() is called again for the same window. The waiting
    // step is still at the front of the queue.
    if (m_waiting == window) {
        // Waiting for the window to close by itself.
        if (m_waitClock.elapsed() > m_steps.front().limitMs) {
            m_failures << QStringLiteral("window %1 did not close by itself").arg(describeWindow(window));
            m_steps.pop_front();
            // Cleared before closing: reject() emits finished at once, and the handler connected
            // below would otherwise drop a second step.
            m_waiting = nullptr;
            closeWindow(window);
        }
        return;
    }
    // Several steps in a row on one window list it once.
    if (window != m_last || m_shown.isEmpty())
        m_shown << window->objectName();
    m_last = window;
    if (m_steps.empty()) {
        m_failures << QStringLiteral("unexpected window %1: no step left").arg(describeWindow(window));
        closeWindow(window);
        return;
    }
    Step &step = m_steps.front();
    if (!step.window.isEmpty() && step.window != window->objectName()) {
        m_failures << QStringLiteral("unexpected window %1, expected %2").arg(describeWindow(window), step.window);
        closeWindow(window);
        return;
    }
    if (step.selfClose) {
        m_waiting = window;
        m_waitClock.start();
        // The step is consumed once the window is gone.
        auto *d = qobject_cast<QDialog *>(window);
        if (d) {
            QObject::connect(d, &QDialog::finished, d, [this, d] {
                if (m_waiting == d) {
                    m_waiting = nullptr;
                    if (!m_steps.empty())
                        m_steps.pop_front();
                }
            });
        }
        return;
    }
    // The step leaves the queue before its action runs, because the action may open another window
    // and re-enter respond(), which must find the next step in front. The pop also ends the life
    // of `step`, hence the move.
    Action action = std::move(step.action);
    m_steps.pop_front();
    try {
        action(window);
    } catch (const std::exception &e) {
        m_failures << QStringLiteral("step for %1 failed: %2").arg(describeWindow(window), QString::fromUtf8(e.what()));
        if (window && window->isVisible())
            closeWindow(window);
    }
}

// Covers a window that is gone before respond() could handle it. That satisfies a matching
// self-closing step; anything else is a failure and leaves the queue as it was.
void ModalScript::closedWithoutAnswer(QWidget *window)
{
    m_shown << window->objectName();
    m_last = window;
    if (!m_steps.empty() && m_steps.front().selfClose
        && (m_steps.front().window.isEmpty() || m_steps.front().window == window->objectName())) {
        m_steps.pop_front();
        return;
    }
    m_failures << QStringLiteral("window %1 closed before it was answered").arg(describeWindow(window));
}

QString ModalScript::report() const
{
    QString text = QStringLiteral("windows shown: ") + m_shown.join(QStringLiteral(", "));
    if (!m_steps.empty())
        text += QStringLiteral("; %1 step(s) never ran, next: %2").arg(m_steps.size()).arg(m_steps.front().window);
    for (const QString &f : m_failures)
        text += QStringLiteral("; ") + f;
    return text;
}

QWidget *child(QWidget *window, const QString &name)
{
    if (!window)
        throw std::runtime_error("no window");
    if (window->objectName() == name)
        return window;
    auto *w = window->findChild<QWidget *>(name);
    if (!w)
        throw std::runtime_error(QString("no control named " + name + " in " + describeWindow(window)).toStdString());
    return w;
}

void click(QWidget *window, const QString &name)
{
    auto *b = child<QAbstractButton>(window, name);
    // Children of a hidden window are never visible, so visibility counts only when the window is
    // shown.
    if (!b->isVisible() && window->isVisible())
        throw std::runtime_error(QString("button not visible: " + name).toStdString());
    // click() on a disabled button does nothing, so the test gets an error instead.
    if (!b->isEnabled())
        throw std::runtime_error(QString("button disabled: " + name).toStdString());
    b->click();
}

void setText(QWidget *window, const QString &name, const QString &value)
{
    QWidget *w = child(window, name);
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        e->setText(value);
        // QLineEdit emits textEdited for user input but not from setText(), so it is sent by hand
        // for handlers that listen to it.
        emit e->textEdited(value);
    } else if (auto *c = qobject_cast<QComboBox *>(w)) {
        if (c->isEditable())
            c->setEditText(value);
        else
            c->setCurrentIndex(c->findText(value));
    } else if (auto *p = qobject_cast<QPlainTextEdit *>(w)) {
        p->setPlainText(value);
    } else if (auto *t = qobject_cast<QTextEdit *>(w)) {
        t->setPlainText(value);
    } else {
        throw std::runtime_error(QString("cannot type into " + name).toStdString());
    }
}

QString text(QWidget *window, const QString &name)
{
    QWidget *w = child(window, name);
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        return p->toPlainText();
    if (auto *t = qobject_cast<QTextEdit *>(w))
        return t->toPlainText();
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return b->text();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    // Reached only when the window itself is named and is none of the types above.
    if (w == window)
        return messageText(w);
    throw std::runtime_error(QString("no text in " + name).toStdString());
}

void key(QWidget *window, const QString &name, int k, Qt::KeyboardModifiers modifiers)
{
    QWidget *target = name.isEmpty() ? QApplication::focusWidget() : child(window, name);
    if (!target)
        target = window;
    QTest::keyClick(target, static_cast<Qt::Key>(k), modifiers);
}

} // namespace fl::ui::testing
