#pragma once

#include "platform/zpl/ZplLabel.h"

#include <QByteArray>
#include <QString>

namespace fl::zpl {

// GS1 data of a barcode written the ways layouts write it: with the application identifiers
// in parentheses ("(01)07891234567895(3102)001250"), or as plain digits where variable-length
// fields end with a group separator (0x1D, what ^BC's ">8" stands for). Returns the form zint
// takes ("[01]07891234567895[3102]001250"); empty with *error set when the identifiers cannot
// be told apart.
QString gs1Bracketed(const QByteArray &data, QString *error);

// Checks a barcode whose data follows GS1 rules with zint's own verification: for GS1-128 the
// identifiers, their formats and check digits (e.g. (01) GTIN check digit, (3102) six digits,
// (11)/(17) dates); for EAN-13 the check digit when the layout gives all 13 digits.
// Returns ok=true for a barcode that is not a GS1 one (nothing to check) with an empty barcode
// name.
Gs1Finding checkGs1(const ZplElement &barcode);

// The EAN-13 digits a printer prints for ^BE data: digits only, padded on the left with zeros
// to 12 (or kept at 13 when the layout gives the check digit).
QByteArray ean13Digits(const QByteArray &data);

} // namespace fl::zpl
