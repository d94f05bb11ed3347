/*
 * Wraps one QTcpSocket, forwards its signals as its own and records the code and text of the
 * latest failure. open() clears that record, refuses a missing host or port 0 itself, and
 * otherwise leaves the outcome to the socket's signals. The state calls ask the socket directly,
 * so no separate flag can disagree with it.
 */
#include "platform/devices/ClientSocket.h"

#include "platform/devices/DeviceLog.h"

#include <QTcpSocket>

namespace fl::devices {

ClientSocket::ClientSocket(QObject *parent) : QObject(parent), m_socket(new QTcpSocket(this))
{
    connect(m_socket, &QTcpSocket::connected, this, &ClientSocket::connected);
    connect(m_socket, &QTcpSocket::disconnected, this, &ClientSocket::disconnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &ClientSocket::readyRead);
    // The code and text are stored before the signal goes out, so a slot that calls error() or
    // errorString() sees this failure.
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        m_errorCode = e;
        m_error = m_socket->errorString();
        qCDebug(lcDevices) << "socket error" << m_host << m_port << m_error;
        emit errorOccurred(e, m_error);
    });
}

ClientSocket::~ClientSocket()
{
    m_socket->abort();
}

bool ClientSocket::open()
{
    m_socket->abort();
    m_error.clear();
    m_errorCode = QAbstractSocket::UnknownSocketError;
    // These refusals return false without emitting errorOccurred(), so the caller has to check the
    // result.
    if (m_host.isEmpty()) {
        m_error = QStringLiteral("Host not informed");
        m_errorCode = QAbstractSocket::HostNotFoundError;
        return false;
    }
    if (m_port == 0) {
        m_error = QStringLiteral("Invalid port 0");
        m_errorCode = QAbstractSocket::UnsupportedSocketOperationError;
        return false;
    }
    m_socket->connectToHost(m_host, m_port);
    return true;
}

void ClientSocket::close()
{
    m_socket->abort();
}

bool ClientSocket::isActive() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

bool ClientSocket::isIdle() const
{
    return m_socket->state() == QAbstractSocket::UnconnectedState;
}

QString ClientSocket::receiveText()
{
    return QString::fromLatin1(m_socket->readAll());
}

QByteArray ClientSocket::receiveBytes()
{
    return m_socket->readAll();
}

qint64 ClientSocket::sendBytes(const QByteArray &bytes)
{
    // A refused send gives -1; a positive result only means that the socket has queued the bytes.
    if (!isActive())
        return -1;
    return m_socket->write(bytes);
}

} // namespace fl::devices
