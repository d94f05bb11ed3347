// The host entry points on a PostgreSQL plant server: DBSync on a host's PGconn (the handle kind
// comes from the settings) and the library connecting by itself from a connection URI with the
// credentials of the settings file or of libpq's environment.

#include "support/PgCluster.h"

#include "common/routines/Rotinas.h"
#include "host/DataModule_Library.h"
#include "host/Library.h"
#include "hostdb/PgDemo.h"
#include "hostdb/PgPlant.h"
#include "pallet/U_Pallet.h"
#include "platform/core/Settings.h"
#include "platform/db/Query.h"
#include "platform/ui/ModalRunner.h"

#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <libpq-fe.h>

using fl::host::Library;

namespace {

// Answers the dialogs the library opens with Accepted, so that a modal one cannot block the test.
// Windows that are not a QDialog are left alone.
class Closer : public fl::ui::ModalResponder {
public:
    void respond(QWidget *window) override
    {
        if (auto *dialog = qobject_cast<QDialog *>(window))
            dialog->done(QDialog::Accepted);
    }
};

// Each test gets its own settings file and a connection of its own that plays the host. SetUp
// points the library to that file before anything is loaded, and TearDown undoes the steps in
// reverse.
class HostOnServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("FLOORLINE_CONFIG", m_settings.filePath(QStringLiteral("floorline.ini")).toUtf8());
        // The previous responder is kept, because this one is a member of the fixture and must not
        // stay installed after it is destroyed.
        m_previous = fl::ui::setModalResponder(&m_closer);
        ASSERT_PG_CLUSTER();
        QString why;
        ASSERT_TRUE(PgCluster::shared().createDatabaseFrom(QStringLiteral("host"), QStringLiteral("plant_template"),
                                                           hostdb::pg::createPlantSchema, &why))
            << why.toStdString();
        m_host = PgCluster::shared().connect(QStringLiteral("host"), &why);
        ASSERT_NE(m_host, nullptr) << why.toStdString();
    }

    void TearDown() override
    {
        // Comes before PQfinish, since the library may still be attached to this connection.
        // Several tests have already unloaded by then, so a second unload must do no harm.
        Library::unload();
        fl::ui::setModalResponder(m_previous);
        // Still null when SetUp stopped early; googletest runs TearDown in that case too.
        if (m_host)
            PQfinish(m_host);
    }

    void exec(const char *sql)
    {
        PGresult *r = PQexec(m_host, sql);
        // An INSERT reports COMMAND_OK and a SELECT that calls a function reports TUPLES_OK; both
        // count as success.
        EXPECT_TRUE(PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK) << PQresultErrorMessage(r);
        PQclear(r);
    }

    QString scalar(const char *sql)
    {
        PGresult *r = PQexec(m_host, sql);
        // Without a row the result is a null string, and a failed query has no rows either. An SQL
        // NULL comes back as an empty string.
        const QString v = PQntuples(r) ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
        PQclear(r);
        return v;
    }

    QTemporaryDir m_settings;
    Closer m_closer;
    fl::ui::ModalResponder *m_previous = nullptr;
    PGconn *m_host = nullptr;
};

TEST_F(HostOnServer, DbSyncOnAHostsServerConnectionTakesAndConsumesTheSessionRows)
{
    // The company is inserted first but has the higher n_value, so LANGUAGE coming first in the
    // parameters shows that they are ordered by that column. The prefix *BDE* marks the rows meant
    // for the library and is cut off the name.
    exec("INSERT INTO tarvo.tarvo_session (name, c_value, n_value) VALUES ('*BDE*DEFAULT COMPANY', '12', 2),"
         " ('*BDE*LANGUAGE', '3', 1), ('HOST SETTING', 'kept', 0)");
    // Has to be set before dbSync, which receives a bare pointer and cannot tell from it which
    // kind of connection it is.
    fl::core::setSetting(QStringLiteral("database/handle"), QStringLiteral("postgresql"));
    Library::load().dbSync(m_host);
    const auto &db = Library::instance()->dataModule().Database1;
    EXPECT_TRUE(db.isAttached());
    EXPECT_TRUE(db.isPostgres());
    EXPECT_EQ(db.params(), (QStringList{QStringLiteral("LANGUAGE=3"), QStringLiteral("DEFAULT COMPANY=12")}));
    EXPECT_EQ(Library::instance()->dataModule().siLangDispatcher_Main.activeLanguage(), 3);
    // Joins the names that remain, so a session row that was not consumed would show up in the
    // text.
    EXPECT_EQ(scalar("SELECT string_agg(name, ',') FROM tarvo.tarvo_session"), QStringLiteral("HOST SETTING"));
    // The library works on the host's session: its company is the host's.
    exec("SELECT tarvo.pkg_tarvo__set_empresa(7)");
    // The company was set over the host's connection; reading 7 here proves that the library uses
    // that session and not one of its own.
    EXPECT_EQ(EmpresaAtual(), QVariant(7));
    Library::unload();
    // Unloading leaves the host's connection open and usable.
    EXPECT_EQ(PQstatus(m_host), CONNECTION_OK);
    EXPECT_EQ(scalar("SELECT 1"), QStringLiteral("1"));
}

TEST_F(HostOnServer, AnUnknownHandleKindIsRefusedBeforeTheHandleIsUsed)
{
    fl::core::setSetting(QStringLiteral("database/handle"), QStringLiteral("oracle"));
    Library::load();
    EXPECT_THROW(Library::instance()->dbSync(m_host), fl::db::DbError);
    // The refused handle must not leave the database half attached.
    EXPECT_FALSE(Library::instance()->dataModule().Database1.isConnected());
}

TEST_F(HostOnServer, SelfConnectFromAUriRunsTheRoleAndTheCompanyWithoutShowingThePassword)
{
    // The role's password is set on the server first, to the same value the settings get below.
    ASSERT_NO_THROW(hostdb::pg::setRolePassword(m_host, QStringLiteral("TARVO_USER"), QStringLiteral("ROLE29CHARSXXXXXXXXXXXXXXXXX1")));
    fl::core::setSetting(QStringLiteral("database/server_name"), PgCluster::shared().uri(QStringLiteral("host")));
    fl::core::setSetting(QStringLiteral("database/user_name"), PgCluster::user());
    fl::core::setSetting(QStringLiteral("database/password"), PgCluster::shared().password());
    fl::core::setSetting(QStringLiteral("database/role_password"), QStringLiteral("ROLE29CHARSXXXXXXXXXXXXXXXXX1"));
    Library::load();
    // No dbSync has run, so asking for the company is what makes the library connect.
    EXPECT_EQ(EmpresaAtual(), QVariant(1));
    EXPECT_TRUE(Library::instance()->dataModule().Database1.isPostgres());
    EXPECT_FALSE(Library::instance()->dataModule().Database1.isAttached());
    // Unloading between the cases drops the open connection; the next load then connects with the
    // changed settings.
    Library::unload();

    // A wrong role password: the server's refusal, without the password.
    fl::core::setSetting(QStringLiteral("database/role_password"), QStringLiteral("WRONGPASSWORD"));
    Library::load();
    try {
        // Caught by hand instead of with EXPECT_THROW, because the text of the error is checked.
        EmpresaAtual();
        ADD_FAILURE() << "connected with a wrong role password";
    } catch (const fl::db::DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("ORA-01979"))) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QStringLiteral("WRONGPASSWORD")));
        // The error also carries the SQL statement, a second place where the password could show.
        EXPECT_FALSE(e.sql().contains(QStringLiteral("WRONGPASSWORD")));
    }
    // The login itself worked and only the role was refused, yet no connection without the role
    // may remain.
    EXPECT_FALSE(Library::instance()->dataModule().Database1.isConnected());
    Library::unload();

    // A wrong database password: libpq's refusal, which never carries the password.
    fl::core::setSetting(QStringLiteral("database/role_password"), QStringLiteral("ROLE29CHARSXXXXXXXXXXXXXXXXX1"));
    fl::core::setSetting(QStringLiteral("database/password"), QStringLiteral("NotThePassword42"));
    Library::load();
    try {
        EmpresaAtual();
        ADD_FAILURE() << "connected with a wrong password";
    } catch (const fl::db::DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("password authentication failed"))) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QStringLiteral("NotThePassword42")));
    }
    Library::unload();

    // No password in the settings: libpq's environment supplies it.
    fl::core::setSetting(QStringLiteral("database/password"), QString());
    // libpq reads PGPASSWORD when a connection has no password of its own. The variable applies to
    // the whole process and is therefore removed at the end.
    qputenv("PGPASSWORD", PgCluster::shared().password().toUtf8());
    Library::load();
    EXPECT_EQ(EmpresaAtual(), QVariant(1));
    qunsetenv("PGPASSWORD");
}

} // namespace

// The demo plant built on the server (hostdb::pg::buildDemoPlant, as floorline-host --server does
// on an empty database), DBSync on the host's connection to it, the pallet screen opened and a
// box read onto an open pallet.
TEST_F(HostOnServer, TheDemoPlantOnTheServerOpensThePalletScreenAndReadsABox)
{
    QString why;
    const QString name = PgCluster::processDatabase(QStringLiteral("host_demo"));
    ASSERT_TRUE(PgCluster::shared().createDatabaseFrom(name, QStringLiteral("demo_template"),
                                                       [](PGconn *c) {
                                                           hostdb::DemoOptions o;
                                                           o.boxes = 800;
                                                           o.userPassword = QStringLiteral("Demo1234");
                                                           hostdb::pg::buildDemoPlant(c, o);
                                                       },
                                                       &why))
        << why.toStdString();
    PGconn *demo = PgCluster::shared().connect(name, &why);
    ASSERT_NE(demo, nullptr) << why.toStdString();
    // Runs a query with at most one parameter and returns the first value. A null string means no
    // parameter, and then the count of 0 makes libpq ignore the array. Since TUPLES_OK is
    // required, it serves for queries that return rows.
    auto one = [demo](const char *sql, const QString &value = QString()) {
        const QByteArray v = value.toUtf8();
        const char *values[] = {v.constData()};
        PGresult *r = PQexecParams(demo, sql, value.isNull() ? 0 : 1, nullptr, values, nullptr, nullptr, 0);
        const QString out = PQntuples(r) ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
        EXPECT_TRUE(PQresultStatus(r) == PGRES_TUPLES_OK) << PQresultErrorMessage(r);
        PQclear(r);
        return out;
    };
    // An open pallet of one product and a free box of that product (the demo's first sample labels).
    const QString pallet = one("SELECT id_pallet FROM tarvo_pcp.pallet WHERE origem = 'E' AND situacao = 'I' AND tipo = 'N'"
                               " AND codigo_cliente IS NULL AND id_ordem_venda IS NULL ORDER BY id_pallet LIMIT 1");
    ASSERT_FALSE(pallet.isEmpty());
    // The box has to be on no pallet, neither cancelled nor dispatched, not tied to an order item,
    // and of the pallet's product. The parameter is sent as text, hence the cast to bigint.
    const QString caixa = one("SELECT l.numero_caixa FROM tarvo_pcp.lote_entrada l WHERE l.id_pallet IS NULL AND l.cancelado = 0"
                              " AND l.expedido = 0 AND l.id_item_pedido_lote IS NULL AND l.sequencial_produto ="
                              " (SELECT sequencial_produto FROM tarvo_pcp.pallet WHERE id_pallet = $1::bigint)"
                              " ORDER BY l.id_lote_entrada DESC LIMIT 1",
                              pallet);
    ASSERT_FALSE(caixa.isEmpty());
    // Read before the box is added, as the base for the comparison at the end.
    const QString antes = one("SELECT total_caixas FROM tarvo_pcp.pallet WHERE id_pallet = $1::bigint", pallet);

    fl::core::setSetting(QStringLiteral("database/handle"), QStringLiteral("postgresql"));
    // The library is attached to the demo connection here, not to the fixture's m_host.
    Library::load().dbSync(demo);
    Library::instance()->openPalletScreen(false);
    TF_Pallet *tela = nullptr;
    // The call returns no pointer that the test uses, so the screen is looked up among the visible
    // top-level windows.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<TF_Pallet *>(w); t && t->isVisible())
            tela = t;
    ASSERT_NE(tela, nullptr);
    // The packets are handed in as if the reader had sent them. The letter P marks a pallet, and
    // it has to come first so that the box number read next has a pallet to go to.
    tela->ComDataPacketLeitorPacket(QStringLiteral("P") + pallet);
    EXPECT_EQ(tela->numero_pallet(), pallet);
    tela->ComDataPacketLeitorPacket(caixa);
    // Asked over the same connection the library works on, so the change is seen whether or not it
    // has been committed.
    EXPECT_EQ(one("SELECT id_pallet FROM tarvo_pcp.lote_entrada WHERE numero_caixa = $1", caixa), pallet);
    EXPECT_EQ(one("SELECT total_caixas FROM tarvo_pcp.pallet WHERE id_pallet = $1::bigint", pallet).toInt(), antes.toInt() + 1);
    // The order matters: the library lets go of the connection, then it is closed, and only then
    // can the database be dropped, because PostgreSQL refuses while a session is still connected
    // to it.
    Library::unload();
    PQfinish(demo);
    EXPECT_TRUE(PgCluster::shared().dropDatabase(name, &why)) << why.toStdString();
}
