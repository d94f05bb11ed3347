/*
 * Holds the pallet queries and the rules for reading them. The constructor only assigns SQL; the
 * opening methods close a query, bind its parameters and open it again, leaving the row for valor
 * and the readers built on it. Those readers reflect the last opening, so abreParametros must come
 * before the parameter getters and abreBuscaPallet before palletCompleto.
 */
#include "pallet/rules/DadosPallet.h"

#include "pallet/rules/PalletSql.h"

ErroConversao::ErroConversao(const QString &texto)
    : std::runtime_error(QStringLiteral("'%1' não é um número válido").arg(texto).toStdString()), m_texto(texto)
{
}

// Surrounding spaces are accepted, so " 123 " gives 123, but "", "12a" and "12,5" throw. The
// exception keeps the text as received, untrimmed.
double numeroPallet(const QString &texto)
{
    bool ok = false;
    const double v = texto.trimmed().toDouble(&ok);
    if (!ok)
        throw ErroConversao(texto);
    return v;
}

DadosPallet::DadosPallet()
{
    Q_Pallet.setSql(QString::fromUtf8(pallet_sql::Q_Pallet));
    Q_BuscaPallet.setSql(QString::fromUtf8(pallet_sql::Q_BuscaPallet));
    Q_LoteEntrada.setSql(QString::fromUtf8(pallet_sql::Q_LoteEntrada));
    Q_Totais.setSql(QString::fromUtf8(pallet_sql::Q_Totais));
    Q_ValidaOrigemLinha.setSql(QString::fromUtf8(pallet_sql::Q_ValidaOrigemLinha));
    Q_Similar.setSql(QString::fromUtf8(pallet_sql::Q_Similar));
    Q_Parametros.setSql(QString::fromUtf8(pallet_sql::Q_Parametros));
    Q_Layout.setSql(QString::fromUtf8(pallet_sql::Q_Layout));
    Q_Arquivos.setSql(QString::fromUtf8(pallet_sql::Q_Arquivos));
    Q_ParametoCodigoBarras.setSql(QString::fromUtf8(pallet_sql::Q_ParametoCodigoBarras));
    Q_ParametroLeitor.setSql(QString::fromUtf8(pallet_sql::Q_ParametroLeitor));
}

void DadosPallet::abrePallets(const QString &numeroPallet)
{
    Q_Pallet.close();
    bool ok = false;
    const double id = numeroPallet.trimmed().toDouble(&ok);
    // Unlike numeroPallet, text that is not a number does not throw here: 0 is bound and the grid
    // still opens.
    Q_Pallet.param(QStringLiteral("ID_PALLET_MONTANDO")).setFloat(ok ? id : 0);
    Q_Pallet.open();
}

void DadosPallet::abreBuscaPallet(const QString &idPallet)
{
    // The conversion runs first, so when it throws, Q_BuscaPallet still holds the previous pallet.
    abreBuscaPallet(numeroPallet(idPallet));
}

void DadosPallet::abreBuscaPallet(double idPallet)
{
    Q_BuscaPallet.close();
    Q_BuscaPallet.param(QStringLiteral("id_pallet")).setFloat(idPallet);
    Q_BuscaPallet.open();
}

void DadosPallet::LocalizaParametros(int campoChave, const QString &colunaRelacionada)
{
    Q_ParametoCodigoBarras.close();
    Q_ParametoCodigoBarras.param(QStringLiteral("campo_chave")).setInteger(campoChave);
    Q_ParametoCodigoBarras.param(QStringLiteral("coluna_relacionada")).setText(colunaRelacionada);
    Q_ParametoCodigoBarras.open();
}

void DadosPallet::abreTotais(const QVariant &idPallet)
{
    Q_Totais.close();
    Q_Totais.param(QStringLiteral("id_pallet")).setValue(idPallet.isNull() ? QVariant() : QVariant(idPallet.toDouble()));
    Q_Totais.open();
}

void DadosPallet::abreParametros(int empresa)
{
    Q_Parametros.close();
    Q_Parametros.param(QStringLiteral("codigo_empresa")).setInteger(empresa);
    Q_Parametros.open();
}

void DadosPallet::abreLayout(int empresa)
{
    Q_Layout.close();
    Q_Layout.param(QStringLiteral("codigo_empresa")).setInteger(empresa);
    Q_Layout.open();
}

void DadosPallet::abreParametroLeitor(const QString &estacao, int empresa)
{
    Q_ParametroLeitor.close();
    Q_ParametroLeitor.param(QStringLiteral("estacao")).setText(estacao);
    Q_ParametroLeitor.param(QStringLiteral("codigo_empresa")).setInteger(empresa);
    Q_ParametroLeitor.open();
}

void DadosPallet::abreArquivos(double idLayout)
{
    Q_Arquivos.close();
    Q_Arquivos.param(QStringLiteral("ID_LAYOUT")).setFloat(idLayout);
    Q_Arquivos.open();
}

QVariant DadosPallet::valor(const fl::db::Query &q, const QString &campo)
{
    // Covers a closed query, an empty one and one past its last row. Callers can convert the
    // result directly, as Null becomes 0 or an empty text.
    if (!q.active() || q.isEmpty() || q.eof())
        return {};
    return q.field(campo).value();
}

int DadosPallet::mensagemAutomatica() const
{
    // A missing row, a Null field and a stored 0 all read as 0.
    return valor(Q_Parametros, QStringLiteral("MENSAGEM_AUTOMATICA")).toInt();
}

int DadosPallet::impEtiquetaMontagemPallet() const
{
    return valor(Q_Parametros, QStringLiteral("IMP_ETIQUETA_MONTAGEM_PALLET")).toInt();
}

int DadosPallet::utilizaBloqDestinoPalletOv() const
{
    return valor(Q_Parametros, QStringLiteral("UTILIZA_BLOQ_DESTINO_PALLET_OV")).toInt();
}

bool DadosPallet::palletCompleto() const
{
    const qint64 minima = valor(Q_BuscaPallet, QStringLiteral("QUANTIDADE_MINIMA")).toLongLong();
    const qint64 caixas = valor(Q_BuscaPallet, QStringLiteral("QUANTIDADE_CAIXAS")).toLongLong();
    const qint64 restante = valor(Q_BuscaPallet, QStringLiteral("RESTANTE")).toLongLong();
    // Without a row all three values are 0 and would match, so caixas > 0 keeps "no pallet" from
    // counting as complete. A minimum of 40 with 40 boxes and 0 remaining is complete; 41 boxes is
    // not.
    return minima == caixas && caixas > 0 && restante == 0;
}
