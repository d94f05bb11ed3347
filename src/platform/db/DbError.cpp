/*
 * Keeps the message twice: as UTF-8 for what() and as QString.
 */
#include "platform/db/DbError.h"

namespace fl::db {

DbError::DbError(const QString &message, const QString &sql, int code)
    : std::runtime_error(message.toStdString()), m_message(message), m_sql(sql), m_code(code)
{
}

} // namespace fl::db
