/*
 * Prepares error messages for display and copying. One path asks the database for the operator's
 * wording and falls back to the message it was given; the other gathers the installation's
 * passwords and masks them in a text. The one-argument ocultaSegredos joins collecting and
 * masking, reading the settings again on each call.
 */
#include "common/ErroTexto.h"

#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <algorithm>

namespace fl::common {

namespace {
const QString kMascara = QStringLiteral("******");
}

bool erroContabilOnline(const QString &mensagem)
{
    // Matches the marker anywhere in the message, in capitals only.
    return mensagem.contains(QLatin1String("CTB_ONLINE"));
}

QString traduzMensagemErro(const QString &mensagem, const QString &databaseName)
{
    try {
        fl::db::Query q(databaseName);
        q.setSql(QStringLiteral("select tarvo.pkg_erro.mensagem_erro(:1) mensagem from dual"));
        q.param(QStringLiteral("1")).setText(mensagem);
        q.open();
        const QString traduzida = q.eof() ? QString() : q.field(QStringLiteral("mensagem")).asString();
        q.close();
        // No row, a null and an empty text all end as the original message.
        return traduzida.isEmpty() ? mensagem : traduzida;
    } catch (...) {
        return mensagem;
    }
}

QString informacoesTecnicas(const QString &mensagemExibida, const QString &mensagemTecnica)
{
    return QStringList{QStringLiteral("****** Mensagem Exibida ******"), mensagemExibida, QString(),
                       QStringLiteral("****** Mensagem Técnica ******"), mensagemTecnica}
        .join(QLatin1Char('\n'));
}

QStringList segredosConhecidos(const QString &databaseName)
{
    QStringList segredos;
    const QString path = fl::core::settingsFilePath();
    if (QFileInfo::exists(path)) {
        QSettings s(path, QSettings::IniFormat);
        static const QRegularExpression secretKey(QStringLiteral("password|passwd|secret|senha|token"),
                                                  QRegularExpression::CaseInsensitiveOption);
        // allKeys gives names with their group, so a group called "Token" brings in the values
        // under it too.
        for (const QString &key : s.allKeys())
            if (secretKey.match(key).hasMatch())
                segredos << s.value(key).toString();
    }
    if (fl::db::Database *db = fl::db::Database::find(databaseName))
        segredos << db->param(QStringLiteral("PASSWORD"));
    // A very short value would mask ordinary text: a secret "12" would turn "ORA-0123" into
    // "ORA-0******3". An empty one would insert the mask between all characters.
    segredos.removeIf([](const QString &v) { return v.trimmed().size() < 3; });
    segredos.removeDuplicates();
    // Longer secrets first, so that a secret containing another is masked whole.
    std::sort(segredos.begin(), segredos.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    return segredos;
}

QString ocultaSegredos(const QString &texto, const QStringList &segredos)
{
    QString out = texto;
    for (const QString &s : segredos)
        out.replace(s, kMascara, Qt::CaseSensitive);
    // The quoted form is tried first, so a quoted password with spaces is masked up to its closing
    // quote.
    static const QRegularExpression identified(QStringLiteral("(IDENTIFIED\\s+BY\\s+)(\"[^\"]*\"|\\S+)"),
                                               QRegularExpression::CaseInsensitiveOption);
    // The value ends at a semicolon or a blank: "PWD=abc;UID=x" becomes "PWD=******;UID=x".
    static const QRegularExpression password(QStringLiteral("((?:PASSWORD|PWD|SENHA)\\s*=\\s*)([^;\\s]+)"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Group 1 puts back the keyword and its spacing. A value already masked above matches again
    // and gives the same mask.
    out.replace(identified, QStringLiteral("\\1") + kMascara);
    out.replace(password, QStringLiteral("\\1") + kMascara);
    return out;
}

QString ocultaSegredos(const QString &texto)
{
    return ocultaSegredos(texto, segredosConhecidos());
}

} // namespace fl::common
