#pragma once

#include "platform/ui/ModalRunner.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <deque>
#include <functional>
#include <stdexcept>

namespace fl::ui::testing {

// A scripted answer to the modal windows a test expects, in order. Installed as the modal
// responder while it lives (the previous responder comes back afterwards).
//
//   ModalScript script;
//   script.expect("TF_VerificaSenha", [](QWidget *w) { setText(w, "Senha", "x"); click(w, "SpeedButton2"); })
//         .expect("MessageBox", [](QWidget *w) { EXPECT_EQ(messageText(w), ...); click(w, "OK"); });
//   ... run the code ...
//   EXPECT_TRUE(script.finished()) << script.report();
//
// Each time a modal window is shown, or a window stays open after its step ran, the next step
// runs. A window that matches no step (wrong name, no step left) is recorded as a failure and
// closed (rejected), so a test fails instead of hanging.
class ModalScript : public ModalResponder {
public:
    using Action = std::function<void(QWidget *window)>;

    ModalScript();
    ~ModalScript() override;
    ModalScript(const ModalScript &) = delete;
    ModalScript &operator=(const ModalScript &) = delete;

    // `window` is the expected objectName of the window ("" accepts any window).
    ModalScript &expect(const QString &window, Action action);
    // Expects the window and leaves it open until it closes by itself (an automatic OK).
    // Fails and closes it after `limitMs` of wall time, as a safety net only.
    ModalScript &expectSelfClose(const QString &window, int limitMs = 10000);

    void respond(QWidget *window) override;
    void closedWithoutAnswer(QWidget *window) override;

    // True when every step ran and nothing unexpected happened.
    bool finished() const { return m_steps.empty() && m_failures.isEmpty(); }
    const QStringList &failures() const { return m_failures; }
    // Names of the windows shown, in order.
    const QStringList &shown() const { return m_shown; }
    QString report() const;

private:
    struct Step {
        QString window;
        Action action;
        bool selfClose = false;
        int limitMs = 0;
    };
    std::deque<Step> m_steps;
    QStringList m_failures;
    QStringList m_shown;
    ModalResponder *m_previous = nullptr;
    QPointer<QWidget> m_waiting;
    QElapsedTimer m_waitClock;
    QPointer<QWidget> m_last;
};

// Finds a child by objectName (the window itself when it has that name); throws
// std::runtime_error naming what is missing.
QWidget *child(QWidget *window, const QString &name);
template <class T>
T *child(QWidget *window, const QString &name)
{
    T *w = qobject_cast<T *>(child(window, name));
    if (!w)
        throw std::runtime_error(QString("control of unexpected type: " + name).toStdString());
    return w;
}

// Clicks the button named `name` (QAbstractButton; for a QMessageBox, "OK", "Yes", "No"...).
void click(QWidget *window, const QString &name);
// Puts text into a line edit, combo box or text edit named `name`, as typing would end.
void setText(QWidget *window, const QString &name, const QString &text);
// Text of a label, line edit, text edit or button named `name`.
QString text(QWidget *window, const QString &name);
// Sends a key press and release to the named control (or the window's focus widget when the
// name is empty).
void key(QWidget *window, const QString &name, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

} // namespace fl::ui::testing
