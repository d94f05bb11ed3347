// Throughput of the device parsers against what a serial line can deliver. A serial line at
// 8N1 carries baud/10 bytes per second (960 B/s at 9600 baud, 11 520 B/s at 115 200 baud); the
// counters x9600 and x115200 say how many such lines one core keeps up with. Each parser is
// measured beside a raw baseline doing the least the same job needs.
#include "devices/U_RotinaBalanca.h"
#include "platform/devices/PacketSplitter.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double kBytesPerSecond9600 = 960.0;
constexpr double kBytesPerSecond115200 = 11520.0;

void lineCounters(benchmark::State &state, double bytes, double frames)
{
    state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["bytes/s"] = benchmark::Counter(bytes, benchmark::Counter::kIsRate);
    state.counters["x9600"] = benchmark::Counter(bytes / kBytesPerSecond9600, benchmark::Counter::kIsRate);
    state.counters["x115200"] = benchmark::Counter(bytes / kBytesPerSecond115200, benchmark::Counter::kIsRate);
}

const QString kLines[] = {
    QStringLiteral("S D     12.340 kg\r\n"),
    QStringLiteral("S S     12.345 kg\r\n"),
    QStringLiteral("S S     12.345 kg\r\n"),
    QStringLiteral("S S      0.000 kg\r\n"),
};

void BM_TBalanca_Positional(benchmark::State &state)
{
    TBalanca b;
    b.FPosicaoInicioPeso = 4;
    b.FTamanhoPeso = 11;
    b.FCasasDecimaisPeso = 3;
    b.FPosicaoCaracterEstabilizacao = 3;
    b.FCaracterPesoEstavel = QStringLiteral("S");
    b.FUtilizaEstabilizacaoBalanca = 1;
    size_t i = 0;
    double bytes = 0;
    for (auto _ : state) {
        const QString &line = kLines[i++ % std::size(kLines)];
        b.processarString(line);
        benchmark::DoNotOptimize(b.FPeso);
        bytes += line.size();
    }
    lineCounters(state, bytes, double(state.iterations()));
}
BENCHMARK(BM_TBalanca_Positional);

void BM_TBalanca_RepeatedReadings(benchmark::State &state)
{
    TBalanca b;
    b.FPosicaoInicioPeso = 1;
    b.FTamanhoPeso = 6;
    b.FCasasDecimaisPeso = 3;
    b.FQuantidadeVerificacoesPeso = 3;
    const QString line = QStringLiteral("012345\r\n");
    for (auto _ : state) {
        b.processarString(line);
        benchmark::DoNotOptimize(b.FPesoEstavel);
    }
    lineCounters(state, double(state.iterations()) * line.size(), double(state.iterations()));
}
BENCHMARK(BM_TBalanca_RepeatedReadings);

void BM_TBalanca_Bracketed(benchmark::State &state)
{
    TBalanca b;
    b.FProtocoloCapturaPeso = 2;
    b.FUtilizaEstabilizacaoBalanca = 1;
    const QString line = QStringLiteral("[U12.345]\r\n");
    for (auto _ : state) {
        b.processarString(line);
        benchmark::DoNotOptimize(b.FPeso);
    }
    lineCounters(state, double(state.iterations()) * line.size(), double(state.iterations()));
}
BENCHMARK(BM_TBalanca_Bracketed);

// A socket stream: STX + 25 characters per frame, arriving 64 bytes at a time.
void BM_TBalanca_SocketStream(benchmark::State &state)
{
    TBalanca b;
    b.FCaracterInicioString = 2;
    b.FPosicaoInicioPeso = 4;
    b.FTamanhoPeso = 6;
    b.FCasasDecimaisPeso = 3;
    b.FPosicaoCaracterEstabilizacao = 2;
    b.FCaracterPesoEstavel = QStringLiteral("S");
    b.FUtilizaEstabilizacaoBalanca = 1;
    QString stream;
    for (int i = 0; i < 64; ++i)
        stream += QStringLiteral("\x02 S 012345 kg                ");
    double frames = 0;
    for (auto _ : state) {
        for (qsizetype at = 0; at < stream.size(); at += 64) {
            QString packet = b.geraStringLeitura(stream.mid(at, 64));
            while (!packet.isEmpty()) {
                b.processarString(packet);
                ++frames;
                packet = b.geraStringLeitura(QString());
            }
        }
    }
    lineCounters(state, double(state.iterations()) * stream.size(), frames);
}
BENCHMARK(BM_TBalanca_SocketStream);

// Baseline: the least a weight reader must do (take the field, strtod it) on the same lines.
void BM_Baseline_RawWeightField(benchmark::State &state)
{
    const char *lines[] = {"S D     12.340 kg\r\n", "S S     12.345 kg\r\n", "S S     12.345 kg\r\n",
                           "S S      0.000 kg\r\n"};
    size_t i = 0;
    double bytes = 0;
    for (auto _ : state) {
        const char *line = lines[i++ % std::size(lines)];
        char field[12] = {};
        std::memcpy(field, line + 3, 11);
        const double peso = std::strtod(field, nullptr);
        const bool estavel = line[2] == 'S';
        benchmark::DoNotOptimize(peso);
        benchmark::DoNotOptimize(estavel);
        bytes += 19;
    }
    lineCounters(state, bytes, double(state.iterations()));
}
BENCHMARK(BM_Baseline_RawWeightField);

// Barcode reader traffic (13-digit code + CR LF) fed to the splitter in 4 KiB reads.
QByteArray readerStream()
{
    QByteArray s;
    while (s.size() < 4096)
        s += "7891234567895\r\n";
    return s;
}

void BM_PacketSplitter_Reader(benchmark::State &state)
{
    fl::devices::PacketSplitter splitter;
    splitter.setStopString(QStringLiteral("\r\n"));
    double frames = 0;
    QObject::connect(&splitter, &fl::devices::PacketSplitter::packet, [&](const QString &) { ++frames; });
    const QByteArray chunk = readerStream();
    for (auto _ : state)
        splitter.feed(chunk);
    lineCounters(state, double(state.iterations()) * chunk.size(), frames);
}
BENCHMARK(BM_PacketSplitter_Reader);

// Scale frames with start and stop texts and noise in between.
void BM_PacketSplitter_ScaleFramesWithNoise(benchmark::State &state)
{
    fl::devices::PacketSplitter splitter;
    splitter.setStartString(QStringLiteral("\x02"));
    splitter.setStopString(QStringLiteral("\r"));
    splitter.setIncludeStrings(true);
    double frames = 0;
    QObject::connect(&splitter, &fl::devices::PacketSplitter::packet, [&](const QString &) { ++frames; });
    QByteArray chunk;
    while (chunk.size() < 4096)
        chunk += "\x13\x11noise\x02" "40 001234000000\r";
    for (auto _ : state)
        splitter.feed(chunk);
    lineCounters(state, double(state.iterations()) * chunk.size(), frames);
}
BENCHMARK(BM_PacketSplitter_ScaleFramesWithNoise);

// Baseline: memchr over the same reader stream, counting packets, no copies.
void BM_Baseline_RawSplit(benchmark::State &state)
{
    const QByteArray chunk = readerStream();
    double frames = 0;
    for (auto _ : state) {
        const char *p = chunk.constData();
        const char *end = p + chunk.size();
        while (const char *lf = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)))) {
            ++frames;
            p = lf + 1;
        }
        benchmark::DoNotOptimize(p);
    }
    lineCounters(state, double(state.iterations()) * chunk.size(), frames);
}
BENCHMARK(BM_Baseline_RawSplit);

} // namespace

BENCHMARK_MAIN();
