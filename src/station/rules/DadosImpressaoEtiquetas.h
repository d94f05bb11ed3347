#pragma once

// The datasets of the production output station and of its login, on "Data_Base". The login
// and the station derive from these (so their routines name the datasets directly, as
// `Q_Linha` or `Q_DetalhesProduto`); everything here runs without a window.
//
// Each dataset's SQL text is set when the object is created, by the piece of the station that
// owns it. A dataset whose text is still empty belongs to a piece of the station that sets it
// in its own preparation function (called from the station's creation).

#include "platform/db/Query.h"

#include <QString>
#include <QVariant>

namespace fl::station {

// The marker every statement of the station carries.
inline constexpr const char *kMarcaEstacao = "/*PRG# 4902*/";

class DadosLoginEstacao {
public:
    DadosLoginEstacao();
    DadosLoginEstacao(const DadosLoginEstacao &) = delete;
    DadosLoginEstacao &operator=(const DadosLoginEstacao &) = delete;

    fl::db::Query Q_Direitos;
    fl::db::Query Q_Linha;
    fl::db::Query Q_LinhaPadrao;
    fl::db::Query Q_Processo;
    fl::db::Query Q_DireitosUsuarioEstorno;

    // Reopens Q_Direitos and fills key 0 of the IN-clause scratch table with the origin letters
    // of the print rights that equal 1 ('D', 'M', 'T', 'E', 'I').
    void carregaDireitos();
    // Reopens Q_Linha / Q_LinhaPadrao for a company (origins restricted by carregaDireitos).
    void abreLinhas(const QVariant &codigoEmpresa);
    void abreLinhaPadrao(const QVariant &codigoEmpresa);
    // Replaces Q_Linha's text by the one line of a box, with the columns that a label of that
    // line needs, and opens it (a login created only to borrow its datasets).
    void abreLinhaDaCaixa(const QVariant &idLinhaProducao);
    // Reopens Q_Processo for a line.
    void abreProcessos(const QVariant &idLinha);
    // Reopens Q_DireitosUsuarioEstorno for the company of the current line.
    void abreDireitosEstorno();

    // Fields of the current rows (Null when the dataset is closed or empty).
    QVariant linha(const QString &campo) const;
    QVariant processo(const QString &campo) const;
    // The user's reversal right ('T', 'U' or empty).
    QString tipoPermissaoEstorno() const;

    // Moves Q_Linha to the row with this line id; false when it is not listed.
    bool posicionaLinha(const QVariant &idLinha);
    bool posicionaProcesso(const QVariant &idProcesso);

    // The company produces by production location (PARAMETROS.PRODUCAO_POR_LOCAL = 1); false on
    // any error or without a row.
    static bool producaoPorLocal(const QVariant &codigoEmpresa);
    // The user's first production location of the company, -1 when none (or on error).
    static qint64 localProducaoUsuario(const QVariant &codigoEmpresa);
    // A running order of the line exists (historic hours open, order not closed).
    static bool ordemAtivaNaLinha(const QVariant &idLinha);
    // The database user id of a user name (ALL_USERS), 0 when unknown.
    static qint64 codigoUsuario(const QString &usuario);
    // Saves the printer port of the workstation's scale parameter row.
    static void gravaPortaImpressora(const QVariant &idParametroBalanca, const QString &porta);
};

class DadosImpressaoEtiquetas {
public:
    DadosImpressaoEtiquetas();
    DadosImpressaoEtiquetas(const DadosImpressaoEtiquetas &) = delete;
    DadosImpressaoEtiquetas &operator=(const DadosImpressaoEtiquetas &) = delete;

    // Company, workstation and scales.
    fl::db::Query Q_Parametros;
    fl::db::Query Q_ParametroNumeroEtiqueta;
    fl::db::Query qryBalanca;
    fl::db::Query Q_ListaBalanca;
    fl::db::Query Q_Funcionario;
    // Order, items and product.
    fl::db::Query Q_OrdemProducao;
    fl::db::Query Q_OrdemProducaoDefault;
    fl::db::Query Q_Prioridade_OP;
    fl::db::Query Q_DetalhesProduto;
    fl::db::Query Q_Produto;
    fl::db::Query Q_CodigoBarra;
    fl::db::Query Q_SaldoProducao;
    fl::db::Query Q_Rastreabilidade;
    // Tare.
    fl::db::Query Q_Tara;
    fl::db::Query Q_RecipienteIndustrial;
    // Lots.
    fl::db::Query Q_BuscaLote;
    fl::db::Query Q_BuscaLoteOP;
    fl::db::Query Q_ParametroLote;
    fl::db::Query Q_ValidaLote;
    fl::db::Query Q_UltimoLoteInformado;
    fl::db::Query Q_LoteAbate;
    fl::db::Query Q_LoteAbateOrdemProducao;
    // Labels, layouts, shelves.
    fl::db::Query Q_Layout;
    fl::db::Query Q_Layout_Ordem;
    fl::db::Query Q_VerificaPrateleira;
    fl::db::Query Q_EtiquetaInterna;
    fl::db::Query Q_UltimaEtiqueta;
    fl::db::Query Q_GRF;
    fl::db::Query Q_CarregaGRF;
    // Pallet at the station.
    fl::db::Query Q_BuscaPallet;
    fl::db::Query Q_BuscaPalletAnterior;
    fl::db::Query Q_LayoutPallet;
    fl::db::Query Q_Arquivos;
    // Summaries.
    fl::db::Query Q_Resumo;
    fl::db::Query Q_ResumoLote;

    // The design-time texts of Q_BuscaLoteOP and Q_BuscaLote (the lot routines rewrite and
    // restore them).
    QString sqlBuscaLoteOP;
    QString sqlBuscaLote;

    // Reopens Q_Parametros / Q_ParametroNumeroEtiqueta for a company.
    void abreParametros(const QVariant &codigoEmpresa);
    void abreParametroNumeroEtiqueta(const QVariant &codigoEmpresa);
    // Reopens qryBalanca / Q_ListaBalanca for the workstation in a company (default scale first).
    void abreBalancas(const QString &estacao, const QVariant &codigoEmpresa);
    void abreListaBalancas(const QString &estacao, const QVariant &codigoEmpresa);
    // Reopens Q_Resumo for an order, the workstation and (filtraProcesso) a process.
    void abreResumo(const QVariant &idTabelaPcp, const QString &estacao, bool filtraProcesso, const QVariant &idProcesso);
    void abreResumoLote(const QVariant &idLoteEntrada);
    // Reopens Q_RecipienteIndustrial.
    void abreRecipientes();

    // A field of the current row of an open query; Null when it is closed or has no row.
    static QVariant valor(const fl::db::Query &q, const QString &campo);

    // The employee row of the connected user: a column, Null without a row.
    static QVariant funcionario(const QString &campo);
    // The workstation has products configured for its output (the "Minha Estação" filter).
    static bool estacaoPossuiProdutos(const QString &estacao);
    // The company's production day start ("HH24:MI") and the server's current "HH24:MI".
    static QString horaTransacaoServidor();
};

} // namespace fl::station
