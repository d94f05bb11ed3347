#pragma once

#include <QString>
#include <optional>

class DadosPallet;

// Where the box number sits in a box barcode of a given length: 1-based position and number of
// characters (the plant code included when the company prints it after the number).
struct PosicaoNumeroCaixa {
    int posicao = 0;
    int digitos = 0;
};

// Reads the barcode layout of that length (its NUMERO_CAIXA and CODIGO_FABRICA items, left in
// dados.Q_ParametoCodigoBarras) and the company's label numbering. A layout without a
// NUMERO_CAIXA item gives position 0 and 0 characters.
PosicaoNumeroCaixa LocalizaNumeroCaixa(DadosPallet &dados, int comprimento, int empresa);

// The `digitos` characters of `codigo` from `posicao` (1-based; below 1 counts as 1); nothing
// when the barcode is too short to give them all.
std::optional<QString> RecortaNumeroCaixa(const QString &codigo, int posicao, int digitos);
