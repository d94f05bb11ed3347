// Runs the library's Oracle SQL on a connection of its own through the installed database layer.
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QString>
#include <cstdio>
#include <sqlite3.h>
#include <type_traits>

// 202002L is the value C++20 gives this macro, so a consumer compiled as C++17 (201703L) stops
// here with a clear message.
static_assert(__cplusplus >= 202002L, "floorline::fl_platform_db requires C++20");
#ifdef QT_USE_QSTRINGBUILDER
#error "floorline's QT_USE_QSTRINGBUILDER reached a consumer"
#endif
#ifdef QT_NO_CAST_FROM_BYTEARRAY
#error "floorline's QT_NO_CAST_FROM_BYTEARRAY reached a consumer"
#endif

int main()
{
    // With QStringBuilder leaking in, `s` would be a builder holding references to a and b.
    const QString a = QStringLiteral("pal");
    const QString b = QStringLiteral("let");
    auto s = a + b;
    static_assert(std::is_same_v<decltype(s), QString>);

    sqlite3 *handle = nullptr;
    if (sqlite3_open(":memory:", &handle) != SQLITE_OK)
        return 1;
    try {
        fl::db::Database db(QStringLiteral("Data_Base"));
        // The program opened this handle itself, so it stays the one to close it: detach comes
        // first, then sqlite3_close.
        db.attach(handle);
        db.execute(QStringLiteral("CREATE TABLE T (N INTEGER, S TEXT)"));
        fl::db::Query insert;
        insert.setSql(QStringLiteral("INSERT INTO T (N, S) VALUES (:n, :s)"));
        insert.param(QStringLiteral("n")).setInteger(7);
        insert.param(QStringLiteral("s")).setText(s);
        insert.execSql();
        fl::db::Query select;
        // NVL belongs to Oracle and SQLite has no such built-in, so the select works only if the
        // layer supplies it. S was stored as "pallet", so that is printed and not "none".
        select.setSql(QStringLiteral("SELECT NVL(S, 'none') AS S FROM T WHERE N = :n"));
        select.param(QStringLiteral("n")).setInteger(7);
        select.open();
        std::printf("%s\n", select.field(QStringLiteral("S")).asString().toUtf8().constData());
        // Both queries close before the detach because sqlite3_close refuses with SQLITE_BUSY
        // while a prepared statement is left.
        select.close();
        insert.close();
        db.detach();
    } catch (const fl::db::DbError &e) {
        std::printf("failed: %s\n", e.what());
        return 1;
    }
    sqlite3_close(handle);
    return 0;
}
