// Opening, closing and saving the workstation's serial ports and sockets.
#include "devices/Rotinas.h"

#include "platform/devices/ClientSocket.h"
#include "platform/devices/DeviceWait.h"
#include "platform/devices/PacketSplitter.h"
#include "platform/devices/PortNames.h"
#include "platform/devices/SerialDevice.h"
#include "platform/devices/SerialPort.h"

#include <QDir>
#include <QPointer>
#include <algorithm>
#include <array>

using fl::devices::ClientSocket;
using fl::devices::PacketSplitter;
using fl::devices::SerialPort;

namespace {

// Written when a serial port is closed and read back when there is no parameter row, so both sides
// must use the same name.
const QString kArquivoPortas = QStringLiteral("PORT.INI");

constexpr std::array kVelocidadesBalanca{110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200,
                                         38400, 56000, 57600, 115200, 128000, 256000};
// Shorter than the scale's list: 115200 is applied to a scale but ignored for a reader.
constexpr std::array kVelocidadesLeitor{2400, 4800, 9600, 14400, 19200, 38400};

// A speed outside the list is not an error: the port keeps the baud rate it already had.
template <std::size_t N>
void aplicaVelocidade(SerialPort &porta, int velocidade, const std::array<int, N> &aceitas)
{
    if (std::find(aceitas.begin(), aceitas.end(), velocidade) != aceitas.end())
        porta.setBaudRate(velocidade);
}

// Exact comparison works because 1.0 and 1.5 have exact binary forms. Everything else, 0 included,
// becomes two stop bits.
SerialPort::StopBits bitsParada(double valor)
{
    if (valor == 1.0)
        return SerialPort::StopBits::One;
    if (valor == 1.5)
        return SerialPort::StopBits::OneAndHalf;
    return SerialPort::StopBits::Two;
}

SerialPort::Parity paridade(TParidadePeriferico p)
{
    switch (p) {
    case ppNenhum: return SerialPort::Parity::None;
    case ppPar: return SerialPort::Parity::Even;
    case ppImpar: return SerialPort::Parity::Odd;
    case ppMarca: return SerialPort::Parity::Mark;
    case ppEspaco: return SerialPort::Parity::Space;
    }
    // Reached when the value is none of the enumerators, which a cast could produce.
    return SerialPort::Parity::None;
}

SerialPort::FlowControl controleFluxo(TControleFluxo c)
{
    switch (c) {
    case cfNenhum: return SerialPort::FlowControl::None;
    case cfHardware: return SerialPort::FlowControl::Hardware;
    case cfSoftware: return SerialPort::FlowControl::Software;
    }
    return SerialPort::FlowControl::None;
}

// Applies the settings without opening the port. Callers close it first and open it afterwards.
template <std::size_t N>
void configuraPorta(SerialPort &porta, const QString &nome, int velocidade, const std::array<int, N> &aceitas,
                    int bitsDados, double parada, TParidadePeriferico par, TControleFluxo fluxo)
{
    porta.setPortName(nome);
    aplicaVelocidade(porta, velocidade, aceitas);
    porta.setDataBits(bitsDados); // 5..8 only; anything else keeps the current value
    porta.setStopBits(bitsParada(parada));
    porta.setParity(paridade(par));
    porta.setFlowControl(controleFluxo(fluxo));
}

// PastaTemporaria ends with a separator but a caller's folder may not; both "/a" and "/a/" give
// "/a/PORT.INI".
QString juntaCaminho(const QString &pasta, const QString &arquivo)
{
    if (pasta.endsWith(QLatin1Char('/')))
        return pasta + arquivo;
    return pasta + QLatin1Char('/') + arquivo;
}

void avisaDispositivoDesconhecido()
{
    fl::devices::showWarning(QStringLiteral("Dispositivo desconhecido.\rEntre em contato com o suporte técnico!"));
}

} // namespace

// Closes whatever was connected, then branches on the object's real type. The serial branch
// reports the outcome of the opening; the socket branch returns false even when the connection has
// been started.
bool AbrePortaComunicacao(QObject *porta, const TParametrizacaoPeriferico &parametro)
{
    // The wait in the socket branch lets events run; a copy keeps the settings fixed if a handler
    // changes the caller's record.
    const TParametrizacaoPeriferico p = parametro;
    // Obtained before the port is touched: if no private folder can be used, the exception leaves
    // the present connection as it was.
    const QString pasta = PastaTemporaria();
    // Closing an open serial port also saves its settings, so without a parameter row loadSettings
    // below reads back what was just written.
    FechaPortaComunicacao(porta);

    if (auto *serial = qobject_cast<SerialPort *>(porta)) {
        if (p.Parametrizado)
            configuraPorta(*serial, p.PortaComunicacao, p.BitsSegundos, kVelocidadesBalanca, p.BitsDados,
                           p.BitsParada, p.Paridade, p.ControleFluxo);
        else
            serial->loadSettings(pasta + kArquivoPortas);
        if (p.PortaComunicacao.isEmpty())
            return false;
        // Must come after the close above, since a port this program still holds open counts as
        // missing.
        if (PortaSerialExiste(p.PortaComunicacao)) {
            if (!serial->open())
                return false;
            serial->clearBuffers();
            return true;
        }
        fl::devices::showWarning(QStringLiteral("Porta de Comunicação parametrizada \"") + p.PortaComunicacao
                                 + QStringLiteral("\" não existe ou está indisponível."));
        return false;
    }

    if (auto *socket = qobject_cast<ClientSocket *>(porta)) {
        // The object may be destroyed by an event handled during the wait; the guard then turns
        // null and the raw pointer must not be used.
        QPointer<ClientSocket> guard(socket);
        socket->close();
        fl::devices::waitResponsive(fl::devices::portTimings().socketRestartMs);
        if (!guard)
            return false;
        socket->setHost(p.balancaIP);
        socket->setPort(p.balancaPortaTcp());
        // A failure to start is warned about here. Whether the connection is really made is found
        // out later, by VerificaConexaoSocket.
        if (!socket->open())
            fl::devices::showWarning(QStringLiteral("Não foi possível abrir a porta de comunicação \"") + p.balancaIP
                                     + QLatin1Char(':') + QString::number(p.balancaPortaTcp()) + QLatin1Char('\r')
                                     + socket->errorString());
        return false;
    }

    avisaDispositivoDesconhecido();
    return false;
}

// Accepts serial ports alone: a socket is closed and then refused as an unknown device. The port
// is checked before it is configured, so a missing one leaves the splitter's binding and markers
// unchanged.
bool AbrePortaLeitor(QObject *porta, PacketSplitter &pacote, const TParametrizacaoPeriferico &parametro)
{
    TParametrizacaoPeriferico p = parametro;
    const QString pasta = PastaTemporaria();
    FechaPortaComunicacao(porta);

    auto *serial = qobject_cast<SerialPort *>(porta);
    if (!serial) {
        avisaDispositivoDesconhecido();
        return false;
    }
    if (!p.Parametrizado) {
        serial->loadSettings(pasta + kArquivoPortas);
        // The record has no port name to offer in this case, so the loaded one is used for the
        // check and the warning.
        p.PortaComunicacaoLeitor = serial->portName();
    }
    if (!PortaSerialExiste(p.PortaComunicacaoLeitor)) {
        fl::devices::showWarning(QStringLiteral("Leitor Serial parametrizado \"") + p.PortaComunicacaoLeitor
                                 + QStringLiteral("\" não existe ou está indisponível."));
        return false;
    }
    if (p.Parametrizado)
        configuraPorta(*serial, p.PortaComunicacaoLeitor, p.BitsSegundosLeitor, kVelocidadesLeitor, p.BitsDadosLeitor,
                       p.BitsParadaLeitor, p.ParidadeLeitor, p.ControleFluxoLeitor);
    // The splitter is bound and given its markers before the port opens, so the first data already
    // finds it ready. The markers come from the record even when the port settings came from
    // PORT.INI.
    pacote.setPort(serial);
    pacote.setStartString(p.StringInicioLeitor);
    pacote.setStopString(p.StringFimLeitor);
    if (!serial->open())
        return false;
    serial->clearBuffers();
    return true;
}

void FechaPortaComunicacao(QObject *porta)
{
    if (auto *serial = qobject_cast<SerialPort *>(porta)) {
        // Returning early also keeps a port that was never opened from overwriting the saved
        // settings.
        if (!serial->isOpen())
            return;
        GravaConfiguracaoPorta(serial, QString(), kArquivoPortas);
        serial->clearBuffers();
        serial->close();
        return;
    }
    if (auto *socket = qobject_cast<ClientSocket *>(porta)) {
        if (!socket->isIdle())
            socket->close();
    }
}

void GravaConfiguracaoPorta(QObject *porta, const QString &pasta, const QString &arquivo)
{
    auto *serial = qobject_cast<SerialPort *>(porta);
    if (!serial)
        return;
    // A folder of blanks counts as none and selects the working folder.
    const QString destino = pasta.trimmed().isEmpty() ? PastaTemporaria() : pasta;
    serial->storeSettings(juntaCaminho(destino, arquivo)); // a failure to write is not an error here
}

bool PortaSerialExiste(const QString &porta)
{
    const auto caminho = fl::devices::resolvePort(porta);
    // A name that maps to no device gives an empty result, which must be tested before its path is
    // used.
    return caminho && fl::devices::serialDeviceAvailable(caminho->path);
}

bool VerificaConexaoSocket(ClientSocket *socket)
{
    if (!socket)
        return false;
    QPointer<ClientSocket> guard(socket);
    // The wait ends early once the socket is destroyed, connected or idle again after a failed
    // attempt; otherwise it runs the full socketConfirmMs.
    fl::devices::waitResponsive(fl::devices::portTimings().socketConfirmMs,
                                [&] { return !guard || guard->isActive() || guard->isIdle(); });
    if (!guard)
        return false;
    // Both a failed attempt and one still pending when time runs out fall through to the warning.
    if (socket->isActive())
        return true;
    fl::devices::showWarning(QStringLiteral("Porta de Comunicação parametrizada \"") + socket->host() + QLatin1Char(':')
                             + QString::number(socket->port()) + QStringLiteral("\" não existe ou está indisponível."));
    return false;
}
