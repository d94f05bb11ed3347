// libFuzzer entry point for the database layer (built with clang only: configure with
// -DCMAKE_CXX_COMPILER=clang++ -DFLOORLINE_FUZZ=ON). One input is an Oracle SQL text, then
// optionally a NUL and parameter values separated by 0x1f (each bound as an integer, a number
// or text, as it reads). The text is run through the layer (translation, binding, execution,
// reading every row and field) on an in-memory plant database; the layer may refuse it with a
// DbError, but must never crash, hang or run into undefined behaviour.
#include "hostdb/HostDb.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QString>
#include <sqlite3.h>

namespace {

// Stops any one statement after this many virtual-machine steps (a recursive CTE may loop).
int stopLongStatements(void *)
{
    static int calls = 0;
    return ++calls % 2000 == 0;
}

fl::db::Database &database()
{
    static sqlite3 *handle = [] {
        sqlite3 *h = hostdb::openPlantDatabase(QStringLiteral(":memory:"));
        sqlite3_limit(h, SQLITE_LIMIT_LENGTH, 1000000);
        sqlite3_progress_handler(h, 1000, stopLongStatements, nullptr);
        return h;
    }();
    static fl::db::Database db(QStringLiteral("Data_Base"));
    if (!db.isAttached())
        db.attach(handle);
    return db;
}

QVariant valueOf(const QString &text)
{
    bool ok = false;
    const qlonglong i = text.toLongLong(&ok);
    if (ok)
        return i;
    const double d = text.toDouble(&ok);
    if (ok)
        return d;
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const qsizetype nul = input.indexOf('\0');
    const QString sql = QString::fromUtf8(nul < 0 ? input : input.left(nul));
    const QList<QByteArray> values = nul < 0 ? QList<QByteArray>() : input.mid(nul + 1).split('\x1f');
    fl::db::Database &db = database();
    try {
        db.startTransaction();
    } catch (const fl::db::DbError &) {
    }
    try {
        fl::db::Query q;
        q.setSql(sql);
        int i = 0;
        for (const QString &name : q.paramNames())
            q.param(name).setValue(i < values.size() ? valueOf(QString::fromUtf8(values[i++])) : QVariant());
        if (size % 2 == 0) {
            q.execSql();
        } else {
            q.open();
            q.recordCount();
            for (q.first(); !q.eof(); q.next()) {
                for (int f = 0; f < q.fieldCount(); ++f) {
                    const fl::db::Field field = q.field(f);
                    (void)field.asString();
                    try {
                        (void)field.asInteger();
                        (void)field.asFloat();
                        (void)field.asDateTime();
                    } catch (const fl::db::DbError &) {
                    }
                }
            }
        }
    } catch (const fl::db::DbError &) {
    }
    try {
        db.rollback();
    } catch (const fl::db::DbError &) {
    }
    return 0;
}
