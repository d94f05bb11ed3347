// The virtual printer on a real TCP listener (127.0.0.1, any free port): what senders write
// becomes jobs with pictures, kept in a folder; broken senders are reported, never harmful.

#include "platform/vprinter/VirtualPrinter.h"
#include "platform/vprinter/ui/PrinterPreview.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace fl::vprinter;

class PrinterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PrinterOptions o;
        // Port 0 lets the system pick a free port; send() asks the running printer which one it
        // got.
        o.port = 0;
        o.folder = dir.path();
        o.keepJobs = 50;
        // At 262144 bytes per piece, the noise test's 10 MiB overflows the limit many times over,
        // while the ordinary labels stay far below it.
        o.maxPieceBytes = 256 * 1024;
        printer = std::make_unique<VirtualPrinter>(o);
        QString error;
        ASSERT_TRUE(printer->start(&error)) << error.toStdString();
        // The spy collects jobs from here on, and send() empties it after each call.
        spy = std::make_unique<QSignalSpy>(printer.get(), &VirtualPrinter::jobReceived);
    }

    // Sends bytes on one connection, closes it and waits until `jobs` jobs have arrived.
    QList<PrinterJob> send(const QByteArray &bytes, int jobs)
    {
        // The socket is local to the call, so two sends in one test reach the printer as two
        // separate senders.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, printer->port());
        EXPECT_TRUE(socket.waitForConnected(10000));
        // The printer reads on this thread: wait through the event loop, never blocking it.
        socket.write(bytes);
        // Each pass waits for one bytesWritten signal with a fresh spy. Ten seconds without
        // progress ends the loop, so a stalled printer fails the test instead of hanging it.
        while (socket.bytesToWrite() > 0) {
            QSignalSpy written(&socket, &QTcpSocket::bytesWritten);
            if (!written.wait(10000))
                break;
        }
        // Closing the connection ends the stream, which is how a label without ^XZ still arrives
        // as a job.
        socket.disconnectFromHost();
        // A timeout also ends this loop, and the list may then be shorter than asked. Callers
        // therefore assert the size before they index into it.
        while (spy->size() < jobs && spy->wait(10000)) {
        }
        QList<PrinterJob> out;
        for (const QList<QVariant> &args : *spy)
            out.append(args.at(0).value<PrinterJob>());
        // Without this, the next send in the same test would count the old jobs and return too
        // early.
        spy->clear();
        return out;
    }

    // Members are destroyed in reverse order, so the spy goes first, then the printer, and the
    // folder it writes to is removed last.
    QTemporaryDir dir;
    std::unique_ptr<VirtualPrinter> printer;
    std::unique_ptr<QSignalSpy> spy;
};

TEST_F(PrinterTest, TwoLabelsAfterAGraphicDownloadArriveAsPicturesAndAreKept)
{
    // 32 bytes at 4 per row make a graphic 32 dots wide and 8 rows tall: rows 0-1 black, 2-5
    // white, 6-7 black.
    const QByteArray download = "~DGR:SEAL.GRF,32,4,FFFFFFFFFFFFFFFF00000000000000000000000000000000FFFFFFFFFFFFFFFF\r\n";
    const QByteArray label1 = "^XA^FO100,100^XGR:SEAL.GRF,1,1^FS^FO100,200^A0N,30^FDONE^FS^XZ";
    // The graphic is recalled here without drive or extension and must still resolve to
    // R:SEAL.GRF. ^PQ3 asks for three copies but stays one job with quantity 3.
    const QByteArray label2 = "^XA^FO400,300^XGSEAL,2,2^FS^PQ3^XZ";
    // Three jobs are expected: the download and the two labels. The line break between the labels
    // must not become a job of its own.
    const QList<PrinterJob> jobs = send(download + label1 + "\r\n" + label2, 3);
    ASSERT_EQ(jobs.size(), 3);
    EXPECT_FALSE(jobs[0].label);
    EXPECT_EQ(jobs[0].result.downloads, QStringList{QStringLiteral("R:SEAL.GRF")});
    ASSERT_TRUE(jobs[1].label && jobs[2].label);
    ASSERT_EQ(jobs[1].result.labels.size(), 1);
    ASSERT_EQ(jobs[2].result.labels.size(), 1);
    const QImage first = jobs[1].result.labels[0].image;
    const QImage second = jobs[2].result.labels[0].image;
    EXPECT_LT(qGray(first.pixel(100, 100)), 128);   // the graphic's first row is black
    EXPECT_GT(qGray(first.pixel(100, 103)), 128);   // its middle rows white
    // Doubled, the graphic covers x 400 to 463 and y 300 to 315, so this pixel is the right end of
    // its top row and the next one the left end of its bottom row.
    EXPECT_LT(qGray(second.pixel(463, 300)), 128);  // magnified: 64 dots wide
    EXPECT_LT(qGray(second.pixel(400, 315)), 128);  // and 16 rows tall
    EXPECT_EQ(jobs[2].result.labels[0].quantity, 3);
    EXPECT_TRUE(jobs[1].problems().isEmpty() && jobs[2].problems().isEmpty());
    EXPECT_GT(jobs[2].arrival, QDateTime::currentDateTime().addSecs(-600));

    // Each job in its own folder: the raw bytes exactly, the picture, the report.
    QFile raw(jobs[1].folder + QStringLiteral("/raw.zpl"));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // The line break sent after this label is not part of its raw bytes.
    EXPECT_EQ(raw.readAll(), label1);
    EXPECT_TRUE(QImage(jobs[1].folder + QStringLiteral("/label-1.png")).size() == first.size());
    QFile report(jobs[2].folder + QStringLiteral("/report.txt"));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    EXPECT_TRUE(report.readAll().contains("quantity: 3"));

    // The preview lists them newest first.
    PrinterPreview preview;
    // Jobs are added in arrival order, so the last one added must end up at index 0.
    for (const PrinterJob &j : jobs)
        preview.addJob(j);
    EXPECT_EQ(preview.job(0).id, jobs[2].id);
    EXPECT_TRUE(preview.findChild<QListWidget *>(QStringLiteral("jobList"))->item(0)->text().contains(QLatin1String("x3")));
}

TEST_F(PrinterTest, BrokenSendersAreReportedAndThePrinterCarriesOn)
{
    // Ten megabytes of noise, a label that never ends, then a good label from another sender.
    QByteArray noise(10 * 1024 * 1024, '\0');
    // A fixed seed makes the noise the same on every run, and the unsigned arithmetic wraps by
    // definition.
    quint32 seed = 7;
    for (char &c : noise) {
        seed = seed * 1664525u + 1013904223u;
        // The top four bits give 0 to 15, hence the letters a to p. The first step yields
        // 1025555898, whose top bits are 3, so the noise starts with d.
        c = char('a' + (seed >> 28)); // letters: no command prefixes
    }
    QList<PrinterJob> jobs = send(noise, 1);
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_FALSE(jobs[0].label);
    // The first 262144 bytes are kept and the other 10223616 only counted, so kept plus dropped
    // equals what was sent.
    EXPECT_EQ(jobs[0].raw.size(), 256 * 1024);
    EXPECT_EQ(jobs[0].droppedBytes, noise.size() - 256 * 1024);
    EXPECT_FALSE(jobs[0].problems().isEmpty());

    // The stream stops inside the barcode's data. The label is still drawn from what came, but
    // marked incomplete on the job and unterminated in the result.
    jobs = send("^XA^FO10,10^A0N,30^FDcut^FS^BCN,50^FD", 1);
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_TRUE(jobs[0].label);
    EXPECT_FALSE(jobs[0].complete);
    ASSERT_EQ(jobs[0].result.labels.size(), 1);
    EXPECT_FALSE(jobs[0].result.labels[0].terminated);
    QFile report(jobs[0].folder + QStringLiteral("/report.txt"));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    EXPECT_TRUE(report.readAll().contains("no ^XZ"));

    jobs = send("^XA^FO10,10^A0N,30^FDfine^FS^XZ", 1);
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_TRUE(jobs[0].problems().isEmpty());
    EXPECT_TRUE(printer->isListening());
}

TEST(JobFolderTest, KeepsOnlyTheNewestJobsAndNumbersOn)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("not-a-job"));
    {
        // This scope destroys the first printer before another one opens the same folder, so the
        // later numbering can only come from what is on disk.
        PrinterOptions o;
        o.folder = dir.path();
        o.keepJobs = 3;
        VirtualPrinter printer(o);
        for (int i = 0; i < 5; ++i)
            printer.submit("^XA^FO10,10^GB5,5,5^FS^XZ", QStringLiteral("test"));
    }
    // The numbers are zero-padded, so sorting by name is sorting by age. Of jobs 1 to 5 the limit
    // of three leaves 3, 4 and 5.
    QStringList jobs = QDir(dir.path()).entryList(QStringList{QStringLiteral("job-*")}, QDir::Dirs, QDir::Name);
    ASSERT_EQ(jobs.size(), 3);
    EXPECT_TRUE(jobs.first().startsWith(QLatin1String("job-000003-")));
    // Pruning must leave folders alone that are not jobs.
    EXPECT_TRUE(QDir(dir.path()).exists(QStringLiteral("not-a-job")));
    PrinterOptions o;
    o.folder = dir.path();
    VirtualPrinter again(o);
    // Even an empty label makes a job. It gets number 6, one above the highest folder left by the
    // first printer.
    const QList<PrinterJob> next = again.submit("^XA^XZ", QStringLiteral("test"));
    ASSERT_EQ(next.size(), 1);
    EXPECT_EQ(next.first().id, 6);
}

} // namespace

namespace {

TEST(PreviewTest, FlagsBadGs1AndUnknownCommandsAndShowsTheNewestLabel)
{
    // The printer is never started here: submit() hands over bytes without a connection.
    PrinterOptions o;
    VirtualPrinter printer(o);
    fl::vprinter::PrinterPreview preview;
    // The preview follows the printer before anything is submitted, so both jobs reach it as they
    // are made.
    preview.follow(&printer);
    printer.submit("^XA^CI28^FO30,30^A0N,40^FDCaixa 000123 boa^FS^FO30,100^BY3^BCN,120,Y,N,N^FD000123^FS^XZ", QStringLiteral("test"));
    // The GTIN in the GS1 barcode ends in 4, but its first 13 digits have the weighted sum 135 and
    // need check digit 5. The EAN-13 below it is valid, so only the GS1 code is at fault. ^JMA is
    // the command to be flagged as unknown.
    printer.submit("^XA^CI28^PW800^LL700^FO30,30^A0N,44^FDPICANHA BOVINA RESFRIADA^FS^FO30,90^A0N,28^FDPeso liquido: 18,250 kg^FS"
                   "^FO30,140^BY2^BCN,120,Y,N,N,D^FD(01)07891234567894(3102)018250(11)261201^FS"
                   "^FO30,330^BEN,100^FD7891234567895^FS^FO420,330^BQN,2,5^FDQA,000124^FS^JMA^XZ",
                   QStringLiteral("test"));
    ASSERT_EQ(preview.jobCount(), 2);
    EXPECT_EQ(preview.job(0).id, 2);
    const auto *list = preview.findChild<QListWidget *>(QStringLiteral("jobList"));
    EXPECT_TRUE(list->item(0)->text().contains(QLatin1String("[GS1 BAD]")));
    EXPECT_TRUE(list->item(0)->text().contains(QLatin1String("^JM")));
    // The first label has neither problem, so its line carries no bracketed flag.
    EXPECT_FALSE(list->item(1)->text().contains(QLatin1String("[")));
    const auto *status = preview.findChild<QLabel *>(QStringLiteral("jobStatus"));
    EXPECT_TRUE(status->text().contains(QLatin1String("GS1 check FAILED")));
    EXPECT_TRUE(status->text().contains(QLatin1String("Bad checksum")));
    EXPECT_FALSE(preview.findChild<QLabel *>(QStringLiteral("labelPicture"))->pixmap().isNull());

    // The picture is saved only when the variable names a folder; ordinary runs never show the
    // window.
    const QString shots = qEnvironmentVariable("FLOORLINE_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        preview.resize(1100, 800);
        preview.show();
        EXPECT_TRUE(preview.grab().save(QDir(shots).filePath(QStringLiteral("printer-preview.png"))));
    }
}

} // namespace
