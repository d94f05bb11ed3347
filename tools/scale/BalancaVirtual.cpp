/*
 * Turns a reading (weight, motion, state) into the byte frame of a chosen scale protocol and sends
 * it at a set rate to a pseudo-terminal or to local TCP clients. The timer and manual sends share
 * one path: the current reading is framed by quadro(), then written to whichever transport is
 * open. The same modes also yield the settings a parser needs, partly measured from a sample frame
 * and partly written by hand, so a change to a frame layout must be matched in configuracao() and
 * itemBalanca(). Opening one transport closes the other, and setting a rate is what starts the
 * timer.
 */
#include "BalancaVirtual.h"

#include "devices/U_RotinaBalanca.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace fl::scale {

namespace {

struct NomeModo {
    Modo modo;
    const char *nome;
};
// Serves name lookup in both directions, and modos() lists its entries in this order. A mode left
// out here would have an empty name and could not be chosen by name.
constexpr NomeModo kNomes[] = {
    {Modo::Continuo, "continuo"}, {Modo::EstavelDinamico, "sd"},   {Modo::Status, "status"},
    {Modo::Repeticao, "repeticao"}, {Modo::Prt1, "prt1"},          {Modo::Sequencia, "sequencia"},
    {Modo::Colchetes, "colchetes"}, {Modo::Toledo, "toledo"},        {Modo::Digitron, "digitron"},
    {Modo::LibraTek, "libratek"},   {Modo::Lider, "lider"},
};

// The weight field: `largura` characters, `decimais` implied (sem ponto) or written with a dot
// (com ponto), right-aligned with `preenchimento`. A weight that does not fit is an overload.
QByteArray campo(const Leitura &l, int largura, int decimais, bool comPonto, char preenchimento)
{
    // No reading fills the whole field with dashes, with no decimal point even in the dotted
    // formats.
    if (l.estado == Estado::SemLeitura)
        return QByteArray(largura, '-');
    QByteArray texto;
    if (l.estado == Estado::Normal && std::isfinite(l.peso)) {
        if (comPonto) {
            texto = QByteArray::number(l.peso, 'f', decimais);
        } else {
            // The point is implied by scaling: 12.34 with 3 decimals becomes 12340, sent as
            // "012340" in a field of 6.
            const double escalado = std::round(l.peso * std::pow(10.0, decimais));
            if (std::fabs(escalado) < 1e15)
                texto = QByteArray::number(static_cast<qint64>(escalado));
        }
        // The sign is taken off before padding so that the fill goes between it and the digits:
        // -1.5 in 6 characters with 2 decimals is "-00150". The sign uses one character of the
        // width.
        const bool negativo = texto.startsWith('-');
        if (negativo)
            texto.remove(0, 1);
        if (texto.size() + (negativo ? 1 : 0) <= largura) {
            if (negativo)
                return '-' + texto.rightJustified(largura - 1, preenchimento);
            return texto.rightJustified(largura, preenchimento);
        }
    }
    // Overload is all nines, with the point where a weight would have it: width 8 and 2 decimals
    // give "99999.99". A weight too long for its field also ends here, such as 1000 in 7
    // characters with 3 decimals.
    QByteArray noves(largura, '9');
    if (comPonto && decimais > 0)
        noves[largura - decimais - 1] = '.';
    return noves;
}

// Moving readings of the repetition modes differ from frame to frame, as a loaded platform's do.
Leitura oscila(Leitura l, int decimais)
{
    // Adds two or one units of the last decimal by the parity of the step: 12.345 goes out as
    // 12.347, then 12.346, and so on. Neighbouring frames therefore never repeat while moving,
    // which is the only sign of motion these formats have.
    if (l.movimento && l.estado == Estado::Normal)
        l.peso += (l.passo % 2 == 0 ? 2 : 1) * std::pow(10.0, -decimais);
    return l;
}

} // namespace

// Splits the brand modes from the generic ones for modos() and the configuration printout.
// modosMarca() spells out the same set again, so a new brand mode must be added to both.
bool modoMarca(Modo m)
{
    return m == Modo::Toledo || m == Modo::Digitron || m == Modo::LibraTek || m == Modo::Lider;
}

QList<Modo> modos()
{
    QList<Modo> lista;
    for (const NomeModo &n : kNomes)
        if (!modoMarca(n.modo))
            lista << n.modo;
    return lista;
}

QList<Modo> modosMarca()
{
    return {Modo::Toledo, Modo::Digitron, Modo::LibraTek, Modo::Lider};
}

QString nomeModo(Modo m)
{
    for (const NomeModo &n : kNomes) {
        if (n.modo == m)
            return QString::fromLatin1(n.nome);
    }
    return {};
}

// Blanks around the name and letter case are ignored, so " SD " finds EstavelDinamico. An unknown
// name gives nullopt.
std::optional<Modo> modoPorNome(const QString &nome)
{
    for (const NomeModo &n : kNomes) {
        if (nome.trimmed().compare(QLatin1String(n.nome), Qt::CaseInsensitive) == 0)
            return n.modo;
    }
    return std::nullopt;
}

// Every field has a fixed width, so a frame's length does not change with weight, motion or state.
// The positions in configuracao() count on that.
QByteArray quadro(Modo modo, const Leitura &l)
{
    switch (modo) {
    case Modo::Continuo:
        // The "4" is a separate string because a hex escape takes every hex digit that follows:
        // "\x024" would be one character, 0x24.
        return "\x02" + QByteArray("4") + (l.movimento ? '8' : '0') + ' ' + campo(l, 6, 2, false, '0') + "000000\r";
    case Modo::EstavelDinamico:
        return QByteArray("S ") + (l.movimento ? 'D' : 'S') + campo(l, 11, 3, true, ' ') + " kg\r\n";
    case Modo::Status: {
        // Overload takes the place of the motion status, so an overloaded scale sends "OL" whether
        // it moves or not.
        const QByteArray estado = l.estado == Estado::Sobrecarga ? "OL" : (l.movimento ? "US" : "ST");
        return estado + ",GS,+" + campo(l, 8, 2, true, '0') + "kg\r\n";
    }
    case Modo::Repeticao:
    case Modo::Prt1:
        return campo(oscila(l, 3), 6, 3, false, '0') + "\r\n";
    case Modo::Sequencia:
        // The modulo keeps the number at four digits: after 9999 comes "0000".
        return QByteArray::number(l.sequencia % 10000).rightJustified(4, '0') + ' ' + campo(l, 6, 3, false, '0')
            + "\r\n";
    case Modo::Colchetes:
        // The U takes one character from the weight, so both forms have ten characters before the
        // line end. An overload or missing reading is sent without the U, even in motion.
        if (l.movimento && l.estado == Estado::Normal)
            return "[U" + campo(l, 7, 2, true, '0') + "]\r\n";
        return '[' + campo(l, 8, 2, true, '0') + "]\r\n";
    case Modo::Toledo:
        return "\x02P" + QByteArray(1, l.movimento ? 'M' : 'E') + ' ' + campo(l, 6, 2, false, '0') + "000000\r";
    case Modo::Digitron:
        return "\x02" + QByteArray(1, l.movimento ? 'I' : 'E') + ' ' + campo(l, 6, 3, false, '0') + "\x03";
    case Modo::LibraTek:
        // The literal is split after the escape because B and A are hex digits and would otherwise
        // be read as part of it.
        return "\x02" "BAL01 " + QByteArray(l.movimento ? "MV" : "ES") + " LIQUIDO: " + campo(l, 7, 3, true, '0') + "\r";
    case Modo::Lider:
        return "\x02" + campo(l, 7, 3, true, '0') + (l.movimento ? 'I' : 'E') + "\x03";
    }
    return {};
}

// The end character and the length come from a sample frame, so they follow quadro() by
// themselves. The field positions are hand-written and count from 1.
Configuracao configuracao(Modo m, Transporte t)
{
    Configuracao c;
    QByteArray exemplo = quadro(m, Leitura{});
    switch (m) {
    case Modo::Continuo:
        // STX is position 1, "4" is 2, the motion status 3, the blank 4, and the weight fills 5 to
        // 10.
        c.posicaoInicioPeso = 5, c.tamanhoPeso = 6, c.casasDecimais = 2;
        c.posicaoEstabilizacao = 3, c.caracterEstavel = QStringLiteral("0"), c.utilizaEstabilizacao = 1;
        c.inicioSerial = QStringLiteral("\x02");
        break;
    case Modo::EstavelDinamico:
        c.posicaoInicioPeso = 4, c.tamanhoPeso = 11, c.casasDecimais = 3;
        c.posicaoEstabilizacao = 3, c.caracterEstavel = QStringLiteral("S"), c.utilizaEstabilizacao = 1;
        break;
    case Modo::Status:
        // "ST,GS,+" takes seven characters, so the weight starts at 8. The first character alone
        // tells stable "ST" from "US" and "OL".
        c.posicaoInicioPeso = 8, c.tamanhoPeso = 8, c.casasDecimais = 2;
        c.posicaoEstabilizacao = 1, c.caracterEstavel = QStringLiteral("S"), c.utilizaEstabilizacao = 1;
        break;
    case Modo::Repeticao:
        c.posicaoInicioPeso = 1, c.tamanhoPeso = 6, c.casasDecimais = 3, c.verificacoes = 3;
        break;
    case Modo::Prt1:
        c.posicaoInicioPeso = 1, c.tamanhoPeso = 6, c.casasDecimais = 3, c.prt1 = true;
        break;
    case Modo::Sequencia:
        c.formaEnvioPeso = 1, c.posicaoIndicadorPesagem = 1, c.tamanhoPeso = 6, c.casasDecimais = 3;
        c.utilizaEstabilizacao = 1, c.verificacoes = 1;
        break;
    case Modo::Colchetes:
        c.protocolo = 2, c.utilizaEstabilizacao = 1, c.verificacoes = 1;
        break;
    case Modo::Toledo:
    case Modo::Digitron:
    case Modo::LibraTek:
    case Modo::Lider:
        // Brand frames are cut whole at their start and end on both transports.
        c.inicioSerial = QStringLiteral("\x02");
        // CR for Toledo and LibraTek, ETX for Digitron and Lider. Returning here skips the
        // transport split below.
        c.fimSerial = QString(QLatin1Char(exemplo.back()));
        return c;
    }
    const char fim = exemplo.isEmpty() ? '\n' : exemplo.back();
    if (t == Transporte::Serial) {
        c.fimSerial = QString(QLatin1Char(fim));
    } else {
        // A Continuo frame is 17 bytes ending in CR, so the start code is 13 and the packet length
        // 16. STX is still position 1 of the packet, which keeps the weight at 5.
        c.inicioSerial.clear();
        c.caracterInicio = static_cast<unsigned char>(fim);
        c.tamanhoBuffer = static_cast<qint16>(exemplo.size() - 1);
    }
    return c;
}

ItemBalanca itemBalanca(Modo m, Transporte t)
{
    ItemBalanca item;
    auto col = [&item](const char *nome, const QVariant &v) { item.colunas.append({QString::fromLatin1(nome), v}); };
    switch (m) {
    case Modo::Toledo:
        item.modelo = QStringLiteral("TOLEDO");
        col("INICIO_STRING", 2), col("FIM_STRING", 13), col("CARACTER_ESTAB", QStringLiteral("E"));
        col("CARACTER_ZERADA", QStringLiteral("M")), col("NUMERO_DECIMAIS", 2);
        break;
    case Modo::Digitron:
        item.modelo = QStringLiteral("DIGITRON");
        col("INICIO_STRING", 2), col("FIM_STRING", 3), col("CARACTER_ESTAB", QStringLiteral("E"));
        // These match the frame counted from 1: STX, status at 2, blank, then six weight digits
        // from 4.
        col("POSICOES_ESTAB", 2), col("POSICOES_PESO", 4), col("TAMANHO_STRING", 6), col("NUMERO_DECIMAIS", 3);
        break;
    case Modo::LibraTek:
        item.modelo = QStringLiteral("LIBRATEK");
        col("INICIO_STRING", 2), col("FIM_STRING", 13), col("CARACTER_ESTAB", QStringLiteral("E"));
        break;
    case Modo::Lider:
        item.modelo = QStringLiteral("LIDER");
        col("INICIO_STRING", 2), col("FIM_STRING", 3), col("CARACTER_ZERADA", QStringLiteral("I"));
        break;
    default: {
        item.modelo = QStringLiteral("GENERICA");
        item.rotina = QStringLiteral("G");
        const Configuracao c = configuracao(m, t);
        // Codes are 0 where there is no character. Continuo gives start 2 and stop 13 on a serial
        // port, but start 13 and stop 0 on a socket.
        const int inicio = t == Transporte::Serial ? (c.inicioSerial.isEmpty() ? 0 : c.inicioSerial.at(0).unicode()) : c.caracterInicio;
        const int fim = t == Transporte::Serial ? (c.fimSerial.isEmpty() ? 0 : c.fimSerial.at(0).unicode()) : 0;
        col("INICIO_STRING", inicio), col("FIM_STRING", fim), col("TAMANHO_BUFFER", c.tamanhoBuffer);
        col("POSICOES_PESO", c.posicaoInicioPeso), col("TAMANHO_STRING", c.tamanhoPeso), col("NUMERO_DECIMAIS", c.casasDecimais);
        col("POSICOES_ESTAB", c.posicaoEstabilizacao), col("CARACTER_ESTAB", c.caracterEstavel);
        col("UTILIZA_ESTABILIZACAO_BALANCA", c.utilizaEstabilizacao), col("QUANTIDADE_VERIFICACAO_PESO", c.verificacoes);
        // Returns early because the code after the switch sets routine "T", which is for the brand
        // models.
        return item;
    }
    }
    item.rotina = QStringLiteral("T");
    return item;
}

void configura(TBalanca &b, Modo m, Transporte t)
{
    // Copies the parser settings only. The serial start and stop texts are not passed on, so
    // whoever splits the packets must take them from configuracao().
    const Configuracao c = configuracao(m, t);
    b.FPosicaoCaracterEstabilizacao = c.posicaoEstabilizacao;
    b.FCaracterPesoEstavel = c.caracterEstavel;
    b.FPosicaoInicioPeso = c.posicaoInicioPeso;
    b.FTamanhoPeso = c.tamanhoPeso;
    b.FCasasDecimaisPeso = c.casasDecimais;
    b.FUtilizaEstabilizacaoBalanca = c.utilizaEstabilizacao;
    b.FQuantidadeVerificacoesPeso = c.verificacoes;
    b.FUtilizaProtocoloPrt1 = c.prt1;
    b.FTamanhoBuffer = c.tamanhoBuffer;
    b.FCaracterInicioString = c.caracterInicio;
    b.FFormaEnvioPeso = c.formaEnvioPeso;
    b.FPosicaoInicioIndicadorPesagem = c.posicaoIndicadorPesagem;
    b.FProtocoloCapturaPeso = c.protocolo;
}

BalancaVirtual::BalancaVirtual(Modo modo, QObject *parent)
    : QObject(parent), m_modo(modo), m_timer(new QTimer(this))
{
    connect(m_timer, &QTimer::timeout, this, [this] { enviaQuadro(); });
}

BalancaVirtual::~BalancaVirtual()
{
    // The pty descriptors are plain integers with no Qt owner, so they must be closed here.
    fecha();
}

void BalancaVirtual::setPeso(double kg)
{
    // Only a step from zero to a load counts as a new weighing: 0 to 5 raises the number, 5 to 7
    // keeps it. The counter starts at 1, so the first load is sent as "0002".
    if (m_leitura.peso == 0 && kg != 0)
        novaSequencia();
    m_leitura.peso = kg;
}

void BalancaVirtual::setTaxa(int quadrosPorSegundo)
{
    m_taxa = std::clamp(quadrosPorSegundo, 0, 1000);
    if (m_taxa == 0) {
        m_timer->stop();
        return;
    }
    // The interval is whole milliseconds, so 30 frames a second gives 33 ms. The clamp to 1000
    // keeps it at 1 ms or more.
    m_timer->start(1000 / m_taxa);
}

QString BalancaVirtual::abrePty()
{
    fecha();
    struct termios raw {};
    // Raw mode stops the terminal from turning CR into LF and from echoing, either of which would
    // spoil the frames.
    cfmakeraw(&raw);
    cfsetispeed(&raw, B9600);
    cfsetospeed(&raw, B9600);
    char nome[256] = {};
    // The slave end is held open here as well, so the pseudo-terminal outlasts a station that
    // closes the path and opens it again.
    if (::openpty(&m_master, &m_slave, nome, &raw, nullptr) != 0) {
        m_erro = QString::fromLocal8Bit(std::strerror(errno));
        m_master = m_slave = -1;
        return {};
    }
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    // Nobody reading must not block the scale: frames that do not fit are dropped, as on a line.
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    return QString::fromLocal8Bit(nome);
}

quint16 BalancaVirtual::abreTcp(quint16 porta)
{
    fecha();
    m_servidor = new QTcpServer(this);
    connect(m_servidor, &QTcpServer::newConnection, this, &BalancaVirtual::novoCliente);
    if (!m_servidor->listen(QHostAddress::LocalHost, porta)) {
        m_erro = m_servidor->errorString();
        delete m_servidor;
        m_servidor = nullptr;
        return 0;
    }
    return m_servidor->serverPort();
}

void BalancaVirtual::novoCliente()
{
    // One signal may stand for several waiting connections, hence the loop. The server is tested
    // on each pass because a slot on clienteConectado() may call fecha(), which clears it.
    while (m_servidor && m_servidor->hasPendingConnections()) {
        QTcpSocket *s = m_servidor->nextPendingConnection();
        m_clientes << s;
        // A socket that disconnects deletes itself, and its QPointer turns null. The null entries
        // stay in the list until fecha(), so each loop over the list tests for them.
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        emit clienteConectado();
    }
}

void BalancaVirtual::fecha()
{
    // May be called repeatedly and with nothing open. The timer is left running: its frames then
    // reach nobody, but the step counter still advances.
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
    m_master = m_slave = -1;
    for (const QPointer<QTcpSocket> &s : std::as_const(m_clientes)) {
        if (s) {
            s->abort();
            s->deleteLater();
        }
    }
    m_clientes.clear();
    if (m_servidor) {
        m_servidor->close();
        // Deletion is deferred because this can run inside the server's own newConnection signal.
        // The pointer is cleared at once so that abreTcp() can make a new server.
        m_servidor->deleteLater();
        m_servidor = nullptr;
    }
}

bool BalancaVirtual::aberta() const
{
    return m_master >= 0 || (m_servidor && m_servidor->isListening());
}

int BalancaVirtual::clientes() const
{
    int n = 0;
    for (const QPointer<QTcpSocket> &s : m_clientes)
        n += (s && s->state() == QAbstractSocket::ConnectedState) ? 1 : 0;
    return n;
}

int BalancaVirtual::enviaQuadro()
{
    // The frame is built before the step advances, so quadroAtual() shows exactly what the next
    // send will carry.
    const QByteArray bytes = quadroAtual();
    ++m_leitura.passo;
    int enviados = 0;
    if (m_master >= 0) {
        qsizetype feito = 0;
        while (feito < bytes.size()) {
            // The master does not block, so a full buffer ends the loop and drops the rest of the
            // frame. A frame cut short this way is not counted as sent.
            const ssize_t n = ::write(m_master, bytes.constData() + feito, static_cast<size_t>(bytes.size() - feito));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            feito += n;
        }
        enviados += feito == bytes.size() ? 1 : 0;
    }
    for (const QPointer<QTcpSocket> &s : std::as_const(m_clientes)) {
        // Qt queues the bytes, so this counts connections that accepted the frame, not ones that
        // have read it.
        if (s && s->state() == QAbstractSocket::ConnectedState && s->write(bytes) == bytes.size())
            ++enviados;
    }
    return enviados;
}

} // namespace fl::scale
