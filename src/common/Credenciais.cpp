#include "common/Credenciais.h"

#include "platform/db/Query.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCredenciais, "floorline.common.auth", QtWarningMsg)

namespace fl::common {

void apagaTexto(QString &texto)
{
    // Drops other references first so that fill() writes over the one buffer left.
    texto.detach();
    texto.fill(QChar(0));
    texto.clear();
}

bool provaUsuarioSenha(const QString &usuario, QString &senha, const QString &databaseName)
{
    bool provado = false;
    const QString user = usuario.trimmed().toUpper();
    if (!user.isEmpty() && !senha.isEmpty()) {
        try {
            fl::db::Query q(databaseName);
            q.setSql(QStringLiteral("SELECT /*PRG #4760*/ FL_AUTH.VERIFY_PASSWORD(:USUARIO, :SENHA) OK FROM DUAL"));
            q.param(QStringLiteral("USUARIO")).setText(user);
            q.param(QStringLiteral("SENHA")).setText(senha);
            q.open();
            provado = !q.eof() && q.field(QStringLiteral("OK")).asInteger() == 1;
            q.close();
            q.param(QStringLiteral("SENHA")).setNull();
        } catch (...) {
            // The store could not answer: the same refusal as a wrong password.
            qCDebug(lcCredenciais, "user store did not answer");
            provado = false;
        }
    }
    apagaTexto(senha);
    return provado;
}

} // namespace fl::common
