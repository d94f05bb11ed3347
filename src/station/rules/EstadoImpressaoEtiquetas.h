#pragma once

// The state of one production output station: the fields its routines share (weighing, the
// current order item and product, the box being labelled, the mode flags, the pre-label and
// conference bookkeeping). A plain value without windows, so the rules that decide on it can be
// tested without a screen; the station screen derives from it and its routines read and write
// these fields directly, under the names the rest of the station uses.

#include "station/rules/CapturaPeso.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace fl::station {

// The weighing fields pesagemAtiva, Nova_Pesagem, Peso_Gravar, p_tara, taraAgregada,
// vUtilizaEmbalagemPlastica, validaPesoMinimoMaximo and limite_peso come from TCapturaPeso,
// whose generic reading routine works on them.
struct EstadoImpressaoEtiquetas : TCapturaPeso {
    // --- mode flags --------------------------------------------------------------------------
    bool producao = false;        // production started (F1)
    bool segunda_via = false;     // printing a second copy
    bool reimpressao = false;     // reprinting
    bool reprocessa = false;      // reprocessing
    bool ultima_etiqueta = false; // reprinting the last label
    bool Estorno = false;         // reversing
    bool reclassifica = false;
    bool ler_peso = false;
    bool layout_padrao = true;    // the layout comes from the order item / product
    bool multiplas_etiquetas = false;
    bool AbortaProcesso = false;
    bool validou = false;
    bool vContinuar = false;
    int generica = 0;             // the order is generic
    int replicar = 0;             // multiple labels of one weighing

    // --- line, origin, operation -------------------------------------------------------------
    QString Origem;               // 'P', 'E', 'M', 'I', 'T' (from the line's kind)
    QString Operacao;             // always "PR" at the station
    QString nomeTerminal;
    QVariant vEmpresaEtiqueta;    // the line's factory code
    QString tipo_movimento;
    QString v_especieMovimento;
    QString v_especieReprocessamento;
    QString v_especieReclassificacao;
    bool vHabilitado_UE = false;
    int utiliza_rendimento = 0;
    bool v_permite_data_abate_impres_etq = false;
    bool permite_alterar_data_impressa = false;

    // --- order, item, product ----------------------------------------------------------------
    double vIdTabelaPcP = 0;
    QString id_tabela_pcp_old;
    QString id_tabela_pcp_new;
    QString id_item_tabela_pcp_old;
    QString id_item_tabela_pcp_new;
    QString codigo_produto_old;
    QString codigo_produto_new;
    QString codigo_produto_old_pecas;
    QString codigo_produto_new_pecas;
    QString codigoEAN13Lido;
    QString codigoEAN13LidoOld;
    bool leituraEtiquetaPorcionado = false;
    bool gerandoCaixaEmLoteEspecificadoPeloUsuario = false;
    bool utilizaControlePC = false;
    bool DataProducaoDataAbate = false;
    bool vUtilizaPrePesagem = false;
    bool vProdutoExigeLeituraEtiqueta = false;
    int loteSobra = 0;
    int valida_qtde_peca = 0;
    QString parametro_lote;
    QString operacao_lote;
    int qtdePecaLoteOld = 0;
    double peso_minimo = 0;
    double peso_maximo = 0;

    // --- dates ---------------------------------------------------------------------------------
    QDateTime data_producao;      // production date of the next box
    QDateTime p_data;             // print date of the next box

    // --- the box being labelled --------------------------------------------------------------
    QString numero_caixa;
    double p_quantidade = 0;      // pieces
    double vPesoPadraoReal = 0;
    bool controla_prateleira = false;
    QString tipo_prateleira;
    QString clausula_in;          // box numbers of a replication run
    double peso_bruto_repl = 0;
    double peso_liq_repl = 0;
    double tara_repl = 0;
    QVariant layout_impressao;    // the layout chosen when layout_padrao is false
    QVariant idioma;
    QVariant idioma_padrao;

    // --- weighing (besides TCapturaPeso's fields) --------------------------------------------
    bool verifica_tara = false;
    bool parametrizado = false;   // the workstation has a serial or socket scale
    double nPeso = 0;
    double nPeso1 = 1;
    double nPeso2 = 2;
    double nPeso3 = 3;
    double npeso4 = 4;
    int contador = 0;
    int contador1 = 0;
    int contador2 = 0;
    int ligou = 0;
    int habilita_botao = 0;
    int contador_botao = 0;
    bool Gravou = false;
    double p_pesoCarretilha = 0;
    double p_pesoGancheira = 0;
    double tara_embalagem = 0;
    double peso_embalagem_externa = 0;
    double peso_embalagem_agregado = 0;
    double vtaraVara = 0;
    double vTaraTotalRecipiente = 0;
    double vTaraTotalVara = 0;

    // --- pre-labels and conference -------------------------------------------------------------
    double vPreEtiquetasID = 0;
    double vPreEtiquetasQtdePecas = 0;
    QString vPreEtiquetasEtiqueta;
    bool vAumomatizarLeituraPreEtiquetaSaidaProducao = false;

    // --- bookkeeping -----------------------------------------------------------------------------
    int teclaPressionada = 0;     // the last key the window saw
};

// The station's origin letter and its caption for a line kind ('D' deboning, 'E' sausages,
// 'M' offal, 'I' industrialised, 'T' carcass). An unknown kind gives empty texts.
struct OrigemEstacao {
    QString origem;
    QString rotulo;
};
OrigemEstacao origemDaLinha(const QString &tipoProcesso);

} // namespace fl::station
