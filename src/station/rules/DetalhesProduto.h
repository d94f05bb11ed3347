#pragma once

// The product of the next box at the station: its look-ups by GTIN-13 and code, the checks that
// refuse it (no EAN, blocked material), the product and order item details (Q_DetalhesProduto),
// the pieces of the box and its weight limits. Window-free; the screen shows the messages.

#include <QDate>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace fl::db {
class Query;
}

namespace fl::station {

// Product code of a GTIN-13 of the company (PADRAO '13'); nothing when unknown. The caller
// checks the code with verificaGtin13 first: a malformed code is never looked up.
std::optional<QString> produtoPorGtin(qint64 empresa, const QString &ean);

// The product has an EAN (any company); `utilizaPrePesagem` is its UTILIZA_PRE_PESAGEM = 1.
struct ProdutoEan {
    bool existe = false;
    bool utilizaPrePesagem = false;
};
ProdutoEan produtoComEan(const QString &codigoProduto);
QString mensagemSemEan(); // "É necessário configurar o código EAN no Cadastro de Produto!"

// The latest blocking history row of the product's material is of type 'B'.
bool materialBloqueado(const QString &codigoProduto);
QString mensagemProdutoBloqueado(); // "O Produto informado está bloqueado. Verifique!"

// Why a product text cannot be produced, checked in the station's order: a portioned label
// that does not decode, a product without EAN, a blocked material. `codigo` is the product
// code to go on with (the decoded one for a portioned label).
struct VerificacaoProduto {
    QString codigo;
    QString recusa;          // empty: accepted
    bool porcionado = false; // a portioned label was read (leituraEtiquetaPorcionado)
    bool utilizaPrePesagem = false;
    double pesoBruto = 0, pesoLiquido = 0; // of the portioned label
    int pecas = 0;
    QDate dataProducao;
};
VerificacaoProduto verificaProduto(const QString &texto);

// Q_DetalhesProduto: the product and its order item. `ordemProducao` 0 gives the product alone;
// otherwise only a product that is an item of that order returns a row.
QString sqlDetalhesProduto();
void abreDetalhesProduto(fl::db::Query &q, qint64 ordemProducao, qint64 idItemTabelaPcp,
                         const QString &codigoProduto, const QString &origem);
QString mensagemProdutoForaDaOrdem(); // "Produto Inexistente nesta Ordem de Produção! Deseja substituí-la?"
QString mensagemSemOp();  // "Não existe OP ativa ou usuário não tem permissão no turno ..."
QString mensagemTrocaCancelaEtiquetas(); // "Essa operação cancela todas as etiqueta lidas, deseja continuar?"

// The pieces edit when the pieces product changed.
struct EntradaPecas {
    QString origem;                 // the station's Origem
    bool porcionado = false;
    int pecasPorcionado = 0;
    bool exigeEtiquetaInterna = false;
    bool loteAbateVisivel = false;  // the order labels slaughter lots and the lot panel shows
    bool linhaInformaPecas = false; // the line's INFORMAR_QTDE_PECAS = 1
    int qtdMinima = 0, qtdMaxima = 0, quantidadeEmbalagem = 0;
};
struct Pecas {
    int valor = 0;
    bool editavel = false;
};
Pecas pecasDoProduto(const EntradaPecas &e);

// Pieces are valid between the item's minimum and maximum, or 0.
bool pecasValidas(int pecas, int minimo, int maximo);
QString mensagemPecasForaDoIntervalo(int minimo, int maximo);

// Weight limits of the box: the item's limits when above 0, else 1.7 and 0.7 times the nominal
// gross weight; for origin 'T' 1.9 and 0.9 times it.
struct LimitesPeso {
    double minimo = 0, maximo = 0;
};
LimitesPeso limitesPeso(const QString &origem, double pesoBruto, double limiteMinimo, double limiteMaximo);

// The product description's font size: 24 up to 30 characters, 21 up to 40, 18 beyond.
int tamanhoFonteDescricao(const QString &descricao);

// The product search of the station: products with an EAN in the company of the company's
// default order and of the active orders of the line (the process when `idProcesso` is not 0),
// materials not blocked. The values are bound (see the parameters it returns).
struct ComandoPesquisa {
    QString sql;
    QVariantMap parametros;
};
ComandoPesquisa pesquisaProdutos(qint64 empresa, qint64 idLinha, qint64 idProcesso);

} // namespace fl::station
