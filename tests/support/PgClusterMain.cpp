// Starts or stops the PostgreSQL cluster the test suite shares (the CTest fixture "pg_cluster"):
//   floorline_test_pgcluster start <folder>   (a cluster left over in <folder> is stopped first)
//   floorline_test_pgcluster stop <folder>
#include "support/PgCluster.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 || (args[1] != QLatin1String("start") && args[1] != QLatin1String("stop"))) {
        std::fprintf(stderr, "usage: %s start|stop <folder>\n", argv[0]);
        return 2;
    }
    const QString dir = args[2];
    QString why;
    PgCluster::stopIn(dir, &why);
    QDir(dir).removeRecursively();
    if (args[1] == QLatin1String("stop"))
        return 0;
    if (!PgCluster::startIn(dir, &why)) {
        std::fprintf(stderr, "the PostgreSQL test cluster did not start: %s\n", qPrintable(why));
        return 1;
    }
    std::printf("PostgreSQL test cluster running in %s\n", qPrintable(dir));
    return 0;
}
