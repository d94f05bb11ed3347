#pragma once

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

namespace fl::report {

// The rows a report runs over: field names and one value per field and row, already in the
// order the report prints them (groups need rows sorted by their fields).
struct ReportData {
    QStringList fields;
    std::vector<std::vector<QVariant>> rows;

    int fieldIndex(const QString &name) const; // case-insensitive; -1 when absent
    QVariant value(int row, const QString &field) const;
    int rowCount() const { return static_cast<int>(rows.size()); }
};

struct ReportContext;

// One printed item of a band, placed in millimetres from the band's top left corner.
struct Element {
    enum class Kind {
        Text,       // `text` as is
        Field,      // the value of field `text` in the current row
        Sum,        // the sum of field `text` over the band's rows (group, or whole report)
        Count,      // the number of rows of the band's scope
        PageNumber, // the page number
        PageCount,  // the number of pages
        PrintDate,  // the date the report was generated
        Computed,   // what `compute` returns
        Image,      // `image`, scaled into the rectangle keeping its proportions
        Line,       // a horizontal line along the rectangle's top
        Box         // the rectangle's outline
    };

    Kind kind = Kind::Text;
    QRectF rect;
    QString text;
    // Numbers: a formatNumber() picture; dates: a Qt date pattern (empty: the short date).
    QString format;
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QColor color = Qt::black;
    bool wordWrap = false;
    // Grows downward to hold all of its text; the band grows with it.
    bool stretch = false;
    bool visible = true;
    QImage image;
    double lineWidth = 0.2; // millimetres
    std::function<QString(const ReportContext &)> compute;

    static Element label(const QRectF &rect, const QString &text, const QFont &font = QFont(),
                         Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
    static Element field(const QRectF &rect, const QString &field, const QString &format = QString(),
                         const QFont &font = QFont(), Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
    static Element sum(const QRectF &rect, const QString &field, const QString &format = QString(),
                       const QFont &font = QFont(), Qt::Alignment alignment = Qt::AlignRight | Qt::AlignVCenter);
    static Element system(Kind kind, const QRectF &rect, const QFont &font = QFont(),
                          Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
    static Element picture(const QRectF &rect, const QImage &image);
    static Element line(double top, double left, double width, double lineWidth = 0.2);
};

struct Band {
    double height = 0; // millimetres
    std::vector<Element> elements;
    bool visible = true;

    Band &add(Element e)
    {
        elements.push_back(std::move(e));
        return *this;
    }
    bool isEmpty() const { return !visible || height <= 0; }
};

// Rows with equal values of `field` (consecutive rows) form one group, with a header before its
// first row and a footer after its last.
struct Group {
    QString field;
    Band header;
    Band footer;
};

// A banded report: the page header at the top of every page, the title under it on the first
// page, group headers, one detail band per row, group footers, the summary after the last row,
// and the page footer at the bottom of every page.
struct Report {
    QString name;
    QPageSize pageSize{QPageSize::A4};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{6.35, 6.35, 6.35, 19.05}; // left, top, right, bottom in millimetres

    Band pageHeader;
    Band title;
    std::vector<Group> groups; // outermost first
    Band detail;
    Band summary;
    Band pageFooter;

    ReportData data;
    // The date printed by PrintDate elements; the moment of layout when invalid.
    QDateTime printDate;

    QSizeF pageSizeMm() const;
    QRectF printableRectMm() const;
};

// What an element sees when it is printed.
struct ReportContext {
    const Report *report = nullptr;
    int row = -1;             // current row, -1 when the band has none
    int firstRow = 0;         // the rows summed by Sum/Count elements: [firstRow, lastRow]
    int lastRow = -1;
    int page = 1;             // 1-based
    int pageCount = 1;
    QDateTime printDate;

    QVariant value(const QString &field) const;
    double sum(const QString &field) const;
    int count() const { return lastRow >= firstRow ? lastRow - firstRow + 1 : 0; }
};

// The text an element prints in a context (empty for images and lines).
QString elementText(const Element &e, const ReportContext &context);

} // namespace fl::report
