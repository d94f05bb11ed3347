// Speed of the ZPL renderer and of the virtual printer's intake.
//  - Render: a 30-field label (28 texts, a Code 128 and a GS1-128) at 203 dpi, in labels/s;
//    beside it, the same label parsed and interpreted only (no drawing) and to PNG.
//  - Intake: bytes a sender writes to the printer's TCP port per second, for a stream of such
//    labels (each rendered) and for a large graphic download; beside them, a plain listener
//    that reads and discards (the raw socket baseline).

#include "platform/vprinter/VirtualPrinter.h"
#include "platform/zpl/ZplCommands.h"
#include "platform/zpl/ZplInterpreter.h"
#include "platform/zpl/ZplRenderer.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// The number n goes into each text field and into the first barcode, so labels built with
// different n differ in their bytes. The 28 texts start at y = 40 and step by 30, so the last one
// (i = 27) sits at y = 850, above the first barcode at 900.
QByteArray thirtyFieldLabel(int n)
{
    QByteArray z = "^XA^CI28^PW812^LL1218^FO20,20^GB772,1178,4^FS";
    for (int i = 0; i < 28; ++i)
        z += QStringLiteral("^FO40,%1^A0N,28,28^FDCampo %2: PICANHA BOVINA RESFRIADA %3^FS").arg(40 + i * 30).arg(i).arg(n).toUtf8();
    // Adding n to 100000000 keeps the data at nine digits: n = 7 gives 100000007. The barcode then
    // holds the same number of characters for each label of a stream.
    z += QStringLiteral("^FO60,900^BY3^BCN,120,Y,N,N^FD%1^FS").arg(100000000 + n).toUtf8();
    z += "^FO60,1060^BY2^BCN,100,Y,N,N,D^FD(01)07891234567895(3102)018250(11)261201^FS^XZ\r\n";
    return z;
}

// The store, the renderer and the label are built before the loop, so only render() is timed. One
// label is drawn per iteration, which is why the iteration count serves as the item count.
void BM_RenderLabel(benchmark::State &state)
{
    fl::zpl::GraphicStore store;
    fl::zpl::ZplRenderer renderer(store, 203);
    const QByteArray zpl = thirtyFieldLabel(1);
    for (auto _ : state) {
        const fl::zpl::StreamResult r = renderer.render(zpl);
        // Handing the pixel pointer to DoNotOptimize keeps the drawing from being dropped as
        // unused. first() needs at least one label in the result.
        benchmark::DoNotOptimize(r.labels.first().image.constBits());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("30 fields, 2 barcodes, 203 dpi; items/s = labels/s");
}
BENCHMARK(BM_RenderLabel)->Unit(benchmark::kMillisecond);

// Same work as BM_RenderLabel plus toPng() inside the timed loop, so the difference between the
// two times is the cost of encoding.
void BM_RenderLabelToPng(benchmark::State &state)
{
    fl::zpl::GraphicStore store;
    fl::zpl::ZplRenderer renderer(store, 203);
    const QByteArray zpl = thirtyFieldLabel(1);
    for (auto _ : state) {
        const fl::zpl::StreamResult r = renderer.render(zpl);
        benchmark::DoNotOptimize(fl::zpl::toPng(r.labels.first().image).size());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RenderLabelToPng)->Unit(benchmark::kMillisecond);

// Calls the tokenizer and the interpreter directly, with the same label and the same 203 dpi. It
// reports in microseconds while the render benchmarks report in milliseconds, so convert before
// comparing.
void BM_Baseline_ParseOnly(benchmark::State &state)
{
    fl::zpl::GraphicStore store;
    const QByteArray zpl = thirtyFieldLabel(1);
    for (auto _ : state) {
        const fl::zpl::ZplTokens t = fl::zpl::tokenize(zpl);
        const fl::zpl::ZplLabel l = fl::zpl::interpretLabel(t.commands, 203, store);
        benchmark::DoNotOptimize(l.elements.size());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("tokenize + interpret, no drawing (GS1 check included)");
}
BENCHMARK(BM_Baseline_ParseOnly)->Unit(benchmark::kMicrosecond);

// Writes `bytes` to 127.0.0.1:port from another thread, then closes.
std::thread sendFrom(quint16 port, const QByteArray &bytes)
{
    // The lambda holds its own QByteArray, which shares the data, so the bytes stay alive for as
    // long as the thread runs.
    return std::thread([port, bytes] {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0) {
            qsizetype off = 0;
            // write() may accept fewer bytes than asked, so the loop moves the offset on and sends
            // the rest. An error or a zero result ends the sending.
            while (off < bytes.size()) {
                const ssize_t n = ::write(fd, bytes.constData() + off, size_t(bytes.size() - off));
                if (n <= 0)
                    break;
                off += n;
            }
        }
        ::close(fd);
    });
}

// Shared body of the socket benchmarks. This thread runs the event loop that serves the printer
// while a second thread sends the stream. jobsPerStream must match what the stream yields: with a
// higher number, exec() would keep waiting.
void intake(benchmark::State &state, const QByteArray &stream, int jobsPerStream)
{
    fl::vprinter::PrinterOptions o;
    // Port 0 lets the system choose a free port; printer.port() tells the sender which one it
    // became.
    o.port = 0;
    // 16 MiB is well above the graphic stream, which is 1600 lines of 402 bytes plus a 24-byte
    // header, 643,224 bytes.
    o.maxPieceBytes = 16 * 1024 * 1024;
    fl::vprinter::VirtualPrinter printer(o);
    if (!printer.start()) {
        state.SkipWithError("cannot listen");
        return;
    }
    int jobs = 0;
    QEventLoop loop;
    QObject::connect(&printer, &fl::vprinter::VirtualPrinter::jobReceived, &loop, [&](const fl::vprinter::PrinterJob &) {
        if (++jobs >= jobsPerStream)
            loop.quit();
    });
    for (auto _ : state) {
        // The count goes back to zero before the sender starts, so jobs of the previous iteration
        // are not counted again.
        jobs = 0;
        std::thread sender = sendFrom(printer.port(), stream);
        loop.exec();
        // A std::thread must be joined before it is destroyed, or the program terminates. Joining
        // here also keeps two senders from overlapping.
        sender.join();
    }
    state.SetBytesProcessed(state.iterations() * stream.size());
}

void BM_PrinterIntake_Labels(benchmark::State &state)
{
    QByteArray stream;
    for (int i = 0; i < 100; ++i)
        stream += thirtyFieldLabel(i);
    intake(state, stream, 100);
    state.SetLabel("100 labels of 2 KB, each rendered; bytes/s = intake");
}
// Real time is used because part of the work runs in the sender's thread and this one may wait for
// data, which its own CPU time would not show.
BENCHMARK(BM_PrinterIntake_Labels)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PrinterSubmit_Labels(benchmark::State &state)
{
    QByteArray stream;
    for (int i = 0; i < 100; ++i)
        stream += thirtyFieldLabel(i);
    // start() is not called: submit() takes the whole stream in this thread, so the default CPU
    // time is enough here.
    fl::vprinter::VirtualPrinter printer({});
    for (auto _ : state)
        benchmark::DoNotOptimize(printer.submit(stream, QStringLiteral("bench")).size());
    state.SetBytesProcessed(state.iterations() * stream.size());
    state.SetLabel("the same 100 labels handed over without a socket");
}
BENCHMARK(BM_PrinterSubmit_Labels)->Unit(benchmark::kMillisecond);

void BM_PrinterIntake_Graphic(benchmark::State &state)
{
    // A 1600 x 1600 dot graphic (320,000 bytes, 640,000 hex digits) in lines of 200 bytes.
    QByteArray data;
    // Even rows repeat '5' (0x35, sent as "35") and odd rows 'A' (0x41, sent as "41"), so
    // neighbouring rows differ. Each row is 200 bytes, or 400 hex digits.
    for (int r = 0; r < 1600; ++r)
        data += QByteArray(200, r % 2 ? 'A' : '5').toHex().left(400) + "\r\n";
    const QByteArray stream = "~DGR:BIG.GRF,320000,200," + data;
    intake(state, stream, 1);
    state.SetLabel("one ~DG download of 640 KB of hex");
}
BENCHMARK(BM_PrinterIntake_Graphic)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Baseline_RawSocketDiscard(benchmark::State &state)
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    QByteArray stream;
    for (int i = 0; i < 100; ++i)
        stream += thirtyFieldLabel(i);
    QEventLoop loop;
    // An iteration ends when the sender closes its connection, not after a number of jobs. The
    // last readAll() takes what is still buffered, and deleteLater() is used because the socket is
    // still emitting its signal at that point.
    QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, &loop, [&] {
        QTcpSocket *s = server.nextPendingConnection();
        QObject::connect(s, &QTcpSocket::readyRead, s, [s] { s->readAll(); });
        QObject::connect(s, &QTcpSocket::disconnected, &loop, [s, &loop] {
            s->readAll();
            s->deleteLater();
            loop.quit();
        });
    });
    for (auto _ : state) {
        std::thread sender = sendFrom(server.serverPort(), stream);
        loop.exec();
        sender.join();
    }
    state.SetBytesProcessed(state.iterations() * stream.size());
    state.SetLabel("same stream, read and discarded");
}
BENCHMARK(BM_Baseline_RawSocketDiscard)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Qt reads this variable while QGuiApplication is constructed, so it has to be set first. A
    // platform chosen by the user is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
