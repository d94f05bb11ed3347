// The modal runner and the scripted responder: every modal window is answered by name, and a
// window nobody expected fails the test instead of hanging it.
#include "platform/ui/testing/QtPrinters.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/testing/ModalScript.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace fl::ui;
using namespace fl::ui::testing;

TEST(ModalRunner, MessagesQuestionsAndInputBoxesAreAnsweredByName)
{
    ModalScript script;
    QString warningText, warningTitle;
    // Steps are used up in the order they were added, one for each window shown. The five steps
    // must match the order of the five calls below.
    script
        .expect(QStringLiteral("MessageBox"), [&](QWidget *w) {
            // Copied here because the box is gone by the time the texts are compared.
            warningText = messageText(w);
            warningTitle = w->windowTitle();
            click(w, QStringLiteral("OK"));
        })
        .expect(QStringLiteral("MessageBox"), [](QWidget *w) { click(w, QStringLiteral("No")); })
        .expect(QStringLiteral("MessageBox"), [](QWidget *w) { click(w, QStringLiteral("Yes")); })
        .expect(QStringLiteral("InputBox"), [](QWidget *w) {
            setText(w, QStringLiteral("Edit"), QStringLiteral("12"));
            click(w, QStringLiteral("OK"));
        })
        .expect(QStringLiteral("InputBox"), [](QWidget *w) { click(w, QStringLiteral("Cancel")); });

    warning(nullptr, QStringLiteral("Porta não configurada"));
    EXPECT_FALSE(question(nullptr, QStringLiteral("Deseja Imprimir?")));
    EXPECT_TRUE(question(nullptr, QStringLiteral("Deseja Imprimir?")));
    bool ok = false;
    // The box starts empty, so 12 can only come from the script's typing.
    EXPECT_EQ(inputBox(nullptr, QStringLiteral("Pallet"), QStringLiteral("Número"), QString(), &ok), QStringLiteral("12"));
    EXPECT_TRUE(ok);
    // Cancel hands back the default, 7, so the text alone does not show that the operator gave up;
    // the flag does.
    EXPECT_EQ(inputBox(nullptr, QStringLiteral("Pallet"), QStringLiteral("Número"), QStringLiteral("7"), &ok), QStringLiteral("7"));
    EXPECT_FALSE(ok);

    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    EXPECT_EQ(warningText, QStringLiteral("Porta não configurada"));
    EXPECT_EQ(warningTitle, QStringLiteral(".:: Advertência ::."));
}

TEST(ModalRunner, NestedModalsAndWindowsThatStayOpenGetTheNextStep)
{
    // A dialog whose OK first asks a question and stays open when the answer is No.
    QDialog dialog;
    // The script recognises a window by its object name, so it must be set before the window runs.
    dialog.setObjectName(QStringLiteral("Dialogo"));
    auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setObjectName(QStringLiteral("OK"));
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
        if (question(&dialog, QStringLiteral("Confirma?")))
            dialog.accept();
    });

    ModalScript script;
    // The first OK opens the question from within the click, so the second step runs while the
    // first is still waiting. No closes only the question. The dialog is still open and takes the
    // third step, whose question is answered with Yes, and that accepts the dialog.
    script.expect(QStringLiteral("Dialogo"), [](QWidget *w) { click(w, QStringLiteral("OK")); })
        .expect(QStringLiteral("MessageBox"), [](QWidget *w) { click(w, QStringLiteral("No")); })
        .expect(QStringLiteral("Dialogo"), [](QWidget *w) { click(w, QStringLiteral("OK")); })
        .expect(QStringLiteral("MessageBox"), [](QWidget *w) { click(w, QStringLiteral("Yes")); });
    EXPECT_EQ(runModal(&dialog), QDialog::Accepted);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    // The dialog is listed twice although it was opened once: an entry stands for a step, not for
    // a new window.
    EXPECT_EQ(script.shown(), (QStringList{"Dialogo", "MessageBox", "Dialogo", "MessageBox"}));
}

TEST(ModalRunner, AnUnexpectedWindowIsRecordedAndClosed)
{
    ModalScript script;
    script.expect(QStringLiteral("Outro"), [](QWidget *w) { click(w, QStringLiteral("OK")); });
    // A message box comes where Outro was expected. Its step is not run; the failure is noted and
    // the box is closed, which lets this call return.
    information(nullptr, QStringLiteral("surpresa"));
    EXPECT_FALSE(script.finished());
    // Fatal, because the next line reads the first entry of the list.
    ASSERT_EQ(script.failures().size(), 1);
    EXPECT_TRUE(script.failures()[0].contains(QStringLiteral("expected Outro")));

    // The first script is still alive at this point; the newer one answers.
    ModalScript empty;
    information(nullptr, QStringLiteral("sem passo"));
    ASSERT_EQ(empty.failures().size(), 1);
    EXPECT_TRUE(empty.failures()[0].contains(QStringLiteral("no step left")));
}

TEST(ModalRunner, AStepThatThrowsIsAFailureAndTheWindowCloses)
{
    ModalScript script;
    // The box has no button of this name, so the click throws. The runner has to catch that and
    // close the box, or the call below would not return.
    script.expect(QStringLiteral("MessageBox"), [](QWidget *w) { click(w, QStringLiteral("NaoExiste")); });
    information(nullptr, QStringLiteral("x"));
    ASSERT_EQ(script.failures().size(), 1);
    EXPECT_TRUE(script.failures()[0].contains(QStringLiteral("NaoExiste")));
}

TEST(ModalRunner, AWindowThatClosesByItselfIsWaitedFor)
{
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("Auto"));
    // Started before runModal(), which blocks; the timer fires inside the dialog's own event loop.
    QTimer::singleShot(20, &dialog, &QDialog::accept);
    ModalScript script;
    // This step does nothing to the window. Without it the dialog would count as unexpected and be
    // closed as a failure.
    script.expectSelfClose(QStringLiteral("Auto"));
    EXPECT_EQ(runModal(&dialog), QDialog::Accepted);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}

TEST(ModalRunner, InAHostAModalWithoutResponderRunsAndTheHostAnswersIt)
{
    // A host (an integrator's headless run, a kiosk) answers the library's windows itself:
    // without the test programs' strictness the window runs, even on the offscreen platform.
    ASSERT_EQ(modalResponder(), nullptr);
    // Null turns off the strict behaviour and lets the window run. The setter returns the previous
    // handler, which is put back after the run because it is shared by the whole program.
    const UnansweredModalHandler strict = setUnansweredModalHandler(nullptr);
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("Pergunta"));
    QString answered;
    // Queued before the dialog opens and run once its event loop turns, when the dialog is already
    // the active modal window.
    QTimer::singleShot(0, [&] {
        if (auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            answered = modal->objectName();
            modal->accept();
        }
    });
    EXPECT_EQ(runModal(&dialog), QDialog::Accepted);
    setUnansweredModalHandler(strict);
    EXPECT_EQ(answered, QStringLiteral("Pergunta"));
}

TEST(ModalRunnerDeathTest, AModalWithoutResponderStopsTheRunInsteadOfHanging)
{
    // In this style the child process starts the test program afresh instead of continuing from a
    // fork, which suits a program where other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_EQ(modalResponder(), nullptr);
    // The statement runs in the child, so its end does not stop this program. The pattern is
    // matched against the child's error output, which has to name the window left without an
    // answer.
    EXPECT_DEATH(
        {
            QDialog dialog;
            dialog.setObjectName(QStringLiteral("Esquecido"));
            runModal(&dialog);
        },
        "Esquecido.*no responder");
}

// The screen that opened a modal window is the active window again once it closes (on a bare
// X server no window manager hands the focus back), so a keyboard reader's next Enter still
// reaches the screen's exit handlers.
TEST(ModalRunner, TheOpeningWindowIsActiveAgainAfterTheModalCloses)
{
    QWidget tela;
    tela.setObjectName(QStringLiteral("Tela"));
    tela.show();
    tela.activateWindow();
    // Activation arrives through events, so process them before checking the starting condition.
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &tela);
    QDialog dialog(&tela);
    dialog.setObjectName(QStringLiteral("Mensagem"));
    ModalScript script;
    // The dialog has no buttons, so the step accepts it directly.
    script.expect(QStringLiteral("Mensagem"), [](QWidget *w) { static_cast<QDialog *>(w)->accept(); });
    EXPECT_EQ(runModal(&dialog), QDialog::Accepted);
    // The change of active window after the close also comes through events; without this the
    // check could see the old state.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &tela);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}
