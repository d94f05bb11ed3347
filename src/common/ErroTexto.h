#pragma once

#include <QString>
#include <QStringList>

namespace fl::common {

// The marker of errors raised by the online accounting.
bool erroContabilOnline(const QString &mensagem);

// The operator's text for an error message: what the database function
// tarvo.pkg_erro.mensagem_erro returns for it. Never throws: when the translation itself fails
// (no connection, no function) or returns nothing, the original message is the text.
QString traduzMensagemErro(const QString &mensagem, const QString &databaseName = QStringLiteral("Data_Base"));

// The technical information copied to the clipboard by the error window.
QString informacoesTecnicas(const QString &mensagemExibida, const QString &mensagemTecnica);

// The secrets of this installation that must never be shown or copied: the values of the
// settings whose key names a password, a secret or a "senha", and the PASSWORD parameter of the
// shared database.
QStringList segredosConhecidos(const QString &databaseName = QStringLiteral("Data_Base"));

// A text with every known secret replaced by "******", and the values after "IDENTIFIED BY"
// and "PASSWORD=" masked whatever they are.
QString ocultaSegredos(const QString &texto, const QStringList &segredos);
QString ocultaSegredos(const QString &texto);

} // namespace fl::common
