#pragma once

// The SQL texts of the pallet maintenance screen and its mounting dialog, written for the
// plant's Oracle server (the database layer translates them for the embedded backend). Every
// statement carries its program marker after the first keyword.

namespace pallet_sql {

// Grid: the session pallets (ids under key 0 of TARVO.CLAUSULA_IN), the one being mounted
// first (:ID_PALLET_MONTANDO), then the newest.
extern const char *const Q_Pallet;
// One pallet by :id_pallet with its box count, full-pallet quantity and what is missing.
extern const char *const Q_BuscaPallet;
// One box by :numero_caixa; rows without an order item (not shipped) first.
extern const char *const Q_LoteEntrada;
// Totals of one pallet (:id_pallet) for the barcode panel.
extern const char *const Q_Totais;
// A row when the pallet (:id_pallet) holds a box in stock of a product line whose kind
// differs from :origem.
extern const char *const Q_ValidaOrigemLinha;
// Trimmed codes of the parent products that list :codigo_produto as a similar child.
extern const char *const Q_Similar;
// Production parameters of :codigo_empresa.
extern const char *const Q_Parametros;
// Pallet label layouts of :codigo_empresa with their active flags and the weight limit.
extern const char *const Q_Layout;
// One label layout by :ID_LAYOUT.
extern const char *const Q_Arquivos;
// Items of the barcode layout of length :campo_chave, restricted to :coluna_relacionada
// unless it is empty.
extern const char *const Q_ParametoCodigoBarras;
// The workstation's peripheral row (:estacao, :codigo_empresa).
extern const char *const Q_ParametroLeitor;

// Reading and closing.
extern const char *const ImprimeEmpresa;      // imprime_empresa of :codigo_empresa
extern const char *const PalletPorId;         // the pallet row by :id_pallet
extern const char *const FecharPallet;        // block closing :id_pallet, with commit
extern const char *const AdicionaCaixaPallet; // block attaching :id_lote_entrada to :id_pallet

// Mounting dialog.
extern const char *const MontarParametros;        // its Q_Parametros (:codigo_empresa)
extern const char *const ProdutoPorCodigo;        // SEQUENCIAL_PRODUTO by :PRODUTO
extern const char *const InserePallet;            // block inserting the pallet, with commit
extern const char *const PermiteMontarMisto;      // PERMITE_MONTAR_PALLET_MISTO by :USUARIO
extern const char *const UsuarioAlteraDesmontagem; // row when :USUARIO may change the default
extern const char *const CamaraPorCodigo;         // id_camara, descricao by :codigo_camara
extern const char *const PesquisaProduto;
extern const char *const PesquisaCliente;
extern const char *const PesquisaContrato;
extern const char *const PesquisaDestinoAbate;
extern const char *const PesquisaCamara;
extern const char *const PesquisaLayout;

} // namespace pallet_sql
