// Routines of the station that this build does not carry yet. Each one does nothing, so the
// keys and buttons that reach them are inert; the part of the station that implements one
// deletes it from this file and defines it in its own.
//
// Not carried: starting production and identifying the product (F1, product edit, reader
// packets), recording and labelling a confirmed box, multiple labels and the production balance,
// slaughter and production lots, label conference and pre-labels, order and products grid.
#include "station/U_ImpressaoEtiquetas.h"

void TF_ImpressaoEtiquetas::B_ProducaoClick() {}
void TF_ImpressaoEtiquetas::BitBtn31Click() {}
void TF_ImpressaoEtiquetas::VerificaQuantidadeProduzida() {}
void TF_ImpressaoEtiquetas::B_SaldoProducaoClick() {}
void TF_ImpressaoEtiquetas::B_LoteClick() {}
void TF_ImpressaoEtiquetas::btnLerPreEtiquetaClick() {}
void TF_ImpressaoEtiquetas::b_confirmaLoteClick() {}
void TF_ImpressaoEtiquetas::PreparaLotesAbate() {}
void TF_ImpressaoEtiquetas::AtualizaPainelLoteAbate() {}
void TF_ImpressaoEtiquetas::AbreLotesAbateOrdem() {}
void TF_ImpressaoEtiquetas::abreOrdemProducao() {}
void TF_ImpressaoEtiquetas::atualizarGridProdutosProcessos() {}
bool TF_ImpressaoEtiquetas::conferenciaTomaTeclaF3() { return false; }
void TF_ImpressaoEtiquetas::teclaGradeLote(int) {}
void TF_ImpressaoEtiquetas::DataPacketLeitorPacket(const QString &) {}
void TF_ImpressaoEtiquetas::Edit2Exit() {}
