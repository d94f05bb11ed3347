#pragma once

#include "platform/vprinter/PrinterJob.h"

#include <QList>
#include <QWidget>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QTabWidget;

namespace fl::vprinter {

class VirtualPrinter;

// The virtual printer's window: the labels received, newest first, each with its picture, its
// raw ZPL and its report (unknown commands, problems, GS1 check). A label with a bad GS1
// barcode or unknown commands is marked in the list. Keeps the newest maxJobs jobs.
class PrinterPreview : public QWidget {
    Q_OBJECT
public:
    explicit PrinterPreview(QWidget *parent = nullptr);

    // Shows every job the printer reports from now on.
    void follow(VirtualPrinter *printer);
    void addJob(const PrinterJob &job);

    int jobCount() const { return int(m_jobs.size()); }
    const PrinterJob &job(int row) const { return m_jobs.at(row); } // row 0 = newest
    void setMaxJobs(int n) { m_maxJobs = qMax(1, n); }

private:
    void showRow(int row);

    QList<PrinterJob> m_jobs; // newest first
    int m_maxJobs = 200;
    QListWidget *m_list = nullptr;
    QLabel *m_picture = nullptr;
    QLabel *m_status = nullptr;
    QPlainTextEdit *m_raw = nullptr;
    QPlainTextEdit *m_report = nullptr;
    QTabWidget *m_tabs = nullptr;
};

} // namespace fl::vprinter
