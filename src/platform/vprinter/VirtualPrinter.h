#pragma once

#include "platform/vprinter/JobFolder.h"
#include "platform/vprinter/LabelStreamSplitter.h"
#include "platform/vprinter/PrinterJob.h"
#include "platform/zpl/ZplGraphics.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <memory>

class QTcpServer;
class QTcpSocket;

namespace fl::vprinter {

struct PrinterOptions {
    QHostAddress address = QHostAddress::LocalHost;   // loopback only by default
    quint16 port = 9100;                              // 0 = any free port (tests)
    int dpi = 203;
    QString folder;                                   // empty: jobs are not saved
    int keepJobs = 1000;                              // job folders kept
    qsizetype maxPieceBytes = 8 * 1024 * 1024;        // largest label / download kept
    qsizetype graphicsBytes = 32 * 1024 * 1024;       // graphic memory
    int maxConnections = 8;                           // further senders wait their turn
};

// Reads "[address:]port" or "socket://address:port" ("localhost" is 127.0.0.1) into the
// options; false when it is not one.
bool parseListenAddress(const QString &text, PrinterOptions &options);

// A label printer on the network that prints to pictures: it listens on TCP (by default
// 127.0.0.1:9100, like a network label printer's raw port), cuts what each sender writes into
// labels, keeps graphic downloads for later ^XG recalls, renders each label and reports every
// job through jobReceived() (and in the job folder, when one is set). It never answers on the
// connection. A connection's unfinished label is printed, and reported, when it closes.
class VirtualPrinter : public QObject {
    Q_OBJECT
public:
    explicit VirtualPrinter(PrinterOptions options, QObject *parent = nullptr);
    ~VirtualPrinter() override;

    bool start(QString *error = nullptr);
    void stop();
    bool isListening() const;
    quint16 port() const;
    const PrinterOptions &options() const { return m_options; }

    // Processes bytes as if a sender had written them and closed the connection; returns the
    // jobs (also signalled and saved). For files rendered from the command line and for tests.
    QList<PrinterJob> submit(const QByteArray &bytes, const QString &from);

    zpl::GraphicStore &graphics() { return m_graphics; }
    qint64 bytesReceived() const { return m_bytesReceived; }
    int jobsProcessed() const { return m_nextId - 1; }

signals:
    void jobReceived(const fl::vprinter::PrinterJob &job);

private:
    void acceptPending();
    void readFrom(QTcpSocket *socket);
    void closed(QTcpSocket *socket);
    QList<PrinterJob> process(const QList<StreamPiece> &pieces, const QString &peer);

    PrinterOptions m_options;
    QTcpServer *m_server = nullptr;
    QHash<QTcpSocket *, std::shared_ptr<LabelStreamSplitter>> m_connections;
    zpl::GraphicStore m_graphics;
    std::unique_ptr<JobFolder> m_folder;
    int m_nextId = 1;
    qint64 m_bytesReceived = 0;
};

} // namespace fl::vprinter
