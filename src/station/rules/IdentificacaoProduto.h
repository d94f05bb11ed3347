#pragma once

// What the operator typed or read into the station's product edit: a product code, a GTIN-13,
// a portioned-product label, an internal label (22 digits) or a QR code carrying one. Only text
// rules here; the database look-ups are in DetalhesProduto.h.

#include <QDate>
#include <QString>
#include <optional>

namespace fl::station {

// GTIN-13: thirteen digits whose last one is the check digit (weights 1 and 3 from the left).
// Returns an empty text when the code is sound, else the refusal to show; a refused code is
// never looked up.
QString verificaGtin13(const QString &codigo);
QString mensagemGtinNaoLocalizado(); // "Produto não localizado. Verifique o código GTIN-13 informado."

// A portioned-product label: 'F', product code (8), gross and net weight in grams (6 + 6),
// pieces (3), day (2), month (2), year (4) of production: at least 32 characters.
struct TEtiquetaPorcionado {
    QString codigoProduto; // the code read as an integer ("00001234" is "1234")
    double pesoBruto = 0;  // kg
    double pesoLiquido = 0;
    int pecas = 0;
    QDate dataProducao;
};
bool ehEtiquetaPorcionado(const QString &texto);
// Every field is cut and checked: a label shorter than 32 characters, a field that is not all
// digits or a date that does not exist gives nothing (the label is refused).
std::optional<TEtiquetaPorcionado> decodificaEtiquetaPorcionado(const QString &texto);
QString mensagemPorcionadoInvalido(); // "Código de Barras de Porcionados inválido!"

// An internal label: 22 digits, characters 11 to 18 are the product code (read as an integer,
// as the portioned label's: "00001001" is product "1001").
constexpr int kTamanhoEtiquetaInterna = 22;
QString produtoDaEtiquetaInterna(const QString &digitos);
QString mensagemEtiquetaOutroProduto(const QString &codigo);

// The characters the product edit collects while the operator types or a keyboard reader sends
// a code: the EAN digits (barcode mode), the internal-label digits and the QR-code state.
class LeituraProduto {
public:
    enum class Acao {
        ConsultaGtin,    // barcode mode: look `ean()` up
        EtiquetaInterna, // 22 internal-label digits: the product is `produtoInterna()`
        Outra            // any other Enter: pieces edit or the product's exit handling
    };

    // Entering the edit: no QR code in use.
    void entra();
    // A typed character; false when the edit must discard it (non-digits in barcode mode).
    bool tecla(QChar c, bool modoCodigoBarras);
    // Enter: what to do with what was collected. The collected text is forgotten afterwards.
    Acao enter(bool modoCodigoBarras);
    // The reader timer of barcode mode forgets what was collected.
    void esquece();

    const QString &ean() const { return m_ean; }
    const QString &digitosInterna() const { return m_interna; }
    QString produtoInterna() const { return produtoDaEtiquetaInterna(m_ultimaInterna); }
    const QString &ultimaInterna() const { return m_ultimaInterna; }
    // The EAN collected when Enter was pressed (what ConsultaGtin looks up).
    const QString &eanLido() const { return m_eanEnter; }
    bool lendoQrCode() const { return m_lerQr; }
    bool utilizaQrCode() const { return m_utilizaQr; }

private:
    QString m_ean;           // codigoEAN13Lido
    QString m_interna;       // codigoProtudoEtiquetaInterna
    QString m_ultimaInterna; // the last complete internal label
    QString m_eanEnter;
    bool m_lerQr = false;     // v_lerQRCODE
    bool m_utilizaQr = false; // v_utilizaQRCODE
};

} // namespace fl::station
