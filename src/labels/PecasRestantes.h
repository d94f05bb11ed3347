#pragma once

#include <QString>

namespace fl::labels {

// The pieces an order item may still produce under piece traceability, as one statement.
// Parameters :id_item_tabela_pcp (the order item) and :codigo_produto (its product); one row
// when the item carries that product, none otherwise. Columns:
//  QUANTIDADE_PC_SAIDA_PRODUTO  the order's boxes of the product, in pieces (quantity / factor,
//                               rounded up from 0.00001 on);
//  QUANTIDADE_PC_COMPOSICAO     the same for the boxes the product is composed with;
//  QUANTIDADE_PC_SAIDA_GRUPO    the order's boxes of the product's group siblings, each divided
//                               by its own item's factor, 2 decimals;
//  QUANTIDADE_PC_ENTRADA_CONV   the pieces that entered: deboning weighings ('D' lines) or the
//                               slaughtered carcasses of the day ('M' lines);
//  QUANTIDADE_PC_RESTANTE       entered less the three outputs, 2 decimals.
// A factor that is NULL or 0 counts as 1. The station shows it (Q_Rastreabilidade) and the
// label job checks a box's pieces against QUANTIDADE_PC_RESTANTE.
QString sqlPecasRestantes();

} // namespace fl::labels
