// The virtual scale on a real pty and a real TCP socket of 127.0.0.1, read the way the station
// reads a generic scale: serial port and packet splitter, or client socket and the parser's
// stream, then the capture rules.
#include "BalancaVirtual.h"
#include "devices/U_RotinaBalanca.h"
#include "platform/devices/ClientSocket.h"
#include "platform/devices/PacketSplitter.h"
#include "platform/devices/SerialPort.h"
#include "station/rules/CapturaPeso.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace fl::station;
using namespace fl::scale;
using fl::devices::ClientSocket;
using fl::devices::PacketSplitter;
using fl::devices::SerialPort;
using Tipo = TCapturaPeso::Resultado::Tipo;

namespace {

constexpr int kEspera = 5000; // upper bound for a frame to arrive; never a timing expectation

// One station end: parser and capture fed by a serial port or a socket, counting what it saw.
struct Estacao {
    TBalanca balanca;
    TCapturaPeso captura;
    TCapturaPeso::Resultado ultimo;
    int pacotes = 0;
    int confirmacoes = 0;

    // The capture starts armed and automatic with a product open, so the first stable weight is
    // confirmed without an operator. The limit of 3 lies below the weights used here.
    Estacao()
    {
        captura.pesagemAtiva = true;
        captura.Nova_Pesagem = true;
        captura.pesagemAutomatica = true;
        captura.detalhesProdutoAbertos = true;
        captura.limite_peso = 3;
    }
    void pacote(const QString &p)
    {
        ++pacotes;
        ultimo = captura.LeituraGenerica(balanca, p);
        // Confirmations are added up and not just remembered, because a box confirmed twice would
        // be recorded twice and a flag would hide that.
        confirmacoes += ultimo.confirmar ? 1 : 0;
    }
};

// Sends frames until `cond` holds (the station saw enough), or gives up after kEspera.
template<typename F>
bool enviaAte(BalancaVirtual &balanca, F cond)
{
    // The wait runs the event loop between polls. Without it no serial or socket signal would be
    // delivered and the station would see nothing.
    return QTest::qWaitFor(
        [&] {
            // The condition is tested before sending, so a state already reached is not disturbed
            // by another frame. The short wait after each frame gives it time to arrive before the
            // next test.
            if (cond())
                return true;
            balanca.enviaQuadro();
            QTest::qWait(5);
            return cond();
        },
        kEspera);
}

// The splitter is declared after the port it reads, so it is destroyed first. The packet handler
// refers to the station, which must therefore be created before this object and outlive it.
struct LigacaoSerial {
    SerialPort porta;
    PacketSplitter divisor;
    LigacaoSerial(Modo m, const QString &caminho, Estacao &e)
    {
        const Configuracao c = configuracao(m, Transporte::Serial);
        configura(e.balanca, m, Transporte::Serial);
        porta.setPortName(caminho);
        divisor.setStartString(c.inicioSerial);
        divisor.setStopString(c.fimSerial);
        // The delimiters stay in the packet, so the parser receives the frame with its start and
        // end strings.
        divisor.setIncludeStrings(true);
        divisor.setPort(&porta);
        QObject::connect(&divisor, &PacketSplitter::packet, [&e](const QString &p) { e.pacote(p); });
    }
};

struct LigacaoSocket {
    ClientSocket socket;
    LigacaoSocket(Modo m, quint16 porta, Estacao &e)
    {
        configura(e.balanca, m, Transporte::Socket);
        socket.setHost(QStringLiteral("127.0.0.1"));
        socket.setPort(porta);
        // A TCP read may hold several frames or part of one. The parser's stream, kept in the
        // scale object, joins the pieces, and each complete packet is passed on in order.
        QObject::connect(&socket, &ClientSocket::readyRead, [this, &e] {
            for (const QString &p : pacotesDoSocket(e.balanca, socket.receiveText()))
                e.pacote(p);
        });
    }
};

// Motion, then stable: the weight displayed, one confirmation however many frames follow.
void pesaUmaCaixa(BalancaVirtual &balanca, Estacao &e, Modo m)
{
    // Frames of Prt1 and Sequencia do not tell motion, so waiting for a moving result in those
    // modes would run into the time limit.
    const bool temMovimento = m != Modo::Prt1 && m != Modo::Sequencia;
    balanca.setPeso(12.34);
    if (temMovimento) {
        balanca.setMovimento(true);
        ASSERT_TRUE(enviaAte(balanca, [&] { return e.ultimo.tipo == Tipo::Movimento; }));
        EXPECT_EQ(e.confirmacoes, 0);
    }
    balanca.setMovimento(false);
    ASSERT_TRUE(enviaAte(balanca, [&] { return e.confirmacoes > 0; }));
    EXPECT_DOUBLE_EQ(e.ultimo.leitura, 12.34);
    EXPECT_EQ(e.ultimo.bruto, QStringLiteral("12.340"));
    // Ten more packets of the same stable weight must leave the count at 1: once a box is
    // confirmed, the capture is disarmed.
    const int antes = e.pacotes;
    ASSERT_TRUE(enviaAte(balanca, [&] { return e.pacotes >= antes + 10; }));
    EXPECT_EQ(e.confirmacoes, 1);
    EXPECT_EQ(e.ultimo.tipo, Tipo::Estavel);

    // Next box: unload, then a new weight, again once.
    balanca.setPeso(0);
    // The zero must be seen before the next weight is set. If 9.5 followed directly, the capture
    // could still be disarmed and the second confirmation would not come.
    ASSERT_TRUE(enviaAte(balanca, [&] { return e.captura.Nova_Pesagem; }));
    balanca.setPeso(9.5);
    ASSERT_TRUE(enviaAte(balanca, [&] { return e.confirmacoes == 2; }));
    EXPECT_DOUBLE_EQ(e.captura.Peso_Gravar, 9.5);
}

} // namespace

TEST(BalancaVirtual, EveryModeOverAPty)
{
    for (Modo m : modos()) {
        SCOPED_TRACE(nomeModo(m).toStdString());
        BalancaVirtual balanca(m);
        const QString caminho = balanca.abrePty();
        ASSERT_FALSE(caminho.isEmpty()) << balanca.errorString().toStdString();
        // The station is declared before the connection because the connection's handlers hold a
        // reference to it.
        Estacao e;
        LigacaoSerial ligacao(m, caminho, e);
        ASSERT_TRUE(ligacao.porta.open()) << ligacao.porta.errorString().toStdString();
        pesaUmaCaixa(balanca, e, m);
    }
}

TEST(BalancaVirtual, EveryModeOverTcp)
{
    for (Modo m : modos()) {
        SCOPED_TRACE(nomeModo(m).toStdString());
        BalancaVirtual balanca(m);
        // Port 0 lets the system choose a free port, so parallel runs do not collide. The port
        // returned is the one the client must use.
        const quint16 porta = balanca.abreTcp(0);
        ASSERT_NE(porta, 0) << balanca.errorString().toStdString();
        Estacao e;
        LigacaoSocket ligacao(m, porta, e);
        ASSERT_TRUE(ligacao.socket.open());
        // Both ends are awaited: the client may be connected before the scale has accepted it, and
        // a frame sent in between would reach nobody.
        ASSERT_TRUE(QTest::qWaitFor([&] { return ligacao.socket.isActive() && balanca.clientes() == 1; }, kEspera));
        pesaUmaCaixa(balanca, e, m);
    }
}

TEST(BalancaVirtual, SentinelFramesOverAPty)
{
    BalancaVirtual balanca(Modo::Status);
    const QString caminho = balanca.abrePty();
    ASSERT_FALSE(caminho.isEmpty());
    Estacao e;
    // The capture starts disarmed, so the test can see what arms it. Five overload frames must
    // not, while a normal zero afterwards must.
    e.captura.Nova_Pesagem = false;
    LigacaoSerial ligacao(Modo::Status, caminho, e);
    ASSERT_TRUE(ligacao.porta.open());
    balanca.setEstado(Estado::Sobrecarga);
    ASSERT_TRUE(enviaAte(balanca, [&] { return e.pacotes >= 5; }));
    EXPECT_EQ(e.ultimo.tipo, Tipo::SemLeitura);
    EXPECT_EQ(e.confirmacoes, 0);
    EXPECT_FALSE(e.captura.Nova_Pesagem);
    balanca.setEstado(Estado::Normal);
    balanca.setPeso(0);
    ASSERT_TRUE(enviaAte(balanca, [&] { return e.captura.Nova_Pesagem; }));
}

TEST(BalancaVirtual, ScaleDisappearingMidWeighingOverAPty)
{
    BalancaVirtual balanca(Modo::Repeticao);
    const QString caminho = balanca.abrePty();
    ASSERT_FALSE(caminho.isEmpty());
    Estacao e;
    LigacaoSerial ligacao(Modo::Repeticao, caminho, e);
    ASSERT_TRUE(ligacao.porta.open());
    // The spy is attached before the scale goes away, otherwise the signal could be missed.
    QSignalSpy perdida(&ligacao.porta, &SerialPort::deviceLost);
    balanca.setPeso(7);
    balanca.setMovimento(true);
    ASSERT_TRUE(enviaAte(balanca, [&] { return e.pacotes >= 2; }));
    balanca.fecha();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !perdida.isEmpty(); }, kEspera));
    EXPECT_FALSE(ligacao.porta.isOpen());
    EXPECT_FALSE(perdida.first().first().toString().isEmpty());
    EXPECT_EQ(e.confirmacoes, 0);
    EXPECT_TRUE(e.captura.Nova_Pesagem); // the weighing stays armed for when the scale returns

    // It returns on a new pty: the port opens again and the box is weighed once.
    const QString novo = balanca.abrePty();
    ASSERT_FALSE(novo.isEmpty());
    // A new pty usually has another path, so the port gets the new name before it is opened again.
    // The splitter stays attached and needs no new setup.
    ligacao.porta.setPortName(novo);
    ASSERT_TRUE(ligacao.porta.open()) << ligacao.porta.errorString().toStdString();
    balanca.setMovimento(false);
    ASSERT_TRUE(enviaAte(balanca, [&] { return e.confirmacoes == 1; }));
    EXPECT_DOUBLE_EQ(e.captura.Peso_Gravar, 7);
}

TEST(BalancaVirtual, ScaleDisappearingMidWeighingOverTcp)
{
    BalancaVirtual balanca(Modo::Continuo);
    const quint16 porta = balanca.abreTcp(0);
    ASSERT_NE(porta, 0);
    Estacao e;
    LigacaoSocket ligacao(Modo::Continuo, porta, e);
    QSignalSpy caiu(&ligacao.socket, &ClientSocket::disconnected);
    ASSERT_TRUE(ligacao.socket.open());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ligacao.socket.isActive() && balanca.clientes() == 1; }, kEspera));
    balanca.setPeso(4.2);
    balanca.setMovimento(true);
    ASSERT_TRUE(enviaAte(balanca, [&] { return e.pacotes >= 2; }));
    balanca.fecha();
    // Either sign of the loss ends the wait, the signal or the idle state. The next check then
    // makes sure the socket no longer counts as active.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !caiu.isEmpty() || ligacao.socket.isIdle(); }, kEspera));
    EXPECT_FALSE(ligacao.socket.isActive());
    EXPECT_EQ(e.confirmacoes, 0);

    // Listening again on the same port: the socket reconnects and weighs.
    ASSERT_EQ(balanca.abreTcp(porta), porta) << balanca.errorString().toStdString();
    ASSERT_TRUE(ligacao.socket.open());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ligacao.socket.isActive() && balanca.clientes() == 1; }, kEspera));
    balanca.setMovimento(false);
    ASSERT_TRUE(enviaAte(balanca, [&] { return e.confirmacoes == 1; }));
    EXPECT_DOUBLE_EQ(e.captura.Peso_Gravar, 4.2);
}

TEST(BalancaVirtual, ModeNamesRoundTrip)
{
    for (Modo m : modos())
        EXPECT_EQ(modoPorNome(nomeModo(m).toUpper()), m);
    EXPECT_FALSE(modoPorNome(QStringLiteral("nope")).has_value());
}
