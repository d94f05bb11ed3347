/*
 * Finds a box number's position and length from the barcode layout in the database, and cuts that
 * number out of a scanned code.
 */
#include "pallet/rules/CodigoBarras.h"

#include "pallet/rules/DadosPallet.h"
#include "pallet/rules/PalletSql.h"

#include "platform/db/Query.h"

PosicaoNumeroCaixa LocalizaNumeroCaixa(DadosPallet &dados, int comprimento, int empresa)
{
    PosicaoNumeroCaixa r;
    dados.LocalizaParametros(comprimento, QStringLiteral("NUMERO_CAIXA"));
    // Both values must be copied before the next LocalizaParametros, which reopens the same query
    // on another item.
    r.posicao = static_cast<int>(DadosPallet::valor(dados.Q_ParametoCodigoBarras, QStringLiteral("POSICAO")).toLongLong());
    r.digitos = static_cast<int>(DadosPallet::valor(dados.Q_ParametoCodigoBarras, QStringLiteral("QTD_DIGITOS")).toLongLong());
    dados.LocalizaParametros(comprimento, QStringLiteral("CODIGO_FABRICA"));

    fl::db::Query q;
    q.setSql(QString::fromUtf8(pallet_sql::ImprimeEmpresa));
    q.param(QStringLiteral("codigo_empresa")).setInteger(empresa);
    q.open();
    // A 6-digit number followed by a 2-digit plant code gives 8.
    if (!q.eof() && q.field(QStringLiteral("IMPRIME_EMPRESA")).asInteger() == 1)
        r.digitos += static_cast<int>(DadosPallet::valor(dados.Q_ParametoCodigoBarras, QStringLiteral("QTD_DIGITOS")).toLongLong());
    return r;
}

std::optional<QString> RecortaNumeroCaixa(const QString &codigo, int posicao, int digitos)
{
    if (digitos < 0)
        return std::nullopt;
    const QString numero = codigo.trimmed().mid(std::max(posicao, 1) - 1, digitos);
    // mid() shortens silently: from "123456", position 3 with 4 digits gives "3456", while 5
    // digits finds only four characters and gives nothing.
    if (numero.size() < digitos)
        return std::nullopt;
    return numero;
}
