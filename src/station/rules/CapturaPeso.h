#pragma once

// Weight capture of the production output station: from one packet of a generic scale (read by
// TBalanca) to what the screen shows and whether the box may be recorded.

#include <QString>
#include <QStringList>

class TBalanca;

namespace fl::station {

// "###0.000" and "#000.000" in the fixed device format ('.' decimal), whatever the process
// number format is.
QString formataPeso(double valor);
QString formataPesoLider(double valor);
// "###,###,###,##0.000": ',' between thousands, '.' decimals (the summaries' weights).
QString formataPesoMilhar(double valor);

// True when a packet the parser accepted carries one of the scale's codes instead of a weight:
// a weight field that is nothing but nines over its whole width (overload, "99999.99"). A
// field padded with blanks or zeros is a real reading ("   99.999", "009999").
bool leituraSentinela(const TBalanca &balanca, const QString &pacote);

// Every complete packet of a socket read: the received text is appended to the parser's stream,
// then packets are taken out while complete ones remain (none is left waiting in the stream).
QStringList pacotesDoSocket(TBalanca &balanca, const QString &texto);

// The weighing state of one station and the generic reading routine.
//
// Rules kept here:
//  - A weight is taken only from a packet the parser accepted in that very call
//    (StringProcessada) and that is stable in that call. A rejected packet keeps the previous
//    weight and is not stable; it is treated as "no reading": lamp off, confirm button disabled,
//    display and arming unchanged.
//  - Sentinel packets (overload) are "no reading" too: never displayed as a weight, never arm,
//    never confirm, and Peso_Gravar drops to 0.
//  - An armed weighing gives at most one automatic confirmation: the confirmation disarms
//    (Nova_Pesagem false) before it is reported, and only unloading the scale arms again.
//  - Nothing here waits or processes window events. A station that honours the scale's
//    settle time (TempoEspera) defers the packet with a timer, never with a nested loop.
class TCapturaPeso {
public:
    // What the screen does after one packet.
    struct Resultado {
        enum class Tipo {
            Ignorada,   // weighing not active: nothing changes
            Rejeitada,  // the parser did not accept the packet: not ready, display unchanged
            SemLeitura, // the scale sent a sentinel code: not ready, no weight shown
            Movimento,  // accepted, not stable
            Estavel,    // accepted and stable
            Erro,       // the routine failed: show `mensagem`, state unchanged
        };
        Tipo tipo = Tipo::Ignorada;
        double leitura = 0;        // the reading (gross before the plastic adjustment)
        bool atualizaDisplay = false;
        QString bruto;             // "###0.000", when atualizaDisplay
        QString liquido;           // "###0.000", when atualizaDisplay
        bool ledConfirma = false;  // LedConfirma on
        bool habilitaConfirma = false; // BitBtn3 enabled
        bool confirmar = false;    // run the confirmation of the weighing (once per armed weighing)
        QString mensagem;          // Erro only
    };

    // State and inputs the screen keeps up to date.
    bool pesagemAtiva = false;
    bool Nova_Pesagem = false;
    bool pesagemAutomatica = false;       // "&Pesagem Automática" checked
    bool validaPesoMinimoMaximo = false;  // the lot validates weights
    bool detalhesProdutoAbertos = false;  // Q_DetalhesProduto open
    double limite_peso = 0;               // the product's unload limit
    double p_tara = 0;
    double taraAgregada = 0;
    int vUtilizaEmbalagemPlastica = 0;
    double Peso_Gravar = 0;               // net weight to record

    // The generic routine ('G'): processes `pacote` with `balanca` and applies the rules.
    Resultado LeituraGenerica(TBalanca &balanca, const QString &pacote);

    // Display rule: Peso_Gravar := reading - p_tara; fills bruto and liquido.
    void aplicaDisplay(double leitura, Resultado &r);

    // Re-arming rule shared by the routines (only while not armed): 0 arms; a non-zero reading
    // arms when it is below limite_peso and the lot validates weights.
    void aplicaRearme(double leitura);

    // The common error text of the generic routine.
    static QString mensagemErro(const QString &erro);

private:
    Resultado leitura(TBalanca &balanca, const QString &pacote);
};

} // namespace fl::station
