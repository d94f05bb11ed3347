#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

namespace fl::zpl {

// Rotation of a field: N normal, R 90° clockwise, I 180°, B 270°.
enum class Orientation { Normal, Rotated, Inverted, Bottom };

enum class Symbology { Code128, Ean13, Interleaved2of5, Code39, QrCode, DataMatrix };

// The outcome of the GS1 check of one barcode.
struct Gs1Finding {
    int element = -1;     // index into ZplLabel::elements
    QString barcode;      // "EAN-13", "GS1-128"
    QString data;         // the data as the layout gave it
    bool ok = true;
    QString message;      // why it is bad (empty when ok)
};

// One thing drawn on the label, in dots of the label (label home already added).
struct ZplElement {
    enum class Kind { Text, Barcode, Box, Circle, Diagonal, Graphic };
    Kind kind = Kind::Text;
    QPoint origin;              // ^FO (top-left) or ^FT (baseline / bottom-left) position
    bool typeset = false;       // true for ^FT
    Orientation orientation = Orientation::Normal;
    bool reverse = false;       // ^FR or ^LR: drawn inverting what is under it
    QString command;            // the command that made it (^A0, ^BC, ^GB, ...), for reports

    // Text
    QString text;
    char font = '0';
    int fontHeight = 0;
    int fontWidth = 0;
    int blockWidth = 0;         // ^FB: 0 = no block
    int blockLines = 1;
    int blockSpacing = 0;
    char blockJustify = 'L';
    int blockIndent = 0;

    // Barcode
    Symbology symbology = Symbology::Code128;
    QByteArray data;            // encoded bytes (UTF-8 or Latin-1 as the label's ^CI says)
    int moduleWidth = 2;        // ^BY
    double ratio = 3.0;
    int height = 10;            // bar height in dots
    bool interpretation = true; // human-readable line
    bool interpretationAbove = false;
    bool checkDigit = false;    // ^B3/^B2 check digit, ^BC UCC check digit
    char mode = 'N';            // ^BC mode; ^BQ error correction level
    bool gs1 = false;           // data carries GS1 application identifiers
    int magnification = 2;      // ^BQ / ^BX module size

    // Box / circle / diagonal: size in width/height (circle: diameter), thickness, colour.
    int width = 0;
    int thickness = 1;
    bool white = false;
    int rounding = 0;
    bool leaning = false;       // ^GD: 'L' leans left (\), else right (/)

    // Graphic
    QString graphicName;
    int magX = 1;
    int magY = 1;

    QRect bounds;               // what the painter drew (filled in by the painter)
};

// A label as the printer would print it: size, fields, quantity, and what could not be drawn.
struct ZplLabel {
    int dpi = 203;
    int widthDots = 0;
    int lengthDots = 0;
    int quantity = 1;                  // ^PQ
    QList<ZplElement> elements;
    QStringList unknownCommands;       // "^MMT" ... each distinct command once, in order seen
    QStringList problems;              // bad parameters, missing graphics, barcode errors
    QList<Gs1Finding> gs1;
    bool terminated = true;            // false when ^XZ was missing
    bool upsideDown = false;           // ^POI: printed turned by 180°
    QImage image;                      // the picture (filled by the painter)

    bool gs1Ok() const
    {
        for (const Gs1Finding &f : gs1)
            if (!f.ok)
                return false;
        return true;
    }
};

} // namespace fl::zpl
