// A networked scale: a listener on 127.0.0.1 plays the scale; the library connects with the
// port routines and reads its frames with the generic parser, as the station does.
#include "RotinasFixture.h"

#include "devices/U_RotinaBalanca.h"
#include "platform/devices/ClientSocket.h"

#include <QDateTime>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

using fl::devices::ClientSocket;
using fl::testing::waitUntil;

namespace {

// Record of a scale reached over TCP. A port such as 40000 is stored as 40000 - 65536 = -25536,
// and the routine has to turn it back into 40000 before connecting. The positions match frame():
// counting STX as 0, the status is at 2 and the six weight digits start at 4.
TParametrizacaoPeriferico balancaRede(quint16 porta)
{
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.balancaComunicacao = QStringLiteral("I");
    p.balancaIP = QStringLiteral("127.0.0.1");
    p.balancaIpPorta = static_cast<qint16>(porta); // a SmallInt column: ports above 32767 wrap
    p.TipoRotinaBalanca = QStringLiteral("G");
    p.CaracterInicio = 2;
    p.PosicoesInicioPeso = 4;
    p.TamanhoString = 6;
    p.NumeroDecimais = 3;
    p.PosicoesInicioEstab = 2;
    p.CaracterEstab = QStringLiteral("S");
    p.UtilizaEstabilizacaoBalanca = 1;
    return p;
}

// One frame: STX, then 25 characters: status at 2, weight at 4..9, padding.
QByteArray frame(char status, const char *peso)
{
    QByteArray f("\x02");
    f += ' ';
    f += status;
    f += ' ';
    f += peso;
    f += " kg                ";
    // Fixes the length at 26 bytes, STX included, by cutting or padding the tail.
    f.resize(26, ' ');
    return f;
}

} // namespace

using RotinasSocket = RotinasFixture;

TEST_F(RotinasSocket, ScaleFramesOverTcp)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const TParametrizacaoPeriferico p = balancaRede(server.serverPort());

    ClientSocket socket;
    // False is not a failure for a socket. The caller has to go on to VerificaConexaoSocket, which
    // gives the real answer.
    EXPECT_FALSE(AbrePortaComunicacao(&socket, p)); // a socket is only started here
    ASSERT_TRUE(VerificaConexaoSocket(&socket));
    EXPECT_TRUE(warnings.isEmpty());
    // Holds for ports above 32767 too, which shows that the wrapped column value was converted
    // back.
    EXPECT_EQ(socket.port(), server.serverPort());
    // The server notices the connection through the event loop, so the test waits before taking
    // it.
    ASSERT_TRUE(waitUntil([&] { return server.hasPendingConnections(); }));
    QTcpSocket *scale = server.nextPendingConnection();

    // The parser does not read the record; whoever creates it copies the layout over, as is done
    // here.
    TBalanca balanca;
    balanca.FCaracterInicioString = p.CaracterInicio;
    balanca.FPosicaoInicioPeso = static_cast<qint16>(p.PosicoesInicioPeso);
    balanca.FTamanhoPeso = static_cast<qint16>(p.TamanhoString);
    balanca.FCasasDecimaisPeso = static_cast<qint16>(p.NumeroDecimais);
    balanca.FPosicaoCaracterEstabilizacao = static_cast<qint16>(p.PosicoesInicioEstab);
    balanca.FCaracterPesoEstavel = p.CaracterEstab;
    balanca.FUtilizaEstabilizacaoBalanca = static_cast<qint16>(p.UtilizaEstabilizacaoBalanca);

    struct Reading {
        double peso;
        bool estavel;
    };
    QList<Reading> readings;
    // One read may hold part of a frame or several. The new text is added once, then calls with an
    // empty string take further complete packets from the parser's buffer until it returns a blank
    // one.
    QObject::connect(&socket, &ClientSocket::readyRead, [&] {
        balanca.FUltimaLeituraBalanca = QDateTime::currentDateTime();
        QString pacote = balanca.geraStringLeitura(socket.receiveText());
        while (!pacote.trimmed().isEmpty()) {
            balanca.processarString(pacote);
            // Only packets the parser accepted are recorded, so the counts awaited below are
            // counts of valid readings.
            if (balanca.StringProcessada())
                readings.append({balanca.Peso(), balanca.PesoEstavel()});
            pacote = balanca.geraStringLeitura(QString());
        }
    });

    const QByteArray a = frame('D', "001200");
    const QByteArray b = frame('S', "001250");
    const QByteArray c = frame('S', "002000");
    // Nine bytes end after the fifth weight digit: "00120" has arrived and the last 0 is missing.
    scale->write(a.left(9)); // split mid-packet
    scale->flush();
    // Waiting until the parser holds the first part makes sure it arrives by itself; TCP could
    // otherwise join the two writes.
    ASSERT_TRUE(waitUntil([&] { return !balanca.FStringSerial.isEmpty(); }));
    scale->write(a.mid(9) + b + c); // the rest and two more in one write
    ASSERT_TRUE(waitUntil([&] { return readings.size() == 3; }));
    // "001200" with three decimals is 1.200. Its status D differs from the stable character S, so
    // the reading counts as unstable.
    EXPECT_DOUBLE_EQ(readings[0].peso, 1.2);
    EXPECT_FALSE(readings[0].estavel);
    EXPECT_DOUBLE_EQ(readings[1].peso, 1.25);
    EXPECT_TRUE(readings[1].estavel);
    EXPECT_DOUBLE_EQ(readings[2].peso, 2.0);

    scale->write(QByteArray(300, 'x')); // noise: the parser keeps at most 200 characters
    // The noise may come in pieces, so the test waits for the buffer to reach its limit.
    ASSERT_TRUE(waitUntil([&] { return balanca.FStringSerial.size() == 200; }));
    // A good frame after the noise must still be found, so the text kept from before cannot block
    // the parser.
    scale->write(frame('S', "003000"));
    ASSERT_TRUE(waitUntil([&] { return readings.size() == 4; }));
    EXPECT_DOUBLE_EQ(readings[3].peso, 3.0);

    FechaPortaComunicacao(&socket);
    EXPECT_TRUE(socket.isIdle());
}

TEST_F(RotinasSocket, RefusedConnectionWarns)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const quint16 port = server.serverPort();
    // Listening and closing again yields a port number on which nobody answers.
    server.close();

    ClientSocket socket;
    EXPECT_FALSE(AbrePortaComunicacao(&socket, balancaRede(port)));
    EXPECT_FALSE(VerificaConexaoSocket(&socket));
    // Both calls return false, but the user sees a single warning, with address and port in place
    // of the COM name.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings.first(), QStringLiteral("Porta de Comunicação parametrizada \"127.0.0.1:%1\" não existe ou está "
                                               "indisponível.")
                                    .arg(port));
}

TEST_F(RotinasSocket, MissingAddressWarnsWithTheSocketError)
{
    TParametrizacaoPeriferico p = balancaRede(0);
    p.balancaIP.clear();
    ClientSocket socket;
    EXPECT_FALSE(AbrePortaComunicacao(&socket, p));
    ASSERT_EQ(warnings.size(), 1);
    // The carriage return is followed by the socket's own error text, which can vary, so only the
    // start is compared.
    EXPECT_TRUE(warnings.first().startsWith(QStringLiteral("Não foi possível abrir a porta de comunicação \":0\r")))
        << warnings.first().toStdString();
    EXPECT_FALSE(VerificaConexaoSocket(&socket));
    EXPECT_FALSE(VerificaConexaoSocket(nullptr));
}

TEST_F(RotinasSocket, WaitsKeepTheEventLoopRunning)
{
    // The routine's waits must not freeze the screen: timers (repaints, clocks) keep running.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    int ticks = 0;
    QTimer clock;
    // The timer lives in this same thread, so it can tick only if the routine runs the event loop
    // while it waits.
    QObject::connect(&clock, &QTimer::timeout, [&] { ++ticks; });
    clock.start(10);
    ClientSocket socket;
    AbrePortaComunicacao(&socket, balancaRede(server.serverPort())); // waits about 250 ms
    EXPECT_GT(ticks, 0);
}
