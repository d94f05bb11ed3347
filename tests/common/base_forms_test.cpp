// Keyboard rules of the base screens: Enter, Esc, memos, grids, function keys, and the pending
// exit handler that OK and Cancela run first.
#include "platform/ui/testing/QtPrinters.h"

#include "common/C_Filter5.h"
#include "common/C_Form5.h"

#include "platform/ui/Controls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/testing/ModalScript.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace fl::ui::testing;

namespace {

// A form holding two edits, a memo and both grid types, so the tests can send one key to controls
// that must treat it differently. f2 and sair count the runs of the F2 binding and of the exit
// button.
class Tela : public TF_Single_Form5 {
public:
    Tela()
    {
        auto *l = new QVBoxLayout(ClientArea);
        // Qt chains widgets for Tab in the order they are created under a window. The Enter test
        // expects the focus to go Edit1, Edit2, Memo1, so creation and layout keep that order.
        Edit1 = new QLineEdit(ClientArea);
        Edit2 = new QLineEdit(ClientArea);
        Memo1 = new QPlainTextEdit(ClientArea);
        DBGrid1 = new fl::ui::DataGrid(ClientArea);
        cxGrid1 = new fl::ui::GridView(ClientArea);
        for (QWidget *w : {static_cast<QWidget *>(Edit1), static_cast<QWidget *>(Edit2), static_cast<QWidget *>(Memo1),
                           static_cast<QWidget *>(DBGrid1), static_cast<QWidget *>(cxGrid1)})
            l->addWidget(w);
        model.setHorizontalHeaderLabels({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        for (int r = 0; r < 3; ++r)
            model.appendRow({new QStandardItem(QStringLiteral("a")), new QStandardItem(QStringLiteral("b")),
                             new QStandardItem(QStringLiteral("c"))});
        DBGrid1->setModel(&model);
        cxGrid1->setSourceModel(&model);
        keys().bind(QKeyCombination(Qt::Key_F2), [this] { ++f2; });
        // Counting the clicks shows that Esc closes the form by way of B_Sair, not just that the
        // window disappears.
        connect(B_Sair, &QToolButton::clicked, this, [this] { ++sair; });
    }
    QLineEdit *Edit1, *Edit2;
    QPlainTextEdit *Memo1;
    fl::ui::DataGrid *DBGrid1;
    fl::ui::GridView *cxGrid1;
    QStandardItemModel model;
    int f2 = 0;
    int sair = 0;
};

// Waits until the window is active, because QApplication::focusWidget() depends on it. ASSERT_TRUE
// returns from this helper alone: on a timeout the failure is recorded and the calling test goes
// on.
void showActive(QWidget *w)
{
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
}

// Collects the texts of the exceptions given to the global handler, in order of arrival. The
// handler captures this and must not outlive the object, so the destructor installs an empty one;
// a custom handler set earlier is not restored.
struct RecordErrors {
    RecordErrors()
    {
        fl::ui::setExceptionHandler([this](QObject *, const std::exception_ptr &e) { seen << fl::ui::errorMessage(e); });
    }
    ~RecordErrors() { fl::ui::setExceptionHandler({}); }
    QStringList seen;
};

} // namespace

TEST(TF_Single_Form5, EnterMovesOnInFieldsAddsLinesInMemosAndWalksGridColumns)
{
    Tela tela;
    EXPECT_EQ(tela.windowTitle(), QStringLiteral("<Inserir um Título>"));
    showActive(&tela);
    tela.Edit1->setFocus();
    QTest::keyClick(tela.Edit1, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), tela.Edit2);
    QTest::keyClick(tela.Edit2, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(QApplication::focusWidget(), tela.Memo1);

    QTest::keyClicks(tela.Memo1, QStringLiteral("linha"));
    QTest::keyClick(tela.Memo1, Qt::Key_Return);
    QTest::keyClicks(tela.Memo1, QStringLiteral("outra"));
    EXPECT_EQ(tela.Memo1->toPlainText(), QStringLiteral("linha\noutra"));
    EXPECT_EQ(QApplication::focusWidget(), tela.Memo1);

    tela.DBGrid1->setFocus();
    // Cell (1, 2) is the last column, so Enter must wrap to (1, 0): the row stays 1 instead of
    // moving on to 2, and the focus stays in the grid.
    tela.DBGrid1->setCurrentIndex(tela.model.index(1, 2));
    QTest::keyClick(tela.DBGrid1, Qt::Key_Return);
    EXPECT_EQ(tela.DBGrid1->currentIndex(), tela.model.index(1, 0));
    EXPECT_EQ(QApplication::focusWidget(), tela.DBGrid1);

    // The grouping grid keeps Enter for itself: the focus stays.
    tela.cxGrid1->view()->setFocus();
    QTest::keyClick(tela.cxGrid1->view(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), tela.cxGrid1->view());
}

TEST(TF_Single_Form5, EscClosesFromEveryControlAndFunctionKeysRunTheirHandlers)
{
    for (int which = 0; which < 4; ++which) {
        // Esc closes the form, so each control gets a new one with both counters at 0. F2 is
        // pressed first, while the form is still open.
        Tela tela;
        showActive(&tela);
        QWidget *target = std::vector<QWidget *>{tela.Edit1, tela.Memo1, tela.DBGrid1, tela.cxGrid1->view()}[which];
        target->setFocus();
        QTest::keyClick(target, Qt::Key_F2);
        EXPECT_EQ(tela.f2, 1);
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_EQ(tela.sair, 1) << which;
        EXPECT_FALSE(tela.isVisible()) << which;
    }
}

TEST(TF_Single_Form5, ShownModallyEscEndsTheModalLoop)
{
    Tela tela;
    ModalScript script;
    // The step is registered before runModal, which blocks until the form closes; the script acts
    // from inside that loop, and its Esc is what lets the call return.
    script.expect(QString(), [](QWidget *w) { key(w, QString(), Qt::Key_Escape); });
    EXPECT_EQ(fl::ui::runModal(&tela), QDialog::Rejected);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}

namespace {

// A dialog whose first edit has an exit handler that refuses the text "ruim". The object names are
// set because the script steps find the window and its edits by name.
class Dialogo : public TFilter5 {
public:
    Dialogo()
    {
        setObjectName(QStringLiteral("Dialogo"));
        auto *l = new QVBoxLayout(ClientArea);
        Edit1 = new QLineEdit(ClientArea);
        Edit1->setObjectName(QStringLiteral("Edit1"));
        Edit2 = new QLineEdit(ClientArea);
        Edit2->setObjectName(QStringLiteral("Edit2"));
        l->addWidget(Edit1);
        l->addWidget(Edit2);
        fl::ui::onExit(Edit1, [this] {
            // The text is noted before the check, so saidas also holds refused values and shows
            // how many times the handler ran.
            saidas << Edit1->text();
            if (Edit1->text() == QLatin1String("ruim"))
                throw fl::ui::UserError(QStringLiteral("Código inválido!"));
        });
    }
    QLineEdit *Edit1, *Edit2;
    QStringList saidas;
};

} // namespace

TEST(TFilter5, OkRunsThePendingExitHandlerFirstAndStaysOpenWhenItFails)
{
    RecordErrors errors;
    Dialogo d;
    ModalScript script;
    script
        .expect(QStringLiteral("Dialogo"), [&](QWidget *w) {
            // The exit handler is pending for the edit that has the focus, so the focus is put
            // there before the button is pressed.
            d.Edit1->setFocus();
            setText(w, QStringLiteral("Edit1"), QStringLiteral("ruim"));
            click(w, QStringLiteral("SpeedButton2"));
        })
        .expect(QStringLiteral("Dialogo"), [&](QWidget *w) {
            // The refused exit left the dialog open, so the same window meets this second step,
            // with the error already reported.
            EXPECT_EQ(errors.seen, QStringList{QStringLiteral("Código inválido!")});
            EXPECT_EQ(w->focusWidget(), d.Edit1); // the focus went back to the edit
            setText(w, QStringLiteral("Edit1"), QStringLiteral("bom"));
            click(w, QStringLiteral("SpeedButton2"));
        });
    EXPECT_EQ(fl::ui::runModal(&d), QDialog::Accepted);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    EXPECT_EQ(d.saidas, (QStringList{QStringLiteral("ruim"), QStringLiteral("bom")}));
}

TEST(TFilter5, CancelaAlsoRunsTheExitHandlerAndEscDoesNothing)
{
    Dialogo d;
    ModalScript script;
    script
        .expect(QStringLiteral("Dialogo"), [&](QWidget *w) {
            d.Edit1->setFocus();
            setText(w, QStringLiteral("Edit1"), QStringLiteral("x"));
            // Esc leaves the dialog open, so a second step has to close it with SpeedButton1. The
            // single entry expected in saidas shows that the two together ran the exit handler
            // once.
            key(w, QStringLiteral("Edit1"), Qt::Key_Escape);
            EXPECT_TRUE(w->isVisible());
        })
        .expect(QStringLiteral("Dialogo"), [&](QWidget *w) { click(w, QStringLiteral("SpeedButton1")); });
    EXPECT_EQ(fl::ui::runModal(&d), QDialog::Rejected);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    EXPECT_EQ(d.saidas, QStringList{QStringLiteral("x")});
}

TEST(TFilter5, EnterMovesOnAndAnErrorOfTheMoveIsIgnored)
{
    RecordErrors errors;
    Dialogo d;
    ModalScript script;
    script.expect(QStringLiteral("Dialogo"), [&](QWidget *w) {
        d.Edit1->setFocus();
        setText(w, QStringLiteral("Edit1"), QStringLiteral("ok"));
        key(w, QStringLiteral("Edit1"), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), d.Edit2);
        d.Edit1->setFocus();
        setText(w, QStringLiteral("Edit1"), QStringLiteral("ruim"));
        key(w, QStringLiteral("Edit1"), Qt::Key_Return);
        // Lets queued events run, so that a focus change posted by the failed move is finished
        // before the check.
        QTest::qWait(0);
        EXPECT_EQ(QApplication::focusWidget(), d.Edit1);
        // SpeedButton1 runs the exit handler too; with "ruim" left in the edit it would throw
        // again, so the text is emptied first.
        setText(w, QStringLiteral("Edit1"), QString());
        click(w, QStringLiteral("SpeedButton1"));
    });
    fl::ui::runModal(&d);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    // Unlike a refused OK, a refused move by Enter puts the focus back but reports nothing to the
    // global handler.
    EXPECT_TRUE(errors.seen.isEmpty()) << errors.seen.join(QLatin1Char('|')).toStdString();
}
