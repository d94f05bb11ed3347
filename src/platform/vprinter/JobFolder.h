#pragma once

#include "platform/vprinter/PrinterJob.h"

#include <QString>

namespace fl::vprinter {

// The folder where the virtual printer keeps its jobs: one sub-folder per job, named
// "job-000001-20260315T101500123" (number, arrival), holding raw.zpl (the bytes received),
// label-N.png (one picture per label) and report.txt. Only the newest `keep` job folders are
// kept; older ones are removed (only folders this class named are ever touched).
class JobFolder {
public:
    explicit JobFolder(QString root, int keep = 1000);

    const QString &root() const { return m_root; }
    // The number the next job gets: one more than the highest found in the folder.
    int nextId() const { return m_nextId; }
    // Writes the job; returns its folder, or an empty text with *error set.
    QString save(PrinterJob &job, QString *error = nullptr);

private:
    void prune();

    QString m_root;
    int m_keep;
    int m_nextId = 1;
};

} // namespace fl::vprinter
