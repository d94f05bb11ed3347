// The standard message window and the large station message window: texts, buttons, answers,
// the error sound, the pallet reader restart and the automatic OK.
#include "platform/ui/testing/QtPrinters.h"

#include "common/U_ImpressaoEtiquetasMensagem.h"
#include "common/U_MensagemPadrao.h"

#include "platform/ui/Screenshot.h"
#include "platform/ui/Sound.h"
#include "platform/ui/testing/ModalScript.h"
#include "platform/ui/testing/PdfText.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace fl::ui::testing;

namespace {

// Notes the requested name of each sound, in order. The recorder captures this, so the destructor
// clears it before the object is gone.
struct SoundLog {
    SoundLog()
    {
        fl::ui::setSoundRecorder([this](const fl::ui::SoundEvent &e) { requested << e.requested; });
    }
    ~SoundLog() { fl::ui::setSoundRecorder({}); }
    QStringList requested;
};

// Takes the place of the pallet reader and counts how often the window asks for reading to
// restart.
struct Leitor : ReinicioLeituraPallet {
    void ReiniciaLeituraPorta() override { ++reinicios; }
    int reinicios = 0;
};

} // namespace

TEST(ExibeMensagem, ShowsTheTrimmedTextWithOnlyOkAndTheSoundWhenAsked)
{
    SoundLog sounds;
    ModalScript script;
    QString shown;
    int points = 0;
    script
        .expect(QStringLiteral("F_MensagemPadrao"), [&](QWidget *w) {
            shown = text(w, QStringLiteral("lblMsg"));
            points = child<QLabel>(w, QStringLiteral("lblMsg"))->font().pointSize();
            EXPECT_FALSE(child(w, QStringLiteral("btnSim"))->isVisible());
            EXPECT_FALSE(child(w, QStringLiteral("btnNao"))->isVisible());
            EXPECT_TRUE(child(w, QStringLiteral("btnOk"))->isVisible());
            EXPECT_EQ(w->windowTitle(), QStringLiteral("Mensagem"));
            fl::ui::saveScreenshot(w, QDir(testOutputDir()).filePath(QStringLiteral("message_window.png")));
            click(w, QStringLiteral("btnOk"));
        })
        .expect(QStringLiteral("F_MensagemPadrao"), [&](QWidget *w) { click(w, QStringLiteral("btnOk")); });
    // The spaces at both ends must go and \r must become \n, while the double space inside the
    // text stays. 27 is the font size in points, and true asks for the sound.
    ExibeMensagem(QStringLiteral("  Não é possível iniciar a pesagem! \rNão existe Ordem de Produção ativa  para a linha 3 - Desossa !  "), 27, true);
    EXPECT_EQ(shown, QStringLiteral("Não é possível iniciar a pesagem! \nNão existe Ordem de Produção ativa  para a linha 3 - Desossa !"));
    EXPECT_EQ(points, 27);
    EXPECT_EQ(sounds.requested, QStringList{QStringLiteral("c:\\work\\Erro.wav")});
    ExibeMensagem(QStringLiteral("Item já concluído!"), 18, false);
    // The second message was shown with false, so the log still holds just the sound of the first.
    EXPECT_EQ(sounds.requested.size(), 1);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}

TEST(ExibeMensagem, ALabelJobThreadWaitsForTheOperatorOnTheUserInterfaceThread)
{
    ModalScript script;
    Qt::HANDLE shownOn = nullptr;
    // The thread is noted inside the window's step, to be compared with the thread of the test,
    // which runs the user interface.
    script.expect(QStringLiteral("F_MensagemPadrao"), [&](QWidget *w) {
        shownOn = QThread::currentThreadId();
        click(w, QStringLiteral("btnOk"));
    });
    bool returned = false;
    std::unique_ptr<QThread> job(QThread::create([&] {
        ExibeMensagem(QStringLiteral("Impressora sem papel"), 20, false);
        returned = true;
    }));
    job->start();
    // The job is blocked in ExibeMensagem until the window is answered on this thread. Calling
    // wait() straight away would leave both threads stuck, so events are processed until the job
    // ends.
    while (!job->isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Joining the thread makes its write to returned visible before the check below.
    job->wait();
    EXPECT_TRUE(returned);
    EXPECT_EQ(shownOn, QThread::currentThreadId());
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}

TEST(StationMessage, ButtonsAnswerOneSixOrSevenAndEscIsNoEvenWithOnlyOk)
{
    SoundLog sounds;
    TF_ImpressaoEtiquetasMensagem janela;
    EXPECT_FALSE(janela.montagem_pallet);
    ModalScript script;
    // One step for each exibe call below, in the same order: SpeedButton1 answers 1, SpeedButton2
    // answers 6, SpeedButton3 answers 7, and Esc answers 7 as well.
    script.expect(QStringLiteral("F_ImpressaoEtiquetasMensagem"), [](QWidget *w) { click(w, QStringLiteral("SpeedButton1")); })
        .expect(QStringLiteral("F_ImpressaoEtiquetasMensagem"), [](QWidget *w) { click(w, QStringLiteral("SpeedButton2")); })
        .expect(QStringLiteral("F_ImpressaoEtiquetasMensagem"), [](QWidget *w) { click(w, QStringLiteral("SpeedButton3")); })
        .expect(QStringLiteral("F_ImpressaoEtiquetasMensagem"), [](QWidget *w) { key(w, QString(), Qt::Key_Escape); });
    janela.Panel1->setText(QStringLiteral("Pallet Encerrado!"));
    janela.SpeedButton2->hide();
    janela.SpeedButton3->hide();
    EXPECT_EQ(janela.exibe(), 1);
    EXPECT_EQ(janela.result(), QDialog::Accepted);
    // Button visibility stays with the window between calls, so this one setup serves both the
    // answer 6 and the answer 7.
    janela.SpeedButton1->hide();
    janela.SpeedButton2->show();
    janela.SpeedButton3->show();
    EXPECT_EQ(janela.exibe(), 6);
    EXPECT_EQ(janela.result(), QDialog::Accepted);
    EXPECT_EQ(janela.exibe(), 7);
    EXPECT_EQ(janela.result(), QDialog::Rejected);
    janela.SpeedButton1->show();
    janela.SpeedButton2->hide();
    janela.SpeedButton3->hide();
    // SpeedButton1 is the one button on show, yet Esc still gives 7. A caller that needs a
    // confirmed message must therefore test for 1.
    EXPECT_EQ(janela.exibe(), 7);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    // One sound for each of the four exibe calls, whatever the answer was.
    EXPECT_EQ(sounds.requested, QStringList(4, QStringLiteral("C:\\Work\\Erro.wav")));
}

TEST(StationMessage, WithPalletMountingEveryButtonRestartsTheReaderAndTextsAndColoursStay)
{
    Leitor leitor;
    // The registration is static and is given the address of a local object, so it has to be
    // undone before the test ends; otherwise later windows could call a reader that no longer
    // exists.
    TF_ImpressaoEtiquetasMensagem::registraLeitorPallet(&leitor);
    TF_ImpressaoEtiquetasMensagem janela;
    janela.setCorPainel(Qt::red);
    janela.Panel1->setText(QStringLiteral("Caixa já pertence ao pallet!"));
    ModalScript script;
    QColor panelColour;
    script.expect(QString(), [](QWidget *w) { click(w, QStringLiteral("SpeedButton1")); })
        .expect(QString(), [](QWidget *w) { click(w, QStringLiteral("SpeedButton2")); })
        .expect(QString(), [](QWidget *w) { click(w, QStringLiteral("SpeedButton3")); })
        .expect(QString(), [&](QWidget *w) {
            panelColour = janela.Panel1->palette().color(QPalette::WindowText);
            EXPECT_EQ(text(w, QStringLiteral("Panel1")), QStringLiteral("Outro\ntexto"));
            fl::ui::saveScreenshot(w, QDir(testOutputDir()).filePath(QStringLiteral("station_message_window.png")));
            key(w, QString(), Qt::Key_Escape);
        });
    // With the flag set, each of the four closings restarts the reader, Esc included, which gives
    // the 4 expected below.
    janela.montagem_pallet = true;
    janela.exibe();
    janela.exibe();
    janela.exibe();
    // The colour was set once, before the first call, and must survive three showings and this
    // change of text. The \r must appear as a line break here too.
    janela.Panel1->setText(QStringLiteral("Outro\rtexto")); // a later caller sets only the text
    janela.exibe();
    EXPECT_EQ(leitor.reinicios, 4);
    EXPECT_EQ(panelColour, QColor(Qt::red));
    janela.montagem_pallet = false;
    TF_ImpressaoEtiquetasMensagem::removeLeitorPallet(&leitor);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}

TEST(StationMessage, TheAutomaticOkClosesPlainMessagesButNeverAnswersAQuestion)
{
    TF_ImpressaoEtiquetasMensagem janela;
    ModalScript script;
    // The script does not click in the first window: it has to close through its timer alone.
    script.expectSelfClose(QStringLiteral("F_ImpressaoEtiquetasMensagem"))
        .expect(QStringLiteral("F_ImpressaoEtiquetasMensagem"), [&](QWidget *w) {
            // A question: the timer fires and leaves it alone.
            QTest::qWait(60);
            EXPECT_TRUE(w->isVisible());
            // Triggering the automatic OK by hand meets the same refusal: it returns false while
            // the window is a question.
            EXPECT_FALSE(janela.pressionaOkAutomatico());
            click(w, QStringLiteral("SpeedButton3"));
        })
        .expect(QStringLiteral("F_ImpressaoEtiquetasMensagem"), [](QWidget *w) { click(w, QStringLiteral("SpeedButton1")); })
        .expect(QStringLiteral("F_ImpressaoEtiquetasMensagem"), [&](QWidget *w) {
            // The timer of the message the operator closed early does not close this one.
            QTest::qWait(60);
            EXPECT_TRUE(w->isVisible());
            click(w, QStringLiteral("SpeedButton2"));
        });
    janela.SpeedButton2->hide();
    janela.SpeedButton3->hide();
    // With SpeedButton2 and SpeedButton3 hidden this is a plain message, so the timer may press OK
    // after 10 ms and exibe returns 1.
    janela.iniciaOkAutomatico(10);
    EXPECT_EQ(janela.exibe(), 1);

    janela.SpeedButton1->hide();
    janela.SpeedButton2->show();
    janela.SpeedButton3->show();
    // The step waits 60 ms, six times this delay, so the timer has had its chance before the
    // window is checked.
    janela.iniciaOkAutomatico(10);
    EXPECT_EQ(janela.exibe(), 7);

    janela.SpeedButton1->show();
    janela.SpeedButton2->hide();
    janela.SpeedButton3->hide();
    // 30 ms leaves time for the scripted click to come first. No timer is started for the message
    // after it, so if that one closed during its 60 ms wait, this leftover timer would be the
    // cause.
    janela.iniciaOkAutomatico(30);
    EXPECT_EQ(janela.exibe(), 1); // the operator is quicker than the timer
    janela.SpeedButton2->show();
    EXPECT_EQ(janela.exibe(), 6);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}
