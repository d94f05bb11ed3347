#pragma once

#include <QString>

namespace hostdb {

// The operator's text for a database error message (what tarvo.pkg_erro.mensagem_erro
// returns): refusals of the host packages lose their "ORA-20nnn: " code, known database errors
// (duplicate key, missing required value, lock, invalid number, ...) get a Portuguese text,
// and anything else comes back as given. Lines other than the recognised error are kept.
QString translateDatabaseError(const QString &message);

} // namespace hostdb
