/*
 * Turns one scale packet, or one line of a weight file, into a ResultadoMarca telling the caller
 * what to show, whether the ready lamp changes and whether to confirm. A brand routine cuts its
 * frame out of the packet, sorts out the all-nines code and converts the weight. Toledo, Digitron
 * and LibraTek then end in shared stable or moving steps, while Lider and the file routine keep
 * their own reading history. Memory between calls lives in EstadoImpressaoEtiquetas (last
 * readings, counters, switch-on flag, Nova_Pesagem), so frames must reach one state in the order
 * they arrive.
 */
#include "station/rules/LeituraMarcas.h"

#include "devices/Rotinas.h"

#include <QtMath>
#include <cmath>

namespace fl::station {

namespace {

// A code of 0 or less gives an empty string, for which RetornaValor finds no frame.
QString caractere(qint32 codigo)
{
    return codigo > 0 ? QString(QChar(codigo)) : QString();
}

// The display rule: Peso_Gravar := reading - p_tara; gross is the reading, or with plastic
// packaging reading - p_tara + taraAgregada.
void display(EstadoImpressaoEtiquetas &e, double leitura, ResultadoMarca &r, bool lider = false)
{
    e.Peso_Gravar = leitura - e.p_tara;
    // With a reading of 10, p_tara 0.5 and taraAgregada 0.2, plastic packaging gives a gross of
    // 9.7 and a net of 9.5; otherwise the gross is 10.
    const double bruto = e.vUtilizaEmbalagemPlastica == 1 ? leitura - e.p_tara + e.taraAgregada : leitura;
    r.atualizaDisplay = true;
    r.leitura = leitura;
    r.bruto = lider ? formataPesoLider(bruto) : formataPeso(bruto);
    r.liquido = lider ? formataPesoLider(e.Peso_Gravar) : formataPeso(e.Peso_Gravar);
}

// A routine that returns without this call leaves alteraPronto false, so lamp and button stay as
// they were.
void pronto(ResultadoMarca &r, bool sim)
{
    r.alteraPronto = true;
    r.pronto = sim;
}

// Leaves atualizaDisplay false and the reading history untouched; clearing Peso_Gravar keeps the
// previous weight from lingering there.
void semLeitura(EstadoImpressaoEtiquetas &e, ResultadoMarca &r)
{
    r.tratada = true;
    r.semLeitura = true;
    e.Peso_Gravar = 0;
    pronto(r, false);
}

bool descricaoValida(const QString &d)
{
    const QString t = d.trimmed();
    return !t.isEmpty() && t != QLatin1String("-");
}

// The weight of a brand frame: the text as a number, divided by 10^decimals (or by 100 without
// a configuration). False when it does not read.
bool pesoEscalado(const QString &texto, const EntradaMarca &in, double &peso)
{
    if (!TestaReal(texto))
        return false;
    const double v = valorReal(texto);
    // Text 001234 with NumeroDecimais 2 gives 12.34. With parametrizado set but parametro null,
    // the exponent is 0 and the number is taken whole.
    if (in.parametrizado)
        peso = v / std::pow(10.0, in.parametro ? in.parametro->NumeroDecimais : 0);
    else
        peso = v / 100.0;
    return true;
}

// The common steps of Toledo, Digitron and LibraTek for a stable frame.
void estavelComum(EstadoImpressaoEtiquetas &e, const EntradaMarca &in, double leitura, bool completa, bool libratek,
                  ResultadoMarca &r)
{
    // An empty scale, or one under the minimum while limits are checked, arms the next weighing.
    // The unequal seeds keep nPeso1 and nPeso2 from agreeing on their own.
    if (leitura == 0 || (leitura < e.limite_peso && e.validaPesoMinimoMaximo)) {
        e.Nova_Pesagem = true;
        e.contador = 0;
        e.nPeso1 = 1;
        e.nPeso2 = 2;
        e.nPeso3 = 3;
    }
    // An incomplete frame may arm, but it shows nothing and leaves the lamp alone.
    if (!completa)
        return;
    display(e, leitura, r);
    // Zero and negative readings stay out of the history. LibraTek turns the lamp off here; the
    // other two leave it as it was.
    if (leitura <= 0) {
        if (libratek)
            pronto(r, false);
        return;
    }
    // Readings alternate between nPeso1 and nPeso2; two equal ones in a row agree.
    if (e.contador % 2 == 0)
        e.nPeso1 = leitura;
    else
        e.nPeso2 = leitura;
    ++e.contador;
    // After a reset, a first 12.5 goes to nPeso1 while nPeso2 is still 2, so not ready; a second
    // 12.5 goes to nPeso2 and they agree. Peso_Gravar was just set by display, so the test against
    // 1 is on the net weight.
    const bool naoPronto = !e.Nova_Pesagem || (e.Peso_Gravar <= 1 && e.validaPesoMinimoMaximo) || e.nPeso1 <= 0
        || e.nPeso1 != e.nPeso2;
    if (naoPronto) {
        pronto(r, false);
        return;
    }
    pronto(r, true);
    // Once disarmed, further equal frames fall into naoPronto and cannot confirm the same box
    // again. In manual mode the weighing stays armed and the lamp stays on while readings agree.
    if (in.pesagemAutomatica) {
        e.Nova_Pesagem = false;
        r.confirmar = true;
    }
}

// Shows the weight while it moves, but does not store it in nPeso1 or nPeso2, where estavelComum
// looks for agreement.
void movimentoComum(EstadoImpressaoEtiquetas &e, double leitura, ResultadoMarca &r)
{
    pronto(r, false);
    display(e, leitura, r);
    e.aplicaRearme(leitura);
}

} // namespace

bool TestaReal(const QString &linha)
{
    bool ok = false;
    QLocale::c().toDouble(linha.trimmed(), &ok);
    return ok;
}

// Gives 0 for text that does not convert, so callers test with TestaReal first.
double valorReal(const QString &linha)
{
    return QLocale::c().toDouble(linha.trimmed());
}

// Goes from end mark to end mark, looking back from each for the nearest start not before pos; the
// last match wins. With [ and ] as marks, [12[34]5] gives 34: the first end pairs with the inner
// start, the second finds no start after pos.
QString RetornaValor(const QString &inicio, const QString &fim, const QString &texto)
{
    // An empty end mark would match at pos without moving it, and the loop would not finish.
    if (inicio.isEmpty() || fim.isEmpty())
        return {};
    QString ultimo;
    int pos = 0;
    for (;;) {
        const int fimPos = texto.indexOf(fim, pos);
        if (fimPos < 0)
            break;
        // An end right at pos leaves no room for a start. The -1 makes lastIndexOf search from the
        // end of the text, and the test below rejects what it finds, since no index is both at
        // least pos and below fimPos.
        const int iniPos = texto.lastIndexOf(inicio, fimPos - 1 < pos ? -1 : fimPos - 1);
        if (iniPos >= pos && iniPos < fimPos)
            ultimo = texto.mid(iniPos + inicio.size(), fimPos - iniPos - inicio.size());
        pos = fimPos + fim.size();
    }
    return ultimo;
}

// 99.999 is the code; 099999 and an empty field are not. Width is not tested here: the Toledo and
// Digitron routines compare it themselves.
bool campoSentinela(const QString &campo)
{
    // Blanks, zeros, signs or letters make it a reading (or garbage), never the code.
    int noves = 0;
    for (QChar c : campo) {
        if (c == QLatin1Char('9'))
            ++noves;
        else if (c != QLatin1Char('.') && c != QLatin1Char(','))
            return false;
    }
    return noves > 0;
}

// The frame is the start character, one skipped character, then text with a motion or stable
// marker; the weight is the six characters starting two after the marker. With S as stable marker,
// S 001234 gives 12.34 at two decimals.
ResultadoMarca LeituraToledo(EstadoImpressaoEtiquetas &e, const EntradaMarca &in, const QString &pacote)
{
    ResultadoMarca r;
    if (!e.pesagemAtiva)
        return r;
    if (!descricaoValida(in.descricaoProduto)) {
        // Agreement needs nPeso1 above 0, so zeroed readings carry nothing over to the next
        // product.
        e.nPeso1 = e.nPeso2 = e.nPeso3 = 0;
        return r;
    }
    const TParametrizacaoPeriferico p = in.parametro ? *in.parametro : TParametrizacaoPeriferico{};
    const int ini = p.CaracterInicio > 0 ? pacote.indexOf(QChar(p.CaracterInicio)) : -1;
    // Searching from the start onward skips an end left over from an earlier frame. With no end
    // character set, the frame runs to the end of the packet.
    const int fim = p.CaracterFim > 0 ? pacote.indexOf(QChar(p.CaracterFim), qMax(ini, 0)) : pacote.size();
    if (ini < 0 || fim < 0 || ini + 2 > fim)
        return r;
    const QString quadro = pacote.mid(ini + 2, fim - ini - 2);
    const QString osc = p.CaracterOsc.left(1);
    const QString estab = p.CaracterEstab.left(1);
    const int posOsc = osc.isEmpty() ? -1 : quadro.indexOf(osc);
    const int posEstab = estab.isEmpty() ? -1 : quadro.indexOf(estab);
    const bool movendo = posOsc >= 0;
    if (!movendo && posEstab < 0)
        return r; // neither marker: not a weight frame
    // The motion marker wins when both occur. A frame cut short yields fewer than six characters,
    // which estavelComum then treats as incomplete.
    const QString texto = quadro.mid((movendo ? posOsc : posEstab) + 2, 6);
    r.tratada = true;
    if (campoSentinela(texto) && texto.size() == 6) {
        semLeitura(e, r);
        return r;
    }
    double leitura = 0;
    if (!pesoEscalado(texto, in, leitura)) {
        pronto(r, false);
        return r;
    }
    if (movendo) {
        movimentoComum(e, leitura, r);
        return r;
    }
    estavelComum(e, in, leitura, texto.size() == 6, false, r);
    return r;
}

// Works by fixed positions instead of searching for markers: PosicoesInicioEstab and
// PosicoesInicioPeso are 1-based offsets into the frame.
ResultadoMarca LeituraDigitron(EstadoImpressaoEtiquetas &e, const EntradaMarca &in, const QString &pacote)
{
    ResultadoMarca r;
    if (!e.pesagemAtiva)
        return r;
    if (!descricaoValida(in.descricaoProduto)) {
        e.nPeso1 = e.nPeso2 = e.nPeso3 = 0;
        return r;
    }
    const TParametrizacaoPeriferico p = in.parametro ? *in.parametro : TParametrizacaoPeriferico{};
    const int ini = p.CaracterInicio > 0 ? pacote.indexOf(QChar(p.CaracterInicio)) : 0;
    const int fim = p.CaracterFim > 0 ? pacote.indexOf(QChar(p.CaracterFim)) : pacote.size();
    if (ini < 0 || fim < 0)
        return r;
    // From the start character, as many characters as the (1-based) position of the end less one.
    const QString quadro = pacote.mid(ini, fim);
    // A position of 0 becomes -1 and the packet is ignored, as is a frame too short to hold the
    // status character.
    const int posEstab = p.PosicoesInicioEstab - 1;
    if (posEstab < 0 || posEstab >= quadro.size())
        return r;
    const bool estavel = !p.CaracterEstab.isEmpty() && quadro.at(posEstab) == p.CaracterEstab.at(0);
    const QString campo = quadro.mid(p.PosicoesInicioPeso - 1, p.TamanhoString);
    const QString texto = SomenteDigitos(campo);
    r.tratada = true;
    // Completeness is judged on what SomenteDigitos returns: a length other than TamanhoString is
    // neither the no-reading code nor a full weight.
    if (campoSentinela(campo.trimmed()) && texto.size() == p.TamanhoString) {
        semLeitura(e, r);
        return r;
    }
    double leitura = 0;
    if (texto.isEmpty() || !pesoEscalado(texto, in, leitura)) {
        pronto(r, false);
        return r;
    }
    if (!estavel) {
        movimentoComum(e, leitura, r);
        return r;
    }
    estavelComum(e, in, leitura, texto.size() == p.TamanhoString, false, r);
    return r;
}

ResultadoMarca LeituraLibraTek(EstadoImpressaoEtiquetas &e, const EntradaMarca &in, const QString &pacote)
{
    ResultadoMarca r;
    if (!e.pesagemAtiva)
        return r;
    if (!descricaoValida(in.descricaoProduto)) {
        e.nPeso1 = e.nPeso2 = e.nPeso3 = 0;
        return r;
    }
    const TParametrizacaoPeriferico p = in.parametro ? *in.parametro : TParametrizacaoPeriferico{};
    // The -1 also covers a missing start: ini + 1 then makes the frame begin at the packet's first
    // character.
    const int ini = p.CaracterInicio > 0 ? pacote.indexOf(QChar(p.CaracterInicio)) : -1;
    const int fim = p.CaracterFim > 0 ? pacote.indexOf(QChar(p.CaracterFim)) : pacote.size();
    if (fim < 0)
        return r;
    // From one after the start character, as many characters as the end's (1-based) position
    // less two: exactly 25 characters.
    const QString quadro = pacote.mid(ini + 1, fim - 1);
    // With the start at 0 and the end at 26, mid(1, 25) gives the 25 characters between them. The
    // fixed length guarantees seven characters from offset 18.
    if (quadro.size() != 25)
        return r;
    r.tratada = true;
    const bool estavel = !p.CaracterEstab.isEmpty() && quadro.contains(p.CaracterEstab.left(1));
    const QString texto = quadro.mid(18, 7);
    if (campoSentinela(texto)) {
        semLeitura(e, r);
        return r;
    }
    if (!TestaReal(texto)) {
        pronto(r, false);
        return r;
    }
    // The text is converted as it stands, with no division by decimals. Without a configuration
    // the reading is 0, so a stable frame arms and turns the lamp off.
    const double leitura = in.parametrizado ? valorReal(texto) : 0.0;
    if (!estavel) {
        movimentoComum(e, leitura, r);
        return r;
    }
    estavelComum(e, in, leitura, texto.size() == 7, true, r);
    return r;
}

// The frame is the weight text followed by one status character. The weight is shown even when
// moving or with the details closed; only after that do four stable readings decide on readiness.
ResultadoMarca LeituraLider(EstadoImpressaoEtiquetas &e, const EntradaMarca &in, const QString &pacote)
{
    ResultadoMarca r;
    if (!e.pesagemAtiva)
        return r;
    const TParametrizacaoPeriferico p = in.parametro ? *in.parametro : TParametrizacaoPeriferico{};
    const QString quadro = in.parametrizado ? RetornaValor(caractere(p.CaracterInicio), caractere(p.CaracterFim), pacote)
                                            : RetornaValor(QString(QChar(2)), QString(QChar(3)), pacote);
    if (quadro.size() < 2)
        return r;
    const QChar status = quadro.back();
    const QString texto = quadro.left(quadro.size() - 1);
    // With an empty CaracterOsc no frame counts as moving.
    const QChar marcaMovimento = in.parametrizado ? (p.CaracterOsc.isEmpty() ? QChar() : p.CaracterOsc.at(0)) : QLatin1Char('I');
    const bool movendo = !marcaMovimento.isNull() && status == marcaMovimento;
    r.tratada = true;
    if (campoSentinela(texto)) {
        semLeitura(e, r);
        return r;
    }
    if (!TestaReal(texto)) {
        pronto(r, false);
        return r;
    }
    double leitura = valorReal(texto);
    display(e, leitura, r, true);
    e.aplicaRearme(leitura);
    if (movendo || !in.detalhesProdutoAbertos) {
        pronto(r, false);
        return r;
    }
    // Until the scale has once read limite_peso or less, later steps see 0, which cannot make the
    // box ready. The display was already filled with the real weight.
    if (e.ligou == 1) {
        if (leitura <= e.limite_peso)
            e.ligou = 0;
        else
            leitura = 0; // a box left on the scale at switch-on is not recorded
    }
    if (leitura < e.limite_peso && e.validaPesoMinimoMaximo) {
        pronto(r, false);
        e.habilita_botao = 0;
        r.habilita_botao = 0;
        e.nPeso1 = 1;
        e.nPeso2 = 2;
        e.nPeso3 = 3;
        e.npeso4 = 4;
        return r;
    }
    // A ring of four. From the seeds 1, 2, 3, 4, four readings of 8.2 in a row replace every slot,
    // and the fourth turns the lamp on.
    double *leituras[] = {&e.nPeso1, &e.nPeso2, &e.nPeso3, &e.npeso4};
    *leituras[e.contador1 % 4] = leitura;
    e.contador1 = (e.contador1 + 1) % 4;
    const bool iguais = e.nPeso1 > 0 && e.nPeso1 == e.nPeso2 && e.nPeso2 == e.nPeso3 && e.nPeso3 == e.npeso4;
    if (!e.Nova_Pesagem || !iguais) {
        pronto(r, false);
        return r;
    }
    pronto(r, true);
    if (in.pesagemAutomatica) {
        e.Nova_Pesagem = false;
        r.confirmar = true;
    }
    return r;
}

RotinaMarca rotinaDoModelo(const QString &modelo)
{
    const QString m = modelo.trimmed().toUpper();
    if (m == QLatin1String("LIDER"))
        return &LeituraLider;
    if (m == QLatin1String("TOLEDO"))
        return &LeituraToledo;
    if (m == QLatin1String("LIBRATEK"))
        return &LeituraLibraTek;
    if (m == QLatin1String("DIGITRON"))
        return &LeituraDigitron;
    return nullptr;
}

// Unlike the packet routines, this one does not test pesagemAtiva or the product description, and
// confirms without consulting pesagemAutomatica. With the details open the reading feeds a ring of
// three, from which nPeso1 and nPeso3 decide on readiness.
ResultadoMarca LeituraArquivoBalanca(EstadoImpressaoEtiquetas &e, const EntradaMarca &in, const QString &modelo,
                                     const QString &origem, const QString &linha, double leituraAnterior,
                                     double taraMostrada)
{
    ResultadoMarca r;
    r.tratada = true;
    const QString m = modelo.trimmed().toUpper();
    double leitura = leituraAnterior;
    QString campo;
    if (m == QLatin1String("TOLEDO"))
        campo = linha.mid(3, 6);
    else if (m == QLatin1String("LIDER") || m == QLatin1String("DIGITRON"))
        campo = linha.left(8);
    // An unlisted model, or a line too short for the field, leaves campo empty, and
    // leituraAnterior goes through the same steps.
    if (!campo.isEmpty()) {
        if (campoSentinela(campo)) {
            semLeitura(e, r);
            r.habilita_botao = 0;
            e.habilita_botao = 0;
            return r;
        }
        if (!TestaReal(campo)) {
            pronto(r, false);
            return r;
        }
        leitura = valorReal(campo);
        // 001234 gives 12.34, or 123.4 for origin T.
        if (m == QLatin1String("TOLEDO"))
            leitura /= origem == QLatin1String("T") ? 10.0 : 100.0;
    }
    if (in.detalhesProdutoAbertos) {
        // Unlike in LeituraLider, a reading zeroed here is also shown as 0, because the display is
        // filled afterwards.
        if (e.ligou == 1) {
            if (leitura <= e.limite_peso)
                e.ligou = 0;
            else
                leitura = 0;
            e.contador_botao = 0;
        }
        if (leitura < e.limite_peso && e.validaPesoMinimoMaximo) {
            pronto(r, false);
            e.habilita_botao = 0;
            r.habilita_botao = 0;
            e.nPeso1 = 1;
            e.nPeso2 = 2;
            e.nPeso3 = 3;
        } else {
            double *leituras[] = {&e.nPeso1, &e.nPeso2, &e.nPeso3};
            *leituras[e.contador % 3] = leitura;
            e.contador = (e.contador + 1) % 3;
        }
    }
    r.atualizaDisplay = true;
    r.leitura = leitura;
    r.bruto = formataPeso(leitura);
    // At 0 or below the net is minus the tare: a tare of 0.5 gives -0.5.
    e.Peso_Gravar = leitura > 0 ? leitura - taraMostrada : -taraMostrada;
    r.liquido = formataPeso(e.Peso_Gravar);
    // Runs before the confirmation test so that any change it makes to Nova_Pesagem counts for
    // this same line.
    e.aplicaRearme(leitura);
    // nPeso2 is not compared, and a difference up to 0.1 is accepted: 12.30, 12.34 and 12.38
    // agree. The seeds 1 and 3 differ by 2, so a reading under the minimum keeps the lamp off.
    if (e.nPeso1 == e.nPeso3 || std::abs(e.nPeso1 - e.nPeso3) <= 0.1) {
        pronto(r, true);
        e.habilita_botao = 1;
        r.habilita_botao = 1;
        // One confirmation per box: a reading above 0 while armed; unloading arms again.
        if (leitura > 0 && e.Nova_Pesagem) {
            e.Nova_Pesagem = false;
            r.confirmar = true;
        }
    } else {
        pronto(r, false);
        e.habilita_botao = 0;
        r.habilita_botao = 0;
    }
    return r;
}

// The seeds all differ, so they cannot agree by themselves. Nova_Pesagem is left as it is.
void ligaBalanca(EstadoImpressaoEtiquetas &e)
{
    e.ligou = 1;
    e.contador = 0;
    e.contador1 = 0;
    e.nPeso1 = 1;
    e.nPeso2 = 2;
    e.nPeso3 = 3;
    e.npeso4 = 4;
    e.Gravou = false;
    e.habilita_botao = 0;
}

} // namespace fl::station
