#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>

namespace fl::zpl {

// A graphic downloaded with ~DG/^DG: "R:LOGO.GRF,<total bytes>,<bytes per row>,<data>".
struct GraphicDownload {
    QString name;      // normalised: device, name and extension in upper case ("R:LOGO.GRF")
    QImage image;      // 1 bit per dot, Format_Mono, colour 1 = black
    QString error;     // empty when the download is usable
};

// Normalises a stored object name: default device R:, default extension .GRF, upper case.
QString normaliseGraphicName(const QByteArray &name);

// Decodes the parameters of a ~DG/^DG command (the text after "DG"). The data may be plain
// hexadecimal, hexadecimal with the printer's run-length compression (G..Y, g..z, ',', '!',
// ':'), or ":B64:"/":Z64:" encoded. A download larger than maxBytes is refused.
GraphicDownload decodeDownload(const QByteArray &params, qsizetype maxBytes = 8 * 1024 * 1024);

// A GRF file as stored for uploads (one or more ~DG commands); the first graphic in it.
GraphicDownload decodeGrfFile(const QByteArray &fileText);

// The printer's graphic memory: graphics by name, with a byte budget like a printer's RAM.
// Storing over the budget is refused (the caller reports it); a graphic with the same name is
// replaced.
class GraphicStore {
public:
    explicit GraphicStore(qsizetype budgetBytes = 32 * 1024 * 1024) : m_budget(budgetBytes) {}

    bool store(const QString &name, const QImage &image, QString *error = nullptr);
    QImage find(const QString &name) const { return m_graphics.value(name); }
    bool contains(const QString &name) const { return m_graphics.contains(name); }
    QStringList names() const { return m_graphics.keys(); }
    qsizetype usedBytes() const { return m_used; }
    // Removes one graphic; "R:*.GRF" or "*" patterns remove every match.
    void remove(const QString &name);
    void clear();

private:
    QHash<QString, QImage> m_graphics;
    qsizetype m_budget;
    qsizetype m_used = 0;
};

} // namespace fl::zpl
