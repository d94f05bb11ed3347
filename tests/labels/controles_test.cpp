// The widget side of label jobs: messages shown modally on the user-interface thread while the
// job waits, and screen controls reached through handles that survive the screen.
#include "platform/ui/testing/QtPrinters.h"

#include "labels/ControlesEtiqueta.h"
#include "labels/MensagemJob.h"
#include "platform/ui/testing/ModalScript.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

using namespace fl::labels;
using namespace fl::ui::testing;

namespace {

// Runs `corpo` on a thread of its own (a label job) while this thread keeps its events going.
void comoJob(const std::function<void()> &corpo)
{
    std::unique_ptr<QThread> job(QThread::create(corpo));
    job->start();
    while (!job->isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    job->wait();
}

} // namespace

TEST(MensagemJobUi, TheJobWaitsForTheOperatorOnTheUserInterfaceThread)
{
    instalaImpressaoEtiquetasUi();
    ModalScript script;
    Qt::HANDLE mostradaEm = nullptr;
    QString texto;
    int pontos = 0;
    script.expect(QStringLiteral("F_MensagemPadrao"), [&](QWidget *w) {
        mostradaEm = QThread::currentThreadId();
        texto = child<QLabel>(w, QStringLiteral("lblMsg"))->text();
        pontos = child<QLabel>(w, QStringLiteral("lblMsg"))->font().pointSize();
        click(w, QStringLiteral("btnOk"));
    });
    bool voltou = false;
    MensagemJob msg;
    comoJob([&] {
        msg.mostra(QStringLiteral("  Layout Etiqueta (12) não localizado. Por favor verifique. "), kFonteErroLayout, false);
        voltou = true;
    });
    EXPECT_TRUE(voltou);
    EXPECT_EQ(mostradaEm, QThread::currentThreadId());
    EXPECT_EQ(texto, QStringLiteral("Layout Etiqueta (12) não localizado. Por favor verifique."));
    EXPECT_EQ(pontos, 20);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}

TEST(ControlesEtiqueta, ControlsAreUpdatedOnTheUiThreadAndSkippedOnceGone)
{
    auto barra = std::make_unique<QProgressBar>();
    auto status = std::make_unique<QStatusBar>();
    auto painel = std::make_unique<QWidget>();
    TEtiqueta e;
    e.BarraProgressao = barra.get();
    e.BarraStatus = status.get();
    e.pnlConfirmaPesagem = painel.get();
    Qt::HANDLE tocadoEm = nullptr;
    QObject::connect(barra.get(), &QProgressBar::valueChanged, [&] { tocadoEm = QThread::currentThreadId(); });
    comoJob([&] {
        defineProgresso(e.BarraProgressao, 3, 0);
        avancaProgresso(e.BarraProgressao);
        defineStatus(e.BarraStatus, QStringLiteral("Etiquetas Impressas: 1 de 3"));
        mostraPainel(e.pnlConfirmaPesagem, true);
    });
    EXPECT_EQ(barra->maximum(), 3);
    EXPECT_EQ(barra->value(), 1);
    EXPECT_EQ(tocadoEm, QThread::currentThreadId());
    EXPECT_EQ(status->currentMessage(), QStringLiteral("Etiquetas Impressas: 1 de 3"));
    EXPECT_FALSE(painel->isHidden());

    // The screen goes away while the job runs: the job's handles read null and are skipped.
    barra.reset();
    status.reset();
    painel.reset();
    comoJob([&] {
        avancaProgresso(e.BarraProgressao);
        defineStatus(e.BarraStatus, QStringLiteral("x"));
        mostraPainel(e.pnlConfirmaPesagem, false);
        EXPECT_TRUE(reabreConsulta(e.Q_Resumo));
        EXPECT_TRUE(reabreSaldoProducao(e.Q_SaldoProducao));
    });
}
