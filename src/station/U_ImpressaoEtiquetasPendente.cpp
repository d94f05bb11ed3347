// Routines of the station that this build does not carry yet. Each one does nothing, so the
// keys and buttons that reach them are inert; the part of the station that implements one
// deletes it from this file and defines it in its own.
//
// Not carried: recording and labelling a confirmed box, multiple labels and the production
// balance, label conference and pre-labels.
#include "station/U_ImpressaoEtiquetas.h"

void TF_ImpressaoEtiquetas::BitBtn31Click() {}
void TF_ImpressaoEtiquetas::VerificaQuantidadeProduzida() {}
void TF_ImpressaoEtiquetas::B_SaldoProducaoClick() {}
void TF_ImpressaoEtiquetas::btnLerPreEtiquetaClick() {}
bool TF_ImpressaoEtiquetas::conferenciaTomaTeclaF3() { return false; }
