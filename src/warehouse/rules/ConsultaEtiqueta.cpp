/*
 * Finds a box from its barcode and opens the queries that describe it. The barcode's length
 * selects a layout, the layout tells where the box number lies, and abreCaixa uses that number to
 * open the box and then its history. The value, date and colour getters read those two open
 * queries, so they follow abreCaixa; movements and traceability go into queries the caller
 * supplies.
 */
#include "warehouse/rules/ConsultaEtiqueta.h"

#include "warehouse/rules/ConsultaEtiquetaSql.h"

#include "pallet/rules/CodigoBarras.h"
#include "platform/db/OracleDate.h"

using fl::db::Query;

ConsultaEtiqueta::ConsultaEtiqueta()
{
    Q_LoteEntrada.setSql(QString::fromUtf8(consulta_etiqueta_sql::Q_LoteEntrada));
    Q_Operacoes.setSql(QString::fromUtf8(consulta_etiqueta_sql::Q_Operacoes));
}

bool ConsultaEtiqueta::parametrizado(const QString &codigo)
{
    m_layouts.LocalizaParametros(static_cast<int>(codigo.trimmed().size()), QString());
    return !m_layouts.Q_ParametoCodigoBarras.isEmpty();
}

std::optional<QString> ConsultaEtiqueta::recortaNumeroCaixa(const QString &codigo, int empresa)
{
    // The trimmed text serves for both the length and the cut; a stray space would otherwise
    // select another layout or shift the position.
    const QString texto = codigo.trimmed();
    const PosicaoNumeroCaixa pos = LocalizaNumeroCaixa(m_layouts, static_cast<int>(texto.size()), empresa);
    return RecortaNumeroCaixa(texto, pos.posicao, pos.digitos);
}

bool ConsultaEtiqueta::abreCaixa(const QString &numeroCaixa)
{
    // Both queries are closed first, so a box that is not found leaves no history of the previous
    // one behind.
    Q_Operacoes.close();
    Q_LoteEntrada.close();
    Q_LoteEntrada.param(QStringLiteral("numero_caixa")).setText(numeroCaixa.trimmed());
    Q_LoteEntrada.open();
    if (Q_LoteEntrada.isEmpty())
        return false;
    // The history is searched with the number stored in the box row, not with the text received.
    Q_Operacoes.param(QStringLiteral("numero_caixa")).setText(Q_LoteEntrada.field(QStringLiteral("NUMERO_CAIXA")).asString());
    Q_Operacoes.open();
    return true;
}

QDateTime ConsultaEtiqueta::data(const QString &campo) const
{
    return comoData(valor(campo));
}

QDateTime ConsultaEtiqueta::comoData(const QVariant &v)
{
    if (v.isNull())
        return {};
    // A real date passes unchanged, a number is converted as an Oracle day count, and a text that
    // is no number gives an invalid date.
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    bool ok = false;
    const double dias = v.toDouble(&ok);
    return ok ? fl::db::fromOracleDate(dias) : QDateTime();
}

bool ConsultaEtiqueta::caixaEncontrada() const
{
    return Q_LoteEntrada.active() && !Q_LoteEntrada.isEmpty();
}

QVariant ConsultaEtiqueta::valor(const QString &campo) const
{
    return DadosPallet::valor(Q_LoteEntrada, campo);
}

QColor ConsultaEtiqueta::corStatus(int cor)
{
    switch (cor) {
    case 0: return QColor(0, 128, 0);
    case 1: return QColor(255, 0, 0);
    default: return QColor(128, 128, 128);
    }
}

QColor ConsultaEtiqueta::corAtual() const
{
    const QVariant cor = DadosPallet::valor(Q_Operacoes, QStringLiteral("COR"));
    return corStatus(cor.isNull() ? 0 : cor.toInt());
}

bool ConsultaEtiqueta::abreEnderecamento(Query &q, double idLoteEntrada)
{
    q.close();
    q.setSql(QString::fromUtf8(consulta_etiqueta_sql::Q_Enderecamento));
    q.param(QStringLiteral("id_lote_entrada")).setFloat(idLoteEntrada);
    q.open();
    return !q.isEmpty();
}

bool ConsultaEtiqueta::abreDetalhe(Query &q, double idLoteEntrada, const QDateTime &dataAbate)
{
    q.close();
    q.setSql(QString::fromUtf8(consulta_etiqueta_sql::Q_LoteEntradaDetalhe));
    q.param(QStringLiteral("id_lote_entrada")).setFloat(idLoteEntrada);
    // The time of day is dropped: 14:35 is sent as 00:00 of the same day. An invalid date is sent
    // as NULL.
    if (dataAbate.isValid())
        q.param(QStringLiteral("data_abate")).setDateTime(QDateTime(dataAbate.date(), QTime(0, 0)));
    else
        q.param(QStringLiteral("data_abate")).setNull();
    q.open();
    return !q.isEmpty();
}
