#pragma once

#include <QString>

namespace fl::common {

// Proves a user's password against the plant database's user store (salted hashes compared in
// constant time by the database function fl_auth.verify_password), on the shared connection:
// no second connection is opened. The password travels only as a bound parameter; `senha` is
// overwritten and emptied before returning, whatever happened. Never throws: an unknown user, a
// wrong password, a locked account and an unreachable store are all false. Nothing of the
// password is logged.
bool provaUsuarioSenha(const QString &usuario, QString &senha,
                       const QString &databaseName = QStringLiteral("Data_Base"));

// Overwrites the characters of a text in place, then empties it.
void apagaTexto(QString &texto);

} // namespace fl::common
