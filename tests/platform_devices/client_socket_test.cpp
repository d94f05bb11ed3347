/*
 * Runs the client socket and the responsive wait against a TCP server on the loopback address, in
 * one process and one thread. Both ends make progress only while events are processed, so after
 * opening, writing or closing, the tests spin in waitUntil() or waitResponsive() before they look
 * at the outcome. The system picks the server's port, so tests running side by side do not
 * collide.
 */
#include "platform/devices/ClientSocket.h"
#include "platform/devices/DeviceWait.h"
#include "platform_devices/DeviceTestSupport.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

using fl::devices::ClientSocket;
using fl::testing::waitUntil;

TEST(ClientSocket, ConnectsReceivesAndCloses)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    ClientSocket socket;
    socket.setHost(QStringLiteral("127.0.0.1"));
    socket.setPort(server.serverPort());
    EXPECT_TRUE(socket.isIdle());
    ASSERT_TRUE(socket.open());
    EXPECT_FALSE(socket.isActive()); // only started
    // Both ends are awaited because either may finish first, and nextPendingConnection() returns
    // null until the server has its side.
    ASSERT_TRUE(waitUntil([&] { return socket.isActive() && server.hasPendingConnections(); }));
    QTcpSocket *peer = server.nextPendingConnection();

    QString received;
    // TCP may deliver the text in several pieces, so they are gathered until the expected length
    // is reached.
    QObject::connect(&socket, &ClientSocket::readyRead, [&] { received += socket.receiveText(); });
    peer->write("\x02 S  12.345\xb0\r");
    // Each byte becomes one character, giving 13 in total. The byte \xb0 is not valid UTF-8 by
    // itself, so the comparison holds only with a Latin-1 reading.
    ASSERT_TRUE(waitUntil([&] { return received.size() == 13; }));
    EXPECT_EQ(received, QString::fromLatin1("\x02 S  12.345\xb0\r"));

    socket.close();
    EXPECT_TRUE(socket.isIdle());
    ASSERT_TRUE(waitUntil([&] { return peer->state() == QAbstractSocket::UnconnectedState; }));
}

TEST(ClientSocket, RefusedConnectionReportsAnError)
{
    // Listening first and closing again yields a port number that was just free.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const quint16 port = server.serverPort();
    server.close(); // nobody listens there now

    ClientSocket socket;
    socket.setHost(QStringLiteral("127.0.0.1"));
    socket.setPort(port);
    QSignalSpy errors(&socket, &ClientSocket::errorOccurred);
    // open() succeeds even though the connection will be refused: it tells only that the attempt
    // began, and the failure arrives later through errorOccurred.
    ASSERT_TRUE(socket.open());
    ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty(); }));
    EXPECT_EQ(socket.error(), QAbstractSocket::ConnectionRefusedError);
    EXPECT_FALSE(socket.errorString().isEmpty());
    EXPECT_FALSE(socket.isActive());

    // Without a host or a port there is nothing to try, so open() itself returns false.
    ClientSocket noHost;
    noHost.setPort(port);
    EXPECT_FALSE(noHost.open());
    ClientSocket noPort;
    noPort.setHost(QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(noPort.open());
}

TEST(DeviceWait, KeepsEventsFlowingAndEndsEarly)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    ClientSocket socket;
    socket.setHost(QStringLiteral("127.0.0.1"));
    socket.setPort(server.serverPort());
    ASSERT_TRUE(socket.open());
    // The connection completes inside the wait (its events are processed), which ends early.
    fl::devices::waitResponsive(60000, [&] { return socket.isActive(); });
    EXPECT_TRUE(socket.isActive());
    // The depth is back at 0 although the condition, not the timeout, ended the wait.
    EXPECT_EQ(fl::devices::responsiveWaitDepth(), 0);
}
