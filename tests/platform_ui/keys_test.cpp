// Key preview: the window sees key presses before its controls and runs its key table.
#include "platform/ui/testing/QtPrinters.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/KeyPreview.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace fl::ui;

namespace {

// A window with five controls in layout order: a field, a disabled one, a hidden one, a check box
// and a last field. Each key press previewed is noted with its target and then looked up in the
// key table.
class PreviewWindow : public QDialog, public KeyPreviewWindow {
public:
    PreviewWindow()
    {
        auto *l = new QVBoxLayout(this);
        first = new QLineEdit(this);
        disabled = new QLineEdit(this);
        disabled->setEnabled(false);
        hidden = new QLineEdit(this);
        hidden->hide();
        check = new QCheckBox(QStringLiteral("c"), this);
        last = new QLineEdit(this);
        for (QWidget *w : {static_cast<QWidget *>(first), static_cast<QWidget *>(disabled),
                           static_cast<QWidget *>(hidden), static_cast<QWidget *>(check), static_cast<QWidget *>(last)})
            l->addWidget(w);
        // The window is passed twice, once as the widget to watch and once as the object that
        // previews its keys.
        installKeyPreview(this, this);
    }
    bool previewKey(QWidget *target, QKeyEvent *event) override
    {
        // Noted before the lookup, so keys without an entry in the table are counted as well.
        targets << target;
        // The result tells the preview whether the key was used up; if so, the control does not
        // get it.
        return keys.dispatch(this, event);
    }
    KeyMap keys;
    QList<QWidget *> targets;
    QLineEdit *first, *disabled, *hidden, *last;
    QCheckBox *check;
};

} // namespace

TEST(KeyPreview, TheWindowRunsItsKeyTableBeforeTheControl)
{
    PreviewWindow w;
    w.show();
    int f2 = 0, shiftF2 = 0;
    w.keys.bind(QKeyCombination(Qt::Key_F2), [&] { ++f2; });
    // The modifiers are part of the key: Shift+F2 must not trigger the entry for plain F2, nor the
    // other way round.
    w.keys.bind(QKeyCombination(Qt::ShiftModifier, Qt::Key_F2), [&] { ++shiftF2; });
    w.keys.bind(QKeyCombination(Qt::Key_A), [] {}); // swallowed: never typed into the edit
    w.first->setFocus();
    QTest::keyClick(w.first, Qt::Key_F2);
    QTest::keyClick(w.first, Qt::Key_F2, Qt::ShiftModifier);
    QTest::keyClick(w.first, Qt::Key_A);
    QTest::keyClick(w.first, Qt::Key_B);
    EXPECT_EQ(f2, 1);
    EXPECT_EQ(shiftF2, 1);
    // A has an entry, though an empty one, and is swallowed; B has none and reaches the field. The
    // text is therefore b and not ab.
    EXPECT_EQ(w.first->text(), QStringLiteral("b"));
}

TEST(KeyPreview, AnIgnoredKeyIsPreviewedOnceAndNotAgainForEachParent)
{
    PreviewWindow w;
    w.show();
    w.first->setFocus();
    QTest::keyClick(w.first, Qt::Key_F7); // nobody accepts F7: it travels to the parents
    // Qt offers an ignored key press to the parent widgets in turn. The window must recognise it
    // as the same press, or its handler would run again at each level.
    EXPECT_EQ(w.targets.size(), 1);
}

TEST(KeyPreview, AFailingKeyHandlerGoesToTheExceptionHandler)
{
    QString seen;
    // The handler is global and writes to a local string, so it is removed again before the test
    // ends.
    setExceptionHandler([&](QObject *, const std::exception_ptr &e) { seen = errorMessage(e); });
    PreviewWindow w;
    w.show();
    w.keys.bind(QKeyCombination(Qt::Key_F5), [] { throw UserError(QStringLiteral("F5 falhou")); });
    w.first->setFocus();
    // keyClick delivers the event before it returns, so the failure has already been handled on
    // the next line.
    QTest::keyClick(w.first, Qt::Key_F5);
    setExceptionHandler({});
    EXPECT_EQ(seen, QStringLiteral("F5 falhou"));
}

TEST(KeyPreview, TheNextFieldSkipsDisabledAndHiddenControls)
{
    PreviewWindow w;
    // The controls count as visible only after the window is shown, and the search for the next
    // field depends on that.
    w.show();
    EXPECT_EQ(nextFocusField(w.first), w.check);
    EXPECT_EQ(nextFocusField(w.check), w.last);
    // With false the search runs backwards, again passing over the hidden and the disabled field.
    EXPECT_EQ(nextFocusField(w.check, false), w.first);
    w.first->setFocus();
    ASSERT_TRUE(focusNextField(w.first));
    // focusWidget() on the window gives its child with the focus even when the window is not the
    // active one.
    EXPECT_EQ(w.focusWidget(), w.check);
}

TEST(KeyPreview, EnterIsClassifiedByTheKindOfControl)
{
    // The window is never shown: the result depends on the kind and state of the control, not on
    // focus.
    QDialog w;
    QLineEdit edit(&w);
    QPlainTextEdit memo(&w);
    QTextEdit rich(&w);
    // A read-only memo has no use for Enter as a line break, so it counts as an ordinary field.
    QPlainTextEdit readOnlyMemo(&w);
    readOnlyMemo.setReadOnly(true);
    DataGrid grid(&w);
    GridView groupGrid(&w);
    QPushButton button(&w);
    EXPECT_EQ(classifyForEnter(&edit), EnterKind::Field);
    EXPECT_EQ(classifyForEnter(&button), EnterKind::Field);
    EXPECT_EQ(classifyForEnter(&memo), EnterKind::Memo);
    EXPECT_EQ(classifyForEnter(&rich), EnterKind::Memo);
    EXPECT_EQ(classifyForEnter(&readOnlyMemo), EnterKind::Field);
    EXPECT_EQ(classifyForEnter(&grid), EnterKind::DataGrid);
    // The grouping grid is recognised by the view inside it, so that view is passed and not the
    // grid itself.
    EXPECT_EQ(classifyForEnter(groupGrid.view()), EnterKind::GridLibrary);
}
