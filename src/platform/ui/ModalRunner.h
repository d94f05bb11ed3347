#pragma once

#include <QString>

class QDialog;
class QWidget;

namespace fl::ui {

// Answers modal windows when nobody sits at the screen (tests, scripted demos). The runner calls
// respond() with the live window once it is shown. The responder answers by pressing a button
// (which closes the window) or returns leaving the window open; then it is called again for the
// same window after pending events ran, until the window closes. It may run further modal
// windows itself (pressing a button that opens one); those are answered the same way.
class ModalResponder {
public:
    virtual ~ModalResponder() = default;
    virtual void respond(QWidget *window) = 0;
    // The window closed before respond() was called for it (closed by a timer of its own).
    virtual void closedWithoutAnswer(QWidget *window) { (void)window; }
};

// Installs the responder (nullptr removes it) and returns the previous one.
ModalResponder *setModalResponder(ModalResponder *responder);
ModalResponder *modalResponder();

// What the runner does with a modal window shown while no responder is installed. Unset (the
// default, and always in a host's process) the window runs normally: a person answers it, or
// the host does through QApplication::activeModalWidget(). The project's own test programs set
// a handler that reports the window and ends the test run, so a forgotten answer never hangs
// a headless test. If the handler returns, the window is not shown and counts as rejected.
using UnansweredModalHandler = void (*)(QDialog *dialog);
// Installs the handler (nullptr removes it) and returns the previous one.
UnansweredModalHandler setUnansweredModalHandler(UnansweredModalHandler handler);

// Shows every modal window of the library: message boxes, questions, input boxes, dialogs.
// Returns the dialog's result code. With a responder installed the responder answers it;
// otherwise see UnansweredModalHandler. Never ends the process.
int runModal(QDialog *dialog);

// Depth of modal windows currently shown through the runner.
int modalDepth();

// A readable name for a window in messages: objectName, else class name, plus its title.
QString describeWindow(const QWidget *window);

} // namespace fl::ui
