#pragma once

// Box label issue at the production output station, without windows: the checks a confirmed
// weighing goes through, the box number, the label job record the station fills, and the
// product and order lookups the station and the pallet screen's second copies share
// (ImprimirEtiqueta, LayoutImpressao, buscaLayoutImpressaoSecundario).
//
// What the label job does with the record (box row, side records, printing) is the job's
// business (src/labels/jobs); nothing here starts a job or touches a window.

#include "labels/TEtiqueta.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

namespace fl::station {

// One message the screen shows. `advertencia`: the warning box (caption ".:: Advertência ::.");
// otherwise the standard message window at `tamanho` with the error sound when `som`.
struct MensagemEstacao {
    QString texto;
    int tamanho = 18;
    bool som = true;
    bool advertencia = false;
    bool operator==(const MensagemEstacao &o) const
    {
        return texto == o.texto && tamanho == o.tamanho && som == o.som && advertencia == o.advertencia;
    }
};

// "###,###,###,##0.000" with '.' decimals and ',' thousands (the station's own format).
QString formataQuantidade(double valor);

// ---- Confirmation checks ---------------------------------------------------------------------

// What the confirmation looks at, read by the screen from its controls and datasets.
struct EntradaConfirmacao {
    bool exigeEtiquetaInterna = false;  // the item's EXIGE_ETIQUETA_INTERNA = 1
    int etiquetasInternasLidas = 0;     // rows of qEtq
    bool loteAbateExigido = false;      // the order labels slaughter lots and the lot panel is visible
    int lotesAbateInformados = 0;       // lot rows
    bool itemConcluido = false;         // the old item was read ('C') because the new or old one is empty
    double vIdTabelaPcp = 0;
    int diasLimiteProducao = 0;         // the company's DIAS_LIMITE_PRODUCAO (0 when null)
    QDate hojeServidor;                 // the server's date
    QDate dataImpressao;                // "Data Impressão"
    QString pesoLiquidoTexto;           // the net shown
    QString taraTexto;                  // the tare shown
    bool utilizaPrePesagem = false;     // vUtilizaPrePesagem
    double vPreEtiquetasID = 0;
    bool pesoPadraoVariavel = false;    // "&Peso Padrão Variável" checked
    double pesoLiquidoProduto = 0;      // the product's PESO_LIQUIDO
    double variacaoMinima = 0;          // VARIACAO_PESO_PADRAO_MINIMO
    double variacaoMaxima = 0;          // VARIACAO_PESO_PADRAO_MAXIMO
};

struct ResultadoConfirmacao {
    enum class Foco { Nenhum, Produto, DataImpressao, PesoPadrao };
    // The box goes on to its label (multiple labels or a single box).
    bool grava = false;
    bool validou = false;
    // The checks passed the order checks: BitBtn3 is disabled and the shelf decision runs.
    bool desabilitaConfirma = false;
    QList<MensagemEstacao> mensagens; // in the order shown
    Foco foco = Foco::Nenhum;
    double Peso_Gravar = 0;     // net to record (the standard net for a variable standard weight)
    double p_tara = 0;
    double vPesoPadraoReal = 0; // the weighed net of a variable standard weight
    QDate p_data;
};

// The checks of a confirmed weighing, in their order, with their texts. Reads nothing.
ResultadoConfirmacao validaConfirmacao(const EntradaConfirmacao &e);

// The print-date window of the company: true and nothing to show when `dataImpressao` lies
// within `dias` days of `hoje`; otherwise the warning (also for `dias` 0: not configured).
bool dataImpressaoPermitida(int dias, const QDate &hoje, const QDate &dataImpressao, QString *aviso);

// The company's DIAS_LIMITE_PRODUCAO (0 when null or no row).
int diasLimiteProducao(const QVariant &codigoEmpresa);

// ---- Box number ------------------------------------------------------------------------------

// Formats a drawn sequence value: with `formato` (else 9 digits), followed by the factory code
// as "000" when `imprimeEmpresa`. Empty when the factory code is needed and is not a number.
QString formataNumeroCaixa(double valor, const QString &formato, bool imprimeEmpresa, const QVariant &codigoFabrica);

// A new box number for the line's company: its numbering parameters, the next value of
// TARVO_PCP.SQ_NUMERO_CAIXA and the line's factory code. Throws on a database error.
struct NumeroCaixa {
    QString numero;
    bool imprimeEmpresa = false;
    QString codigoFabrica;
};
NumeroCaixa novoNumeroCaixa(const QVariant &codigoEmpresa, double idLinhaProducao);

// ---- Product and order lookups ---------------------------------------------------------------

// Whether a label is printed for the product: its IMPRIMIR_ETIQUETA_PRODUCAO is 1 and, when the
// process panel is visible, the line process prints labels too.
bool ImprimirEtiqueta(const QString &codigoProduto, bool painelProcessoVisivel = false,
                      int imprimirEtiquetaProcesso = 1);

// The main layout: the chosen one when the default is not asked for; else the order item's,
// else the product material's. `aviso` receives the red text of an inactive material layout.
double LayoutImpressao(bool layoutPadrao, double layoutEscolhido, const QVariant &idTabelaPcp,
                       double sequencialProduto, QString *aviso = nullptr);

// The order item's secondary layout for the product when that layout is active, else 0.
double buscaLayoutImpressaoSecundario(const QVariant &idTabelaPcp, double sequencialProduto);

// Closes an order item whose planned quantity has been produced (weight, or boxes for unit
// type 'U'), then asks the order package whether the order is finished. Returns true when the
// item was closed.
bool VerificaQuantidadeProduzida(const QVariant &idTabelaPcp, const QVariant &idItemTabelaPcp,
                                 double sequencialProduto);

// Shelf storage for the product at the line's origin.
struct Prateleira {
    bool aplicaOrigem = false;     // the company stores this origin's boxes on shelves
    bool controla_prateleira = false;
    QString tipo_prateleira;       // 'P' the product has a free slot, 'A' the shared shelves
};
Prateleira VerificaPrateleira(const QVariant &codigoEmpresa, const QString &origem, double sequencialProduto);

// ---- Label job record ------------------------------------------------------------------------

// The station's values behind one box label (values only; the screen adds its controls and
// datasets to the record afterwards).
struct DadosEmissao {
    bool somenteImpressao = false;
    bool imprimirEtiqueta = true;     // ImprimirEtiqueta of the product
    int qtdEtq = 1;
    QString numeroCaixa;
    QVariant codigoEmpresa;
    // pre-label
    double vPreEtiquetasID = 0;
    double vPreEtiquetasQtdePecas = 0;
    QString vPreEtiquetasEtiqueta;
    // weights
    double vPesoPadraoReal = 0;
    double Peso_Gravar = 0;
    double taraAgregada = 0;
    double p_tara = 0;
    double p_pesoCarretilha = 0;
    double p_pesoGancheira = 0;
    double peso_embalagem_agregado = 0;
    double tara_embalagem = 0;
    double peso_embalagem_externa = 0;
    double p_quantidade = 0;
    bool retornoMpPorPeca = false;    // product retorno_mp_etiqueta_por_peca = 1
    bool loteRetornoMateriaPrima = false;
    // shelves
    bool prateleiraOrigem = false;
    bool controla_prateleira = false;
    QString tipo_prateleira;
    // numbering and dates
    bool imprimeEmpresa = false;
    QString codigoFabrica;
    QDateTime data_producao;
    QDateTime p_data;
    // order, line and lot
    int generica = 0;
    bool utilizaRendimento = false;
    QString v_origem;
    QString Operacao = QStringLiteral("PR");
    QString numeroLoteTexto;          // Label22
    int qtdMinimaPecas = 0;
    int qtdMaximaPecas = 0;
    QString tipoUnidadeMedida;
    QVariant idioma;
    QVariant idiomaPadrao;
    double idLayoutImpressao = 0;
    double idLayoutImpressaoSecundaria = 0;
    QString portaImpressora;
    bool validaPeso = false;          // lot valida_peso = 1
    bool validaQtdePeca = false;      // lot valida_qtde_peca = 1
    double pesoMinimo = 0;
    double pesoMaximo = 0;
    QString sif;
    double parametroLote = 0;
    QString operacaoLote;             // "RP" reprocessing, "RC" reclassification
    bool reclassifica = false;
    QVariant movimentoReprocessamento;  // company REPROCESSAMENTO
    QString especieReprocessamento;
    QVariant movimentoReclassificacao;  // company RECLASSIFICACAO
    QString especieReclassificacao;
    double tipoMovimento = 0;
    QString especieMovimento;
    double idLinhaProducao = 0;
    // item and product
    QVariant itemDataValidade;
    int itemDiasValidade = 0;
    int produtoDiasValidade = 0;
    int diasCongelamento = 0;
    QVariant itemDataAbate;
    QVariant itemSexo;
    QVariant idOrdemVenda;
    QVariant sequencialPedido;
    QVariant idTabelaPcp;
    QVariant idItemTabelaPcp;
    double sequencialProduto = 0;
    QString codigoProduto;
    QVariant idLocalProducao;         // null unless producing by location
    bool utilizaControlePC = false;
    QString nomeTerminal;
    bool imprimePallet = false;       // the item prints pallet labels
    double nIdPallet = 0;
    bool painelProcessoVisivel = false;
    double idProcesso = 0;
    QString agruparProcesso;
    int possuiProcessoIrmao = 0;
    bool painelRecipienteVisivel = false;
    double idRecipienteIndustrial = 0;
    double pesoRecipiente = 0;
    double vTaraTotalVara = 0;
    double qtdeVara = 0;
    QVariant idRecepcaoOrigem;
    QVariant idRastreioOrigem;
};

// "Each term and each partial result rounded to 3 decimals except the last sum".
double taraEtiqueta(const DadosEmissao &d);

// The expiry date of the box.
QDateTime dataValidadeCaixa(const DadosEmissao &d);

// The record of one box label (or `qtdEtq` labels) as the station hands it to the job.
TEtiqueta montaEtiqueta(const DadosEmissao &d);

// The order's reception and traced item when the line requires a receiving order (both null
// otherwise).
void origemRecebimento(double idLinhaProducao, const QVariant &idTabelaPcp, QVariant &idRecepcao, QVariant &idRastreio);

} // namespace fl::station
