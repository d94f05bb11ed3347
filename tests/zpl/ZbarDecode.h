#pragma once

#include <QImage>
#include <QList>
#include <QString>

// Barcodes found in a picture by zbar (the reader used to prove what a label encodes).
struct DecodedSymbol {
    QString type;      // zbar's name: "CODE-128", "EAN-13", "QR-Code", ...
    QByteArray data;
    bool gs1 = false;  // zbar saw the FNC1 that marks GS1 data
};

QList<DecodedSymbol> decodeBarcodes(const QImage &image);
