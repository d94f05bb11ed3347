#pragma once

// Production orders at the station: the order of a product (the preferred orders of the line,
// then the orders by priority), the orders offered in the order combo, the change of order,
// and the products grid of lines with processes. Window-free: the screen hands its datasets in
// and shows the messages the results carry.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

namespace fl::db {
class Query;
}

namespace fl::station {

// The station's line and process, as the queries need them.
struct ContextoLinha {
    qint64 empresa = 0;
    qint64 idLinha = 0;
    QString tipoProcesso;            // the line's TIPO_PROCESSO ('D','M','T','E','I')
    qint64 idProcesso = 0;           // 0 when the process panel is hidden
    bool permiteSelecionarOp = false;
    QString nomeTerminal;
};

// Reads the line's row (company, kind, PERMITE_SELECIONAR_OP); `idProcesso` and `nomeTerminal`
// are the caller's.
ContextoLinha contextoDaLinha(qint64 idLinha, qint64 idProcesso = 0, const QString &nomeTerminal = QString());

// The production day: before the company's day-start hour ("HH24:MI", compared as text) it is
// the previous day.
QDate dataProducaoDia(const QString &horaInicioDia, const QDateTime &servidor);
QDate dataProducaoAtual(qint64 empresa);

// Statements (each with the station's marker) and their opening with bound values.
QString sqlOrdemProducaoDefault();
QString sqlPrioridadeOp();
QString sqlOrdemProducao();
QString sqlSaldoProducao();
void abreOrdemProducaoDefault(fl::db::Query &q, const ContextoLinha &c, const QString &codigoProduto, const QDate &data);
void abrePrioridadeOp(fl::db::Query &q, const ContextoLinha &c, const QString &codigoProduto);
// Q_OrdemProducao offers the orders listed under key 9 of the IN-clause rows for the product.
void abreOrdemProducao(fl::db::Query &q, const ContextoLinha &c, const QString &codigoProduto);

// The products grid (Q_SaldoProducao); `ordenacao` is the index of "Classificar por".
enum class TOrdemProdutosProcesso { DESCRICAO = 0, CODIGO_PRODUTO = 1, MAIS_PRODUZIDO = 2 };
void atualizarGridProdutosProcessos(fl::db::Query &Q_SaldoProducao, const QString &vNomeTerminal,
                                    TOrdemProdutosProcesso ordenacao, int filtraMinhaEstacao,
                                    qint64 idProcessoProducao, qint64 idTabelaPcp);
// The workstation has products configured for output ("Minha Estação" is preselected).
bool estacaoTemProdutos(const QString &nomeTerminal);

// One order of the order combo.
struct OrdemOferecida {
    qint64 idTabelaPcp = 0;
    qint64 idItemTabelaPcp = 0;
    QString descricao;
    QString situacaoItem;
    int imprimeEtiquetaPallet = 0;
    QVariant idLayoutEtiquetaPallet;
    int exigeEtiquetaInterna = 0;
};
QList<OrdemOferecida> ordensOferecidas(fl::db::Query &Q_OrdemProducao);

// The station's order state and the order search of a product.
class OrdensEstacao {
public:
    OrdensEstacao(fl::db::Query &Q_OrdemProducaoDefault, fl::db::Query &Q_Prioridade_OP,
                  fl::db::Query &Q_OrdemProducao);

    // What LocalizaOrdemProducao decided, for the screen to show.
    struct Resultado {
        qint64 vIdTabelaPcP = 0;      // the order found (0 none)
        bool generica = false;
        bool data_etiqueta_informada_op = false;
        bool proximaOrdem = false;    // no prioritized order: LocalizaProximaOrdem runs
        bool recarregouOfertas = false;
        qint64 ordemMostrada = 0;     // the order the combo shows afterwards (0 none)
        bool comboHabilitado = false;
        bool ordemInativa = false;    // the shown order is inactive: idle, no second copy/reversal
        bool semOrdem = false;        // no order at all for the product: idle
        QString mensagem;             // the station message to show (size 13, OK only), or empty
        // Slaughter-date panel: -1 hide, 1 show, 0 keep; `dataAbate` when it should be filled.
        int painelDataAbate = 0;
        QDateTime dataAbate;
    };

    // LocalizaOrdemProducao. `produtoEditVazio` forces the search for any product ('0').
    // `ordemAtual` is the order the combo shows before the search; `permiteDataAbate` the
    // configuration's permite_data_abate_impres_etq.
    Resultado localiza(const ContextoLinha &c, const QString &codigoProduto, qint64 ordemAtual,
                       bool permiteDataAbate = false);

    // The orders the combo offers now (Q_OrdemProducao's rows).
    QList<OrdemOferecida> ofertas();

    // A change of line or process empties the combo's orders until the next search.
    void trocaLinha(const ContextoLinha &c);

    QString codigo_produto_new, codigo_produto_old;
    qint64 id_item_tabela_pcp_new = 0, id_item_tabela_pcp_old = 0;
    qint64 id_tabela_pcp_old = 0;
    qint64 vIdTabelaPcP = 0;
    bool generica = false;
    bool data_etiqueta_informada_op = false;

private:
    void tomaLinha(fl::db::Query &q, Resultado &r);
    fl::db::Query &m_default;
    fl::db::Query &m_prioridade;
    fl::db::Query &m_ordem;
};

QString mensagemSemOrdemParaProduto(const QString &produto);
QString mensagemOrdemInativa(const QString &ordem);
QString mensagemProdutoEncerrado(); // "Produto encerrado e não existente em outra Ordem de Produção!"
QString mensagemSemLayoutPallet();

// Q_OrdemProducaoAfterOpen: what the first offered item means for the station's pallet panel.
// 1 enable it (the item prints pallet labels with its own layout or the company's active
// homogeneous pallet layout), 0 disable it (the item prints none), -1 refuse: pallet labels
// without any layout (mensagemSemLayoutPallet, the screen goes idle).
int painelPalletDaOrdem(const QList<OrdemOferecida> &ofertas, qint64 empresa);

// LocalizaProximaOrdem's product: the EAN's product when the text is an EAN, else the text.
QString produtoDoTextoOuEan(const QString &texto);

} // namespace fl::station
