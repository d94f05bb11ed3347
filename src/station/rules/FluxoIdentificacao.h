#pragma once

// The station's identification of the next box, window-free: start of production (F1), the
// product edit's exit handling (typed code, GTIN-13, portioned label, internal label, a code
// chosen in the search or the products grid), the order and the product details it loads, the
// production lot and the pieces of the box. The screen implements TelaIdentificacao (its
// controls and the routines of weighing, tare and dates) and calls the flow from its handlers.

#include "station/rules/DetalhesProduto.h"
#include "station/rules/IdentificacaoProduto.h"
#include "station/rules/LoteProducao.h"
#include "station/rules/OrdemProducao.h"

#include "platform/db/Query.h"

#include <QString>

namespace fl::station {

// What the flow needs of the station screen. Defaults do nothing, so a screen (or a test)
// overrides what it has.
class TelaIdentificacao {
public:
    virtual ~TelaIdentificacao() = default;

    // The product edit `Edit2`.
    virtual QString textoProduto() const = 0;
    virtual void setTextoProduto(const QString &texto) = 0;
    virtual void focaProduto() {}
    virtual bool produtoHabilitado() const { return true; }
    // Description `Label5` and its font size.
    virtual void setDescricao(const QString &texto, int fonte) { (void)texto; (void)fonte; }
    // Pieces edit: value and whether it may be edited.
    virtual void setPecas(int valor, bool editavel) { (void)valor; (void)editavel; }
    virtual int pecas() const { return 0; }
    // Lot labels `Label22`, `Label16` (red while the operator's lot is in force).
    virtual void mostraLote(const QString &numero, const QString &descricao, bool vermelho)
    {
        (void)numero; (void)descricao; (void)vermelho;
    }
    // The order combo: offers, the order shown (0 none), enabled.
    virtual void mostraOrdens(const QList<OrdemOferecida> &ofertas, qint64 atual, bool habilitado)
    {
        (void)ofertas; (void)atual; (void)habilitado;
    }
    virtual void limpaComboOrdem() {}
    virtual qint64 ordemMostrada() const { return 0; }
    // Messages: station message box (OK only), its Yes/No question, ExibeMensagem, error box.
    virtual void mensagemEstacao(const QString &texto, int fonte) { (void)texto; (void)fonte; }
    virtual bool perguntaEstacao(const QString &texto, int fonte) { (void)texto; (void)fonte; return false; }
    virtual void exibeMensagem(const QString &texto, int fonte, bool som) { (void)texto; (void)fonte; (void)som; }
    virtual void erro(const QString &texto) { (void)texto; }
    // Screen states and devices.
    virtual void ociosa() {}                 // Habilita_Desabilita_Botoes(false)
    virtual bool abortaProcesso() const { return false; }
    virtual void desligaBalanca() {}
    virtual void desabilitaSegundaViaEstornos() {}
    virtual void painelDataAbate(int mostra, const QDateTime &data) { (void)mostra; (void)data; }
    virtual void painelLoteAbate(bool visivel) { (void)visivel; }
    virtual void focaLoteAbate() {}
    virtual void saldoEPesoPadrao(bool habilitados) { (void)habilitados; }
    // Conference of internal labels (another part of the station): how many are held, and
    // forgetting them.
    virtual int etiquetasEmConferencia() const { return 0; }
    virtual void esqueceEtiquetasInternas() {}
    virtual QString produtoConferencia() const { return QString(); }
    // Routines of weighing, tare and dates the identification runs (each in its own place).
    virtual void atualizaRecipiente() {}
    virtual void configuraPesoPadrao(bool produtoNovo) { (void)produtoNovo; }
    virtual void atualizaTaraEPesoPadrao() {}
    virtual void atualizaDataProducao() {}
    virtual void atualizaDataImpressao() {}
    virtual void atualizaGridProdutos() {}
    virtual void aposEtiquetaPorcionado() {} // standard-weight exit and automatic confirmation
    virtual bool semArquivoBalanca() const { return true; }
    virtual bool terminalSemPortaSerial() const { return false; }
};

class FluxoIdentificacao {
public:
    // The datasets are the screen's own (other parts of the station read them).
    FluxoIdentificacao(TelaIdentificacao &tela, ContextoLinha linha, QString origem, fl::db::Query &qDefault,
                       fl::db::Query &qPrioridade, fl::db::Query &qOrdem, fl::db::Query &qDetalhes);

    TelaIdentificacao &tela;
    ContextoLinha linha;
    QString Origem;                 // the station's origin ('P','E','M','I','T')
    QString Operacao = QStringLiteral("PR");

    // Datasets of the station this flow fills.
    fl::db::Query &Q_OrdemProducaoDefault;
    fl::db::Query &Q_Prioridade_OP;
    fl::db::Query &Q_OrdemProducao;
    fl::db::Query &Q_DetalhesProduto;
    OrdensEstacao ordens{Q_OrdemProducaoDefault, Q_Prioridade_OP, Q_OrdemProducao};
    LoteProducao lote;
    LotesAbate lotesAbate;
    LeituraProduto leitura;

    // State of the identification.
    bool producao = false;
    bool pesagemAtiva = false;
    bool Nova_Pesagem = false;
    QString codigo_produto_new_pecas, codigo_produto_old_pecas;
    QString codigoEAN13Lido, codigoEAN13LidoOld;
    QString codigoProtudoEtiquetaInterna, codigoProtudoEtiquetaInternaOLD;
    bool leituraEtiquetaPorcionado = false;
    TEtiquetaPorcionado etiquetaPorcionado;
    bool vUtilizaPrePesagem = false;
    bool loteAbateVisivel = false;
    bool utilizaControlePC = false;
    bool DataProducaoDataAbate = false;
    qint64 id_tabela_pcp_new = 0;
    double peso_minimo = 0, peso_maximo = 0;
    int qtdePecaLoteOld = 0;

    // "<F1> Pr&odução": production starts; the lot is looked up.
    void B_ProducaoClick();
    // Entering the product edit.
    void Edit2Enter();
    // Product identified (the edit's exit handling).
    void Edit2Exit();
    // A GTIN-13 read in barcode mode (Enter or a reader packet): checked, then looked up.
    void ConsultaProdutoGTIN(const QString &ean);
    // Enter in the product edit after the keys the flow collected (tecla()).
    void Edit2Enter_Tecla(bool modoCodigoBarras, bool pecasPodeFocar);
    // A reader packet.
    void DataPacketLeitorPacket(const QString &pacote, bool modoCodigoBarras);
    // A product chosen in the search or the products grid.
    void produtoEscolhido(const QString &codigo);
    // A different order picked in the combo.
    void cmbPrioridadeOPClick(qint64 idTabelaPcp);

    // The confirmation of a box reads the product's orders again (Q_OrdemProducao) and the
    // product details of the order shown, so the box is checked and labelled with what the
    // database says now. The item is the shown order's among the offered ones (else the first
    // offered): details of one order with another order's item would come back empty.
    void releOrdemEDetalhes();
    // After a box: the production lot in force is looked up again and shown (BuscaLote).
    void buscaLote();

    // The order item shown and its product details.
    qint64 ordemAtual() const { return id_tabela_pcp_new; }
    bool detalhesAbertos() const { return Q_DetalhesProduto.active() && !Q_DetalhesProduto.isEmpty(); }
    ContextoLote contextoLote();

private:
    void aplicaLocalizacao(const OrdensEstacao::Resultado &r);
    bool localizaProximaOrdem();
    void abreDetalhes();
    bool aplicaDetalhes(bool pecasMudaram);
    void aplicaLote(const MensagemLote &m);
    void recusa(const QString &texto, int fonte, bool limpaCombo);
    void controlePecas();
    int m_profundidade = 0;
};

// Texts of the identification.
QString mensagemParametroLoteInvalido(const QString &numero);
QString mensagemSemPortaSerial();
QString mensagemSemEmbalagem();
QString mensagemNaoCarneComOsso();

} // namespace fl::station
