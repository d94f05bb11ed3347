// NEXTVAL across processes on one database file: a number handed out is never handed out
// again, even when the transaction that took it rolled back in another process. The other
// process is this test program run again with SequenceChild selected.

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/SqliteDialect.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using fl::db::Database;
using fl::db::Query;

namespace {

const char *const kSequenceSql = "SELECT TARVO_PCP.SQ_NUMERO_CAIXA.NEXTVAL FROM DUAL";

// Takes FL_SEQ_CHILD_COUNT numbers from the file FL_SEQ_CHILD_DB, inside a transaction it
// rolls back when FL_SEQ_CHILD_ROLLBACK is set, and prints them.
TEST(SequenceChild, TakeNumbers)
{
    const QString path = qEnvironmentVariable("FL_SEQ_CHILD_DB");
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the other process of SequenceAcrossProcesses";
    const int count = qEnvironmentVariableIntValue("FL_SEQ_CHILD_COUNT");
    const bool rollback = qEnvironmentVariableIsSet("FL_SEQ_CHILD_ROLLBACK");
    Database db(QStringLiteral("SeqChild"));
    db.setParams({QStringLiteral("DATABASE FILE=") + path});
    db.open();
    if (rollback)
        db.startTransaction();
    QStringList values;
    Query q(QStringLiteral("SeqChild"));
    q.setSql(QString::fromLatin1(kSequenceSql));
    for (int i = 0; i < count; ++i) {
        q.open();
        values << q.field(0).asString();
    }
    if (rollback)
        db.rollback();
    printf("VALUES %s\n", qPrintable(values.join(QLatin1Char(','))));
    fflush(stdout);
}

class SequenceAcrossProcesses : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("plant.db"));
        sqlite3 *h = nullptr;
        ASSERT_EQ(sqlite3_open(m_path.toUtf8().constData(), &h), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(h,
                               "CREATE TABLE FL_SEQUENCES (NAME TEXT PRIMARY KEY COLLATE NOCASE, LAST_VALUE INTEGER NOT NULL,"
                               " INCREMENT_BY INTEGER NOT NULL DEFAULT 1);"
                               "INSERT INTO FL_SEQUENCES VALUES ('TARVO_PCP.SQ_NUMERO_CAIXA', 0, 1);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(h);
    }

    QProcess *startChild(int count, bool rollback)
    {
        auto *p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FL_SEQ_CHILD_DB"), m_path);
        env.insert(QStringLiteral("FL_SEQ_CHILD_COUNT"), QString::number(count));
        if (rollback)
            env.insert(QStringLiteral("FL_SEQ_CHILD_ROLLBACK"), QStringLiteral("1"));
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SequenceChild.TakeNumbers")});
        m_children.emplace_back(p);
        return p;
    }

    static QList<qint64> valuesOf(QProcess *p)
    {
        EXPECT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        QList<qint64> out;
        for (const QByteArray &line : p->readAllStandardOutput().split('\n'))
            if (line.startsWith("VALUES "))
                for (const QByteArray &v : line.mid(7).split(','))
                    if (!v.isEmpty())
                        out << v.toLongLong();
        return out;
    }

    qint64 next(Database &db)
    {
        Query q(db.name());
        q.setSql(QString::fromLatin1(kSequenceSql));
        q.open();
        return q.field(0).asInteger();
    }

    QTemporaryDir m_dir;
    QString m_path;
    std::vector<std::unique_ptr<QProcess>> m_children;
};

TEST_F(SequenceAcrossProcesses, RolledBackNumbersNeverComeBack)
{
    // The other process takes 1..3 and rolls back: the plant table is back at 0, the numbers
    // stay taken.
    EXPECT_EQ(valuesOf(startChild(3, true)), (QList<qint64>{1, 2, 3}));
    Database db(QStringLiteral("SeqParent"));
    db.setParams({QStringLiteral("DATABASE FILE=") + m_path});
    db.open();
    EXPECT_EQ(next(db), 4);

    // This process takes 5 and rolls back; the other one goes on from 6.
    db.startTransaction();
    EXPECT_EQ(next(db), 5);
    db.rollback();
    EXPECT_EQ(valuesOf(startChild(1, false)), (QList<qint64>{6}));
    EXPECT_EQ(next(db), 7);
    EXPECT_TRUE(QFile::exists(m_path + QLatin1String(fl::db::kSequenceFileSuffix)));
}

TEST_F(SequenceAcrossProcesses, ProcessesTakingNumbersAtOnceNeverShareOne)
{
    QProcess *a = startChild(25, false);
    QProcess *b = startChild(25, false);
    QSet<qint64> all;
    for (QProcess *p : {a, b}) {
        const QList<qint64> values = valuesOf(p);
        EXPECT_EQ(values.size(), 25);
        for (qint64 v : values)
            all.insert(v);
    }
    EXPECT_EQ(all.size(), 50);
}

} // namespace
