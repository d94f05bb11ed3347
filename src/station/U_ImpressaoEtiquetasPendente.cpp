// Routines of the station that this build does not carry yet. Each one does nothing, so the
// keys and buttons that reach them are inert; the part of the station that implements one
// deletes it from this file and defines it in its own.
//
// Not carried: reversal, reprint and second copies, pallet closing at the station, production
// stops.
#include "station/U_ImpressaoEtiquetas.h"

void TF_ImpressaoEtiquetas::B_UltimaEtiquetaClick() {}
void TF_ImpressaoEtiquetas::B_SegundaViaClick() {}
void TF_ImpressaoEtiquetas::B_EstornoClick() {}
void TF_ImpressaoEtiquetas::b_EstornaUltimaEtiquetaClick() {}
void TF_ImpressaoEtiquetas::b_palletClick() {}
void TF_ImpressaoEtiquetas::b_reabrirpalletClick() {}
void TF_ImpressaoEtiquetas::b_pararClick() {}
void TF_ImpressaoEtiquetas::gerenciarParadaProducao() {}
