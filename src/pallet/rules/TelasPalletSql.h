#pragma once

// The SQL texts of the screens the pallet screen opens (box lookup and withdrawal, disassembly,
// manual allocation, detail, boxes, search and the address consultation), written for the
// plant's Oracle server. Every statement carries its program marker after the first keyword.

namespace telas_pallet_sql {

// Box lookup: one box by :numero_caixa that is neither cancelled nor shipped, with its label
// data, its pallet's situation, address and chamber.
extern const char *const ConsultaCaixa;
// Manual allocation dialog: one box by :numero_caixa whatever its state (the unshipped row
// first), the lookup's columns plus what the pallet checks need.
extern const char *const CaixaManual;
// Block taking :id_lote_entrada off its pallet (chamber :id_camara, Null keeps its own).
extern const char *const RetiraCaixaPallet;
// Disassembly: the pallet row by :id_pallet; its address alone; the block (with commit).
extern const char *const PalletPorId;
extern const char *const EnderecoPallet;
extern const char *const DesmontarPallet;
// Disassembly: the pallet by :id_pallet while it has neither address nor closing date.
extern const char *const DesmontarPalletCabecalho;
// Every box of :id_pallet with totals (weight, count, average).
extern const char *const ItensPallet;
// Manual allocation: the pallet by :id_pallet while open, without address or closing date.
extern const char *const PalletManual;
// Manual allocation: the boxes of :ID_PALLET with their chamber.
extern const char *const CaixasPalletManual;
// Manual allocation: lookup of the open ("I") pallets.
extern const char *const PesquisaPalletManual;
// Detail: every box row of :id_pallet with label data, tares and weights.
extern const char *const DetalhePallet;
// Boxes of :ID_PALLET filtered by :codigo_produto (0 = all) with total, count and average.
extern const char *const ItensPalletProduto;
extern const char *const PesquisaProduto;
// Search: the pallets a pallet screen may list, with their opening day.
extern const char *const PesquisaPallets;
// Address consultation: addresses holding allocated product pallets, by :PALLET and :PRODUTO
// (0 = no filter), and its two lookups.
extern const char *const EnderecosPallet;
extern const char *const PesquisaPalletEndereco;
extern const char *const PesquisaProdutoEndereco;

} // namespace telas_pallet_sql
