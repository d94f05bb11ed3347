// Spooler printing through a real, private CUPS scheduler: raw queues whose device is a TCP
// listener of the test, so the bytes the printer would get are checked exactly.
#include "platform/ui/testing/QtPrinters.h"

#include "labels/ControlesEtiqueta.h"
#include "labels/ErroEtiqueta.h"
#include "labels/ImpressaoArquivo.h"
#include "labels/LabelTestSupport.h"
#include "labels/U_EtiquetaZPL.h"
#include "platform/devices/CupsPrinting.h"
#include "platform/ui/testing/PdfText.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace fl::labels;
using fl::testing::CupsServer;
using fl::testing::TcpSink;

namespace {

// Sends label texts and label files through the raw, port and spooler printing functions to a
// private CUPS scheduler, then compares what arrives at a TcpSink standing behind a queue. One
// scheduler serves the whole suite. SetUp clears the selected printer and removes the queues it
// finds, so a test first adds the queues it needs and may then choose a default. Jobs reach the
// sink after the printing call has returned, so waitForClosed has to succeed before closed() is
// read.
class CupsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The result of start() is only stored here; SetUp asserts it, so a scheduler that cannot
        // run is reported by each test together with its reason.
        s_server = std::make_unique<CupsServer>();
        s_started = s_server->start();
    }
    static void TearDownTestSuite() { s_server.reset(); }

    void SetUp() override
    {
        // A machine without a usable scheduler fails here, saying why; never skipped.
        ASSERT_TRUE(s_started) << "private cupsd could not run: " << s_server->error().toStdString();
        // The selection belongs to the process and outlives a test: a job to "generic" leaves
        // "Generic_Text" selected, and a later test would otherwise start with a printer whose
        // queue is gone.
        fl::devices::setCurrentPrinterName(QString());
        // Left-over queues would change results: a "Generic_Text" from an earlier test would take
        // the job that must fall back to the current printer.
        for (const QString &q : fl::devices::cupsDestinations())
            s_server->removeQueue(q);
    }

    // Returns the path of a file holding exactly these bytes. The local QFile is closed by its
    // destructor on return, so the data is written out before the caller opens the path.
    QString arquivo(const QString &nome, const QByteArray &bytes)
    {
        const QString caminho = m_dir.filePath(nome);
        QFile f(caminho);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return caminho;
    }

    // Static because the framework builds a new fixture object for each test while the scheduler
    // must last for the suite; m_dir, in contrast, is new for each test.
    static std::unique_ptr<CupsServer> s_server;
    static bool s_started;
    QTemporaryDir m_dir;
};

std::unique_ptr<CupsServer> CupsTest::s_server;
bool CupsTest::s_started = false;

// Records messages instead of showing them. The text and font size of one message share an index
// in the two lists. The callback captures this, so the object must stay where it was constructed.
struct Mensagens {
    Mensagens()
    {
        msg.exibidor = [this](const QString &t, int f, bool) {
            textos << t;
            fontes << f;
        };
    }
    MensagemJob msg;
    QStringList textos;
    QList<int> fontes;
};

} // namespace

// The other queue is added first and is also the default, so only a match on the name can bring
// the job to "Generic_Text".
TEST_F(CupsTest, GenericInAnyCaseIsARawJobOnTheFirstQueueNamedLikeIt)
{
    TcpSink outra, generica;
    ASSERT_TRUE(s_server->addRawQueue(QStringLiteral("Almoxarifado"), QStringLiteral("socket://127.0.0.1:%1").arg(outra.port())));
    ASSERT_TRUE(s_server->addRawQueue(QStringLiteral("Generic_Text"), QStringLiteral("socket://127.0.0.1:%1").arg(generica.port())));
    ASSERT_TRUE(s_server->setDefault(QStringLiteral("Almoxarifado")));

    EnviaImpressora(QStringLiteral("^XA^FDPeça^FS^XZ"), QStringLiteral("generic"));
    ASSERT_TRUE(generica.waitForClosed(1)) << s_server->errorLog().toStdString();
    EXPECT_EQ(generica.closed()[0], QStringLiteral("^XA^FDPeça^FS^XZ").toUtf8()); // raw: the text as UTF-8, nothing added
    // The selection stays for later printing by the application.
    EXPECT_EQ(fl::devices::currentPrinterName(), QStringLiteral("Generic_Text"));
    EXPECT_EQ(outra.accepted(), 0);

    // A label file through the port "GENERIC": its lines joined.
    Mensagens m;
    // Byte C7 is "Ç" in Latin-1 and must arrive as the UTF-8 bytes C3 87; the CR LF pairs between
    // the lines disappear.
    EXPECT_TRUE(ImprimeArquivoPorta(arquivo(QStringLiteral("e"), QByteArray("^XA\r\n^FD\xC7^FS\r\n^XZ\r\n")), QStringLiteral("GENERIC"), m.msg));
    // The count covers the sink's whole life, so the second job is awaited as 2 and found at index
    // 1.
    ASSERT_TRUE(generica.waitForClosed(2)) << s_server->errorLog().toStdString();
    EXPECT_EQ(generica.closed()[1], QStringLiteral("^XA^FDÇ^FS^XZ").toUtf8());
    EXPECT_TRUE(m.textos.isEmpty());
}

// No queue here resembles "Generic", and SetUp has cleared the selection, so the server's default
// acts as the current printer.
TEST_F(CupsTest, WithoutAGenericQueueTheRawJobGoesToTheCurrentPrinter)
{
    TcpSink padrao;
    ASSERT_TRUE(s_server->addRawQueue(QStringLiteral("Expedicao"), QStringLiteral("socket://127.0.0.1:%1").arg(padrao.port())));
    ASSERT_TRUE(s_server->setDefault(QStringLiteral("Expedicao")));
    QString erro;
    EXPECT_TRUE(ImprimeRawSpooler(QStringLiteral("Generic"), QStringLiteral("^XA^XZ"), &erro)) << erro.toStdString();
    ASSERT_TRUE(padrao.waitForClosed(1)) << s_server->errorLog().toStdString();
    EXPECT_EQ(padrao.closed()[0], QByteArray("^XA^XZ"));
}

// A spooler that refuses the job is a failure the caller sees (it used to pass for printed).
TEST_F(CupsTest, ARefusedRawJobIsAFailure)
{
    TcpSink generica;
    ASSERT_TRUE(s_server->addRawQueue(QStringLiteral("Generic_Text"), QStringLiteral("socket://127.0.0.1:%1").arg(generica.port())));
    // The queue still exists and has a working device but takes no new jobs, so the failure comes
    // from submitting the job and not from looking up the printer.
    ASSERT_TRUE(s_server->acceptJobs(QStringLiteral("Generic_Text"), false));
    QString erro;
    EXPECT_FALSE(ImprimeRawSpooler(QStringLiteral("Generic"), QStringLiteral("^XA^XZ"), &erro));
    EXPECT_FALSE(erro.isEmpty());
    // EnviaImpressora reports failure by throwing, so returning normally is itself an error here.
    try {
        EnviaImpressora(QStringLiteral("^XA^XZ"), QStringLiteral("GENERIC"));
        ADD_FAILURE() << "a refused job passed for printed";
    } catch (const ErroEtiqueta &e) {
        // The message repeats the port as the caller spelled it: "GENERIC" here, "Generic" in the
        // file variant below.
        EXPECT_EQ(e.mensagem(), QStringLiteral("Problemas ao abrir conexão com a porta GENERIC da impressora !"));
    }
    Mensagens m;
    EXPECT_FALSE(ImprimeArquivoPorta(arquivo(QStringLiteral("e"), "^XA^XZ"), QStringLiteral("Generic"), m.msg));
    EXPECT_EQ(m.textos, QStringList{QStringLiteral("Problemas ao abrir conexão com a porta Generic da impressora !")});
    // 0x0506 is 5 * 256 + 6 = 1286, the same code that the message prints in decimal.
    EXPECT_EQ(ImprimeArquivoSpooler(arquivo(QStringLiteral("f"), "x"), QStringLiteral("Generic_Text"), m.msg), 0x0506);
    // Index 1, because the recorder already holds the message from ImprimeArquivoPorta at index 0.
    EXPECT_EQ(m.textos.value(1), QStringLiteral("Problemas ao adicionar a impressão na fila de Impressão!\r\rCódigo Técnico do Erro => 1286"));
    EXPECT_EQ(m.fontes.value(1), 9);
    EXPECT_EQ(generica.accepted(), 0);
}

TEST_F(CupsTest, TheSpoolerKeepsTheLabelFileUnchanged)
{
    TcpSink padrao;
    ASSERT_TRUE(s_server->addRawQueue(QStringLiteral("Zebra_Expedicao"), QStringLiteral("socket://127.0.0.1:%1").arg(padrao.port())));
    ASSERT_TRUE(s_server->setDefault(QStringLiteral("Zebra_Expedicao")));
    // The literal is split after \xE7 because the "a" that follows would otherwise be read as
    // another hexadecimal digit. The leading blank line, the run of spaces and the single-byte "ç"
    // would reveal trimming or re-encoding.
    const QByteArray tres("\r\nCAIXA: 000123\r\nPe\xE7" "a   12,50\r\n");
    Mensagens m;
    // An empty printer name means the default queue; the next call names the same queue
    // explicitly.
    EXPECT_EQ(ImprimeArquivoSpooler(arquivo(QStringLiteral("e"), tres), QString(), m.msg), 0);
    EXPECT_EQ(ImprimeArquivoSpooler(arquivo(QStringLiteral("f"), "segunda"), QStringLiteral("Zebra_Expedicao"), m.msg), 0);
    ASSERT_TRUE(padrao.waitForClosed(2)) << s_server->errorLog().toStdString();
    EXPECT_EQ(padrao.closed()[0], tres);
    EXPECT_EQ(padrao.closed()[1], QByteArray("segunda"));
    EXPECT_TRUE(m.textos.isEmpty());
}

// SetUp has removed the queues and none is added, so an empty name has no default to resolve to.
TEST_F(CupsTest, NoPrinterAtAllGivesTheDefaultPrinterMessage)
{
    Mensagens m;
    EXPECT_NE(ImprimeArquivoSpooler(arquivo(QStringLiteral("e"), "x"), QString(), m.msg), 0);
    EXPECT_EQ(m.textos, QStringList{QStringLiteral(
                            "Impressora Padrão não localizada !\rCaso não exista impressora Padrão Instale uma ou use impressão "
                            "diretamente para porta da Impressora selecionando por exemplo a porta \"LPT1\"!")});
    EXPECT_EQ(m.fontes.value(0), 9);
    QString erro;
    EXPECT_FALSE(ImprimeRawSpooler(QStringLiteral("Generic"), QStringLiteral("x"), &erro));
}

// "TSPRN" (and "PRN" for label files) print the text on the current printer through Qt's
// printing: the queue receives a printed document holding the label's lines.
TEST_F(CupsTest, TsprnPrintsTheTextOnTheCurrentPrinter)
{
    instalaImpressaoEtiquetasUi();
    TcpSink padrao;
    ASSERT_TRUE(s_server->addRawQueue(QStringLiteral("Escritorio"), QStringLiteral("socket://127.0.0.1:%1").arg(padrao.port())));
    ASSERT_TRUE(s_server->setDefault(QStringLiteral("Escritorio")));
    // From a label job's thread: the page is printed on the user-interface thread.
    QString erro;
    // An exception must not leave the thread's function, so the error is carried out in erro,
    // which is read only after the thread has ended.
    std::unique_ptr<QThread> job(QThread::create([&] {
        try {
            EnviaImpressora(QStringLiteral("ETIQUETA PALLET 42"), QStringLiteral("TSPRN"));
        } catch (const ErroEtiqueta &e) {
            erro = e.mensagem() + QLatin1Char(' ') + e.detalhe();
        }
    }));
    job->start();
    // A plain wait() would block the very thread that has to print the page, while the job waits
    // for that page.
    while (!job->isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    job->wait();
    EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
    Mensagens m;
    EXPECT_TRUE(ImprimeArquivoPorta(arquivo(QStringLiteral("e"), "CAIXA\r\n 77\r\n"), QStringLiteral("PRN"), m.msg));
    ASSERT_TRUE(padrao.waitForClosed(2, 30000)) << s_server->errorLog().toStdString();
    // Documents arrive in the order they were submitted: index 0 is the "TSPRN" text, index 1 the
    // "PRN" file.
    for (int i = 0; i < 2; ++i) {
        const QString pdf = m_dir.filePath(QStringLiteral("doc%1.pdf").arg(i));
        QFile f(pdf);
        f.open(QIODevice::WriteOnly);
        f.write(padrao.closed()[size_t(i)]);
        // Closed explicitly because pdfText opens the file by path while f is still in scope.
        f.close();
        ASSERT_TRUE(padrao.closed()[size_t(i)].startsWith("%PDF")) << padrao.closed()[size_t(i)].left(40).toStdString();
        EXPECT_TRUE(fl::ui::testing::pdfText(pdf).contains(i == 0 ? QStringLiteral("ETIQUETA PALLET 42") : QStringLiteral("CAIXA 77")))
            << fl::ui::testing::pdfText(pdf).toStdString();
    }
}
