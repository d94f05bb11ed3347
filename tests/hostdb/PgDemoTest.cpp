// The demo plant on the server: the SQLite builder's rows copied onto a PostgreSQL plant, read
// back through the library's layer on both backends.

#include "support/PgCluster.h"

#include "hostdb/DemoPlant.h"
#include "hostdb/HostDb.h"
#include "hostdb/PgDemo.h"
#include "hostdb/PgPlant.h"
#include "hostdb/Users.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

using fl::db::Database;
using fl::db::Query;

namespace {

hostdb::DemoOptions demoOptions()
{
    hostdb::DemoOptions o;
    o.boxes = 600;
    o.terminalName = QStringLiteral("ESTACAO1");
    o.userPassword = QStringLiteral("Demo1234");
    return o;
}

// Runs the library's SQL on the named database; each row as "a|b|c".
QStringList rows(const QString &database, const QString &sql)
{
    Query q(database);
    q.setSql(sql);
    q.open();
    QStringList out;
    for (; !q.eof(); q.next()) {
        QStringList fields;
        for (int i = 0; i < q.fieldCount(); ++i)
            fields << q.field(i).asString();
        out << fields.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

TEST(PgDemo, TheServersDemoPlantHoldsTheSameRowsAsTheFileAndGoesOnFromThem)
{
    ASSERT_PG_CLUSTER();
    QString why;
    const QString name = PgCluster::processDatabase(QStringLiteral("demo_copy"));
    ASSERT_TRUE(PgCluster::shared().createDatabase(name, &why)) << why.toStdString();
    PGconn *pg = PgCluster::shared().connect(name, &why);
    ASSERT_NE(pg, nullptr) << why.toStdString();
    hostdb::DemoResult onServer;
    ASSERT_NO_THROW(onServer = hostdb::pg::buildDemoPlant(pg, demoOptions()));
    EXPECT_EQ(onServer.boxes, 600);
    // A second demo never goes over a plant that holds one.
    EXPECT_THROW(hostdb::pg::buildDemoPlant(pg, demoOptions()), hostdb::Error);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("demo.db"));
    hostdb::buildDemoPlant(file, demoOptions());
    sqlite3 *lite = hostdb::openPlantDatabase(file);
    Database server(QStringLiteral("server_demo")), embedded(QStringLiteral("file_demo"));
    server.attachPostgres(pg);
    embedded.attach(lite);

    // The same rows in the tables the screens read, with the same dates and weights.
    const QStringList checks = {
        QStringLiteral("SELECT COUNT(*), ROUND(SUM(PESO), 3), TO_CHAR(MIN(DATA_PRODUCAO), 'DD/MM/YYYY HH24:MI:SS'), MAX(NUMERO_CAIXA) FROM TARVO_PCP.LOTE_ENTRADA"),
        QStringLiteral("SELECT SITUACAO, COUNT(*), SUM(TOTAL_CAIXAS), ROUND(SUM(PESO), 3) FROM TARVO_PCP.PALLET GROUP BY SITUACAO ORDER BY SITUACAO"),
        QStringLiteral("SELECT COUNT(*) FROM TARVO_VEN.PRODUTO"),
        QStringLiteral("SELECT COUNT(*) FROM TARVO_VEN.LAYOUT_EXP WHERE LAYOUT_ETIQUETA IS NOT NULL"),
        QStringLiteral("SELECT COUNT(*) FROM TARVO_MAT.ENDERECO_ALMOXARIFADO"),
        QStringLiteral("SELECT COUNT(*) FROM TARVO_PCP.LINHA_PRODUCAO"),
        QStringLiteral("SELECT ESTACAO, COUNT(*) FROM TARVO_PCP.PARAMETRO_BALANCA GROUP BY ESTACAO ORDER BY ESTACAO"),
        QStringLiteral("SELECT USERNAME, ITERATIONS, LOCKED FROM FL_USERS ORDER BY USERNAME"),
    };
    for (const QString &sql : checks) {
        SCOPED_TRACE(sql.toStdString());
        const QStringList expected = rows(QStringLiteral("file_demo"), sql);
        EXPECT_FALSE(expected.isEmpty());
        EXPECT_EQ(rows(QStringLiteral("server_demo"), sql), expected);
    }
    // The users' salted hashes came with them intact: put back into a file plant, the server's
    // copy of a user's hash still accepts that user's password and only it.
    for (const char *user : {"TARVO", "SUPERVISOR", "OPERADOR"}) {
        SCOPED_TRACE(user);
        Query q(QStringLiteral("server_demo"));
        q.setSql(QStringLiteral("SELECT SALT, HASH, ITERATIONS FROM FL_USERS WHERE USERNAME = :u"));
        q.param(QStringLiteral("u")).setText(QString::fromLatin1(user));
        q.open();
        ASSERT_FALSE(q.eof());
        Query put(QStringLiteral("file_demo"));
        put.setSql(QStringLiteral("UPDATE FL_USERS SET SALT = :s, HASH = :h, ITERATIONS = :i WHERE USERNAME = :u"));
        put.param(QStringLiteral("s")).setValue(q.field(0).value().toByteArray());
        put.param(QStringLiteral("h")).setValue(q.field(1).value().toByteArray());
        put.param(QStringLiteral("i")).setValue(q.field(2).value());
        put.param(QStringLiteral("u")).setText(QString::fromLatin1(user));
        put.execSql();
        EXPECT_TRUE(hostdb::verifyPassword(lite, QString::fromLatin1(user), QStringLiteral("Demo1234")));
        EXPECT_FALSE(hostdb::verifyPassword(lite, QString::fromLatin1(user), QStringLiteral("Demo12345")));
    }
    // Every pallet's totals are its boxes' (the server's triggers did not count them again).
    EXPECT_EQ(rows(QStringLiteral("server_demo"),
                   QStringLiteral("SELECT COUNT(*) FROM TARVO_PCP.PALLET P WHERE P.TOTAL_CAIXAS <> "
                                  "(SELECT COUNT(*) FROM TARVO_PCP.LOTE_ENTRADA L WHERE L.ID_PALLET = P.ID_PALLET)")),
              QStringList{QStringLiteral("0")});
    // New numbers come after the demo's.
    EXPECT_EQ(rows(QStringLiteral("server_demo"),
                   QStringLiteral("SELECT CASE WHEN TARVO_PCP.SQ_LOTE_ENTRADA.NEXTVAL > (SELECT MAX(ID_LOTE_ENTRADA) FROM TARVO_PCP.LOTE_ENTRADA)"
                                  " THEN 'after' ELSE 'reused' END FROM DUAL")),
              QStringList{QStringLiteral("after")});
    EXPECT_EQ(rows(QStringLiteral("server_demo"), QStringLiteral("SELECT TARVO_PCP.SQ_PALLET.NEXTVAL FROM DUAL")),
              rows(QStringLiteral("file_demo"), QStringLiteral("SELECT TARVO_PCP.SQ_PALLET.NEXTVAL FROM DUAL")));
    // The role's password generated for this plant opens the role on the server.
    Query role(QStringLiteral("server_demo"));
    role.setSql(QStringLiteral("SET ROLE TARVO_USER IDENTIFIED BY ") + onServer.rolePassword);
    EXPECT_NO_THROW(role.execSql());

    server.detach();
    embedded.detach();
    sqlite3_close(lite);
    PQfinish(pg);
    EXPECT_TRUE(PgCluster::shared().dropDatabase(name, &why)) << why.toStdString();
}
