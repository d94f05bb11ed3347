#pragma once

#include <QAbstractSocket>
#include <QObject>
#include <QString>

class QTcpSocket;

namespace fl::devices {

// A non-blocking TCP client for networked devices: host, port and an active flag, with read
// and error events on the owner's thread. open() only starts the connection; isActive()
// becomes true when it is established (connected()), and a failure arrives as
// errorOccurred(). Received bytes are Latin-1 text, one character per byte.
class ClientSocket : public QObject {
    Q_OBJECT
public:
    explicit ClientSocket(QObject *parent = nullptr);
    ~ClientSocket() override;

    QString host() const { return m_host; }
    void setHost(const QString &host) { m_host = host.trimmed(); }
    quint16 port() const { return m_port; }
    void setPort(quint16 port) { m_port = port; }

    // Starts connecting to host:port (aborting any previous connection). False, with
    // errorString(), when the request is refused at once (no host, port 0).
    bool open();
    // Drops the connection at once, in whatever state it is.
    void close();
    // Connected.
    bool isActive() const;
    // Neither connected nor connecting.
    bool isIdle() const;
    QString errorString() const { return m_error; }
    QAbstractSocket::SocketError error() const { return m_errorCode; }

    // Everything received and not yet read.
    QString receiveText();
    QByteArray receiveBytes();
    qint64 sendBytes(const QByteArray &bytes);

    QTcpSocket *qtSocket() const { return m_socket; }

signals:
    void connected();
    void disconnected();
    void readyRead();
    void errorOccurred(QAbstractSocket::SocketError error, const QString &message);

private:
    QTcpSocket *m_socket;
    QString m_host;
    quint16 m_port = 0;
    QString m_error;
    QAbstractSocket::SocketError m_errorCode = QAbstractSocket::UnknownSocketError;
};

} // namespace fl::devices
