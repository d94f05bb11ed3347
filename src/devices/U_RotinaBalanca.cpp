/*
 * Turns the text a scale sends into a weight and a verdict on its stability. Socket text collects
 * in FStringSerial until geraStringLeitura can cut a packet from it; processarString then takes
 * one packet at a time and follows the configuration fields to one of two readings, a bracketed
 * number (protocol 2) or a weight at a fixed position. Earlier weights and repeat counts stay in
 * the object between packets, so packets must go in as they arrived and two scales cannot share
 * one object.
 */
#include "devices/U_RotinaBalanca.h"

#include "devices/Rotinas.h"
#include "devices/TParametrizacaoPeriferico.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kTamanhoPacotePadrao = 25;
constexpr int kRestoMaximo = 200;

// Copy(s, index, count) of 1-based strings: an index below 1 counts as 1; past the end, or a
// count of 0 or less, gives the empty text.
QString copia(const QString &s, int indice, int quantidade)
{
    if (indice < 1)
        indice = 1;
    if (quantidade <= 0 || indice > s.size())
        return {};
    // mid cuts a count that runs past the end, so a caller may pass the largest int to mean the
    // rest of the text.
    return s.mid(indice - 1, quantidade);
}

// Only the first occurrence goes, so a repeated bracket, comma or U is still there for the check
// that follows.
void removePrimeiro(QString &s, QChar c)
{
    const qsizetype i = s.indexOf(c);
    if (i >= 0)
        s.remove(i, 1);
}

QString semQuebras(QString s)
{
    s.remove(QLatin1Char('\r'));
    s.remove(QLatin1Char('\n'));
    return s;
}

void incrementa(qint32 &contador)
{
    // Stops at the largest value, since a scale left on one weight repeats it without end and
    // signed overflow is undefined.
    if (contador < std::numeric_limits<qint32>::max())
        ++contador;
}

// A decimal number in the fixed device format: optional blanks around, an optional sign,
// digits with at most one '.' and at least one digit. No exponent, no group separators.
bool converteFixo(const QString &texto, double &valor)
{
    const QString t = texto.trimmed();
    int digitos = 0;
    int pontos = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digitos;
        else if (c == QLatin1Char('.'))
            ++pontos;
        else if (!(i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+'))))
            return false;
    }
    if (digitos == 0 || pontos > 1)
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    valor = v;
    return true;
}

// A weight or sequence field: the first ',' and the first '.' are dropped; what is left must be
// digits and blanks, with at most one more '.'; no sign.
bool numeroDoCampo(QString campo, double &valor)
{
    // The separator is dropped because the decimals come from the configuration: "012.34" becomes
    // 01234, which leituraPosicional with two decimals turns into 12.34.
    removePrimeiro(campo, QLatin1Char(','));
    removePrimeiro(campo, QLatin1Char('.'));
    QString comparacao = campo;
    removePrimeiro(comparacao, QLatin1Char('.'));
    comparacao.remove(QLatin1Char(' '));
    if (SomenteDigitos(campo) != comparacao)
        return false;
    return converteFixo(campo, valor);
}

} // namespace

TBalanca::TBalanca() = default;

// Gives at most one packet per call; a further one waits in the buffer for the next call. With
// size 5 and start code 2, two junk characters, the start character and "123456" yield "12345" and
// leave "6".
QString TBalanca::geraStringLeitura(const QString &texto)
{
    const int tamanho = FTamanhoBuffer > 0 ? FTamanhoBuffer : kTamanhoPacotePadrao;
    FStringSerial += texto;
    QString pacote;
    if (FStringSerial.size() >= tamanho) {
        qsizetype inicio = -1;
        if (FCaracterInicioString >= 0 && FCaracterInicioString <= 0xFFFF)
            inicio = FStringSerial.indexOf(QChar(static_cast<char16_t>(FCaracterInicioString)));
        if (inicio >= 0) {
            if (FStringSerial.size() - inicio - 1 < tamanho) {
                // The packet has begun but is not complete. The noise before it goes, but the
                // start character must stay or the next call could not find the packet.
                FStringSerial.remove(0, inicio);
            } else {
                pacote = FStringSerial.mid(inicio + 1, tamanho);
                FStringSerial.remove(0, inicio + 1 + tamanho);
            }
        }
        // The tail kept must still be able to hold a whole packet with its start character.
        const qsizetype limite = std::max(kRestoMaximo, tamanho + 1);
        // Keeps the newest text, so a stream without a start character cannot grow the buffer
        // forever: 200 characters for packets of 25, 301 for packets of 300.
        if (FStringSerial.size() > limite)
            FStringSerial = FStringSerial.right(limite);
    }
    return pacote;
}

// Lets through at most one of each bracket, one point and one U, which must come first once the
// brackets are gone: "[U12.5]" passes, "[12U.5]" does not, nor do two frames run together.
bool TBalanca::triagemProtocolo2(const QString &s) const
{
    QString t = s;
    removePrimeiro(t, QLatin1Char('['));
    removePrimeiro(t, QLatin1Char(']'));
    if (t.contains(QLatin1Char('[')) || t.contains(QLatin1Char(']')))
        return false;
    removePrimeiro(t, QLatin1Char('.'));
    if (t.contains(QLatin1Char('.')))
        return false;
    const qsizetype u = t.indexOf(QLatin1Char('U'));
    if (u > 0)
        return false;
    removePrimeiro(t, QLatin1Char('U'));
    return !t.contains(QLatin1Char('U'));
}

bool TBalanca::leituraPosicional(const QString &s, double &peso)
{
    const QString campo = copia(semQuebras(s), FPosicaoInicioPeso, FTamanhoPeso);
    double valor = 0;
    if (!numeroDoCampo(campo, valor))
        return false;
    peso = valor / std::pow(10.0, FCasasDecimaisPeso);
    // A strongly negative number of decimals can bring the power down to 0, and the quotient is
    // then not finite.
    return std::isfinite(peso);
}

bool TBalanca::leituraColchetes(const QString &s, double &peso)
{
    QString t = semQuebras(s);
    removePrimeiro(t, QLatin1Char('['));
    removePrimeiro(t, QLatin1Char(']'));
    // A leading digit or minus means stable; a U, a plus or a blank does not. This has to be read
    // before the U is removed below.
    FPesoEstavel = !t.isEmpty()
        && (t.at(0) == QLatin1Char('-') || (t.at(0) >= QLatin1Char('0') && t.at(0) <= QLatin1Char('9')));
    if (t.startsWith(QLatin1Char('U')))
        t.remove(0, 1);
    double numero = 0;
    if (!converteFixo(t, numero))
        return false;
    if (numero == FPesoAnterior)
        incrementa(QuantidadeVezesPesoVerificado);
    else
        QuantidadeVezesPesoVerificado = 0;
    if (FUtilizaEstabilizacaoBalanca == 0 && QuantidadeVezesPesoVerificado < FQuantidadeVerificacoesPeso)
        FPesoEstavel = false;
    if (FQuantidadeVerificacoesPeso == 0 && FUtilizaEstabilizacaoBalanca == 0)
        FPesoEstavel = false;
    // FPeso is still the weight on display, as the new number leaves through the parameter.
    // processarString puts this copy back while the new weight is unconfirmed.
    FPesoAnterior = FPeso;
    peso = numero;
    return true;
}

// Measures the indicator up to and including its first blank and moves the weight position right
// behind it. For "12 00345" with the indicator at 1, the size becomes 3, the weight starts at 4
// and 12 is returned. It must therefore run before leituraPosicional.
double TBalanca::sequenciaPesagem(const QString &s)
{
    const QString t = semQuebras(s);
    const QString resto = copia(t, FPosicaoInicioIndicadorPesagem, std::numeric_limits<int>::max());
    FTamanhoIndicadorPesagem = static_cast<qint16>(resto.indexOf(QLatin1Char(' ')) + 1);
    FPosicaoInicioPeso = static_cast<qint16>(FPosicaoInicioIndicadorPesagem + FTamanhoIndicadorPesagem);
    double valor = 0;
    // Without a blank the size is 0 and the field empty. Returning the previous number tells the
    // caller that no new weighing has begun.
    if (!numeroDoCampo(copia(t, FPosicaoInicioIndicadorPesagem, FTamanhoIndicadorPesagem), valor))
        return vSeqPesagemAnterior;
    return valor;
}

void TBalanca::processarString(const QString &entrada)
{
    // A rejected packet leaves the weight last reported on display, but it is not stable: the
    // stability of an earlier reading must never be taken for this one's.
    const double pesoAntes = FPeso;
    auto rejeita = [&] {
        FPeso = pesoAntes;
        FPesoEstavel = false;
        FStringProcessada = false;
    };

    QString s = entrada;
    FStringProcessada = false;

    if (FTamanhoBuffer > 0) {
        if (s.size() > FTamanhoBuffer)
            s.truncate(FTamanhoBuffer);
        else if (s.size() < FTamanhoBuffer)
            return rejeita();
    }

    if (FFormaEnvioPeso == 1) {
        const double sequencia = sequenciaPesagem(s);
        // A changed number opens a new weighing: this packet reports a stable zero and its weight
        // field is not read. A following packet with the same number goes on to the weight.
        if (sequencia != vSeqPesagemAnterior) {
            FPesoAnterior = FPeso;
            FPesoEstavel = true;
            FPeso = 0;
            QuantidadeVezesPesoVerificado = 0;
            FStringProcessada = true;
            vSeqPesagemAnterior = sequencia;
            return;
        }
    }

    if (FProtocoloCapturaPeso == 2) {
        if (!triagemProtocolo2(s))
            return rejeita();
        double peso = 0;
        if (!leituraColchetes(s, peso))
            return rejeita();
        FPeso = peso;
        // With 0 on display, packets of 5, 5 and 5 count 0, 1, 2, and only the third shows 5. A
        // rejected packet in between leaves the count as it was.
        if (FPeso == FPesoAnteriorChecagem)
            incrementa(QuantidadeChecagemPeso);
        else
            QuantidadeChecagemPeso = 0;
        FPesoAnteriorChecagem = FPeso;
        if (QuantidadeChecagemPeso >= 2) {
            FStringProcessada = true;
        } else {
            // Not confirmed yet: the previous weight stays, and nothing is stable until it is.
            FPeso = FPesoAnterior;
            FPesoEstavelAnterior = FPesoEstavel;
            FPesoEstavel = false;
            FStringProcessada = false;
        }
        return;
    }

    double peso = 0;
    if (!leituraPosicional(s, peso))
        return rejeita();
    FPeso = peso;
    if (FPeso == FPesoAnterior)
        incrementa(QuantidadeVezesPesoVerificado);
    else
        QuantidadeVezesPesoVerificado = 0;

    bool estavel = false;
    if (FFormaEnvioPeso == 1) {
        estavel = true;
    } else if (FUtilizaEstabilizacaoBalanca == 1) {
        const int posicao = FPosicaoCaracterEstabilizacao;
        estavel = !FCaracterPesoEstavel.isEmpty() && posicao >= 1 && posicao <= s.size()
            && QString(s.at(posicao - 1)) == FCaracterPesoEstavel;
    } else if (FUtilizaEstabilizacaoBalanca == 0) {
        // With 2 checks configured, a new weight becomes stable on its third equal packet, when
        // the count reaches 2.
        estavel = QuantidadeVezesPesoVerificado >= FQuantidadeVerificacoesPeso;
    }
    // With 0 checks the comparison above would hold for every packet, so that setting is made to
    // mean never stable.
    if (FQuantidadeVerificacoesPeso == 0 && FUtilizaEstabilizacaoBalanca == 0)
        estavel = false;
    // Comes last because it overrules the tests above.
    if (FUtilizaProtocoloPrt1)
        estavel = true;
    FPesoEstavel = estavel;
    FPesoAnterior = FPeso;
    FPesoEstavelAnterior = FPesoEstavel;
    FStringProcessada = true;
}

// Leaves FFormaEnvioPeso, FProtocoloCapturaPeso and the indicator position alone, so the caller
// sets those itself. Counters and buffered text are not reset either. TamanhoString is the width
// of the weight field, TamanhoBuffer that of the whole packet.
void ConfiguraRotinaGenerica(TBalanca &b, const TParametrizacaoPeriferico &p)
{
    b.FPosicaoCaracterEstabilizacao = static_cast<qint16>(p.PosicoesInicioEstab);
    b.FCaracterPesoEstavel = p.CaracterEstab;
    b.FPosicaoInicioPeso = static_cast<qint16>(p.PosicoesInicioPeso);
    b.FTamanhoPeso = static_cast<qint16>(p.TamanhoString);
    b.FCasasDecimaisPeso = static_cast<qint16>(p.NumeroDecimais);
    b.FUtilizaEstabilizacaoBalanca = static_cast<qint16>(p.UtilizaEstabilizacaoBalanca);
    b.FQuantidadeVerificacoesPeso = static_cast<qint16>(p.QuantidadeVerificacaoPeso);
    b.FUtilizaProtocoloPrt1 = p.protocoloBalancaPrix == 1;
    b.FTamanhoBuffer = static_cast<qint16>(p.TamanhoBuffer);
    b.FCaracterInicioString = p.CaracterInicio;
}
