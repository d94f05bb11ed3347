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
constexpr NomeModo kNomes[] = {
    {Modo::Continuo, "continuo"}, {Modo::EstavelDinamico, "sd"},   {Modo::Status, "status"},
    {Modo::Repeticao, "repeticao"}, {Modo::Prt1, "prt1"},          {Modo::Sequencia, "sequencia"},
    {Modo::Colchetes, "colchetes"},
};

// The weight field: `largura` characters, `decimais` implied (sem ponto) or written with a dot
// (com ponto), right-aligned with `preenchimento`. A weight that does not fit is an overload.
QByteArray campo(const Leitura &l, int largura, int decimais, bool comPonto, char preenchimento)
{
    if (l.estado == Estado::SemLeitura)
        return QByteArray(largura, '-');
    QByteArray texto;
    if (l.estado == Estado::Normal && std::isfinite(l.peso)) {
        if (comPonto) {
            texto = QByteArray::number(l.peso, 'f', decimais);
        } else {
            const double escalado = std::round(l.peso * std::pow(10.0, decimais));
            if (std::fabs(escalado) < 1e15)
                texto = QByteArray::number(static_cast<qint64>(escalado));
        }
        const bool negativo = texto.startsWith('-');
        if (negativo)
            texto.remove(0, 1);
        if (texto.size() + (negativo ? 1 : 0) <= largura) {
            if (negativo)
                return '-' + texto.rightJustified(largura - 1, preenchimento);
            return texto.rightJustified(largura, preenchimento);
        }
    }
    QByteArray noves(largura, '9');
    if (comPonto && decimais > 0)
        noves[largura - decimais - 1] = '.';
    return noves;
}

// Moving readings of the repetition modes differ from frame to frame, as a loaded platform's do.
Leitura oscila(Leitura l, int decimais)
{
    if (l.movimento && l.estado == Estado::Normal)
        l.peso += (l.passo % 2 == 0 ? 2 : 1) * std::pow(10.0, -decimais);
    return l;
}

} // namespace

QList<Modo> modos()
{
    QList<Modo> lista;
    for (const NomeModo &n : kNomes)
        lista << n.modo;
    return lista;
}

QString nomeModo(Modo m)
{
    for (const NomeModo &n : kNomes) {
        if (n.modo == m)
            return QString::fromLatin1(n.nome);
    }
    return {};
}

std::optional<Modo> modoPorNome(const QString &nome)
{
    for (const NomeModo &n : kNomes) {
        if (nome.trimmed().compare(QLatin1String(n.nome), Qt::CaseInsensitive) == 0)
            return n.modo;
    }
    return std::nullopt;
}

QByteArray quadro(Modo modo, const Leitura &l)
{
    switch (modo) {
    case Modo::Continuo:
        return "\x02" + QByteArray("4") + (l.movimento ? '8' : '0') + ' ' + campo(l, 6, 2, false, '0') + "000000\r";
    case Modo::EstavelDinamico:
        return QByteArray("S ") + (l.movimento ? 'D' : 'S') + campo(l, 11, 3, true, ' ') + " kg\r\n";
    case Modo::Status: {
        const QByteArray estado = l.estado == Estado::Sobrecarga ? "OL" : (l.movimento ? "US" : "ST");
        return estado + ",GS,+" + campo(l, 8, 2, true, '0') + "kg\r\n";
    }
    case Modo::Repeticao:
    case Modo::Prt1:
        return campo(oscila(l, 3), 6, 3, false, '0') + "\r\n";
    case Modo::Sequencia:
        return QByteArray::number(l.sequencia % 10000).rightJustified(4, '0') + ' ' + campo(l, 6, 3, false, '0')
            + "\r\n";
    case Modo::Colchetes:
        if (l.movimento && l.estado == Estado::Normal)
            return "[U" + campo(l, 7, 2, true, '0') + "]\r\n";
        return '[' + campo(l, 8, 2, true, '0') + "]\r\n";
    }
    return {};
}

Configuracao configuracao(Modo m, Transporte t)
{
    Configuracao c;
    QByteArray exemplo = quadro(m, Leitura{});
    switch (m) {
    case Modo::Continuo:
        c.posicaoInicioPeso = 5, c.tamanhoPeso = 6, c.casasDecimais = 2;
        c.posicaoEstabilizacao = 3, c.caracterEstavel = QStringLiteral("0"), c.utilizaEstabilizacao = 1;
        c.inicioSerial = QStringLiteral("\x02");
        break;
    case Modo::EstavelDinamico:
        c.posicaoInicioPeso = 4, c.tamanhoPeso = 11, c.casasDecimais = 3;
        c.posicaoEstabilizacao = 3, c.caracterEstavel = QStringLiteral("S"), c.utilizaEstabilizacao = 1;
        break;
    case Modo::Status:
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
    }
    const char fim = exemplo.isEmpty() ? '\n' : exemplo.back();
    if (t == Transporte::Serial) {
        c.fimSerial = QString(QLatin1Char(fim));
    } else {
        c.inicioSerial.clear();
        c.caracterInicio = static_cast<unsigned char>(fim);
        c.tamanhoBuffer = static_cast<qint16>(exemplo.size() - 1);
    }
    return c;
}

void configura(TBalanca &b, Modo m, Transporte t)
{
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
    fecha();
}

void BalancaVirtual::setPeso(double kg)
{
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
    m_timer->start(1000 / m_taxa);
}

QString BalancaVirtual::abrePty()
{
    fecha();
    struct termios raw {};
    cfmakeraw(&raw);
    cfsetispeed(&raw, B9600);
    cfsetospeed(&raw, B9600);
    char nome[256] = {};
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
    while (m_servidor && m_servidor->hasPendingConnections()) {
        QTcpSocket *s = m_servidor->nextPendingConnection();
        m_clientes << s;
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        emit clienteConectado();
    }
}

void BalancaVirtual::fecha()
{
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
    const QByteArray bytes = quadroAtual();
    ++m_leitura.passo;
    int enviados = 0;
    if (m_master >= 0) {
        qsizetype feito = 0;
        while (feito < bytes.size()) {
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
        if (s && s->state() == QAbstractSocket::ConnectedState && s->write(bytes) == bytes.size())
            ++enviados;
    }
    return enviados;
}

} // namespace fl::scale
