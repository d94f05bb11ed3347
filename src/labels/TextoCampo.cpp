/*
 * Turns a database field into label text: date-times are formatted here, with midnight taken as a
 * date alone, and other types use the field's own text.
 */
#include "labels/TextoCampo.h"

#include "platform/db/Query.h"

namespace fl::labels {

QString textoCampo(const fl::db::Field &campo)
{
    if (campo.isNull())
        return {};
    const QVariant v = campo.value();
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dt.toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    return campo.asString();
}

} // namespace fl::labels
