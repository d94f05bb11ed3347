/*
 * Runs one byte string through the scale parser along two paths and returns the first broken rule
 * as text. The leading bytes choose the settings and the rest is the device stream, cut into
 * chunks of varying size. Each chunk goes to the packet splitter, whose signal passes packets to
 * one parser, and to a second parser with equal settings that does its own framing. Both paths
 * meet in process, which compares the weight before and after a packet.
 */
#include "ParserFuzz.h"

#include "devices/U_RotinaBalanca.h"
#include "platform/devices/PacketSplitter.h"

#include <QString>
#include <algorithm>
#include <cmath>

namespace {

// Input of this size or less only sets the configuration and leaves an empty stream.
constexpr size_t kConfigBytes = 14;
constexpr int kSplitterBound = 4096;

const char *const kTexts[] = {"", "\r\n", "\r", "\x02", "\x03", "[", "]", "<<", "S S", "\x02\x02"};

class Checker {
public:
    std::string failure;

    void check(TBalanca &b, double pesoAntes)
    {
        // Keeps the first failure; later ones may be mere consequences.
        if (!failure.empty())
            return;
        // Tested first because NaN differs even from itself and would otherwise be reported as a
        // changed weight.
        if (!std::isfinite(b.Peso()))
            failure = "weight is not a finite number";
        else if (!b.StringProcessada() && b.Peso() != pesoAntes)
            failure = "a packet that was not accepted changed the weight";
        else if (!b.StringProcessada() && b.PesoEstavel())
            failure = "a packet that was not accepted left a stable weight";
        else if (b.PesoCapturavel() != (b.StringProcessada() && b.PesoEstavel()))
            failure = "the capture rule disagrees with the reading";
    }
};

void process(TBalanca &b, const QString &packet, Checker &c, ParserFuzzStats *stats)
{
    // Must be read before parsing, which may overwrite it.
    const double peso = b.Peso();
    b.processarString(packet);
    c.check(b, peso);
    if (stats) {
        ++stats->packets;
        stats->accepted += b.StringProcessada() ? 1 : 0;
    }
}

} // namespace

std::string exerciseDeviceParsers(const uint8_t *data, size_t size, ParserFuzzStats *stats)
{
    // Zero-filled, so short input still gives a complete and repeatable configuration.
    uint8_t cfg[kConfigBytes] = {};
    std::copy_n(data, std::min(size, kConfigBytes), cfg);
    const uint8_t *stream = size > kConfigBytes ? data + kConfigBytes : data;
    const size_t streamSize = size > kConfigBytes ? size - kConfigBytes : 0;

    TBalanca serial;
    serial.FProtocoloCapturaPeso = static_cast<qint16>(cfg[0] % 3);
    serial.FFormaEnvioPeso = static_cast<qint16>((cfg[0] >> 2) & 1);
    serial.FPosicaoInicioIndicadorPesagem = static_cast<qint16>(int(cfg[0] >> 3) - 4);
    // The signed byte gives -47 to 47, so positions before the start of a packet are tried too.
    serial.FPosicaoInicioPeso = static_cast<qint16>(int(static_cast<int8_t>(cfg[1])) % 48);
    serial.FTamanhoPeso = static_cast<qint16>(cfg[2] % 48);
    serial.FCasasDecimaisPeso = static_cast<qint16>(int(static_cast<int8_t>(cfg[3])));
    serial.FPosicaoCaracterEstabilizacao = static_cast<qint16>(int(static_cast<int8_t>(cfg[4])) % 48);
    serial.FCaracterPesoEstavel = cfg[5] ? QString(QChar(cfg[5])) : QString();
    serial.FUtilizaEstabilizacaoBalanca = static_cast<qint16>(cfg[6] % 3);
    serial.FQuantidadeVerificacoesPeso = static_cast<qint16>(cfg[7] % 6);
    serial.FUtilizaProtocoloPrt1 = cfg[8] & 1;
    // Bytes below 200 give lengths of 0 to 39; the others give 0 to 440 in steps of 8, for example
    // 255 gives 55 * 8 = 440.
    serial.FTamanhoBuffer = static_cast<qint16>(cfg[9] < 200 ? cfg[9] % 40 : (cfg[9] - 200) * 8);
    serial.FCaracterInicioString = cfg[10];
    // Copied before any packet is parsed, so both parsers start from the same state.
    TBalanca socket = serial;

    fl::devices::PacketSplitter splitter;
    splitter.setStartString(QString::fromLatin1(kTexts[cfg[11] % std::size(kTexts)]));
    splitter.setStopString(QString::fromLatin1(kTexts[cfg[12] % std::size(kTexts)]));
    splitter.setIncludeStrings(cfg[11] & 0x80);
    splitter.setMaxBufferSize(kSplitterBound);

    Checker checker;
    QObject::connect(&splitter, &fl::devices::PacketSplitter::packet,
                     [&](const QString &p) { process(serial, p, checker, stats); });

    const int socketLength = socket.FTamanhoBuffer > 0 ? socket.FTamanhoBuffer : 25;
    // Leaves room for a start character plus one packet: a length of 440 gives 441, while the
    // default of 25 gives 200.
    const qsizetype socketBound = std::max(200, socketLength + 1);
    size_t at = 0;
    unsigned chunkSeed = cfg[13] | 1u;
    while (at < streamSize && checker.failure.empty()) {
        chunkSeed = chunkSeed * 1103515245u + 12345u;
        // Takes 1 to 64 bytes, never zero, so the loop always advances. The seed comes from the
        // input, so a failing input is cut the same way when run again.
        const size_t chunk = std::min<size_t>(streamSize - at, 1 + (chunkSeed >> 16) % 64);
        const QByteArray bytes(reinterpret_cast<const char *>(stream + at), static_cast<qsizetype>(chunk));
        at += chunk;

        splitter.feed(bytes);
        if (splitter.bufferedBytes() > kSplitterBound)
            return "packet splitter buffer beyond its bound";

        QString packet = socket.geraStringLeitura(QString::fromLatin1(bytes));
        for (;;) {
            // Checked after each call, including the last one that returns no packet.
            if (socket.FStringSerial.size() > socketBound)
                return "socket buffer beyond its bound";
            if (packet.isEmpty() || !checker.failure.empty())
                break;
            process(socket, packet, checker, stats);
            // An empty read adds no data and fetches the next packet still waiting in the buffer.
            packet = socket.geraStringLeitura(QString());
        }
    }
    return checker.failure;
}
