#pragma once

// A virtual industrial scale: it sends the frames of one scale protocol over and over, with a
// weight, motion and state that can be changed while it runs, on a pseudo-terminal (the
// station opens its slave path as a serial port) or on a TCP port of 127.0.0.1.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPair>
#include <QString>
#include <QVariant>

#include <optional>

class QSocketNotifier;
class QTcpServer;
class QTcpSocket;
class QTimer;
class TBalanca;

namespace fl::scale {

// The frame formats the generic parser reads.
enum class Modo {
    Continuo,        // STX, status A, status B ('0' stable, '8' moving), blank, weight 6, tare 6, CR
    EstavelDinamico, // "S S     12.345 kg" CR LF ('S' stable, 'D' moving)
    Status,          // "ST,GS,+00012.34kg" CR LF ("ST" stable, "US" moving)
    Repeticao,       // "012345" CR LF: stability from repeated equal readings
    Prt1,            // as Repeticao; every accepted reading counts as stable
    Sequencia,       // "0017 012500" CR LF: weighing sequence number, then the weight
    Colchetes,       // "[00012.34]" stable, "[U0012.34]" moving, CR LF; confirmation by repetition
    // Frames of the named brands, read by the station's brand routines (not the generic parser):
    Toledo,          // STX 'P', 'E' stable / 'M' moving, blank, weight 6 (2 decimals), tare 6, CR
    Digitron,        // STX, 'E' stable / 'I' moving, blank, weight 6 digits (3 decimals), ETX
    LibraTek,        // STX, 25 characters ("BAL01 ES LIQUIDO: 012.345", status "ES"/"MV"), CR
    Lider,           // STX, weight "012.345", status 'E' stable / 'I' moving, ETX
};

enum class Estado { Normal, Sobrecarga, SemLeitura };
enum class Transporte { Serial, Socket };

// Every mode the generic parser reads, and its command-line name ("continuo", "sd", "status",
// "repeticao", "prt1", "sequencia", "colchetes"); the brand modes ("toledo", "digitron",
// "libratek", "lider").
QList<Modo> modos();
QList<Modo> modosMarca();
bool modoMarca(Modo m);
QString nomeModo(Modo m);
std::optional<Modo> modoPorNome(const QString &nome);

// The scale configuration that reads a mode: the parser settings and, for a serial port, the
// packet splitter's start and stop texts (the packet keeps them). On a socket the parser
// assembles packets itself: its start character is the frame's last character (the previous
// frame's end) and a packet is the frame less that character, so positions are the same.
struct Configuracao {
    qint16 posicaoInicioPeso = 0;
    qint16 tamanhoPeso = 0;
    qint16 casasDecimais = 0;
    qint16 posicaoEstabilizacao = 0;
    QString caracterEstavel;
    qint16 utilizaEstabilizacao = 0;
    qint16 verificacoes = 0;
    bool prt1 = false;
    qint16 formaEnvioPeso = 0;
    qint16 posicaoIndicadorPesagem = 0;
    qint16 protocolo = 0;
    qint32 caracterInicio = 0;   // socket: start character code
    qint16 tamanhoBuffer = 0;    // socket: packet length
    QString inicioSerial;        // serial: splitter start text ("" = none)
    QString fimSerial;           // serial: splitter stop text
};
Configuracao configuracao(Modo m, Transporte t);

// What a workstation's scale item holds to read a mode: the scale model (TARVO_PCP.BALANCA: its
// name and routine, 'G' for the generic parser) and the item's columns
// (TARVO_PCP.PARAMETRO_BALANCA_ITEM) in the order given. The brand routines see whole frames on
// both transports; the generic parser assembles socket packets itself (see above).
struct ItemBalanca {
    QString modelo;
    QString rotina;
    QList<QPair<QString, QVariant>> colunas;
};
ItemBalanca itemBalanca(Modo m, Transporte t);
void configura(TBalanca &balanca, Modo m, Transporte t);

// One frame of `modo` for the given state.
struct Leitura {
    double peso = 0;
    bool movimento = false;
    Estado estado = Estado::Normal;
    int sequencia = 1;
    int passo = 0; // frame counter: moving readings wobble with it in the repetition modes
};
QByteArray quadro(Modo modo, const Leitura &leitura);

class BalancaVirtual : public QObject {
    Q_OBJECT
public:
    explicit BalancaVirtual(Modo modo, QObject *parent = nullptr);
    ~BalancaVirtual() override;

    Modo modo() const { return m_modo; }
    void setModo(Modo m) { m_modo = m; }
    double peso() const { return m_leitura.peso; }
    // A new weight; in sequence mode a weight put on an unloaded scale starts a new weighing.
    void setPeso(double kg);
    void setMovimento(bool emMovimento) { m_leitura.movimento = emMovimento; }
    bool movimento() const { return m_leitura.movimento; }
    void setEstado(Estado e) { m_leitura.estado = e; }
    Estado estado() const { return m_leitura.estado; }
    void novaSequencia() { ++m_leitura.sequencia; }

    // Frames a second sent by the timer; 0 stops it (frames are then sent by enviaQuadro).
    void setTaxa(int quadrosPorSegundo);
    int taxa() const { return m_taxa; }

    // Opens a pseudo-terminal; returns its slave path ("" on failure, errorString()).
    QString abrePty();
    // Listens on 127.0.0.1 (port 0: any free one); returns the port, 0 on failure.
    quint16 abreTcp(quint16 porta);
    // The scale disappears: the pty is closed (the port sees a hang-up) or the server and every
    // connection are closed.
    void fecha();
    bool aberta() const;
    QString errorString() const { return m_erro; }
    int clientes() const;

    // Sends one frame now; the number of receivers it went to.
    int enviaQuadro();
    QByteArray quadroAtual() const { return quadro(m_modo, m_leitura); }

signals:
    void clienteConectado();

private:
    void novoCliente();

    Modo m_modo;
    Leitura m_leitura;
    int m_taxa = 0;
    QTimer *m_timer;
    int m_master = -1;
    int m_slave = -1;
    QTcpServer *m_servidor = nullptr;
    QList<QPointer<QTcpSocket>> m_clientes;
    QString m_erro;
};

} // namespace fl::scale
