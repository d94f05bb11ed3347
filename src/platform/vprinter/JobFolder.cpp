/*
 * Stores jobs on disk and picks up the numbering left by earlier runs. The constructor scans the
 * sub-folders for the highest job number, save() writes one job and moves the counter on, then
 * prune() trims the oldest. Scan and pruning both go through the pattern in jobName(), so the name
 * built in save() has to keep matching it.
 */
#include "platform/vprinter/JobFolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace fl::vprinter {

namespace {

const QRegularExpression &jobName()
{
    static const QRegularExpression re(QStringLiteral("^job-(\\d{6,})-\\d{8}T\\d{9}$"));
    return re;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file that commit() renames into place; commit() also returns
    // false after a failed write, so write() needs no check of its own.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(bytes);
    return f.commit();
}

} // namespace

JobFolder::JobFolder(QString root, int keep) : m_root(std::move(root)), m_keep(qMax(1, keep))
{
    QDir().mkpath(m_root);
    const QStringList names = QDir(m_root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &n : names) {
        const QRegularExpressionMatch m = jobName().match(n);
        if (m.hasMatch())
            m_nextId = qMax(m_nextId, m.captured(1).toInt() + 1);
    }
}

// A folder that could be made but not completely filled still returns its path, with *error set,
// so callers must test both.
QString JobFolder::save(PrinterJob &job, QString *error)
{
    const QString name = QStringLiteral("job-%1-%2").arg(job.id, 6, 10, QLatin1Char('0')).arg(job.arrival.toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz")));
    QDir dir(m_root);
    if (!dir.mkpath(name)) {
        if (error)
            *error = QStringLiteral("cannot create %1").arg(dir.filePath(name));
        return {};
    }
    const QString folder = dir.filePath(name);
    bool ok = writeFile(folder + QStringLiteral("/raw.zpl"), job.raw);
    // writeFile stands left of && so that one failed file does not stop the others from being
    // written.
    for (int i = 0; i < job.result.labels.size(); ++i)
        ok = writeFile(folder + QStringLiteral("/label-%1.png").arg(i + 1), zpl::toPng(job.result.labels[i].image)) && ok;
    job.folder = folder;
    ok = writeFile(folder + QStringLiteral("/report.txt"), job.report().toUtf8()) && ok;
    if (!ok && error)
        *error = QStringLiteral("cannot write every file of %1").arg(folder);
    m_nextId = qMax(m_nextId, job.id + 1);
    prune();
    return folder;
}

void JobFolder::prune()
{
    QDir dir(m_root);
    QStringList jobs;
    for (const QString &n : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (jobName().match(n).hasMatch())
            jobs << n;
    // Names sort by number (zero-padded), oldest first.
    while (jobs.size() > m_keep) {
        QDir(dir.filePath(jobs.takeFirst())).removeRecursively();
    }
}

} // namespace fl::vprinter
