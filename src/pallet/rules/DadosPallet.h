#pragma once

#include "platform/db/Query.h"

#include <QString>
#include <QVariant>
#include <stdexcept>

// A text that should have been a number (a pallet id read from a label, an empty current
// pallet). The message names the text, as the error window shows it.
class ErroConversao : public std::runtime_error {
public:
    explicit ErroConversao(const QString &texto);
    const QString &texto() const noexcept { return m_texto; }

private:
    QString m_texto;
};

// A pallet id as the screen keeps it (text) turned into a number; ErroConversao when it is
// empty or not a number.
double numeroPallet(const QString &texto);

// The datasets of the pallet maintenance screen, on "Data_Base". The screen owns one set; its
// sub-screens read them through the screen (the current pallet, the parameters, the barcode
// layouts).
class DadosPallet {
public:
    DadosPallet();
    DadosPallet(const DadosPallet &) = delete;
    DadosPallet &operator=(const DadosPallet &) = delete;

    fl::db::Query Q_Pallet;
    fl::db::Query Q_BuscaPallet;
    fl::db::Query Q_LoteEntrada;
    fl::db::Query Q_Totais;
    fl::db::Query Q_ValidaOrigemLinha;
    fl::db::Query Q_Similar;
    fl::db::Query Q_Parametros;
    fl::db::Query Q_Layout;
    fl::db::Query Q_Arquivos;
    fl::db::Query Q_ParametoCodigoBarras;
    fl::db::Query Q_ParametroLeitor;

    // Reopens the grid; the pallet `numeroPallet` (empty = none) comes first.
    void abrePallets(const QString &numeroPallet);
    // Reopens Q_BuscaPallet for a pallet id kept as text (ErroConversao when not a number).
    void abreBuscaPallet(const QString &idPallet);
    void abreBuscaPallet(double idPallet);
    // The barcode layout items for a barcode length, all columns when `colunaRelacionada` is
    // empty.
    void LocalizaParametros(int campoChave, const QString &colunaRelacionada);
    // Totals of a pallet (Null id: closed, nothing to show).
    void abreTotais(const QVariant &idPallet);
    // Q_Parametros and Q_Layout of a company.
    void abreParametros(int empresa);
    void abreLayout(int empresa);
    void abreParametroLeitor(const QString &estacao, int empresa);
    void abreArquivos(double idLayout);

    // Values of Q_Parametros (0 / empty when the company has no row).
    int mensagemAutomatica() const;
    int impEtiquetaMontagemPallet() const;
    int utilizaBloqDestinoPalletOv() const;

    // True when Q_BuscaPallet holds a pallet with exactly its full-pallet number of boxes.
    bool palletCompleto() const;

    // A field of the current row of an open query, Null when it has no row.
    static QVariant valor(const fl::db::Query &q, const QString &campo);
};
