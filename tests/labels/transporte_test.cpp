// Printer transport on real devices: serial printers on pty pairs, parallel printers as FIFOs
// and files, network printers as TCP listeners; exact bytes at each, and the failures.
#include "platform/ui/testing/QtPrinters.h"

#include "labels/ErroEtiqueta.h"
#include "labels/ImpressaoArquivo.h"
#include "labels/LabelTestSupport.h"
#include "labels/TFixCriticalSection.h"
#include "labels/U_EtiquetaZPL.h"
#include "platform/devices/PrinterTransport.h"
#include "platform_devices/DeviceTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

using namespace fl::labels;
using fl::testing::PtyPair;
using fl::testing::ScopedPortConfig;
using fl::testing::TcpSink;

namespace {

// Collects what a job would show to the user, one entry per message at the same index in the three
// lists. The callback holds this object's address, so the object must stay where it was built for
// as long as msg is in use.
struct Mensagens {
    Mensagens()
    {
        msg.exibidor = [this](const QString &t, int f, bool s) {
            textos << t;
            fontes << f;
            sons << s;
        };
    }
    MensagemJob msg;
    QStringList textos;
    QList<int> fontes;
    QList<bool> sons;
};

// A missing file gives the text "<missing>", so a comparison can tell it from an empty one.
QByteArray conteudo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Writes the bytes unconverted, so a test controls encoding and line ends itself. The file is
// closed when f goes out of scope, before the caller prints it.
QString arquivoTexto(const QTemporaryDir &dir, const QString &nome, const QByteArray &bytes)
{
    const QString caminho = dir.filePath(nome);
    QFile f(caminho);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return caminho;
}

// Short network timeouts for the tests that wait on a printer that stopped reading.
struct TimeoutsCurtos {
    // The timeouts are shared by all transports, so the old values are saved before the short ones
    // are set and put back by the destructor, even when an ASSERT leaves the test early.
    TimeoutsCurtos() : anterior(fl::devices::networkTimeouts()) { fl::devices::setNetworkTimeouts({2000, 300}); }
    ~TimeoutsCurtos() { fl::devices::setNetworkTimeouts(anterior); }
    fl::devices::NetworkTimeouts anterior;
};

// The euro sign tells the encodings apart: three bytes in UTF-8, the single byte 0x80 in
// Windows-1252.
const QString kAcentos = QStringLiteral("^FDPeça Ação €^FS");

} // namespace

// The two routes encode differently: text given to EnviaImpressora goes out as UTF-8, while a
// label file's bytes pass through as they are.
TEST(EnviaImpressora, SerialPrinterGetsUtf8AndCrLfTheLabelFileGetsAnsi)
{
    ScopedPortConfig ports;
    PtyPair com1;
    ASSERT_TRUE(com1.ok());
    // COM1 leads to the slave end of the pty, and the test reads the master end as the printer
    // would.
    ports.mapLink(QStringLiteral("COM1"), com1.slavePath());
    EnviaImpressora(kAcentos, QStringLiteral("COM1"));
    EXPECT_EQ(com1.receive(2000), kAcentos.toUtf8() + "\r\n");

    QTemporaryDir dir;
    Mensagens m;
    const QString arquivo = arquivoTexto(dir, QStringLiteral("etiqueta_1"), QByteArray("^XA\r\n^FDPe\xE7" "a A\xE7\xE3o \x80^FS\r\n^XZ\r\n"));
    EXPECT_TRUE(ImprimeArquivoPorta(arquivo, QStringLiteral("COM1"), m.msg));
    // Three lines become one: the inner breaks are dropped, a single CR LF closes the label, and
    // the Windows-1252 bytes arrive unchanged.
    EXPECT_EQ(com1.receive(2000), QByteArray("^XA^FDPe\xE7" "a A\xE7\xE3o \x80^FS^XZ\r\n"));
    EXPECT_TRUE(m.textos.isEmpty());
}

TEST(EnviaImpressora, ParallelPrinterAsFifoAndAsFile)
{
    ScopedPortConfig ports;
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("lp0"));
    // A FIFO stands for the parallel device since opening it for writing depends on somebody
    // reading, much like a printer that is there or not.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ports.map(QStringLiteral("LPT1"), fifo);

    // Nobody reading the FIFO: the printer is not there.
    try {
        // A blocking open would wait here for a reader and hang the test; the port has to report
        // the failure instead.
        EnviaImpressora(QStringLiteral("^XA^XZ"), QStringLiteral("LPT1"));
        ADD_FAILURE() << "sent to a FIFO without reader";
    } catch (const ErroEtiqueta &e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Problemas ao abrir conexão com a porta LPT1 da impressora !"));
    }

    // Written by the reader thread and read by the test only after the join, so it needs no lock.
    QByteArray lido;
    std::thread leitor([&] {
        QFile f(fifo);
        // This open waits until the sender opens the other end, and readAll ends when the sender
        // closes it.
        if (f.open(QIODevice::ReadOnly))
            lido = f.readAll();
    });
    // The reader opens the FIFO in its own time; retry until it is there.
    for (int i = 0; i < 4000; ++i) {
        try {
            EnviaImpressora(QStringLiteral("^XA^FDÇ^FS^XZ"), QStringLiteral("LPT1"));
            break;
        } catch (const ErroEtiqueta &) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    leitor.join();
    EXPECT_EQ(lido, QStringLiteral("^XA^FDÇ^FS^XZ\r\n").toUtf8());

    // A printer file named by the settings: created, rewritten each time.
    const QString arquivo = dir.filePath(QStringLiteral("lpt2.prn"));
    ports.map(QStringLiteral("LPT2"), arquivo);
    EnviaImpressora(QStringLiteral("primeira etiqueta longa"), QStringLiteral("LPT2"));
    // The lower-case name finds the LPT2 mapping. The text is shorter than the first on purpose: a
    // file not truncated would still show the tail of the longer label.
    EnviaImpressora(QStringLiteral("segunda"), QStringLiteral("lpt2"));
    EXPECT_EQ(conteudo(arquivo), QByteArray("segunda\r\n"));
    // Blank text is not sent.
    EnviaImpressora(QStringLiteral("  \r\n"), QStringLiteral("LPT2"));
    EXPECT_EQ(conteudo(arquivo), QByteArray("segunda\r\n"));
}

TEST(EnviaImpressora, AnUnknownPortIsAnErrorAndNoFileIsCreated)
{
    ScopedPortConfig ports;
    QTemporaryDir trabalho;
    const QString anterior = QDir::currentPath();
    // The current folder becomes an empty one, so a port name taken as a relative file name, such
    // as IMPRESSORA or prn.txt, would leave a file there to be found. The label file lives in
    // another folder to keep this one empty.
    QDir::setCurrent(trabalho.path());
    Mensagens m;
    QTemporaryDir dir;
    const QString arquivo = arquivoTexto(dir, QStringLiteral("etiqueta_2"), QByteArray("^XA^XZ\r\n"));
    // None of these is mapped: plain words, a relative and an absolute path, a device name without
    // a mapping, and a file name beginning like a device.
    for (const QString &porta : {QStringLiteral("tsprn"), QStringLiteral("IMPRESSORA"), QStringLiteral("../x"), QStringLiteral("LPT9"),
                                QStringLiteral("/tmp/arquivo"), QStringLiteral("prn.txt")}) {
        try {
            EnviaImpressora(QStringLiteral("^XA^XZ"), porta);
            ADD_FAILURE() << "sent to " << porta.toStdString();
        } catch (const ErroEtiqueta &e) {
            EXPECT_EQ(e.mensagem(), QStringLiteral("Problemas ao abrir conexão com a porta ") + porta + QStringLiteral(" da impressora !"));
        }
        // The same failure takes two forms: EnviaImpressora throws, while the file route returns
        // false and reports through the message callback with its own wording.
        EXPECT_FALSE(ImprimeArquivoPorta(arquivo, porta, m.msg));
    }
    // The messages pile up over the loop, so index 0 belongs to the first port, tsprn.
    EXPECT_EQ(m.textos.value(0), QStringLiteral("Problemas ao abrir a porta tsprn da impressora !"));
    EXPECT_EQ(m.fontes.value(0), 20);
    EXPECT_TRUE(m.sons.value(0));
    EXPECT_EQ(QDir(trabalho.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/arquivo")));
    // Restored before the temporary folder is deleted, since the current folder belongs to the
    // whole process and later tests depend on it.
    QDir::setCurrent(anterior);

    // Lower-case "tsprn" is a device name, not the current printer: mapped, it is that device.
    ports.map(QStringLiteral("tsprn"), dir.filePath(QStringLiteral("tsprn.prn")));
    EnviaImpressora(QStringLiteral("x"), QStringLiteral("tsprn"));
    EXPECT_EQ(conteudo(dir.filePath(QStringLiteral("tsprn.prn"))), QByteArray("x\r\n"));
}

TEST(ImprimeArquivoPorta, LinesJoinedEmptyFileAndMissingFile)
{
    ScopedPortConfig ports;
    QTemporaryDir dir;
    const QString saida = dir.filePath(QStringLiteral("lpt1.prn"));
    ports.map(QStringLiteral("LPT1"), saida);
    Mensagens m;

    // Mixes CR LF and a bare LF; both count as line breaks and neither reaches the printer.
    const QString tres = arquivoTexto(dir, QStringLiteral("tres"), QByteArray("^XA\r\n^FDum^FS\n^XZ\r\n"));
    EXPECT_TRUE(ImprimeArquivoPorta(tres, QStringLiteral("LPT1"), m.msg));
    EXPECT_EQ(conteudo(saida), QByteArray("^XA^FDum^FS^XZ\r\n"));

    // Removed so that the next check can show that an empty file never opens the port: the print
    // succeeds and the output is not created again.
    QFile::remove(saida);
    const QString vazio = arquivoTexto(dir, QStringLiteral("vazio"), QByteArray());
    EXPECT_TRUE(ImprimeArquivoPorta(vazio, QStringLiteral("LPT1"), m.msg));
    EXPECT_FALSE(QFileInfo::exists(saida));

    // A file that does not exist fails silently: false, with no message. One that exists but
    // cannot be read fails with a message, as checked below.
    EXPECT_FALSE(ImprimeArquivoPorta(dir.filePath(QStringLiteral("nao_existe")), QStringLiteral("LPT1"), m.msg));
    EXPECT_TRUE(m.textos.isEmpty());

    const QString semLeitura = arquivoTexto(dir, QStringLiteral("sem_leitura"), QByteArray("x"));
    QFile::setPermissions(semLeitura, QFileDevice::WriteOwner);
    if (::geteuid() != 0) { // root reads anything
        EXPECT_FALSE(ImprimeArquivoPorta(semLeitura, QStringLiteral("LPT1"), m.msg));
        EXPECT_EQ(m.textos.value(0), QStringLiteral("Problemas ao acessar o arquivo de impressão \"") + semLeitura + QStringLiteral("\"!"));
    }
}

TEST(NetworkPrinter, LabelsReachTheSocketWithExactBytes)
{
    TcpSink impressora;
    EnviaImpressora(kAcentos, QStringLiteral("socket://127.0.0.1:%1").arg(impressora.port()));
    QTemporaryDir dir;
    Mensagens m;
    // The last line has no line break, yet the label still ends in one CR LF, the same as a file
    // that has it.
    const QString arquivo = arquivoTexto(dir, QStringLiteral("e"), QByteArray("^XA\r\n^FD\xC7^FS\r\n^XZ"));
    EXPECT_TRUE(ImprimeArquivoPorta(arquivo, impressora.portText(), m.msg));
    ASSERT_TRUE(impressora.waitForClosed(2));
    EXPECT_EQ(impressora.closed()[0], kAcentos.toUtf8() + "\r\n");
    EXPECT_EQ(impressora.closed()[1], QByteArray("^XA^FD\xC7^FS^XZ\r\n"));
}

// A printer that refuses the connection or stops reading mid-label: the caller gets the
// message within the timeouts and the job's print lock is released.
TEST(NetworkPrinter, RefusedOrStalledPrinterFailsInTimeAndReleasesTheLock)
{
    TimeoutsCurtos curtos;
    TFixCriticalSection bloqueio;
    // Four megabytes, more than the socket buffers are expected to take, so the write must stall
    // once the listener stops reading.
    const QByteArray grande(4 * 1024 * 1024, 'Z');
    QTemporaryDir dir;
    const QString arquivo = arquivoTexto(dir, QStringLiteral("grande"), grande);
    const QString recusa = QStringLiteral("127.0.0.1:%1").arg(fl::testing::closedLocalPort());
    TcpSink parada(1000);

    // Only the file route tells the two failures apart: opening for a refused connection, sending
    // for a stalled one. EnviaImpressora gives the opening message for both.
    struct Caso {
        QString porta;
        QString mensagemArquivo;
    } casos[] = {
        {recusa, QStringLiteral("Problemas ao abrir a porta ") + recusa + QStringLiteral(" da impressora !")},
        {parada.portText(), QStringLiteral("Problemas ao enviar dados para a impressora !")},
    };
    for (const Caso &c : casos) {
        // As a label job does it: the whole print inside the lock, from a thread of its own.
        QString erroTexto;
        // A new collector per case, so the expected list holds exactly one message.
        Mensagens m;
        // The place in the queue is taken here and moved into the thread, which acquires it there.
        // The lambda is mutable because acquiring changes the captured ticket.
        auto ticket = bloqueio.reserve();
        std::thread job([&, t = std::move(ticket)]() mutable {
            ASSERT_TRUE(t.acquire());
            try {
                EnviaImpressora(QString::fromLatin1(grande), c.porta);
            } catch (const ErroEtiqueta &e) {
                erroTexto = e.mensagem();
            }
            ImprimeArquivoPorta(arquivo, c.porta, m.msg);
        });
        // After the join the thread's writes to erroTexto and m can be read without a lock.
        job.join();
        EXPECT_EQ(erroTexto, QStringLiteral("Problemas ao abrir conexão com a porta ") + c.porta + QStringLiteral(" da impressora !"));
        EXPECT_EQ(m.textos, QStringList{c.mensagemArquivo});
        EXPECT_EQ(m.fontes.value(0), 20);
        // Nothing releases the lock explicitly: the ticket belongs to the lambda and goes away
        // with the thread, also after a failed print.
        EXPECT_FALSE(bloqueio.held());
        // A further job must get its turn at once. This ticket ends with the loop pass, which
        // frees the lock for the next case.
        auto seguinte = bloqueio.reserve();
        EXPECT_TRUE(seguinte.acquire());
    }
    EXPECT_EQ(parada.all().size(), 2000); // 1000 bytes of each attempt, then it stopped reading
}

// A parallel printer that stops taking data (its FIFO is open but nobody reads): the write gives
// up after the timeout with the sending message.
TEST(ImprimeArquivoPorta, AStalledDevicePrinterFailsInTime)
{
    TimeoutsCurtos curtos;
    ScopedPortConfig ports;
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("lp0"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ports.map(QStringLiteral("LPT1"), fifo);
    // On Linux a read-write open of a FIFO does not wait and counts as a reader. The port
    // therefore opens, unlike a FIFO with nobody on it, and the failure comes later, in the write.
    QFile parada(fifo);
    ASSERT_TRUE(parada.open(QIODevice::ReadWrite)); // holds the FIFO open, never reads
    // One megabyte is far more than a pipe's default buffer, so the write fills it and has to
    // wait.
    const QString arquivo = arquivoTexto(dir, QStringLiteral("grande"), QByteArray(1024 * 1024, 'Z'));
    Mensagens m;
    EXPECT_FALSE(ImprimeArquivoPorta(arquivo, QStringLiteral("LPT1"), m.msg));
    EXPECT_EQ(m.textos, QStringList{QStringLiteral("Problemas ao enviar dados para a impressora !")});
    // The FIFO is still full from the first attempt, so the direct route stalls as well and must
    // throw instead of hanging.
    EXPECT_THROW(EnviaImpressora(QString(1024 * 1024, QLatin1Char('Z')), QStringLiteral("LPT1")), ErroEtiqueta);
}

TEST(PrinterPort, ChannelsOfPortTexts)
{
    using fl::devices::PrinterChannel;
    struct Caso {
        QString texto;
        bool prnAtual;
        PrinterChannel canal;
        QString host;
        quint16 porta;
    } casos[] = {
        {QStringLiteral("GENERIC"), false, PrinterChannel::RawSpooler, {}, 0},
        {QStringLiteral("generic"), true, PrinterChannel::RawSpooler, {}, 0},
        {QStringLiteral("TSPRN"), false, PrinterChannel::CurrentPrinter, {}, 0},
        {QStringLiteral("tsprn"), false, PrinterChannel::Device, {}, 0},
        {QStringLiteral("PRN"), true, PrinterChannel::CurrentPrinter, {}, 0},
        {QStringLiteral("PRN"), false, PrinterChannel::Device, {}, 0},
        {QStringLiteral("COM1:"), false, PrinterChannel::Device, {}, 0},
        {QStringLiteral("192.168.0.50:9100"), false, PrinterChannel::Network, QStringLiteral("192.168.0.50"), 9100},
        {QStringLiteral("socket://zebra-expedicao:9100"), false, PrinterChannel::Network, QStringLiteral("zebra-expedicao"), 9100},
        {QStringLiteral("[::1]:9100"), false, PrinterChannel::Network, QStringLiteral("::1"), 9100},
        {QStringLiteral("impressora:0"), false, PrinterChannel::Device, {}, 0},
        {QStringLiteral("impressora:70000"), false, PrinterChannel::Device, {}, 0},
    };
    for (const Caso &c : casos) {
        const auto p = fl::devices::classifyPrinterPort(c.texto, c.prnAtual);
        EXPECT_EQ(p.channel, c.canal) << c.texto.toStdString();
        EXPECT_EQ(p.host, c.host) << c.texto.toStdString();
        EXPECT_EQ(p.port, c.porta) << c.texto.toStdString();
    }
}

TEST(PrinterPort, Windows1252ThroughTheCodec)
{
    // The last three characters sit at 0x80, 0x82 and 0x83, in the range where Windows-1252
    // differs from Latin-1, so a Latin-1 conversion would not pass.
    EXPECT_EQ(fl::devices::toWindows1252(QStringLiteral("Ação €‚ƒ")), QByteArray("A\xE7\xE3o \x80\x82\x83"));
    EXPECT_EQ(fl::devices::fromWindows1252(QByteArray("\x80\xC7")), QStringLiteral("€Ç"));
}
