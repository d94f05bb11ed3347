/*
 * Runs the TCP server and turns bytes into numbered jobs. Each accepted socket gets its own
 * splitter in m_connections; readFrom() feeds it, closed() flushes it, and both hand the pieces to
 * process(), which renders, saves and signals them. submit() takes the same road with a splitter
 * of its own. Numbering and graphic memory are shared by all senders, so a graphic stored over one
 * connection is there for the next. Connections need a successful start(), while submit() works
 * without it.
 */
#include "platform/vprinter/VirtualPrinter.h"

#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>

Q_LOGGING_CATEGORY(lcPrinter, "floorline.vprinter", QtWarningMsg)

namespace fl::vprinter {

bool parseListenAddress(const QString &text, PrinterOptions &o)
{
    QString t = text.trimmed();
    if (t.startsWith(QStringLiteral("socket://")))
        t = t.mid(9);
    // The last colon splits, so an IPv6 host keeps its own: "::1:9100" gives ::1 and 9100.
    const qsizetype colon = t.lastIndexOf(QLatin1Char(':'));
    const QString host = colon >= 0 ? t.left(colon) : QString();
    bool ok = false;
    const uint port = (colon >= 0 ? t.mid(colon + 1) : t).toUInt(&ok);
    if (!ok || port > 65535)
        return false;
    QHostAddress address = o.address;
    if (!host.isEmpty()) {
        // QHostAddress parses numeric addresses and looks up no names, so localhost is translated
        // here and other host names fail.
        address = QHostAddress(host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 ? QStringLiteral("127.0.0.1") : host);
        if (address.isNull())
            return false;
    }
    o.address = address;
    o.port = quint16(port);
    return true;
}

// m_graphics reads m_options after the move, which relies on m_options being declared before it in
// the class.
VirtualPrinter::VirtualPrinter(PrinterOptions options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_graphics(m_options.graphicsBytes)
{
    qRegisterMetaType<fl::vprinter::PrinterJob>();
    if (!m_options.folder.isEmpty()) {
        m_folder = std::make_unique<JobFolder>(m_options.folder, m_options.keepJobs);
        m_nextId = m_folder->nextId();
    }
}

VirtualPrinter::~VirtualPrinter()
{
    stop();
}

bool VirtualPrinter::start(QString *error)
{
    if (m_server)
        return true;
    m_server = new QTcpServer(this);
    m_server->setMaxPendingConnections(m_options.maxConnections);
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &VirtualPrinter::acceptPending);
    if (!m_server->listen(m_options.address, m_options.port)) {
        if (error)
            *error = QStringLiteral("cannot listen on %1:%2: %3").arg(m_options.address.toString()).arg(m_options.port).arg(m_server->errorString());
        // Dropping the server lets a later start() try again instead of returning true at the top.
        delete m_server;
        m_server = nullptr;
        return false;
    }
    return true;
}

void VirtualPrinter::stop()
{
    if (!m_server)
        return;
    m_server->close();
    // keys() makes a copy, as closed() removes entries while the loop runs. Cutting the signals
    // first keeps a socket from reporting its disconnect again.
    const auto sockets = m_connections.keys();
    for (QTcpSocket *s : sockets) {
        s->disconnect(this);
        closed(s);
    }
    delete m_server;
    m_server = nullptr;
}

bool VirtualPrinter::isListening() const
{
    return m_server && m_server->isListening();
}

quint16 VirtualPrinter::port() const
{
    return m_server ? m_server->serverPort() : 0;
}

void VirtualPrinter::acceptPending()
{
    // Like a printer with a few input buffers: more senders wait in the listen queue.
    while (m_server && m_server->hasPendingConnections() && m_connections.size() < m_options.maxConnections) {
        QTcpSocket *s = m_server->nextPendingConnection();
        if (!s)
            break;
        s->setReadBufferSize(256 * 1024); // the kernel holds the rest: the sender is slowed, not us
        m_connections.insert(s, std::make_shared<LabelStreamSplitter>(m_options.maxPieceBytes));
        connect(s, &QTcpSocket::readyRead, this, [this, s] { readFrom(s); });
        connect(s, &QTcpSocket::disconnected, this, [this, s] { closed(s); });
        // Bytes that came in before readyRead was connected raise no new signal by themselves, so
        // they are fetched here.
        if (s->bytesAvailable() > 0)
            readFrom(s);
    }
}

void VirtualPrinter::readFrom(QTcpSocket *socket)
{
    const auto it = m_connections.constFind(socket);
    if (it == m_connections.constEnd())
        return;
    // Own reference: slots run by process() may lead to the entry being removed, and the splitter
    // must outlive its use here.
    const std::shared_ptr<LabelStreamSplitter> splitter = it.value();
    const QString peer = QStringLiteral("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort());
    while (socket->bytesAvailable() > 0) {
        const QByteArray chunk = socket->read(256 * 1024);
        if (chunk.isEmpty())
            break;
        m_bytesReceived += chunk.size();
        process(splitter->feed(chunk), peer);
    }
}

void VirtualPrinter::closed(QTcpSocket *socket)
{
    const auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    const std::shared_ptr<LabelStreamSplitter> splitter = it.value();
    // Read the rest while the entry is still in m_connections, since readFrom() ignores unknown
    // sockets; only then may finish() deliver an unfinished label.
    if (socket->bytesAvailable() > 0)
        readFrom(socket);
    const QString peer = QStringLiteral("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort());
    m_connections.remove(socket);
    process(splitter->finish(), peer);
    // deleteLater() because this may run inside a signal of that very socket. The freed place then
    // goes to a waiting sender.
    socket->deleteLater();
    acceptPending();
}

QList<PrinterJob> VirtualPrinter::submit(const QByteArray &bytes, const QString &from)
{
    LabelStreamSplitter splitter(m_options.maxPieceBytes);
    m_bytesReceived += bytes.size();
    QList<PrinterJob> jobs = process(splitter.feed(bytes), from);
    jobs += process(splitter.finish(), from);
    return jobs;
}

QList<PrinterJob> VirtualPrinter::process(const QList<StreamPiece> &pieces, const QString &peer)
{
    QList<PrinterJob> jobs;
    zpl::ZplRenderer renderer(m_graphics, m_options.dpi);
    for (const StreamPiece &piece : pieces) {
        PrinterJob job;
        job.id = m_nextId++;
        job.arrival = piece.arrival.isValid() ? piece.arrival : QDateTime::currentDateTime();
        job.peer = peer;
        job.label = piece.kind == StreamPiece::Kind::Label;
        job.raw = piece.bytes;
        job.droppedBytes = piece.droppedBytes;
        job.complete = piece.complete;
        // A label cut at the size limit is not printed: a printer would not get its ^XZ either.
        if (!(job.label && piece.droppedBytes > 0))
            job.result = renderer.render(piece.bytes);
        // Saved before the signal so that receivers see job.folder filled in.
        if (m_folder) {
            QString error;
            if (m_folder->save(job, &error).isEmpty() || !error.isEmpty())
                qCWarning(lcPrinter) << "job" << job.id << ":" << error;
        }
        emit jobReceived(job);
        jobs.append(job);
    }
    return jobs;
}

} // namespace fl::vprinter
