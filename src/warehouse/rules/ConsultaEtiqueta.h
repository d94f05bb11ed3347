#pragma once

#include "pallet/rules/DadosPallet.h"
#include "platform/db/Query.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <optional>

namespace textos_consulta {
inline const QString naoParametrizado = QStringLiteral("Códio de Barras não parametrizado!");
inline const QString codigoInvalido = QStringLiteral("Código de barra inválido !");
inline const QString caixaNaoLocalizada = QStringLiteral("Caixa não localizada !");
inline const QString semEnderecamento = QStringLiteral("Etiqueta sem Histórico de Endereçamento!");
inline const QString semDetalhes = QStringLiteral("Etiqueta informada não possui detalhes!");
} // namespace textos_consulta

// The label lookup without a window: the box number cut out of a barcode by the company's
// layouts, the box among current and reversed boxes, its history and its movements.
class ConsultaEtiqueta {
public:
    ConsultaEtiqueta();

    fl::db::Query Q_LoteEntrada;
    fl::db::Query Q_Operacoes;

    // Whether a layout exists for a barcode of this length (any item).
    bool parametrizado(const QString &codigo);
    // The box number of a barcode (trimmed), or nothing when the barcode is shorter than its
    // layout needs. A length without layout gives an empty number.
    std::optional<QString> recortaNumeroCaixa(const QString &codigo, int empresa);
    // Reopens the box (and its history when found); true when found.
    bool abreCaixa(const QString &numeroCaixa);
    bool caixaEncontrada() const;
    QVariant valor(const QString &campo) const;
    // A date of the box (computed columns come back as day numbers); invalid when empty.
    QDateTime data(const QString &campo) const;
    // A history date as a date and time (a date column, or a day number).
    static QDateTime comoData(const QVariant &v);

    // The status colour of a history colour code: 0 green, 1 red, anything else grey.
    static QColor corStatus(int cor);
    // The status panel's colour: that of the newest history row, green without history.
    QColor corAtual() const;

    // Movements of a box into `q` (Q_Enderecamento); true when it has any.
    static bool abreEnderecamento(fl::db::Query &q, double idLoteEntrada);
    // Traceability of a box into `q` (Q_LoteEntradaDetalhe); true when it has any.
    static bool abreDetalhe(fl::db::Query &q, double idLoteEntrada, const QDateTime &dataAbate);

private:
    DadosPallet m_layouts; // its Q_ParametoCodigoBarras holds the barcode layouts
};
