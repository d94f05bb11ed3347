// Sending files: per-file failures, the print lock shared with label jobs, cancelling.
#include "labels_grf/GrfPlant.h"
#include "labels_jobs/Sinks.h"

#include "labels/TFixCriticalSection.h"
#include "platform/devices/PrinterTransport.h"
#include "labels/grf/TabelaGrf.h"
#include "labels/grf/U_ImpressaoEtiquetaInternaGRF_Enviar.h"
#include "labels/jobs/TGeraEtiquetaTesteira.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Screenshot.h"

#include <QLabel>
#include <mutex>
#include <sys/stat.h>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>

using namespace fl::labels::grf;
using namespace fl::ui::testing;
using fl::labels::TGeraEtiquetaTesteira;

namespace {

// Adds what the upload tests compare again and again: the number of history rows, where one is
// expected per file sent, and the closing message of a run in which some file was not sent.
class EnvioTest : public GrfPlantTest {
protected:
    qint64 historico() { return count(QStringLiteral("TARVO_PCP.ARQUIVOS_GRF_IMPRESSAO")); }
    const QString falhas = QStringLiteral("Procedimento de Envio concluído com falhas, verifique e tente novamente!");
};

} // namespace

TEST_F(EnvioTest, FilesThatCannotBeSentFailOneByOneWithTheirReasonAndLeaveNoHistory)
{
    struct Caso {
        const char *nome;
        QString porta;
        QStringList log;
        // An empty list means the wording comes from the write error itself, so the test checks
        // the shape of the lines instead of their full text.
        int dialogosPorta; // error dialogs naming the port
    };
    const QList<Caso> casos = {
        {"raw spooler", QStringLiteral("GENERIC"),
         {QStringLiteral("FALHA: Porta inválida! (GENERIC). Arquivo LOGO.GRF"), QStringLiteral("FALHA: Porta inválida! (GENERIC). Arquivo SELO.GRF")},
         2},
        {"FIFO without reader", QStringLiteral("LPT1"),
         {QStringLiteral("FALHA: Acesso Negado. Arquivo LOGO.GRF"), QStringLiteral("FALHA: Acesso Negado. Arquivo SELO.GRF")}, 0},
        {"device that refuses writes", QStringLiteral("LPT2"), {}, 0},
    };
    // The FIFO is created but nobody opens it for reading, which is the condition the LPT1 case
    // needs.
    ASSERT_EQ(::mkfifo(m_fifo.toLocal8Bit().constData(), 0600), 0);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Package 1 holds two files, so the expected columns and logs below have two entries.
        auto tela = telaEnvio({1}, c.porta);
        ModalScript script;
        // The script is consumed in order: one port error for each of the two files, then the
        // closing message. The other cases show just the closing message.
        for (int i = 0; i < c.dialogosPorta; ++i)
            script.expect(QStringLiteral("MessageBox"), [](QWidget *w) {
                EXPECT_EQ(fl::ui::messageText(w), QStringLiteral("Porta inválida! (GENERIC)"));
                EXPECT_EQ(w->windowTitle(), QStringLiteral("Erro"));
                click(w, QStringLiteral("OK"));
            });
        esperaCaixa(script, falhas);
        ASSERT_TRUE(envia(*tela));
        EXPECT_TRUE(script.finished()) << script.report().toStdString();
        EXPECT_EQ(coluna(*tela, QStringLiteral("STATUS")), QStringList(2, QStringLiteral("Falhou")));
        // Files that failed stay checked, so pressing the button again would retry them.
        EXPECT_EQ(coluna(*tela, QStringLiteral("SELECIONADO")), QStringList(2, QStringLiteral("1")));
        const QStringList log = logs(*tela);
        if (!c.log.isEmpty()) {
            EXPECT_EQ(log, c.log);
        } else {
            // The write error's own text, then the file.
            ASSERT_EQ(log.size(), 2);
            // The fixed parts take 7 and 18 characters, 25 together, so a length above 30 demands
            // at least 6 characters of actual error text.
            EXPECT_TRUE(log[0].startsWith(QLatin1String("FALHA: ")) && log[0].endsWith(QLatin1String(". Arquivo LOGO.GRF"))
                        && log[0].size() > 30)
                << log[0].toStdString();
        }
        // The cases share one database, so a history row left by an earlier case would show up
        // here as well.
        EXPECT_EQ(historico(), 0);
    }
}

TEST_F(EnvioTest, TheSecondOfThreeFailingLeavesTheOthersSentAndRecordedAndOnlyItChecked)
{
    TcpSink impressora;
    // Packages 1 and 2 give three rows in the order LOGO, SELO, SIF, and the row positions below
    // rely on that order.
    auto tela = telaEnvio({1, 2}, impressora.port());
    // The row stays in the grid while its content is gone, so the failure can arise only when the
    // file's turn comes, after LOGO.GRF has been sent.
    exec(QStringLiteral(R"(DELETE FROM "TARVO_PCP.ARQUIVOS_GRF" WHERE ID_ARQUIVOS_GRF = 2)")); // gone since the list was read
    {
        // The block ends this script before the next run sets up its own expectations.
        ModalScript script;
        esperaCaixa(script, falhas);
        ASSERT_TRUE(envia(*tela));
        EXPECT_TRUE(script.finished()) << script.report().toStdString();
    }
    // The sink receives on its own time, so the test waits for the count before it reads the
    // labels.
    ASSERT_TRUE(impressora.waitFor(2));
    EXPECT_EQ(impressora.labels(), (QList<QByteArray>{conteudo(QStringLiteral("LOGO.GRF")), conteudo(QStringLiteral("SIF.GRF"))}));
    EXPECT_EQ(coluna(*tela, QStringLiteral("STATUS")),
              (QStringList{QStringLiteral("Enviado com sucesso!"), QStringLiteral("Falhou"), QStringLiteral("Enviado com sucesso!")}));
    EXPECT_EQ(coluna(*tela, QStringLiteral("SELECIONADO")), (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("0")}));
    const QStringList log = logs(*tela);
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log[0], QStringLiteral("SUCESSO: Arquivo LOGO.GRF OK!"));
    EXPECT_TRUE(log[1].startsWith(QLatin1String("FALHA: ")) && log[1].endsWith(QLatin1String(". Arquivo SELO.GRF"))) << log[1].toStdString();
    EXPECT_EQ(log[2], QStringLiteral("SUCESSO: Arquivo SIF.GRF OK!"));
    // This count and the total belong together: two rows for files 1 and 3 and two rows in all
    // leave none for file 2.
    EXPECT_EQ(count(QStringLiteral("TARVO_PCP.ARQUIVOS_GRF_IMPRESSAO"), QStringLiteral("ID_ARQUIVOS_GRF IN (1, 3)")), 2);
    EXPECT_EQ(historico(), 2);
    // After the run the grid is back on its first row, not on the last file handled.
    EXPECT_EQ(tela->grdGRFItem->currentIndex().row(), 0);
    // The picture is taken only on request, when the variable names a folder; an ordinary run
    // skips it.
    const QByteArray pasta = qgetenv("FLOORLINE_SCREENSHOT_DIR");
    if (!pasta.isEmpty()) {
        tela->resize(760, 420);
        EXPECT_TRUE(fl::ui::saveScreenshot(tela.get(), QString::fromLocal8Bit(pasta) + QStringLiteral("/grf-envio.png")));
    }

    // Sending again sends only the one that failed.
    exec(QStringLiteral(R"(INSERT INTO "TARVO_PCP.ARQUIVOS_GRF" VALUES (2, 1, 'SELO.GRF', 'SELO DE NOVO'))"));
    {
        ModalScript script;
        esperaCaixa(script, QStringLiteral("Procedimento de Envio concluído!"));
        ASSERT_TRUE(envia(*tela));
        EXPECT_TRUE(script.finished()) << script.report().toStdString();
    }
    ASSERT_TRUE(impressora.waitFor(3));
    // value() yields an empty array for a missing index, so a short list fails the comparison
    // instead of crashing.
    EXPECT_EQ(impressora.labels().value(2), QByteArray("SELO DE NOVO"));
    // A single line is expected although the first run wrote three, so each run must start with a
    // cleared log.
    EXPECT_EQ(logs(*tela), QStringList{QStringLiteral("SUCESSO: Arquivo SELO.GRF OK!")});
    EXPECT_EQ(historico(), 3);

    // Nothing checked any more.
    ModalScript script;
    // No event wait is needed here: the message comes up inside the click, and no run is started.
    esperaCaixa(script, QStringLiteral("É Necessário selecionar ao menos um arquivo!"));
    tela->btnConfirmar->click();
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    EXPECT_FALSE(tela->enviando());
}

TEST_F(EnvioTest, AnUploadWaitsForATenLabelJobOnTheSamePrinterWhileTheScreenStaysLive)
{
    TcpSink impressora;
    // Another print holds the printer while the job and the upload are started, so both are
    // certain to wait: the job was started first and prints first.
    fl::labels::TFixCriticalSection::Ticket outra = fl::labels::bloqueioImpressao().reserve();
    ASSERT_TRUE(outra.acquire());
    TEtiqueta e = etiquetaCaixa(impressora.port());
    e.qtdEtiquetas = 10;
    // The job is created before the upload is started because turns are given in order of request;
    // swapping the two would put the graphics ahead of the labels.
    const auto job = TGeraEtiquetaTesteira::CriarEtq(e);

    auto tela = telaEnvio({1, 2}, impressora.port());
    tela->btnConfirmar->click();
    // The waiting label is the sign that the upload has asked for its turn and not got it.
    // Checking the buttons before that would race with the start of the run.
    ASSERT_TRUE(espera([&] { return tela->lblAguardando->isVisible(); }));
    EXPECT_TRUE(tela->enviando());
    EXPECT_TRUE(logs(*tela).value(0).startsWith(QLatin1String("AGUARDANDO:")));
    EXPECT_TRUE(tela->btnCancelar->isVisible() && tela->btnCancelar->isEnabled());
    EXPECT_FALSE(tela->btnConfirmar->isEnabled());
    // The screen keeps answering: events run, a check box can be changed.
    bool disparou = false;
    QTimer::singleShot(0, [&] { disparou = true; });
    ASSERT_TRUE(espera([&] { return disparou; }));
    // The box is cleared and then checked again, so the selection ends as it began and all three
    // files are still expected at the printer.
    tela->arquivos()->setData(tela->arquivos()->index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_FALSE(tela->arquivos()->selecionado(0));
    tela->arquivos()->setData(tela->arquivos()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    // While the test holds the printer, neither the job nor the upload may even open a connection.
    EXPECT_EQ(impressora.accepted(), 0);

    ModalScript script;
    // The closing message must be scripted before the release, because the run may end as soon as
    // events are processed.
    esperaCaixa(script, QStringLiteral("Procedimento de Envio concluído!"));
    outra.release();
    ASSERT_TRUE(job.wait(30000));
    // The upload can finish only after the job has given up the printer, and its end reaches the
    // screen through events, which espera keeps running.
    ASSERT_TRUE(espera([&] { return !tela->enviando(); }));
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    // Ten labels from the job and three files make 13; the checks below split the list at index
    // 10.
    ASSERT_TRUE(impressora.waitFor(13));
    const QList<QByteArray> recebidos = impressora.labels();
    ASSERT_EQ(recebidos.size(), 13);
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(recebidos[i].startsWith("^XA^FO50,50") && recebidos[i].contains("1001")) << i << ": " << recebidos[i].constData();
    EXPECT_EQ(recebidos.mid(10), (QList<QByteArray>{conteudo(QStringLiteral("LOGO.GRF")), conteudo(QStringLiteral("SELO.GRF")),
                                                   conteudo(QStringLiteral("SIF.GRF"))}));
    EXPECT_FALSE(tela->lblAguardando->isVisible());
    EXPECT_FALSE(tela->btnCancelar->isVisible());
    EXPECT_EQ(historico(), 3);
    // Both users must have let go of the lock, or later prints would wait forever.
    EXPECT_FALSE(fl::labels::bloqueioImpressao().held());
}

TEST_F(EnvioTest, CancellingAWaitingUploadOrClosingItsScreenGivesUpTheTurnAndSendsNothing)
{
    TcpSink impressora;
    fl::labels::TFixCriticalSection::Ticket outra = fl::labels::bloqueioImpressao().reserve();
    ASSERT_TRUE(outra.acquire());
    {
        // Package 2 holds one file, so the expected status and selection are lists with a single
        // entry.
        auto tela = telaEnvio({2}, impressora.port());
        tela->btnConfirmar->click();
        ASSERT_TRUE(espera([&] { return tela->lblAguardando->isVisible(); }));
        // A cancelled run closes with the same message as a failed one, so the dialog is scripted
        // before the click on the cancel button.
        ModalScript script;
        esperaCaixa(script, falhas);
        tela->btnCancelar->click();
        ASSERT_TRUE(espera([&] { return !tela->enviando(); }));
        EXPECT_TRUE(script.finished()) << script.report().toStdString();
        EXPECT_EQ(coluna(*tela, QStringLiteral("STATUS")), QStringList{QStringLiteral("Cancelado")});
        EXPECT_EQ(coluna(*tela, QStringLiteral("SELECIONADO")), QStringList{QStringLiteral("1")});
        // The line is looked up from the end because the waiting notice comes before it in the
        // log.
        EXPECT_EQ(logs(*tela).last(), QStringLiteral("CANCELADO: Arquivo SIF.GRF"));
        EXPECT_TRUE(tela->btnConfirmar->isEnabled());
    }
    {
        // Closing the window while waiting: the run is cancelled and the screen closes
        // once it has ended, without a final dialog.
        auto tela = telaEnvio({2}, impressora.port());
        tela->btnConfirmar->click();
        ASSERT_TRUE(espera([&] { return tela->lblAguardando->isVisible(); }));
        tela->close();
        // Closing may take effect at once or be delayed until the run ends. Both are accepted; a
        // hidden window with a run still going is not.
        EXPECT_TRUE(tela->isVisible() || !tela->enviando());
        ASSERT_TRUE(espera([&] { return !tela->isVisible(); }));
        EXPECT_FALSE(tela->enviando());
    }
    // The count is taken while the test still holds the printer. A ticket left over from either
    // screen would make it 2 or 3 and keep its place in the queue.
    EXPECT_EQ(fl::labels::bloqueioImpressao().pending(), 1); // only the test's own ticket
    outra.release();
    // Checked after the release, when an upload that had kept its turn would be free to print.
    EXPECT_EQ(impressora.accepted(), 0);
    EXPECT_EQ(historico(), 0);
}

TEST_F(EnvioTest, TheCurrentPrinterIsASpooledPrintThatNeitherTakesNorWaitsForThePrintLock)
{
    QStringList impressos;
    // The handler may be called from a sending thread, so both the append and the final comparison
    // take this mutex.
    std::mutex m;
    // The handler refers to locals of this test, so it is removed further down before they go out
    // of scope.
    fl::devices::setCurrentPrinterTextHandler([&](const QString &texto) {
        std::lock_guard<std::mutex> l(m);
        impressos << texto;
        return fl::devices::DeliveryResult::success();
    });
    fl::labels::TFixCriticalSection::Ticket outra = fl::labels::bloqueioImpressao().reserve();
    // The lock stays held across both ports. A send that needed it could not finish, and envia
    // would report false after its time limit.
    ASSERT_TRUE(outra.acquire());
    for (const QString porta : {QStringLiteral("TSPRN"), QStringLiteral("PRN")}) {
        SCOPED_TRACE(porta.toStdString());
        auto tela = telaEnvio({2}, porta);
        ModalScript script;
        esperaCaixa(script, QStringLiteral("Procedimento de Envio concluído!"));
        ASSERT_TRUE(envia(*tela));
        EXPECT_TRUE(script.finished()) << script.report().toStdString();
        EXPECT_FALSE(logs(*tela).join(QLatin1Char('\n')).contains(QLatin1String("AGUARDANDO")));
    }
    outra.release();
    fl::devices::setCurrentPrinterTextHandler({});
    std::lock_guard<std::mutex> l(m);
    // The handler receives text, not bytes, so the stored content is decoded as UTF-8 for the
    // comparison; one file through two ports gives two equal entries.
    EXPECT_EQ(impressos, QStringList(2, QString::fromUtf8(conteudo(QStringLiteral("SIF.GRF")))));
    EXPECT_EQ(historico(), 2);
}
