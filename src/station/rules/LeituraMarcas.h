#pragma once

// The reading routines of the named scale brands (Toledo, Digitron, LibraTek, Lider) and of the
// weight file written by another program: from one packet (or file line) to what the station
// shows and whether the box may be recorded. No window is involved; the station applies the
// result to its controls.
//
// Rules kept here, as in the generic routine (CapturaPeso.h):
//  - a weight is taken only from a frame that is complete and stable; a frame that does not
//    read changes nothing but the lamp and the confirm button (off);
//  - a weight field made of nothing but nines over its whole width is the scale's overload or
//    "no reading" code: never shown as a weight, never arms, never confirms (Peso_Gravar 0);
//  - an armed weighing gives at most one automatic confirmation: the confirmation disarms
//    (Nova_Pesagem false) before it is reported; only unloading the scale arms again;
//  - nothing waits or processes window events.

#include "devices/TParametrizacaoPeriferico.h"
#include "station/rules/EstadoImpressaoEtiquetas.h"

#include <QString>

namespace fl::station {

// What the screen knows besides the state: the product shown, whether its details are open,
// the automatic-weighing box, the configuration.
struct EntradaMarca {
    QString descricaoProduto;        // Label5
    bool detalhesProdutoAbertos = false;
    bool pesagemAutomatica = false;  // "&Pesagem Automática" checked
    bool parametrizado = true;       // the workstation has a scale configuration
    const TParametrizacaoPeriferico *parametro = nullptr;
};

struct ResultadoMarca {
    bool tratada = false;          // false: the packet was ignored, nothing changes
    bool semLeitura = false;       // a sentinel code: show no weight
    bool atualizaDisplay = false;
    double leitura = 0;
    QString bruto;                 // gross and net texts, when atualizaDisplay
    QString liquido;
    bool alteraPronto = false;     // lamp and confirm button change...
    bool pronto = false;           // ...to this (LedConfirma on, BitBtn3 enabled)
    bool confirmar = false;        // run the confirmation of the weighing (once)
    int habilita_botao = -1;       // the weight file's button bookkeeping, -1: unchanged
};

// True when the text converts to a floating-point number ('.' decimal, blanks around allowed).
bool TestaReal(const QString &linha);
double valorReal(const QString &linha);

// The last complete frame between `inicio` and `fim` in `texto` (empty when there is none); an
// end met before any start is dropped with what precedes it.
QString RetornaValor(const QString &inicio, const QString &fim, const QString &texto);

// A weight field that is the scale's overload / no-reading code (all nines over its width).
bool campoSentinela(const QString &campo);

ResultadoMarca LeituraToledo(EstadoImpressaoEtiquetas &e, const EntradaMarca &in, const QString &pacote);
ResultadoMarca LeituraDigitron(EstadoImpressaoEtiquetas &e, const EntradaMarca &in, const QString &pacote);
ResultadoMarca LeituraLibraTek(EstadoImpressaoEtiquetas &e, const EntradaMarca &in, const QString &pacote);
ResultadoMarca LeituraLider(EstadoImpressaoEtiquetas &e, const EntradaMarca &in, const QString &pacote);

// The reading routine of a scale model name (trimmed, upper case): "TOLEDO", "DIGITRON",
// "LIBRATEK", "LIDER"; nullptr for any other model (its packets are ignored).
using RotinaMarca = ResultadoMarca (*)(EstadoImpressaoEtiquetas &, const EntradaMarca &, const QString &);
RotinaMarca rotinaDoModelo(const QString &modelo);

// One line of the weight file. `modelo` picks the field ("TOLEDO": characters 4 to 9 / 100, or
// / 10 for origin 'T'; "LIDER", "DIGITRON": the first 8 characters); other models keep the
// previous reading (`leituraAnterior`). `taraMostrada` is the tare on screen.
ResultadoMarca LeituraArquivoBalanca(EstadoImpressaoEtiquetas &e, const EntradaMarca &in, const QString &modelo,
                                     const QString &origem, const QString &linha, double leituraAnterior,
                                     double taraMostrada);

// Switching the scale on: fresh readings, the box on the scale at switch-on not counted.
void ligaBalanca(EstadoImpressaoEtiquetas &e);

} // namespace fl::station
