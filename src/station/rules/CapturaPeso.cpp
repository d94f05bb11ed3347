#include "station/rules/CapturaPeso.h"

#include <QLocale>

#include "devices/U_RotinaBalanca.h"

#include <cmath>
#include <exception>

namespace fl::station {

namespace {

QString numeroFixo(double valor, int larguraInteira)
{
    if (!std::isfinite(valor))
        valor = 0;
    // -0.0004 prints as "0.000", not "-0.000".
    if (std::fabs(valor) < 0.0005)
        valor = 0;
    QString texto = QString::number(std::fabs(valor), 'f', 3);
    const qsizetype ponto = texto.indexOf(QLatin1Char('.'));
    if (ponto < larguraInteira)
        texto.prepend(QString(larguraInteira - ponto, QLatin1Char('0')));
    return valor < 0 ? QLatin1Char('-') + texto : texto;
}

} // namespace

QString formataPeso(double valor)
{
    return numeroFixo(valor, 1);
}

QString formataPesoMilhar(double valor)
{
    QLocale c(QLocale::C);
    c.setNumberOptions(QLocale::NumberOptions());
    return c.toString(valor, 'f', 3);
}

QString formataPesoLider(double valor)
{
    return numeroFixo(valor, 3);
}

bool leituraSentinela(const TBalanca &balanca, const QString &pacote)
{
    if (balanca.FProtocoloCapturaPeso == 2) {
        QString t = pacote;
        t.remove(QLatin1Char('\r'));
        t.remove(QLatin1Char('\n'));
        t.remove(QLatin1Char('['));
        t.remove(QLatin1Char(']'));
        if (t.startsWith(QLatin1Char('U')))
            t.remove(0, 1);
        t.remove(QLatin1Char('.'));
        return !t.isEmpty() && t.count(QLatin1Char('9')) == t.size();
    }
    QString t = pacote;
    t.remove(QLatin1Char('\r'));
    t.remove(QLatin1Char('\n'));
    const int inicio = std::max<int>(1, balanca.FPosicaoInicioPeso);
    if (balanca.FTamanhoPeso <= 0 || inicio > t.size())
        return false;
    QString campo = t.mid(inicio - 1, balanca.FTamanhoPeso);
    campo.remove(QLatin1Char('.'));
    campo.remove(QLatin1Char(','));
    return !campo.isEmpty() && campo.count(QLatin1Char('9')) == campo.size();
}

QStringList pacotesDoSocket(TBalanca &balanca, const QString &texto)
{
    QStringList pacotes;
    QString pacote = balanca.geraStringLeitura(texto);
    // Each call hands out at most one packet; the stream may already hold more. The bound
    // keeps a stream of nothing but packets from looping past what it can hold.
    for (int i = 0; !pacote.isEmpty() && i < 1000; ++i) {
        pacotes << pacote;
        pacote = balanca.geraStringLeitura(QString());
    }
    return pacotes;
}

QString TCapturaPeso::mensagemErro(const QString &erro)
{
    return QStringLiteral("Erro na Rotina de Pesagem Genérica. Erro:") + QLatin1Char(' ') + erro;
}

void TCapturaPeso::aplicaDisplay(double leitura, Resultado &r)
{
    Peso_Gravar = leitura - p_tara;
    const double bruto = vUtilizaEmbalagemPlastica == 1 ? leitura - p_tara + taraAgregada : leitura;
    r.atualizaDisplay = true;
    r.bruto = formataPeso(bruto);
    r.liquido = formataPeso(Peso_Gravar);
}

void TCapturaPeso::aplicaRearme(double leitura)
{
    if (Nova_Pesagem)
        return;
    if (leitura == 0 || (leitura < limite_peso && validaPesoMinimoMaximo))
        Nova_Pesagem = true;
}

TCapturaPeso::Resultado TCapturaPeso::LeituraGenerica(TBalanca &balanca, const QString &pacote)
{
    if (!pesagemAtiva)
        return {};
    // What the routine may change, restored when it fails half-way.
    const bool armadoAntes = Nova_Pesagem;
    const double gravarAntes = Peso_Gravar;
    try {
        return leitura(balanca, pacote);
    } catch (const std::exception &e) {
        Nova_Pesagem = armadoAntes;
        Peso_Gravar = gravarAntes;
        Resultado r;
        r.tipo = Resultado::Tipo::Erro;
        r.mensagem = mensagemErro(QString::fromLocal8Bit(e.what()));
        return r;
    }
}

TCapturaPeso::Resultado TCapturaPeso::leitura(TBalanca &balanca, const QString &pacote)
{
    Resultado r;
    balanca.processarString(pacote);
    // Peso and PesoEstavel of a rejected packet are the previous packet's: not a reading.
    if (!balanca.StringProcessada()) {
        r.tipo = Resultado::Tipo::Rejeitada;
        return r;
    }
    if (leituraSentinela(balanca, pacote)) {
        r.tipo = Resultado::Tipo::SemLeitura;
        Peso_Gravar = 0;
        return r;
    }
    const double leitura = balanca.Peso();
    r.leitura = leitura;

    if (!balanca.PesoEstavel()) {
        r.tipo = Resultado::Tipo::Movimento;
        aplicaDisplay(leitura, r);
        if (!Nova_Pesagem && (leitura == 0 || !detalhesProdutoAbertos || limite_peso >= leitura))
            Nova_Pesagem = true;
        return r;
    }

    r.tipo = Resultado::Tipo::Estavel;
    aplicaDisplay(leitura, r);
    if (leitura > 0) {
        const bool pronto = Nova_Pesagem && !(Peso_Gravar <= 0 && validaPesoMinimoMaximo);
        r.ledConfirma = pronto;
        r.habilitaConfirma = pronto;
        if (pronto && pesagemAutomatica) {
            // Disarmed before the confirmation is reported: however many packets follow, this
            // weighing is confirmed once.
            Nova_Pesagem = false;
            r.confirmar = true;
            return r;
        }
    }
    // A stable unloaded scale (0, or below the limit with validation) arms the next weighing.
    // Applied after the confirmation step, so one packet never both arms and confirms.
    aplicaRearme(leitura);
    return r;
}

} // namespace fl::station
