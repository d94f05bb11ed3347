#pragma once

#include <QLoggingCategory>
#include <QString>

namespace fl::db {
class Field;
}

Q_DECLARE_LOGGING_CATEGORY(lcLabelMessages)

namespace fl::labels {

// A column value as label text: Null gives empty text; a date-time gives "dd/mm/yyyy", with
// " hh:nn:ss" when it has a time of day; a number its plain decimal text; text as is.
QString textoCampo(const fl::db::Field &campo);

} // namespace fl::labels
