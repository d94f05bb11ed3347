// Finding the serial port a scale answers on, and recording it for the scale item.
#include "devices/Rotinas.h"

#include "platform/db/Query.h"
#include "platform/devices/DeviceLog.h"
#include "platform/devices/DeviceWait.h"
#include "platform/devices/PortNames.h"
#include "platform/devices/SerialPort.h"

#include <QPointer>
#include <QSet>

using fl::devices::SerialPort;

namespace {

constexpr int kUltimaPortaCom = 20;

// Ports that belong to another device of the workstation: a serial reader, pH meter or carcass
// classification equipment streams data too, and must never be taken for (and recorded as) the
// scale's port. A second reader that is not a serial one holds no port, whatever it names.
QSet<QString> portasDeOutrosDispositivos(const TParametrizacaoPeriferico &p)
{
    QSet<QString> portas;
    auto adiciona = [&](const QString &porta) {
        const QString nome = fl::devices::normalizePortName(porta);
        if (!nome.isEmpty())
            portas.insert(nome);
    };
    if (p.TipoLeitor == QLatin1String("S"))
        adiciona(p.PortaComunicacaoLeitor);
    if (p.AtivaLeitor2 == 1 && p.TipoLeitor2 == QLatin1String("S"))
        adiciona(p.PortaComunicacaoLeitor2);
    if (p.TerminalPossuiLeitorPH == 1)
        adiciona(p.PortaComunicacaoLeitorPH);
    adiciona(p.EquipClasPortaComunicacao);
    return portas;
}

} // namespace

QString LePortaSerial(SerialPort *porta, const QString &nomePorta)
{
    if (!porta)
        return {};
    QPointer<SerialPort> guarda(porta);
    porta->close();
    porta->setPortName(nomePorta);
    // Probe data is read here, not cut into packets by a splitter bound to the port.
    SerialPort::DirectRead leituraDireta(*porta);
    if (!porta->open())
        return {};
    const auto &tempos = fl::devices::portTimings();
    for (int i = 0; i < tempos.probeReads; ++i) {
        fl::devices::waitResponsive(tempos.probeIntervalMs);
        if (!guarda || !guarda->isOpen())
            return {};
        const QString recebido = porta->readString(1024);
        if (!recebido.isEmpty())
            return recebido;
    }
    return {};
}

void DetectaPortaBalanca(const TParametrizacaoPeriferico &parametro, SerialPort *porta)
{
    if (parametro.detectar_porta_serial != 1 || !porta)
        return;
    // A second detection started from an event handled during this one's waits would fight
    // over the same port; it is ignored.
    static bool emAndamento = false;
    if (emAndamento)
        return;
    emAndamento = true;
    struct Fim {
        ~Fim() { emAndamento = false; }
    } fim;

    QPointer<SerialPort> guarda(porta);
    QString recebido = LePortaSerial(porta, porta->portName());
    QString encontrada;
    if (recebido.isEmpty()) {
        const QSet<QString> outras = portasDeOutrosDispositivos(parametro);
        for (int n = 1; n <= kUltimaPortaCom && guarda; ++n) {
            const QString nome = QStringLiteral("COM%1").arg(n);
            if (outras.contains(nome))
                continue;
            recebido = LePortaSerial(porta, nome);
            if (!recebido.isEmpty()) {
                encontrada = nome;
                break;
            }
        }
    }
    if (recebido.isEmpty()) {
        fl::devices::showWarning(QStringLiteral(
            "Atenção! Balança não localizada! Verifique se a Balança está ligada e conectada na Estação de Trabalho!!"));
        return;
    }
    if (!encontrada.isEmpty() && encontrada != fl::devices::normalizePortName(parametro.PortaComunicacao)) {
        qCInfo(fl::devices::lcDevices) << "scale found on" << encontrada << "instead of" << parametro.PortaComunicacao;
        GravaPortaSerialBalanca(parametro, encontrada);
    }
}

void GravaPortaSerialBalanca(const TParametrizacaoPeriferico &parametro, const QString &porta)
{
    if (porta.trimmed().isEmpty())
        return;
    fl::db::Query q(QStringLiteral("data_base"));
    q.addLine(QStringLiteral(" begin  "));
    q.addLine(QStringLiteral("   tarvo_pcp.pkg_parametro_balanca_item.setar_porta_serial_balanca(:p_id_parametro_balanca_item, "));
    q.addLine(QStringLiteral(":p_porta); "));
    q.addLine(QStringLiteral(" end; "));
    q.param(QStringLiteral("p_id_parametro_balanca_item")).setFloat(parametro.id_parametro_balanca_item.toDouble());
    q.param(QStringLiteral("p_porta")).setText(porta);
    q.execSql();
}
