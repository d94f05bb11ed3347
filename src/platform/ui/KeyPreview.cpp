#include "platform/ui/KeyPreview.h"

#include "platform/ui/DataGrid.h"
#include "platform/ui/Guard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableView>
#include <QTextEdit>
#include <QTreeView>

namespace fl::ui {

void KeyMap::bind(QKeyCombination key, Handler handler)
{
    unbind(key);
    m_entries.emplace_back(key, std::move(handler));
}

void KeyMap::unbind(QKeyCombination key)
{
    std::erase_if(m_entries, [&](const auto &e) { return e.first == key; });
}

bool KeyMap::contains(QKeyCombination key) const
{
    for (const auto &e : m_entries)
        if (e.first == key)
            return true;
    return false;
}

bool KeyMap::dispatch(QObject *sender, const QKeyEvent *event) const
{
    // Keypad Enter counts as Return; the keypad modifier is not part of the table's keys.
    int key = event->key();
    if (key == Qt::Key_Enter)
        key = Qt::Key_Return;
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const QKeyCombination combo(mods, Qt::Key(key));
    for (const auto &e : m_entries) {
        if (e.first == combo) {
            Handler h = e.second; // the handler may rebind keys
            guard(sender, h);
            return true;
        }
    }
    return false;
}

namespace {

class PreviewFilter : public QObject {
public:
    // The filter sits on the application object, which may be the host's: it is made on first
    // use and removed by releaseKeyPreview(), so a host can unload the library and go on.
    static PreviewFilter &instance()
    {
        if (!s_filter) {
            s_filter = new PreviewFilter;
            qApp->installEventFilter(s_filter);
        }
        return *s_filter;
    }
    static void release()
    {
        PreviewFilter *f = s_filter;
        s_filter = nullptr;
        if (!f)
            return;
        if (qApp)
            qApp->removeEventFilter(f);
        delete f;
    }

    void add(QWidget *window, KeyPreviewWindow *handler)
    {
        if (!m_windows.contains(window))
            connect(window, &QObject::destroyed, this, [this, window] { m_windows.remove(window); });
        m_windows.insert(window, handler);
    }
    void remove(QWidget *window) { m_windows.remove(window); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress) {
            // A new key stroke starts with a shortcut check; a stroke ends with its release.
            if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyRelease)
                m_lastEvent = nullptr;
            return false;
        }
        if (!watched->isWidgetType())
            return false;
        auto *target = static_cast<QWidget *>(watched);
        QWidget *window = target->window();
        auto it = m_windows.constFind(window);
        if (it == m_windows.constEnd())
            return false;
        // A key press travels from the focus widget up to its parents when ignored; preview it
        // only once, at the widget it was first sent to.
        auto *key = static_cast<QKeyEvent *>(event);
        if (m_lastEvent == key && m_lastTarget && target->isAncestorOf(m_lastTarget))
            return false;
        bool swallow = false;
        QPointer<QWidget> alive(window);
        KeyPreviewWindow *handler = it.value();
        guard(window, [&] { swallow = handler->previewKey(target, key); });
        // Set after the handler ran: windows it opened may have seen keys of their own.
        m_lastEvent = key;
        m_lastTarget = target;
        return swallow || !alive;
    }

private:
    static inline PreviewFilter *s_filter = nullptr;
    QHash<QWidget *, KeyPreviewWindow *> m_windows;
    const QKeyEvent *m_lastEvent = nullptr;
    QPointer<QWidget> m_lastTarget;
};

bool canTakeFocus(QWidget *w, QWidget *window)
{
    return w->window() == window && w->isEnabled() && w->isVisibleTo(window)
        && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
}

} // namespace

void installKeyPreview(QWidget *window, KeyPreviewWindow *handler)
{
    PreviewFilter::instance().add(window, handler);
}

void removeKeyPreview(QWidget *window)
{
    PreviewFilter::instance().remove(window);
}

void releaseKeyPreview()
{
    PreviewFilter::release();
}

bool isEnterKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

EnterKind classifyForEnter(const QWidget *focused)
{
    for (const QWidget *w = focused; w; w = w->parentWidget()) {
        if (qobject_cast<const GridView *>(w))
            return EnterKind::GridLibrary;
        if (w->isWindow())
            break;
    }
    if (auto *pte = qobject_cast<const QPlainTextEdit *>(focused))
        return pte->isReadOnly() ? EnterKind::Field : EnterKind::Memo;
    if (auto *te = qobject_cast<const QTextEdit *>(focused))
        return te->isReadOnly() ? EnterKind::Field : EnterKind::Memo;
    if (qobject_cast<const QTreeView *>(focused))
        return EnterKind::GridLibrary;
    if (qobject_cast<const QTableView *>(focused))
        return EnterKind::DataGrid;
    return EnterKind::Field;
}

QWidget *nextFocusField(QWidget *from, bool forward)
{
    if (!from)
        return nullptr;
    QWidget *window = from->window();
    QWidget *w = from;
    for (int steps = 0; steps < 100000; ++steps) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from)
            return nullptr;
        if (canTakeFocus(w, window))
            return w;
    }
    return nullptr;
}

bool focusNextField(QWidget *from, bool forward)
{
    QWidget *next = nextFocusField(from, forward);
    if (!next)
        return false;
    next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace fl::ui
