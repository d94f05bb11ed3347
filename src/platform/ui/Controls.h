#pragma once

#include <functional>

class QLineEdit;
class QWidget;

namespace fl::ui {

// Runs `handler` when `control` loses the focus to another control (not when its window is
// merely deactivated, e.g. by a message box), inside the handler guard: the control's exit
// handler. When the handler fails, the focus goes back to the control (as the original screens
// keep it there) and exitFailures() counts the failure.
void onExit(QWidget *control, std::function<void()> handler);

// Failures of exit handlers so far in this process.
int exitFailures();

// Takes the focus away from the window's focused control so that its exit handler runs now.
// Returns false when that exit handler failed (the caller then stops, e.g. does not close).
bool leaveFocusedControl(QWidget *window);

// Letter case of an edit: whatever is typed or pasted becomes upper or lower case (Unicode).
enum class CharCase { Normal, Upper, Lower };
void setCharCase(QLineEdit *edit, CharCase charCase);

} // namespace fl::ui
