/*
 * Shows jobs in a window: a list on the left, tabs with picture, raw data and report on the right.
 * follow() connects a printer to addJob(), which stores a copy, adds a list entry, trims the
 * oldest and selects the new one; showRow() then fills the right side, as it does when the user
 * picks another entry. A list row is used directly as index into m_jobs, so the two must grow and
 * shrink together.
 */
#include "platform/vprinter/ui/PrinterPreview.h"

#include "platform/vprinter/VirtualPrinter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace fl::vprinter {

namespace {

// Builds the list line, such as "#12  10:15:00  label x3". The quantity comes from the first label
// only and shows from 2 up. Unknown commands take precedence over the general [problems] tag.
QString summary(const PrinterJob &job)
{
    QString s = QStringLiteral("#%1  %2  ").arg(job.id).arg(job.arrival.toString(QStringLiteral("HH:mm:ss")));
    if (job.label) {
        const int qty = job.result.labels.isEmpty() ? 0 : job.result.labels.constFirst().quantity;
        s += job.droppedBytes > 0 ? QStringLiteral("label too large, dropped") : QStringLiteral("label");
        if (qty > 1)
            s += QStringLiteral(" x%1").arg(qty);
    } else {
        s += job.result.downloads.isEmpty() ? QStringLiteral("data") : QStringLiteral("graphics: ") + job.result.downloads.join(QLatin1Char(' '));
    }
    if (!job.gs1Ok())
        s += QStringLiteral("  [GS1 BAD]");
    if (!job.unknownCommands().isEmpty())
        s += QStringLiteral("  [unknown: %1]").arg(job.unknownCommands().join(QLatin1Char(' ')));
    else if (!job.problems().isEmpty())
        s += QStringLiteral("  [problems]");
    return s;
}

} // namespace

PrinterPreview::PrinterPreview(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PrinterPreview"));
    setWindowTitle(QStringLiteral("floorline virtual printer"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("jobList"));
    m_list->setIconSize(QSize(64, 64));
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("labelPicture"));
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setStyleSheet(QStringLiteral("background: #888; padding: 12px;"));
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(m_picture);
    // Lets the picture label fill the viewport, so that a small label sits centred.
    scroll->setWidgetResizable(true);
    m_raw = new QPlainTextEdit(this);
    m_raw->setObjectName(QStringLiteral("rawZpl"));
    m_raw->setReadOnly(true);
    m_raw->setFont(QFont(QStringLiteral("DejaVu Sans Mono")));
    m_report = new QPlainTextEdit(this);
    m_report->setObjectName(QStringLiteral("jobReport"));
    m_report->setReadOnly(true);
    m_tabs = new QTabWidget(this);
    m_tabs->addTab(scroll, QStringLiteral("Label"));
    m_tabs->addTab(m_raw, QStringLiteral("ZPL"));
    m_tabs->addTab(m_report, QStringLiteral("Report"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("jobStatus"));
    m_status->setWordWrap(true);
    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(m_status);
    rightLayout->addWidget(m_tabs, 1);
    auto *split = new QSplitter(this);
    split->addWidget(m_list);
    split->addWidget(right);
    split->setStretchFactor(1, 3);
    split->setSizes({340, 760});
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(split);
    resize(1100, 760);
    connect(m_list, &QListWidget::currentRowChanged, this, &PrinterPreview::showRow);
}

void PrinterPreview::follow(VirtualPrinter *printer)
{
    // Each call adds a connection, so following the same printer twice would list its jobs twice.
    connect(printer, &VirtualPrinter::jobReceived, this, &PrinterPreview::addJob);
}

void PrinterPreview::addJob(const PrinterJob &job)
{
    m_jobs.prepend(job);
    auto *item = new QListWidgetItem(summary(job));
    if (!job.result.labels.isEmpty())
        item->setIcon(QIcon(QPixmap::fromImage(job.result.labels.constFirst().image.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation))));
    if (!job.gs1Ok() || !job.problems().isEmpty() || !job.unknownCommands().isEmpty())
        item->setForeground(QColor(170, 0, 0));
    m_list->insertItem(0, item);
    // With the default limit of 200, the 201st job pushes out the oldest. takeItem() gives up
    // ownership, hence the delete. A lower limit from setMaxJobs() takes effect here, at the next
    // job.
    while (m_jobs.size() > m_maxJobs) {
        m_jobs.removeLast();
        delete m_list->takeItem(m_list->count() - 1);
    }
    // setCurrentRow() signals only when the current row changes, so showRow() is called outright
    // as well.
    m_list->setCurrentRow(0);
    showRow(0);
}

void PrinterPreview::showRow(int row)
{
    // The row is -1 when the list has no current entry.
    if (row < 0 || row >= m_jobs.size())
        return;
    const PrinterJob &job = m_jobs.at(row);
    QStringList status;
    status << QStringLiteral("Job %1 from %2 at %3").arg(job.id).arg(job.peer, job.arrival.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss.zzz")));
    if (!job.unknownCommands().isEmpty())
        status << QStringLiteral("Unknown commands: ") + job.unknownCommands().join(QLatin1Char(' '));
    if (!job.gs1Ok())
        status << QStringLiteral("GS1 check FAILED");
    for (const QString &p : job.problems())
        status << p;
    m_status->setText(status.join(QLatin1Char('\n')));
    // The empty style clears the red left by a job shown before.
    m_status->setStyleSheet(job.gs1Ok() && job.problems().isEmpty() && job.unknownCommands().isEmpty() ? QString() : QStringLiteral("color: #a00;"));
    if (!job.result.labels.isEmpty()) {
        // Only the first label is drawn. Up to 1000 dots wide it appears 1:1; anything wider comes
        // out 812 wide, as in 1200 * 812 / 1200.
        const QImage &img = job.result.labels.constFirst().image;
        // Dots shown at screen size: a 203 dpi label at 1:1 fits; larger ones are halved.
        const QImage shown = img.width() > 1000 ? img.scaledToWidth(img.width() * 812 / qMax(812, img.width()), Qt::SmoothTransformation) : img;
        m_picture->setPixmap(QPixmap::fromImage(shown));
    } else {
        m_picture->setPixmap(QPixmap());
        m_picture->setText(QStringLiteral("(no label in this job)"));
    }
    // Shown as the label reads it: UTF-8 when it says ^CI28, else Latin-1.
    const QByteArray shownRaw = job.raw.left(256 * 1024);
    // Only the part shown is searched, so a ^CI28 beyond the first 256 KiB has no effect; mixed
    // case is not matched.
    const bool utf8 = shownRaw.contains("^CI28") || shownRaw.contains("^ci28");
    m_raw->setPlainText((utf8 ? QString::fromUtf8(shownRaw) : QString::fromLatin1(shownRaw)) +
                        (job.raw.size() > 256 * 1024 ? QStringLiteral("\n... (%1 bytes in all)").arg(job.raw.size()) : QString()));
    // Built afresh from the job, so it also works for jobs that were not saved.
    m_report->setPlainText(job.report());
}

} // namespace fl::vprinter
