#pragma once

#include <QKeyCombination>
#include <QList>
#include <functional>
#include <utility>
#include <vector>

class QKeyEvent;
class QObject;
class QWidget;

namespace fl::ui {

// A screen's table of keys: each key (with its modifiers) runs one handler. Handlers run inside
// the handler guard. A key bound twice runs the last handler bound.
class KeyMap {
public:
    using Handler = std::function<void()>;

    void bind(QKeyCombination key, Handler handler);
    void unbind(QKeyCombination key);
    bool contains(QKeyCombination key) const;
    // Runs the handler of the event's key, if any; true when one ran (the key is consumed).
    bool dispatch(QObject *sender, const QKeyEvent *event) const;

private:
    std::vector<std::pair<QKeyCombination, Handler>> m_entries;
};

// A window that sees key presses before its controls. previewKey() gets every key press aimed
// at a widget of that window (the focused control is `target`); returning true swallows it.
class KeyPreviewWindow {
public:
    virtual ~KeyPreviewWindow() = default;
    virtual bool previewKey(QWidget *target, QKeyEvent *event) = 0;
};

// Turns key preview on for `window` (usually `this` of a form that implements the interface).
// Works for every control of the window, present or added later; popups (combo box lists,
// menus) are windows of their own and are not previewed. Ends when the window is destroyed.
void installKeyPreview(QWidget *window, KeyPreviewWindow *handler);
void removeKeyPreview(QWidget *window);
// Takes the key preview's filter off the application object (library unload: the application
// may be the host's and outlive the library's code). Windows previewed before lose their
// preview; the next installKeyPreview puts the filter back.
void releaseKeyPreview();

// How a focused control treats Enter in the base screens.
enum class EnterKind {
    Field,      // an edit, check box, button...: Enter moves to the next control
    Memo,       // a multi-line text: Enter inserts a line
    DataGrid,   // a data grid: Enter selects the next column (wrapping)
    GridLibrary // a grouping grid: Enter passes to the grid unchanged
};
EnterKind classifyForEnter(const QWidget *focused);

bool isEnterKey(const QKeyEvent *event);

// The next control after `from` in the tab order of its window that can take the focus
// (visible, enabled, accepts tab focus); nullptr when there is none.
QWidget *nextFocusField(QWidget *from, bool forward = true);
// Moves the focus there (as Tab does; exit handlers of the control left run now). Returns
// false when nothing could take the focus.
bool focusNextField(QWidget *from, bool forward = true);

} // namespace fl::ui
