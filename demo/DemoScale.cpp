/*
 * Sets up a workstation in the plant database to read its weight from a virtual scale over TCP.
 * The mode and the address are checked first, so bad input throws before any row changes. Then the
 * model row, the workstation and its default scale item are updated through run(), in that order.
 */
#include "DemoScale.h"

#include "BalancaVirtual.h"

#include <QHostAddress>
#include <sqlite3.h>
#include <stdexcept>

namespace demo {

namespace {

// Binds the values to the question marks in order and expects a statement that returns no rows;
// any result other than SQLITE_DONE throws.
void run(sqlite3 *db, const QString &sql, const QList<QVariant> &values)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values[i];
        // An empty string is stored as NULL, the same as a null value. Values that are not strings
        // are bound as 64-bit integers.
        if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty())) {
            sqlite3_bind_null(st, i + 1);
        } else if (v.typeId() == QMetaType::QString) {
            const QByteArray t = v.toString().toUtf8();
            sqlite3_bind_text(st, i + 1, t.constData(), -1, SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_int64(st, i + 1, v.toLongLong());
        }
    }
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db));
}

} // namespace

void setWorkstationScale(sqlite3 *db, const QString &workstation, const QString &address, const QString &mode)
{
    const std::optional<fl::scale::Modo> modo = fl::scale::modoPorNome(mode);
    if (!modo)
        throw std::runtime_error("unknown scale mode: " + mode.toStdString());
    // The last colon separates the port, so "::1:4001" gives the host "::1" and the port 4001. A
    // missing or leading colon leaves ok false, and the check below rejects it.
    const int colon = address.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    const int port = colon > 0 ? address.mid(colon + 1).toInt(&ok) : 0;
    const QHostAddress host(address.left(colon));
    // QHostAddress takes only numeric addresses, so a host name such as "localhost" is null and is
    // refused.
    if (!ok || port <= 0 || port > 65535 || host.isNull())
        throw std::runtime_error("not an address:port: " + address.toStdString());

    const fl::scale::ItemBalanca item = fl::scale::itemBalanca(*modo, fl::scale::Transporte::Socket);
    // The model row (its name chooses the reading routine).
    run(db, QStringLiteral(R"(INSERT OR REPLACE INTO "TARVO_PCP.BALANCA" (ID_BALANCA, NOME_MODELO_BALANCA, ROTINA) VALUES (90, ?, ?))"),
        {item.modelo, item.rotina});
    run(db, QStringLiteral(R"(UPDATE "TARVO_PCP.PARAMETRO_BALANCA" SET TERMINAL_SEM_PORTA_SERIAL = 0 WHERE UPPER(ESTACAO) = UPPER(?))"),
        {workstation});
    // The workstation's default scale item (PADRAO null counts as 1).
    const QString itens = QStringLiteral(R"(ID_PARAMETRO_BALANCA IN (SELECT ID_PARAMETRO_BALANCA FROM "TARVO_PCP.PARAMETRO_BALANCA"
                                            WHERE UPPER(ESTACAO) = UPPER(?)) AND IFNULL(PADRAO, 1) = 1)");
    // The reading settings are first cleared to NULL so that none from an earlier mode remain; the
    // loop below then fills in those of this mode. The condition's question mark comes last in the
    // SQL, so workstation is the last value.
    run(db, QStringLiteral(R"(UPDATE "TARVO_PCP.PARAMETRO_BALANCA_ITEM" SET ID_BALANCA = 90, COMUNICACAO = 'I', PORTA = NULL,
                              IP = ?, IP_PORTA = ?, DESCRICAO_BALANCA = ?, INICIO_STRING = NULL, FIM_STRING = NULL,
                              TAMANHO_BUFFER = NULL, CARACTER_ESTAB = NULL, CARACTER_ZERADA = NULL, POSICOES_ESTAB = NULL,
                              POSICOES_PESO = NULL, TAMANHO_STRING = NULL, NUMERO_DECIMAIS = NULL,
                              QUANTIDADE_VERIFICACAO_PESO = NULL, UTILIZA_ESTABILIZACAO_BALANCA = NULL WHERE )")
            + itens,
        {host.toString(), port, QStringLiteral("BALANCA VIRTUAL %1 (%2)").arg(item.modelo, address), workstation});
    // A column name can't be bound as a parameter, so it is put into the SQL text. The names come
    // from itemBalanca(), not from the arguments.
    for (const auto &[coluna, valor] : item.colunas)
        run(db, QStringLiteral(R"(UPDATE "TARVO_PCP.PARAMETRO_BALANCA_ITEM" SET %1 = ? WHERE )").arg(coluna) + itens,
            {valor, workstation});
}

} // namespace demo
