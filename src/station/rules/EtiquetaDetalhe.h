#pragma once

// What the label-number dialog of reversals and copies looks up: a box by its label or
// pre-label number, the newest unshipped box of a product, the box number cut from a barcode,
// and the texts it shows. No windows.

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

namespace fl::db {
class Query;
}

namespace fl::station {

// Sets the SQL of the dialog's Q_Etiqueta (the box by label number, or by pre-label number when
// `preEtiqueta`) with its parameters, and opens it. Boxes shipped or tied to a return, a
// reception or an order item are never found.
void abreQ_Etiqueta(fl::db::Query &q, const QString &numero, bool preEtiqueta);
// The dialog's Q_Produto: the unshipped station box with the greatest number of a product.
void abreQ_ProdutoDetalhe(fl::db::Query &q, const QString &codigoProduto);

// The fields the dialog shows and its callers read, from either dataset's current row.
struct DetalheEtiqueta {
    QVariant idLoteEntrada;
    QString numeroCaixa;
    QString produto;            // code + " - " + description
    QString codigoProduto;      // plain code
    QDateTime dataProducao;
    QString quantidade;
    double taraTotal = 0;
    double pesoBruto = 0;
    double pesoLiquido = 0;
    QString lote;
    QString usuarioCriacao;
    QVariant idTabelaPcp;
    QVariant idLinhaProducao;
    QVariant idIdioma;
    int cancelado = 0;
    int pesagemGeradaProcessoAutom = 0;
    QDateTime dataEtiqueta;
    qint64 limiteSegundosEtiqueta = 0;
    QString mensagemErro;
    QVariant idPreEtiqueta;
    QString segundaVia;         // "2ª VIA" when copied
};
DetalheEtiqueta leDetalhe(const fl::db::Query &q);

// The box number inside a barcode, by the barcode layouts of its length. `aplicavel` false: no
// layout for that length (the read is ignored). `erro`: the layout does not fit the barcode.
struct NumeroDoCodigo {
    bool aplicavel = false;
    bool erro = false;
    QString numero;      // empty when the cut has another length than expected (ignored)
};
NumeroDoCodigo numeroCaixaDoCodigo(const QString &codigo, const QVariant &empresaLinha);

// The order's situation ('A' open); empty when there is no order.
QString situacaoOrdem(const QVariant &idTabelaPcp);

QString textoCodigoInvalido();                  // "Código de barra inválido !"
QString textoEtiquetaInexistenteLeitor();       // reader: not found
QString textoEtiquetaInexistenteManual();       // manual: not found or shipped
QString textoPreEtiquetaSemProducao(bool naoEncontrada, const QString &mensagemErro);
QString textoProdutoInvalido();
QString textoOrdemEncerrada(const QVariant &idTabelaPcp);
QString textoEtiquetaCancelada();
QString textoMotivoEstornoVazio();
QString textoMotivoEstornoInexistente(const QString &codigo);
QString textoMotivoSegundaViaVazio();

} // namespace fl::station
