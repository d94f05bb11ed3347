/*
 * Sends the embedded SQL parts to the server in array order, stopping at the first that fails, and
 * sets a user's password through floorline.set_user_password, which must exist there by then. Both
 * functions turn a failed result into an Error that carries the server's message.
 */
#include "hostdb/PgPackages.h"

#include "hostdb/Session.h"

#include <libpq-fe.h>

namespace hostdb::pg {

namespace {

QString resultError(PGresult *r)
{
    return QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
}

} // namespace

void installPackages(PGconn *conn)
{
    for (int i = 0; i < detail::kPgPackagePartCount; ++i) {
        PGresult *r = PQexec(conn, detail::kPgPackageParts[i].sql);
        const ExecStatusType status = PQresultStatus(r);
        const QString message = resultError(r);
        // Status and message are taken out before this, since PQclear frees the result they are
        // read from.
        PQclear(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw Error(QStringLiteral("%1: %2").arg(QString::fromLatin1(detail::kPgPackageParts[i].name), message).toStdString());
    }
}

void setUserPassword(PGconn *conn, const QString &user, const QString &password, int iterations)
{
    if (user.trimmed().isEmpty())
        throw Error("user name must not be empty");
    if (password.trimmed().isEmpty())
        throw Error("password must not be empty");
    if (iterations < 100000)
        throw Error("at least 100000 iterations are required");
    // These stay named locals because values holds pointers into them until PQexecParams returns.
    const QByteArray u = user.trimmed().toUpper().toUtf8(), p = password.toUtf8(), n = QByteArray::number(iterations);
    const char *values[] = {u.constData(), p.constData(), n.constData()};
    PGresult *r = PQexecParams(conn, "SELECT floorline.set_user_password($1, $2, $3::integer)", 3, nullptr, values,
                               nullptr, nullptr, 0);
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
    const QString message = resultError(r);
    PQclear(r);
    if (!ok)
        throw Error(QStringLiteral("user password: %1").arg(message).toStdString());
}

} // namespace hostdb::pg
