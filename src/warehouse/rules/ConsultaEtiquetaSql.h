#pragma once

// The SQL texts of the label lookup and its two dialogs, written for the plant's Oracle server.

namespace consulta_etiqueta_sql {

// The box by :numero_caixa among current and reversed boxes, latest label first.
extern const char *const Q_LoteEntrada;
// Every operation recorded for :numero_caixa, newest first, numbered oldest first.
extern const char *const Q_Operacoes;
// The addressing movements of the box :id_lote_entrada.
extern const char *const Q_Enderecamento;
// The traceability of the box :id_lote_entrada (slaughter date :data_abate).
extern const char *const Q_LoteEntradaDetalhe;

} // namespace consulta_etiqueta_sql
