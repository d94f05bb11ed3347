#pragma once

// The SQL texts of the pallet addressing screen and the box transfer screen, written for the
// plant's Oracle server. Every statement carries its program marker after the first keyword.

namespace enderecamento_sql {

// Key of TARVO.CLAUSULA_IN under which the addressing screen passes the pallets of its batch.
inline constexpr int kChaveLista = 31;

// --- pallet addressing ---------------------------------------------------------------------

// Grid: the pallets of the batch. The marker "/*CLAUSULA IN*/" ends the WHERE clause.
extern const char *const Q_EnderecamentoPallet;
// What replaces the marker: the pallets listed under :CHAVE_LISTA of TARVO.CLAUSULA_IN.
extern const char *const ClausulaLista;
// Production parameters of :codigo_empresa.
extern const char *const Q_Parametros;
// One pallet by :id_pallet with its situation decoded.
extern const char *const Q_BuscaPallet;
// Available addresses of the chamber :CODIGO_CAMARA of :CODIGO_EMPRESA, by description.
extern const char *const Q_Endereco;
// The chamber :CODIGO_CAMARA among the active chambers of :CODIGO_EMPRESA.
extern const char *const CamaraEmpresa;
// The address :BUSCA of :CODIGO_EMPRESA in chamber :CODIGO_CAMARA (0 = any), with its
// occupation.
extern const char *const EnderecoPorBusca;
// Type, capacity and the pallets at address :ID_ENDERECO other than :ID_PALLET.
extern const char *const OcupacaoEndereco;
// Products stored at no-mixing addresses of chamber :ID_CAMARA (:ID_ENDERECO, 0 = all) other
// than the product of pallet :ID_PALLET.
extern const char *const MisturaProdutos;
// A row when chamber :ID_CAMARA has a no-mixing address (:ID_ENDERECO, 0 = all) and pallet
// :ID_PALLET is mixed.
extern const char *const PalletMistoSemMistura;
// The reason of the latest blocking of the blocked address :ID_ENDERECO.
extern const char *const BloqueioEndereco;
extern const char *const AlocarPallet;
extern const char *const DesalocarPallet;
// Lookups.
extern const char *const PesquisaCamara;         // :CODIGO_EMPRESA bound by the caller's text
extern const char *const PesquisaEndereco;       // with the chamber restriction marker

// --- box transfer ---------------------------------------------------------------------------

extern const char *const CamaraOrigem;           // id_camara, descricao by :codigo_camara
extern const char *const CamaraDestino;          // active, of :codigo_empresa, by :codigo_camara
extern const char *const EnderecoDaCamara;       // by :codigo_camara and :busca
extern const char *const Q_Caixas;               // :codigo_camara, :id_endereco_almoxarifado, :codigo_empresa
extern const char *const MisturaCaixas;          // :id_camara, :id_endereco, :numero_caixa
extern const char *const TransferirCaixa;
extern const char *const PesquisaCamaraOrigem;
extern const char *const PesquisaCamaraDestino;
extern const char *const PesquisaEnderecoCamara; // needs the chamber code in place of %1

} // namespace enderecamento_sql
