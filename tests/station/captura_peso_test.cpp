// Weight capture of the station on frames of every mode, straight through the generic parser.
#include "BalancaVirtual.h"
#include "devices/U_RotinaBalanca.h"
#include "station/rules/CapturaPeso.h"

#include <gtest/gtest.h>

using namespace fl::station;
using namespace fl::scale;
using Tipo = TCapturaPeso::Resultado::Tipo;

namespace {

// A station weighing automatically, armed, with a product chosen.
TCapturaPeso estacao()
{
    TCapturaPeso c;
    c.pesagemAtiva = true;
    c.Nova_Pesagem = true;
    c.pesagemAutomatica = true;
    c.detalhesProdutoAbertos = true;
    // Readings under this product limit can arm the next weighing, so the cases pick weights on
    // either side of 3 on purpose.
    c.limite_peso = 3.0;
    return c;
}

// Builds frames from the current reading and hands them to the capture directly, with no port or
// timer between. Results therefore depend just on the number and content of the frames.
struct Bancada {
    Modo modo;
    TBalanca balanca;
    TCapturaPeso captura = estacao();
    Leitura leitura;
    int confirmacoes = 0;

    explicit Bancada(Modo m) : modo(m) { configura(balanca, m, Transporte::Serial); }

    TCapturaPeso::Resultado envia()
    {
        const TCapturaPeso::Resultado r = captura.LeituraGenerica(balanca, QString::fromLatin1(quadro(modo, leitura)));
        // The step moves on with each frame, so the frame builder can produce a running series
        // instead of repeating one identical frame.
        ++leitura.passo;
        confirmacoes += r.confirmar ? 1 : 0;
        return r;
    }
    // Sends `n` frames of the current reading; the last result.
    TCapturaPeso::Resultado envia(int n)
    {
        TCapturaPeso::Resultado r;
        for (int i = 0; i < n; ++i)
            r = envia();
        return r;
    }
    void poe(double kg, bool movimento)
    {
        // The sequence number grows when a load is put on an empty scale. Going from 0 to 12
        // counts as a new weighing, but 12 to 14 does not.
        if (leitura.peso == 0 && kg != 0)
            ++leitura.sequencia;
        leitura.peso = kg;
        leitura.movimento = movimento;
    }
};

} // namespace

TEST(CapturaPeso, EveryModeReadsAStableWeightAndConfirmsOnce)
{
    for (Modo m : modos()) {
        SCOPED_TRACE(nomeModo(m).toStdString());
        Bancada b(m);
        b.poe(12.34, false);
        // Several frames are sent because a mode may need more than one before it calls a weight
        // stable. The surplus also shows that further stable frames do not confirm again.
        const TCapturaPeso::Resultado r = b.envia(8);
        EXPECT_EQ(r.tipo, Tipo::Estavel);
        EXPECT_DOUBLE_EQ(r.leitura, 12.34);
        EXPECT_EQ(r.bruto, QStringLiteral("12.340"));
        EXPECT_EQ(r.liquido, QStringLiteral("12.340"));
        EXPECT_EQ(b.confirmacoes, 1);
        EXPECT_FALSE(b.captura.Nova_Pesagem);
        EXPECT_DOUBLE_EQ(b.captura.Peso_Gravar, 12.34);
    }
}

TEST(CapturaPeso, MotionIsShownButNeverCaptured)
{
    // Modes that can tell motion: the moving weight shows, lamp off, no confirmation, however
    // many frames arrive; the first stable frames confirm once.
    for (Modo m : {Modo::Continuo, Modo::EstavelDinamico, Modo::Status, Modo::Repeticao, Modo::Colchetes}) {
        SCOPED_TRACE(nomeModo(m).toStdString());
        Bancada b(m);
        b.poe(10.5, true);
        for (int i = 0; i < 20; ++i) {
            const TCapturaPeso::Resultado r = b.envia();
            EXPECT_NE(r.tipo, Tipo::Estavel) << i;
            EXPECT_FALSE(r.ledConfirma);
            EXPECT_FALSE(r.habilitaConfirma);
        }
        EXPECT_EQ(b.confirmacoes, 0);
        b.poe(10.5, false);
        b.envia(30);
        EXPECT_EQ(b.confirmacoes, 1);
        EXPECT_DOUBLE_EQ(b.captura.Peso_Gravar, 10.5);
    }
}

TEST(CapturaPeso, ReArmsOnlyWhenTheScaleIsUnloaded)
{
    Bancada b(Modo::EstavelDinamico);
    b.poe(12.0, false);
    b.envia(3);
    ASSERT_EQ(b.confirmacoes, 1);

    // A heavier box put on without emptying the scale is not recorded.
    b.poe(14.0, true);
    b.envia(3);
    b.poe(14.0, false);
    const TCapturaPeso::Resultado esperando = b.envia(5);
    EXPECT_EQ(b.confirmacoes, 1);
    EXPECT_FALSE(esperando.ledConfirma);
    EXPECT_EQ(esperando.liquido, QStringLiteral("14.000"));

    // Unloaded (stable 0): armed; the next box is recorded once.
    b.poe(0, false);
    b.envia(2);
    EXPECT_TRUE(b.captura.Nova_Pesagem);
    EXPECT_EQ(b.confirmacoes, 1);
    b.poe(13.0, false);
    b.envia(5);
    EXPECT_EQ(b.confirmacoes, 2);

    // Moving below the product's limit also arms.
    b.poe(2.5, true);
    b.envia();
    EXPECT_TRUE(b.captura.Nova_Pesagem);
}

TEST(CapturaPeso, StableReadingBelowTheLimitArmsOnlyWithWeightValidation)
{
    // The same stable 2.0 kg is tried with and without weight validation. It arms with validation;
    // without it, a light but stable load does not count as an unloaded scale.
    for (bool valida : {false, true}) {
        Bancada b(Modo::Status);
        b.captura.Nova_Pesagem = false;
        b.captura.validaPesoMinimoMaximo = valida;
        b.poe(2.0, false); // below limite_peso 3
        b.envia();
        EXPECT_EQ(b.captura.Nova_Pesagem, valida);
        EXPECT_EQ(b.confirmacoes, 0); // the packet that arms does not confirm
    }
}

TEST(CapturaPeso, ManualWeighingLightsTheLampWithoutConfirming)
{
    Bancada b(Modo::Continuo);
    b.captura.pesagemAutomatica = false;
    b.poe(8.0, false);
    const TCapturaPeso::Resultado r = b.envia(4);
    EXPECT_TRUE(r.ledConfirma);
    EXPECT_TRUE(r.habilitaConfirma);
    EXPECT_EQ(b.confirmacoes, 0);
    // With no automatic confirmation the weighing is still open, so the capture must stay armed
    // until the operator acts.
    EXPECT_TRUE(b.captura.Nova_Pesagem);
}

TEST(CapturaPeso, NetOfZeroOrLessIsNotReadyWhenTheLotValidatesWeights)
{
    Bancada b(Modo::EstavelDinamico);
    b.captura.validaPesoMinimoMaximo = true;
    b.captura.p_tara = 1.2;
    // The net is 1.0 minus the tare of 1.2, which is -0.2. The weight is stable and shown, but
    // with validation on it must not be offered for confirmation.
    b.poe(1.0, false);
    const TCapturaPeso::Resultado r = b.envia(3);
    EXPECT_EQ(r.liquido, QStringLiteral("-0.200"));
    EXPECT_FALSE(r.ledConfirma);
    EXPECT_EQ(b.confirmacoes, 0);
}

TEST(CapturaPeso, DisplayAppliesTareAndPlasticPackaging)
{
    Bancada b(Modo::EstavelDinamico);
    b.captura.pesagemAutomatica = false;
    b.captura.p_tara = 0.75;
    b.captura.vUtilizaEmbalagemPlastica = 1;
    b.captura.taraAgregada = 0.5;
    b.poe(20.0, false);
    const TCapturaPeso::Resultado r = b.envia();
    // The net is 20 - 0.75 = 19.25. With plastic packaging in use the added tare goes on top for
    // the gross: 19.25 + 0.5 = 19.75. The weight to record is the net.
    EXPECT_EQ(r.liquido, QStringLiteral("19.250"));
    EXPECT_EQ(r.bruto, QStringLiteral("19.750"));
    EXPECT_DOUBLE_EQ(b.captura.Peso_Gravar, 19.25);
}

TEST(CapturaPeso, SentinelCodesAreNoReading)
{
    for (Modo m : modos()) {
        SCOPED_TRACE(nomeModo(m).toStdString());
        Bancada b(m);
        b.captura.Nova_Pesagem = false;
        b.leitura.estado = Estado::Sobrecarga;
        const TCapturaPeso::Resultado over = b.envia(6);
        // Modes differ in how they signal an overload: some frames are recognised as having no
        // reading, others fail to parse. Both are accepted, as long as nothing is displayed, lit,
        // armed or stored.
        EXPECT_TRUE(over.tipo == Tipo::SemLeitura || over.tipo == Tipo::Rejeitada) << int(over.tipo);
        EXPECT_FALSE(over.atualizaDisplay);
        EXPECT_FALSE(over.ledConfirma);
        EXPECT_FALSE(b.captura.Nova_Pesagem); // an overload is not an unloaded scale
        EXPECT_DOUBLE_EQ(b.captura.Peso_Gravar, 0);

        b.leitura.estado = Estado::SemLeitura;
        const TCapturaPeso::Resultado nada = b.envia(3);
        EXPECT_TRUE(nada.tipo == Tipo::SemLeitura || nada.tipo == Tipo::Rejeitada) << int(nada.tipo);
        EXPECT_EQ(b.confirmacoes, 0);
    }
    // A real reading made of nines but padded is a weight.
    TBalanca bal;
    configura(bal, Modo::EstavelDinamico, Transporte::Serial);
    // The field width decides. Padded with spaces, 99.999 is a weight; with the field filled with
    // nines to its full width, it is the code for no reading.
    EXPECT_FALSE(leituraSentinela(bal, QStringLiteral("S S     99.999 kg\r\n")));
    EXPECT_TRUE(leituraSentinela(bal, QStringLiteral("S S9999999.999 kg\r\n")));
}

TEST(CapturaPeso, ARejectedFrameNeverConfirmsAfterAStableReading)
{
    Bancada b(Modo::Status);
    // The parser's last accepted reading was stable 12.34 (before the weighing was armed).
    b.balanca.processarString(QStringLiteral("ST,GS,+00012.34kg\r\n"));
    ASSERT_TRUE(b.balanca.PesoEstavel());
    // Three kinds of damage are tried: a letter among the digits, a missing weight field and a
    // double sign.
    for (const char *lixo : {"ST,GS,+0001x.34kg\r\n", "ST,GS\r\n", "ST,GS,+-0012.34kg\r\n"}) {
        const TCapturaPeso::Resultado r = b.captura.LeituraGenerica(b.balanca, QString::fromLatin1(lixo));
        EXPECT_EQ(r.tipo, Tipo::Rejeitada) << lixo;
        EXPECT_FALSE(b.balanca.PesoEstavel()) << lixo; // a rejected frame is never stable
        EXPECT_FALSE(r.confirmar) << lixo;
        EXPECT_FALSE(r.ledConfirma) << lixo;
        EXPECT_FALSE(r.atualizaDisplay) << lixo;
    }
    EXPECT_TRUE(b.captura.Nova_Pesagem);
}

TEST(CapturaPeso, InactiveWeighingIgnoresPackets)
{
    Bancada b(Modo::Status);
    b.captura.pesagemAtiva = false;
    b.poe(5, false);
    const TCapturaPeso::Resultado r = b.envia(3);
    EXPECT_EQ(r.tipo, Tipo::Ignorada);
    EXPECT_EQ(b.confirmacoes, 0);
    // The parser's weight is still at its initial 0 although three frames of 5 kg were sent, so
    // the inactive capture returns before parsing.
    EXPECT_DOUBLE_EQ(b.balanca.Peso(), 0); // not even parsed
}

TEST(CapturaPeso, SocketStreamYieldsEveryCompletePacket)
{
    TBalanca bal;
    configura(bal, Modo::EstavelDinamico, Transporte::Socket);
    Leitura l;
    l.peso = 7.5;
    const QByteArray f = quadro(Modo::EstavelDinamico, l);
    // Three frames in one read (the first has no preceding end, so it is noise) and a partial one.
    const QStringList p = pacotesDoSocket(bal, QString::fromLatin1(f + f + f + f.left(5)));
    ASSERT_EQ(p.size(), 2);
    bal.processarString(p.last());
    EXPECT_DOUBLE_EQ(bal.Peso(), 7.5);
    EXPECT_TRUE(bal.PesoEstavel());
    // The remainder of that frame completes the 5 characters kept from the previous read, giving
    // exactly one packet. The stream must therefore survive between calls.
    EXPECT_EQ(pacotesDoSocket(bal, QString::fromLatin1(f.mid(5))).size(), 1);
}

TEST(CapturaPeso, Formats)
{
    EXPECT_EQ(formataPeso(0), QStringLiteral("0.000"));
    // Plain formatting of a tiny negative value would give -0.000. The sign has to go when the
    // value rounds to zero, while -1.5 below keeps it.
    EXPECT_EQ(formataPeso(-0.0001), QStringLiteral("0.000"));
    EXPECT_EQ(formataPeso(1234.5678), QStringLiteral("1234.568"));
    EXPECT_EQ(formataPeso(-1.5), QStringLiteral("-1.500"));
    EXPECT_EQ(formataPesoLider(1.5), QStringLiteral("001.500"));
    // This format pads the whole part to three digits, as 1.5 becomes 001.500, but a longer number
    // is not cut.
    EXPECT_EQ(formataPesoLider(1234.5), QStringLiteral("1234.500"));
    EXPECT_EQ(TCapturaPeso::mensagemErro(QStringLiteral("x")), QStringLiteral("Erro na Rotina de Pesagem Genérica. Erro: x"));
}
