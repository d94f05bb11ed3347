// TF_ImpressaoEtiquetas: the scale. Ports and sockets, the dispatch of each reading to the
// routine of the scale's brand (rules in station/rules: CapturaPeso, LeituraMarcas), the
// confirmation of a weighing, the scale switch and the weight file, and the scale that
// disappears and comes back.
//
// A packet handler never opens a window nor waits: the settle time is a single-shot timer, and
// the confirmation (which records the box and may ask the operator) runs after the handler
// returned, once per armed weighing.
#include "station/U_ImpressaoEtiquetas.h"

#include "common/routines/Rotinas.h"
#include "devices/Rotinas.h"
#include "devices/U_RotinaBalanca.h"
#include "platform/devices/ClientSocket.h"
#include "platform/devices/DeviceWarnings.h"
#include "platform/devices/PacketSplitter.h"
#include "platform/devices/SerialPort.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Messages.h"
#include "station/Lampada.h"
#include "station/ListaDados.h"
#include "station/U_ImpressaoEtiquetasLogin.h"
#include "station/rules/LeituraMarcas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>

using fl::station::DadosImpressaoEtiquetas;

namespace {

// Turns a configured character code into a delimiter: 2 gives a string holding just that control
// character, while 0 or a negative code gives an empty string.
QString caractere(qint32 codigo)
{
    return codigo > 0 ? QString(QChar(codigo)) : QString();
}

// While it lives, the device routines' warnings are dropped (quiet retries of a lost scale).
class AvisosSilenciados {
public:
    // Installing a handler returns the one before it, which the destructor puts back, also when an
    // exception leaves the scope.
    AvisosSilenciados() : m_anterior(fl::devices::setWarningHandler([](const QString &) {})) {}
    ~AvisosSilenciados() { fl::devices::setWarningHandler(m_anterior); }

private:
    fl::devices::WarningHandler m_anterior;
};

} // namespace

bool TF_ImpressaoEtiquetas::pesoPadraoMarcado() const
{
    return CheckBox5->isChecked();
}

bool TF_ImpressaoEtiquetas::pesagemAutomaticaMarcada() const
{
    return CheckBox2->isChecked();
}

// The product's own limit wins, including a limit of 0; only a null field falls back to
// limite_peso.
double TF_ImpressaoEtiquetas::limitePesoProduto() const
{
    const QVariant v = valor(Q_DetalhesProduto, QStringLiteral("LIMITE_PESO"));
    return v.isNull() ? limite_peso : v.toDouble();
}

QString TF_ImpressaoEtiquetas::modeloBalanca() const
{
    // despachaLeitura compares the model exactly, so " Toledo " has to become "TOLEDO" first.
    return valor(qryBalanca, QStringLiteral("NOME_MODELO_BALANCA")).toString().trimmed().toUpper();
}

// --- ports -------------------------------------------------------------------------------------

// The workstation's scales of `empresa`: the scale list and combo, the configuration, the packet
// start and stop strings, the reader and the scale's port (start-up, and a line of another company).
void TF_ImpressaoEtiquetas::carregaBalancas(const QVariant &empresa)
{
    TF_ImpressaoEtiquetasLogin *lg = m_login;
    nomeTerminal = NomeTerminal();
    // Kept for trocaEmpresaBalancas, which compares it with the company of the new line.
    m_empresaBalancas = empresa;
    abreBalancas(nomeTerminal, empresa);
    // Without a scale production is blocked, but loading goes on: the reader may still be opened,
    // while the scale's port is not.
    if (qryBalanca.eof()) {
        fl::ui::warning(this, QStringLiteral("ATENÇÃO! Não existem balanças parametrizadas. Por favor verifique."));
        B_Producao->setEnabled(false);
    } else {
        B_Producao->setEnabled(true);
    }
    fl::station::preencheCombo(cmbBalanca, qryBalanca, QStringLiteral("ID_PARAMETRO_BALANCA_ITEM"), QStringLiteral("DESCRICAO_BALANCA"),
                               valor(qryBalanca, QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")));
    AjustaComboBalanca();

    parametroPeriferico = CarregaParametroBalanca(empresa.toInt(), nomeTerminal, valor(qryBalanca, QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")).toInt());
    // A code of 0 means no delimiter and becomes an empty string, not a string holding a null
    // character.
    ComDataPacketBalanca->setStartString(parametroPeriferico.CaracterInicio ? QString(QChar(parametroPeriferico.CaracterInicio)) : QString());
    ComDataPacketBalanca->setStopString(parametroPeriferico.CaracterFim ? QString(QChar(parametroPeriferico.CaracterFim)) : QString());
    if (parametroPeriferico.TerminalSemPortaSerial) {
        b_Liga->hide();
        // parametrizado also decides whether ConfirmaPesagem turns the scale switch on again, and
        // it is handed to the brand routines.
        parametrizado = false;
    } else {
        AbreLeitorEstacao();
        // The switch is offered only where the weights come from a file.
        b_Liga->setVisible(lg && !lg->arquivo_balanca.isEmpty());
        parametrizado = true;
        if (!qryBalanca.eof())
            cmbBalancaClick(); // configures the parser and opens the scale's port or socket
    }
}

// A line of another company than the loaded scales': those ports are closed and freed and the
// company's own scales are loaded as at start-up. Returns whether it reloaded.
bool TF_ImpressaoEtiquetas::trocaEmpresaBalancas(const QVariant &empresa)
{
    // Compared as text, so the number 1 and the string "1" are the same company. An invalid value
    // means nothing was loaded yet and leads to a load.
    if (m_empresaBalancas.isValid() && m_empresaBalancas.toString() == empresa.toString())
        return false;
    // Detached first, because fechaBalancas deletes the port the packet splitter may be attached
    // to.
    ComDataPacketBalanca->setPort(nullptr);
    fechaBalancas();
    // The listed ports are named ComPortBalanca0, ComPortBalanca1 and so on, so the exact name
    // finds the screen's own port.
    if (!ComPortBalanca) // it was one of the freed ports: back to the screen's own port
        ComPortBalanca = findChild<fl::devices::SerialPort *>(QStringLiteral("ComPortBalanca"), Qt::FindDirectChildrenOnly);
    // Closed here because carregaBalancas opens the reader again with the new company's
    // parameters, if it has a serial one.
    FechaPortaComunicacao(ComPortLeitor);
    cmbBalanca->clear();
    carregaBalancas(empresa);
    return true;
}

void TF_ImpressaoEtiquetas::CriaListaBalancas()
{
    // Built once and reused at each change of scale; fechaBalancas empties the list, which lets it
    // be built again.
    if (!FListaDeBalanca.isEmpty())
        return;
    const QVariant empresa = m_login ? m_login->linha(QStringLiteral("CODIGO_EMPRESA")) : EmpresaAtual();
    abreListaBalancas(nomeTerminal, empresa);
    // Each row adds exactly one entry, network scales included, because AbrePortaBalanca picks the
    // port by its INDICE. With serial, network and serial rows, INDICE 2 finds the second serial
    // port; leaving out the socket would shift it.
    for (Q_ListaBalanca.first(); !Q_ListaBalanca.eof(); Q_ListaBalanca.next()) {
        const int item = static_cast<int>(Q_ListaBalanca.field(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")).asInteger());
        const TParametrizacaoPeriferico p = CarregaParametroBalanca(empresa.toInt(), nomeTerminal, item);
        QObject *porta = nullptr;
        if (p.balancaComunicacao == QLatin1String("I")) {
            porta = new fl::devices::ClientSocket(this);
        } else {
            auto *serial = new fl::devices::SerialPort(this);
            connect(serial, &fl::devices::SerialPort::deviceLost, this,
                    fl::ui::guarded(this, [this, serial](const QString &m) {
                        // The loss of a listed port that is not in use is no concern of the
                        // current weighing.
                        if (serial == ComPortBalanca)
                            balancaPerdida(m);
                    }));
            porta = serial;
        }
        porta->setObjectName(QStringLiteral("ComPortBalanca%1").arg(FListaDeBalanca.size()));
        FListaDeBalanca.append(porta);
    }
    Q_ListaBalanca.first();
}

void TF_ImpressaoEtiquetas::AbrePortaBalanca(const TParametrizacaoPeriferico &parametro)
{
    if (parametro.balancaComunicacao == QLatin1String("I")) {
        if (ssClientBalanca->isActive())
            return;
        // The serial port is closed before the socket opens, so readings come from one scale at a
        // time; the serial branch below does the reverse.
        FechaPortaComunicacao(ComPortBalanca);
        SocketDataPacketBalanca->setStartString(caractere(parametro.CaracterInicio));
        SocketDataPacketBalanca->setStopString(caractere(parametro.CaracterFim));
        // Drops the beginning of a frame that the former connection may have left, which would
        // otherwise be joined to the first new bytes.
        SocketDataPacketBalanca->reset();
        AbrePortaComunicacao(ssClientBalanca, parametro);
        VerificaConexaoSocket(ssClientBalanca);
        return;
    }
    FechaPortaComunicacao(ssClientBalanca);
    const int indice = valor(qryBalanca, QStringLiteral("INDICE")).toInt();
    // An index out of range, or one that points to a socket, leaves ComPortBalanca on the port it
    // had.
    if (indice >= 0 && indice < FListaDeBalanca.size())
        if (auto *serial = qobject_cast<fl::devices::SerialPort *>(FListaDeBalanca.at(indice)))
            ComPortBalanca = serial;
    ComDataPacketBalanca->setPort(ComPortBalanca);
    ComDataPacketBalanca->setIncludeStrings(true);
    ComDataPacketBalanca->setStartString(caractere(parametro.CaracterInicio));
    ComDataPacketBalanca->setStopString(caractere(parametro.CaracterFim));
    // Closed even when it is the same port, so that it is opened again with the parameters of the
    // scale just chosen.
    if (ComPortBalanca->isOpen())
        ComPortBalanca->close();
    AbrePortaComunicacao(ComPortBalanca, parametro);
    // The detection needs an open port, so it is skipped when the opening failed.
    if (ComPortBalanca->isOpen())
        DetectaPortaBalanca(parametro, ComPortBalanca);
}

void TF_ImpressaoEtiquetas::AbreLeitorEstacao()
{
    // Other reader types have no serial port to open here.
    if (parametroPeriferico.TipoLeitor == QLatin1String("S"))
        AbrePortaLeitor(ComPortLeitor, *DataPacketLeitor, parametroPeriferico);
}

// This method hides the free function of the same name, hence the leading :: in the call.
void TF_ImpressaoEtiquetas::ConfiguraRotinaGenerica()
{
    ::ConfiguraRotinaGenerica(*objBalanca, parametroPeriferico);
}

void TF_ImpressaoEtiquetas::AjustaComboBalanca()
{
    if (parametroPeriferico.TerminalSemPortaSerial) {
        cmbBalanca->hide();
        lblBalanca->hide();
        return;
    }
    cmbBalanca->show();
    lblBalanca->show();
    // A single scale leaves nothing to choose, so the combo is greyed and locked. An empty list
    // does not count as a single scale.
    const bool umaSo = cmbBalanca->count() == 1;
    cmbBalanca->setEnabled(!umaSo);
    setCinza(cmbBalanca, umaSo);
}

void TF_ImpressaoEtiquetas::cmbBalancaClick()
{
    // The packet handler is detached while the scale changes.
    const QSignalBlocker semPacotes(ComDataPacketBalanca);
    // Both blockers last until the function returns, early returns included.
    const QSignalBlocker semSocket(ssClientBalanca);
    const QVariant item = fl::station::chaveAtual(cmbBalanca);
    // The row has to follow the combo, because INDICE and the model name are later read from the
    // current row of qryBalanca. A null key leaves the row where it is.
    if (!item.isNull())
        for (qryBalanca.first(); !qryBalanca.eof(); qryBalanca.next())
            if (qryBalanca.field(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")).asString() == item.toString())
                break;
    const QVariant empresa = m_login ? m_login->linha(QStringLiteral("CODIGO_EMPRESA")) : EmpresaAtual();
    if (nomeTerminal.isEmpty())
        nomeTerminal = NomeTerminal();
    parametroPeriferico = CarregaParametroBalanca(empresa.toInt(), nomeTerminal, item.toInt());
    if (parametroPeriferico.TerminalSemPortaSerial)
        return;
    // Set up before the port opens, so that the first packet already meets the parser settings of
    // this scale.
    if (parametroPeriferico.TipoRotinaBalanca == QLatin1String("G"))
        ConfiguraRotinaGenerica();
    // Must come before AbrePortaBalanca, which takes the serial port from this list.
    CriaListaBalancas();
    AbrePortaBalanca(parametroPeriferico);
    lblAvisoBalanca->hide();
    // With this protocol and an Edit2 that is filled in, outside standard-weight mode, the prompt
    // is shown. Otherwise the display returns to zero and confirmation is switched off, so a
    // weight from the former scale cannot be confirmed under the new one.
    if (parametroPeriferico.protocoloBalancaPrix == 1 && !pesoPadraoMarcado() && !Edit2->text().trimmed().isEmpty()) {
        mostraPromptPrix();
    } else {
        lblPesoBruto->setText(QStringLiteral("0.00"));
        BitBtn3->setEnabled(false);
        LedConfirma->setLigado(false);
    }
    ConfiguraPesoPadrao(false);
}

// Discards what is waiting in the port, the socket, the parser, the socket's splitter and the
// settle queue. A leftover in one of them would be dispatched later as if it were a fresh weight.
void TF_ImpressaoEtiquetas::limpaBufferBalanca()
{
    if (ComPortBalanca && ComPortBalanca->isOpen())
        ComPortBalanca->clearBuffers();
    // Read only to empty the socket; the text is dropped.
    if (ssClientBalanca->isActive())
        ssClientBalanca->receiveText();
    objBalanca->FStringSerial.clear();
    SocketDataPacketBalanca->reset();
    m_pacotesEspera.clear();
}

void TF_ImpressaoEtiquetas::fechaBalancas()
{
    // ComPortBalanca may point to an entry of this list, so it is set to null before that entry is
    // deleted. The null is also how trocaEmpresaBalancas learns that it must go back to the
    // screen's own port.
    for (QObject *porta : std::as_const(FListaDeBalanca)) {
        if (auto *serial = qobject_cast<fl::devices::SerialPort *>(porta); serial && serial->isOpen())
            serial->close();
        if (auto *socket = qobject_cast<fl::devices::ClientSocket *>(porta))
            socket->close();
        if (porta == ComPortBalanca)
            ComPortBalanca = nullptr;
        delete porta;
    }
    FListaDeBalanca.clear();
    // A pointer that survived the loop is the screen's own port, which is closed but not deleted.
    if (ComPortBalanca && ComPortBalanca->isOpen())
        ComPortBalanca->close();
    ssClientBalanca->close();
}

// --- the scale that disappears ----------------------------------------------------------------

void TF_ImpressaoEtiquetas::balancaPerdida(const QString &motivo)
{
    Q_UNUSED(motivo);
    // No weight may be confirmed while the scale is silent, as the one on display may no longer be
    // true.
    LedConfirma->setLigado(false);
    BitBtn3->setEnabled(false);
    StatusBalanca->setLigado(false);
    lblAvisoBalanca->setText(QStringLiteral("Balança sem comunicação. Verifique o cabo e a balança; a estação tenta reconectar."));
    lblAvisoBalanca->show();
    // Readings from before the loss are dropped, so they are not joined to those that follow the
    // reconnection.
    m_pacotesEspera.clear();
    objBalanca->FStringSerial.clear();
    // The loss can be reported several times in a row; starting a running timer again would push
    // the next attempt back each time.
    if (!TimerReconexaoBalanca->isActive())
        TimerReconexaoBalanca->start();
}

// Makes one attempt and returns whether the scale is connected. The warning text stays on screen
// meanwhile, and the warnings of the device routines are silenced until the function returns.
bool TF_ImpressaoEtiquetas::tentaReconectarBalanca()
{
    AvisosSilenciados silencio;
    const TParametrizacaoPeriferico &p = parametroPeriferico;
    bool voltou = false;
    if (p.balancaComunicacao == QLatin1String("I")) {
        // An attempt still in progress is left alone. Connecting a socket can take longer than
        // this call, so its success may be seen only by a later attempt.
        if (!ssClientBalanca->isActive() && ssClientBalanca->isIdle()) {
            ssClientBalanca->setHost(p.balancaIP);
            ssClientBalanca->setPort(p.balancaPortaTcp());
            ssClientBalanca->open();
        }
        voltou = ssClientBalanca->isActive();
    } else if (ComPortBalanca) {
        // A port that lost its device can still be marked as open, so it is closed before each new
        // opening.
        if (ComPortBalanca->isOpen())
            ComPortBalanca->close();
        voltou = AbrePortaComunicacao(ComPortBalanca, p) && ComPortBalanca->isOpen();
    }
    if (voltou) {
        TimerReconexaoBalanca->stop();
        lblAvisoBalanca->hide();
        // Whatever arrived around the interruption is thrown away before the scale is shown as
        // ready.
        limpaBufferBalanca();
        StatusBalanca->setLigado(true);
    }
    return voltou;
}

// --- dispatch ----------------------------------------------------------------------------------

void TF_ImpressaoEtiquetas::ComDataPacketBalancaPacket(const QString &Str)
{
    if (pesoPadraoMarcado() || (m_login && !m_login->arquivo_balanca.isEmpty())) {
        // The signal is sent for ignored packets too, so a listener is not left waiting for a
        // reading that will not be used.
        Q_EMIT leituraTratada(); // the scale is not read in standard-weight or weight-file mode
        return;
    }
    despachaLeitura(Str);
    // With this protocol the packet itself acts as the confirmation. The flag is set around
    // BitBtn31Click so that the call can be told from a press of the button, and the zero timer
    // lets the packet handler return first.
    if (parametroPeriferico.protocoloBalancaPrix == 1)
        QTimer::singleShot(0, this, fl::ui::guarded(this, [this] {
            confirmacaoDaBalanca = true;
            BitBtn31Click();
            confirmacaoDaBalanca = false;
        }));
}

void TF_ImpressaoEtiquetas::ssClientBalancaRead()
{
    if (pesoPadraoMarcado() || (m_login && !m_login->arquivo_balanca.isEmpty())) {
        // The text must be taken out even though it is ignored, or it would be read as a weight
        // once the mode changes.
        ssClientBalanca->receiveText();
        Q_EMIT leituraTratada();
        return;
    }
    // Records that the scale is alive, even when the text holds no complete packet.
    objBalanca->FUltimaLeituraBalanca = QDateTime::currentDateTime();
    const QString texto = ssClientBalanca->receiveText();
    if (parametroPeriferico.TipoRotinaBalanca == QLatin1String("G")) {
        // Every complete packet of the read, none left waiting in the stream.
        const QStringList pacotes = fl::station::pacotesDoSocket(*objBalanca, texto);
        // One read from the socket can hold several packets or just a part of one, so each is
        // dispatched on its own and in order.
        for (const QString &pacote : pacotes)
            despachaLeitura(pacote);
        if (pacotes.isEmpty())
            Q_EMIT leituraTratada(); // nothing complete yet
        return;
    }
    // A brand scale's frames are cut whole, as on a serial port.
    SocketDataPacketBalanca->feed(texto.toLatin1());
}

void TF_ImpressaoEtiquetas::ssClientBalancaError(int &codigoErro)
{
    codigoErro = 0; // socket errors are not raised
    // An error counts as a loss only when the connection is gone and the chosen scale is a network
    // one; an error of the idle socket while a serial scale is in use raises no notice.
    if (!ssClientBalanca->isActive() && !parametroPeriferico.TerminalSemPortaSerial
        && parametroPeriferico.balancaComunicacao == QLatin1String("I"))
        balancaPerdida(ssClientBalanca->errorString());
}

void TF_ImpressaoEtiquetas::despachaLeitura(const QString &pacote)
{
    // A packet proves that the scale is talking, so the notice goes away. While the reconnection
    // timer runs, the notice belongs to tentaReconectarBalanca, which hides it on success.
    if (lblAvisoBalanca->isVisible() && !TimerReconexaoBalanca->isActive())
        lblAvisoBalanca->hide();
    if (parametroPeriferico.TipoRotinaBalanca == QLatin1String("G")) {
        if (parametroPeriferico.TempoEspera > 0) {
            // The settle time: the packet waits on a timer, the handler returns at once.
            m_pacotesEspera << pacote;
            // The first packet starts the wait and later ones join it without extending it: with a
            // wait of 300 ms, packets at 0, 100 and 250 ms are all read at 300, in order of
            // arrival.
            if (!TimerEsperaBalanca->isActive()) {
                TimerEsperaBalanca->setInterval(parametroPeriferico.TempoEspera);
                // Removes the connection made for the previous wait; otherwise they would pile up
                // and one timeout would run the handler several times.
                TimerEsperaBalanca->disconnect(this);
                connect(TimerEsperaBalanca, &QTimer::timeout, this, fl::ui::guarded(this, [this] {
                            // The queue is swapped for an empty one before the packets are read,
                            // so a packet arriving meanwhile goes to the next batch and does not
                            // change the list being walked.
                            const QStringList pacotes = std::exchange(m_pacotesEspera, {});
                            for (const QString &p : pacotes)
                                LeituraGenerica(p);
                            Q_EMIT leituraTratada();
                        }));
                TimerEsperaBalanca->start();
            }
            return;
        }
        LeituraGenerica(pacote);
        Q_EMIT leituraTratada();
        return;
    }
    const QString modelo = modeloBalanca();
    if (modelo == QLatin1String("LIDER"))
        LeituraLider(pacote);
    else if (modelo == QLatin1String("TOLEDO"))
        LeituraToledo(pacote);
    else if (modelo == QLatin1String("LIBRATEK"))
        LeituraLibraTek(pacote);
    else if (modelo == QLatin1String("DIGITRON"))
        LeituraDigitron(pacote);
    Q_EMIT leituraTratada(); // any other model's packets are ignored
}

void TF_ImpressaoEtiquetas::LeituraGenerica(const QString &vString)
{
    // Taken from the screen at each packet, so a change of product or of the automatic mode counts
    // from the next reading on.
    pesagemAutomatica = pesagemAutomaticaMarcada();
    detalhesProdutoAbertos = Q_DetalhesProduto.active();
    limite_peso = limitePesoProduto();
    const fl::station::TCapturaPeso::Resultado r = fl::station::TCapturaPeso::LeituraGenerica(*objBalanca, vString);
    using Tipo = fl::station::TCapturaPeso::Resultado::Tipo;
    switch (r.tipo) {
    case Tipo::Ignorada:
        return;
    case Tipo::Erro:
        // Shown once the handler returned, one message at a time.
        if (!m_erroPendente) {
            // While a message is waiting, further errors are dropped: ten bad packets in a row
            // give one message, not ten.
            m_erroPendente = true;
            const QString texto = r.mensagem;
            QTimer::singleShot(0, this, fl::ui::guarded(this, [this, texto] {
                                   // Lowered before the throw, since nothing after it would run
                                   // and every later error would stay silent.
                                   m_erroPendente = false;
                                   throw fl::ui::UserError(texto);
                               }));
        }
        return;
    case Tipo::SemLeitura:
        // Dashes replace the last weight, so the operator does not take it for a current one. The
        // lamp and the button are still set below.
        lblPesoBruto->setText(QStringLiteral("-----"));
        lblPesoLiq->setText(QStringLiteral("-----"));
        break;
    default:
        break;
    }
    if (r.atualizaDisplay) {
        lblPesoBruto->setText(r.bruto);
        lblPesoLiq->setText(r.liquido);
    }
    // Set before the confirmation is queued, because ConfirmaPesagem looks at the state of BitBtn3
    // when it runs.
    LedConfirma->setLigado(r.ledConfirma);
    BitBtn3->setEnabled(r.habilitaConfirma);
    // Queued and not called, so that the packet handler is over before anything is recorded or
    // asked.
    if (r.confirmar)
        QTimer::singleShot(0, this, fl::ui::guarded(this, [this] { ConfirmaPesagem(); }));
}

// The single place where the result of a brand routine or of the weight file reaches the screen. A
// packet the routine did not treat changes nothing.
void TF_ImpressaoEtiquetas::aplicaResultadoMarca(const fl::station::ResultadoMarca &r)
{
    if (!r.tratada)
        return;
    if (r.semLeitura) {
        lblPesoBruto->setText(QStringLiteral("-----"));
        lblPesoLiq->setText(QStringLiteral("-----"));
    } else if (r.atualizaDisplay) {
        lblPesoBruto->setText(r.bruto);
        lblPesoLiq->setText(r.liquido);
    }
    // Kept apart from pronto so that a routine can leave the lamp and the button as they are:
    // pronto false switches them off only when alteraPronto is set.
    if (r.alteraPronto) {
        LedConfirma->setLigado(r.pronto);
        BitBtn3->setEnabled(r.pronto);
    }
    if (r.confirmar)
        QTimer::singleShot(0, this, fl::ui::guarded(this, [this] { ConfirmaPesagem(); }));
}

// Gathers what a brand routine needs from the screen at this moment. parametro points to the
// screen's own member, not to a copy, so the entry must not outlive the screen.
fl::station::EntradaMarca TF_ImpressaoEtiquetas::entradaMarca()
{
    limite_peso = limitePesoProduto();
    fl::station::EntradaMarca in;
    in.descricaoProduto = Label5->text();
    in.detalhesProdutoAbertos = Q_DetalhesProduto.active();
    in.pesagemAutomatica = pesagemAutomaticaMarcada();
    in.parametrizado = parametrizado;
    in.parametro = &parametroPeriferico;
    return in;
}

// The four brand methods share one path: entradaMarca takes the state of the screen, the rule
// judges the packet and aplicaResultadoMarca shows the outcome.
void TF_ImpressaoEtiquetas::LeituraToledo(const QString &vString)
{
    aplicaResultadoMarca(fl::station::LeituraToledo(*this, entradaMarca(), vString));
}

void TF_ImpressaoEtiquetas::LeituraDigitron(const QString &vString)
{
    aplicaResultadoMarca(fl::station::LeituraDigitron(*this, entradaMarca(), vString));
}

void TF_ImpressaoEtiquetas::LeituraLibraTek(const QString &vString)
{
    aplicaResultadoMarca(fl::station::LeituraLibraTek(*this, entradaMarca(), vString));
}

void TF_ImpressaoEtiquetas::LeituraLider(const QString &vString)
{
    aplicaResultadoMarca(fl::station::LeituraLider(*this, entradaMarca(), vString));
}

bool TF_ImpressaoEtiquetas::TestaReal(const QString &Linha)
{
    return fl::station::TestaReal(Linha);
}

QString TF_ImpressaoEtiquetas::RetornaValor(const QString &inicio, const QString &fim, const QString &texto)
{
    return fl::station::RetornaValor(inicio, fim, texto);
}

// --- confirmation, switch, weight file -----------------------------------------------------

void TF_ImpressaoEtiquetas::ConfirmaPesagem()
{
    Q_EMIT pesagemConfirmada();
    // Read once, so both halves of the confirmation follow the same mode even if the box is
    // changed in between.
    const bool automatica = pesagemAutomaticaMarcada();
    // In automatic mode the switch goes off before the box is handled and on again only
    // afterwards. It stays off on a terminal where parametrizado is false.
    if (automatica)
        b_Liga->setChecked(false);
    if (Origem != QLatin1String("T") && generica == 0)
        VerificaQuantidadeProduzida();
    if (automatica) {
        // Tested only now, as packets and VerificaQuantidadeProduzida have had their turn since
        // the confirmation was queued.
        if (BitBtn3->isEnabled())
            BitBtn3->click();
        if (parametrizado)
            b_Liga->setChecked(true);
    } else if (contador_botao == 1 && BitBtn3->isEnabled()) {
        BitBtn3->click();
    }
}

// Starts the polling of the weight file and arms a new weighing with confirmation off, so a box
// needs a reading of its own before it can be confirmed.
void TF_ImpressaoEtiquetas::Liga()
{
    Timer2->start();
    fl::station::ligaBalanca(*this);
    LedConfirma->setLigado(false);
    BitBtn3->setEnabled(false);
    // A file left from before the switch was turned on holds an old weight and must not be taken
    // as the next box's.
    if (m_login && !m_login->arquivo_balanca.isEmpty() && QFile::exists(m_login->arquivo_balanca))
        QFile::remove(m_login->arquivo_balanca);
}

void TF_ImpressaoEtiquetas::Desliga()
{
    Timer2->stop();
}

void TF_ImpressaoEtiquetas::Timer2Timer()
{
    // Until Edit2 has a value the file is not touched, so its weight waits for a later tick.
    if (!m_login || m_login->arquivo_balanca.isEmpty() || Edit2->text().isEmpty())
        return;
    const QString arquivo = m_login->arquivo_balanca;
    if (!QFile::exists(arquivo))
        return;
    try {
        QString linha;
        {
            // The inner block closes the file before it is removed, since some platforms refuse to
            // delete an open file. Only the first line counts; a file that cannot be opened gives
            // an empty line.
            QFile f(arquivo);
            if (f.open(QIODevice::ReadOnly | QIODevice::Text))
                linha = QTextStream(&f).readLine();
        }
        // The tare is brought up to date before it is read back from the label just below.
        if (!verifica_tara)
            Atualiza_Tara();
        bool ok = false;
        // The C locale expects a decimal point whatever the system's language: "1.25" is read as
        // 1.25. A label that is empty or shows dashes fails to convert, and p_tara is used
        // instead.
        const double taraMostrada = QLocale::c().toDouble(lblTara->text().trimmed(), &ok);
        const fl::station::ResultadoMarca r = fl::station::LeituraArquivoBalanca(
            *this, entradaMarca(), modeloBalanca(), Origem, linha, m_leituraArquivo, ok ? taraMostrada : p_tara);
        // Handed back to the rule at the next tick as the previous reading, so it moves on only
        // when a weight was actually shown.
        if (r.atualizaDisplay)
            m_leituraArquivo = r.leitura;
        aplicaResultadoMarca(r);
    } catch (...) {
        // Removed on failure as well, or the same line would raise the same error at each tick.
        QFile::remove(arquivo);
        throw;
    }
    // Each file is used once; the next tick finds nothing until a new one is written.
    QFile::remove(arquivo);
}
