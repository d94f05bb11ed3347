// The generic scale parser, as tables of frames per mode. Each row is one packet as the scale
// sends it, with the weight, stability and acceptance the station must read after it.
#include "devices/TParametrizacaoPeriferico.h"
#include "devices/U_RotinaBalanca.h"
#include "platform/core/FormatSettings.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

struct Frame {
    QByteArray packet; // bytes as received (Latin-1)
    double peso;
    bool estavel;
    bool processada;
};

void runFrames(TBalanca &b, const std::vector<Frame> &frames, const char *mode)
{
    int row = 0;
    for (const Frame &f : frames) {
        ++row;
        b.processarString(QString::fromLatin1(f.packet));
        EXPECT_DOUBLE_EQ(b.Peso(), f.peso) << mode << " row " << row << ": " << f.packet.toStdString();
        EXPECT_EQ(b.PesoEstavel(), f.estavel) << mode << " row " << row << ": " << f.packet.toStdString();
        EXPECT_EQ(b.StringProcessada(), f.processada) << mode << " row " << row << ": " << f.packet.toStdString();
    }
}

// What the station does with a generic scale's configuration.
void configura(TBalanca &b, const TParametrizacaoPeriferico &p)
{
    ConfiguraRotinaGenerica(b, p);
}

TParametrizacaoPeriferico posicional(int posPeso, int tamanho, int decimais, int posEstab, const char *estab)
{
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.TipoRotinaBalanca = QStringLiteral("G");
    p.PosicoesInicioPeso = posPeso;
    p.TamanhoString = tamanho;
    p.NumeroDecimais = decimais;
    p.PosicoesInicioEstab = posEstab;
    p.CaracterEstab = QString::fromLatin1(estab);
    p.UtilizaEstabilizacaoBalanca = 1;
    return p;
}

} // namespace

TEST(TBalanca, StartsEmpty)
{
    TBalanca b;
    EXPECT_EQ(b.Peso(), 0.0);
    EXPECT_FALSE(b.PesoEstavel());
    EXPECT_FALSE(b.StringProcessada());
    EXPECT_EQ(b.ProtocoloCapturaPeso(), 0);
    EXPECT_EQ(b.TamanhoBuffer(), 0);
}

TEST(TBalanca, ContinuousOutputFrameWithStatusBytes)
{
    // STX, status words A B C, six weight digits, six tare digits, CR. Status B is '0' when the
    // weight is stable and has the motion bit ('8') while it moves. Weight at 5..10, 2 decimals.
    TBalanca b;
    configura(b, posicional(5, 6, 2, 3, "0"));
    runFrames(b,
              {
                  {"\x02" "48 001234000000\r", 12.34, false, true},  // moving
                  {"\x02" "40 001234000000\r", 12.34, true, true},   // stable
                  {"\x02" "40 001250000150\r", 12.50, true, true},
                  {"\x02" "40 -01234000000\r", 12.50, false, false},  // minus: invalid, kept
                  {"\x02" "40 00A234000000\r", 12.50, false, false},  // not a number, kept
                  {"\x02" "40 \r", 12.50, false, false},              // weight field missing
                  {"\x02" "48 000000000000\r", 0.0, false, true},    // scale unloaded
              },
              "continuous output");
}

TEST(TBalanca, ImpliedDecimals)
{
    // The first comma and the first dot of the field are dropped before the implied decimals
    // apply, so 001234, 0012,34 and 0012.34 all read 12.34.
    TBalanca b;
    configura(b, posicional(1, 7, 2, 0, ""));
    runFrames(b,
              {
                  {"001234\r\n", 12.34, false, true},
                  {"0012,34\r\n", 12.34, false, true},
                  {"0012.34\r\n", 12.34, false, true},
                  {"0,012.3\r\n", 1.23, false, true},
                  {"0012345678", 123.45, false, true}, // only 7 characters are the weight
              },
              "implied decimals");
}

TEST(TBalanca, StableDynamicLine)
{
    // "S S     12.345 kg": 'S' stable or 'D' dynamic at position 3, weight in positions 4..14 with
    // blanks and a decimal point, 3 decimals.
    TBalanca b;
    configura(b, posicional(4, 11, 3, 3, "S"));
    runFrames(b,
              {
                  {"S D     12.340 kg\r\n", 12.34, false, true},
                  {"S S     12.345 kg\r\n", 12.345, true, true},
                  {"S S      0.125 kg\r\n", 0.125, true, true},
                  // rejected frames keep the weight but are never stable
                  {"S S    -12.345 kg\r\n", 0.125, false, false}, // negative: invalid
                  {"S +\r\n", 0.125, false, false},                // overload: no weight field
                  {"S S    1 2.345 kg\r\n", 0.125, false, false},  // blank inside the number
                  {"S S   1.2.3.45 kg\r\n", 0.125, false, false},  // too many dots
                  {"S S     12.345 kg\r\n", 12.345, true, true},
              },
              "stable/dynamic line");
}

TEST(TBalanca, StatusPrefixedLineWithSign)
{
    // "ST,GS,+00012.34kg": the sign is outside the configured weight field (8..15); "US" unstable.
    TBalanca b;
    configura(b, posicional(8, 8, 2, 1, "S"));
    runFrames(b,
              {
                  {"US,GS,+00012.30kg\r\n", 12.30, false, true},
                  {"ST,GS,+00012.34kg\r\n", 12.34, true, true},
                  {"OL,GS,+99999.99kg\r\n", 99999.99, false, true},
              },
              "status prefixed");
}

TEST(TBalanca, ARejectedFrameIsNeverStableAndOnlyAStableProcessedReadingIsCaptured)
{
    // A stable reading, then motion or garbage: the weight stays for display, but nothing may
    // be captured until a good stable frame arrives again.
    TBalanca b;
    configura(b, posicional(4, 11, 3, 3, "S"));
    struct Row {
        const char *packet;
        bool capturavel;
    };
    const Row rows[] = {
        {"S S     12.345 kg\r\n", true},
        {"S S    12.3?45 kg\r\n", false}, // garbage in the weight field
        {"S S     12.345 kg\r\n", true},
        {"S\r\n", false},                  // cut frame
        {"S D     12.400 kg\r\n", false}, // motion
        {"S S     12.400 kg\r\n", true},
    };
    for (const Row &r : rows) {
        b.processarString(QString::fromLatin1(r.packet));
        EXPECT_EQ(b.PesoCapturavel(), r.capturavel) << r.packet;
        EXPECT_EQ(b.PesoCapturavel(), b.StringProcessada() && b.PesoEstavel()) << r.packet;
        if (!b.StringProcessada())
            EXPECT_FALSE(b.PesoEstavel()) << r.packet;
    }
}

TEST(TBalanca, StabilityByRepeatedReadings)
{
    TParametrizacaoPeriferico p = posicional(1, 6, 3, 0, "");
    p.UtilizaEstabilizacaoBalanca = 0;
    p.QuantidadeVerificacaoPeso = 3;
    TBalanca b;
    configura(b, p);
    // The same weight four times in a row: counts 0, 1, 2, 3.
    runFrames(b,
              {
                  {"001500\r\n", 1.5, false, true},
                  {"001500\r\n", 1.5, false, true},
                  {"001500\r\n", 1.5, false, true},
                  {"001500\r\n", 1.5, true, true},
                  {"001500\r\n", 1.5, true, true},
                  {"001510\r\n", 1.51, false, true}, // a change starts over
                  {"001510\r\n", 1.51, false, true},
                  // garbage between equal readings is not a reading: it neither counts nor resets
                  {"0015x0\r\n", 1.51, false, false},
                  {"??????\r\n", 1.51, false, false},
                  {"001510\r\n", 1.51, false, true},
                  {"001510\r\n", 1.51, true, true},
              },
              "repeated readings");
}

TEST(TBalanca, NoStabilityRuleMeansNeverStableUnlessPrt1)
{
    TParametrizacaoPeriferico p = posicional(1, 6, 3, 0, "");
    p.UtilizaEstabilizacaoBalanca = 0;
    p.QuantidadeVerificacaoPeso = 0;
    TBalanca b;
    configura(b, p);
    runFrames(b, {{"002000", 2.0, false, true}, {"002000", 2.0, false, true}, {"002000", 2.0, false, true}}, "no rule");

    p.protocoloBalancaPrix = 1; // Prt1: every accepted weight is stable
    TBalanca prt1;
    configura(prt1, p);
    runFrames(prt1, {{"002000", 2.0, true, true}, {"0x2000", 2.0, false, false}, {"002100", 2.1, true, true}}, "Prt1");
}

TEST(TBalanca, MissingStabilityCharacterOrPositionIsNeverStable)
{
    // An empty stability character, a position 0 or a position past the packet must not match.
    const struct {
        int pos;
        const char *estab;
    } configs[] = {{3, ""}, {0, "S"}, {40, "S"}, {-2, "S"}};
    for (const auto &c : configs) {
        TBalanca b;
        configura(b, posicional(4, 11, 3, c.pos, c.estab));
        b.processarString(QStringLiteral("S S     12.345 kg"));
        EXPECT_DOUBLE_EQ(b.Peso(), 12.345) << c.pos << " " << c.estab;
        EXPECT_FALSE(b.PesoEstavel()) << c.pos << " '" << c.estab << "'";
        EXPECT_TRUE(b.StringProcessada());
    }
}

TEST(TBalanca, PacketLengthFilter)
{
    TParametrizacaoPeriferico p = posicional(2, 6, 2, 1, "E");
    p.TamanhoBuffer = 17;
    TBalanca b;
    configura(b, p);
    runFrames(b,
              {
                  {"E001234XXXXXXXXXX", 12.34, true, true},       // 17: read
                  {"E001299XXXXXXXXX", 12.34, false, false},      // 16: ignored, not stable
                  {"E001250XXXXXXXXXXYYYY", 12.50, true, true},   // longer: cut to 17 and read
              },
              "length filter");
    // The stability position is counted on the cut packet: past 17 it is outside.
    TParametrizacaoPeriferico q = posicional(2, 6, 2, 18, "Y");
    q.TamanhoBuffer = 17;
    TBalanca c;
    configura(c, q);
    runFrames(c, {{"E001250XXXXXXXXXXYYYY", 12.50, false, true}}, "cut packet");
}

TEST(TBalanca, SequenceNumberMode)
{
    // "<sequence> <weight>": a new sequence number starts a new weighing (weight 0, stable);
    // the weight is read right after the number and its blank.
    TBalanca b;
    b.FFormaEnvioPeso = 1;
    b.FPosicaoInicioIndicadorPesagem = 1;
    b.FTamanhoPeso = 6;
    b.FCasasDecimaisPeso = 3;
    b.FUtilizaEstabilizacaoBalanca = 1;
    b.FQuantidadeVerificacoesPeso = 1;
    runFrames(b,
              {
                  {"17 012500\r\n", 0.0, true, true},   // weighing 17 starts
                  {"17 012500\r\n", 12.5, true, true},
                  {"17 012600\r\n", 12.6, true, true},
                  {"18 000000\r\n", 0.0, true, true},   // weighing 18 starts
                  {"18 0x0000\r\n", 0.0, false, false}, // unreadable: the 0 stays, not 12.6
                  {"18 013100\r\n", 13.1, true, true},
                  {"xx 013100\r\n", 13.1, true, true},  // unreadable number: same weighing
              },
              "sequence number");
    EXPECT_EQ(b.TamanhoIndicadorPesagem(), 3);
    EXPECT_EQ(b.PosicaoInicioPeso(), 4);
    EXPECT_EQ(b.vSeqPesagemAnterior, 18.0);
}

TEST(TBalanca, BracketedProtocolNeedsThreeEqualReadings)
{
    TBalanca b;
    b.FProtocoloCapturaPeso = 2;
    b.FUtilizaEstabilizacaoBalanca = 1;
    runFrames(b,
              {
                  {"[U12.345]\r\n", 0.0, false, false},  // unstable, first of three
                  {"[12.345]\r\n", 0.0, false, false},   // not confirmed yet: not stable
                  {"[12.345]\r\n", 12.345, true, true},  // third equal reading: accepted
                  {"[12.345]\r\n", 12.345, true, true},
                  {"[12.3.45]\r\n", 12.345, false, false}, // two dots
                  {"[[12.345]\r\n", 12.345, false, false}, // extra bracket
                  {"[1U2.345]\r\n", 12.345, false, false}, // U not first
                  {"[UU2.345]\r\n", 12.345, false, false}, // two U
                  {"[abc]\r\n", 12.345, false, false},     // not a number: not counted
                  {"[-0.500]\r\n", 12.345, false, false},
                  {"[-0.500]\r\n", 12.345, false, false},
                  {"[-0.500]\r\n", -0.5, true, true},     // negative weights are read here
                  {"[U-0.500]\r\n", -0.5, false, true},
              },
              "bracketed");
}

TEST(TBalanca, NumbersIgnoreTheProcessNumberFormat)
{
    auto &fmt = fl::core::FormatSettings::instance();
    const auto saved = fmt;
    const QLocale savedLocale;
    fmt.decimalSeparator = QLatin1Char(',');
    fmt.thousandSeparator = QLatin1Char('.');
    QLocale::setDefault(QLocale(QLocale::German));

    TBalanca b;
    b.FProtocoloCapturaPeso = 2;
    b.FUtilizaEstabilizacaoBalanca = 1;
    for (int i = 0; i < 3; ++i)
        b.processarString(QStringLiteral("[1.250]"));
    EXPECT_DOUBLE_EQ(b.Peso(), 1.25);

    TBalanca p;
    configura(p, posicional(1, 7, 0, 0, ""));
    p.processarString(QStringLiteral("  1.250")); // first dot dropped: 1250
    EXPECT_DOUBLE_EQ(p.Peso(), 1250.0);

    QLocale::setDefault(savedLocale);
    fmt = saved;
}

TEST(TBalanca, SocketStreamFraming)
{
    TBalanca b;
    b.FCaracterInicioString = 2; // STX
    const QString frame = QStringLiteral("\x02") + QStringLiteral("S 001234 kg ABCDEFGHIJKLM"); // 1 + 25
    ASSERT_EQ(frame.size(), 26);

    // Split mid-packet.
    EXPECT_EQ(b.geraStringLeitura(frame.left(10)), QString());
    EXPECT_EQ(b.geraStringLeitura(frame.mid(10)), frame.mid(1));
    EXPECT_TRUE(b.FStringSerial.isEmpty());

    // Noise before the start character is dropped with the packet.
    EXPECT_EQ(b.geraStringLeitura(QStringLiteral("noise") + frame), frame.mid(1));

    // Several packets in one read: one per call, the rest waits for the next read.
    EXPECT_EQ(b.geraStringLeitura(frame + frame + frame.left(5)), frame.mid(1));
    EXPECT_EQ(b.geraStringLeitura(QString()), frame.mid(1));
    EXPECT_EQ(b.geraStringLeitura(QString()), QString());
    EXPECT_EQ(b.FStringSerial, frame.left(5));

    // 300 characters of noise without a start character: the last 200 are kept.
    TBalanca n;
    n.FCaracterInicioString = 2;
    EXPECT_EQ(n.geraStringLeitura(QString(300, QLatin1Char('x'))), QString());
    EXPECT_EQ(n.FStringSerial.size(), 200);

    // A start character with fewer than 25 characters after it: wait, keeping it.
    TBalanca w;
    w.FCaracterInicioString = 2;
    EXPECT_EQ(w.geraStringLeitura(QString(30, QLatin1Char('y')) + QStringLiteral("\x02") + QStringLiteral("short")), QString());
    EXPECT_EQ(w.FStringSerial, QStringLiteral("\x02") + QStringLiteral("short"));
}

TEST(TBalanca, SocketFramingWithBufferLengthAndLongPackets)
{
    TBalanca b;
    b.FCaracterInicioString = 0x0A;
    b.FTamanhoBuffer = 8;
    EXPECT_EQ(b.geraStringLeitura(QStringLiteral("junk\n0012345")), QString());
    EXPECT_EQ(b.geraStringLeitura(QStringLiteral("6\n")), QStringLiteral("00123456"));

    // A packet longer than 200 characters can still be assembled.
    TBalanca longo;
    longo.FCaracterInicioString = 2;
    longo.FTamanhoBuffer = 300;
    const QString body(300, QLatin1Char('7'));
    QString got;
    for (int i = 0; i < 301; i += 50)
        got = longo.geraStringLeitura(QString(QStringLiteral("\x02") + body).mid(i, 50));
    EXPECT_EQ(got, body);
}
