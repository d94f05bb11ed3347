#pragma once

// Readings that prepare a box at the production output station, without windows: the
// conference of internal labels, the pre-label of automated lines and the order label.
//
// Every check reads and decides only; nothing here changes the station. A refused reading
// leaves the station exactly as it was (a pre-label is checked completely before the station
// switches product or order).

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

namespace fl::db {
class Query;
}

namespace fl::station {

// ---- Internal labels -------------------------------------------------------------------------

// One internal label of the conference list (qEtq's CODBAR_ETIQUETA, CODIGO_PRODUTO, ID).
struct EtiquetaConferida {
    QString codigoBarra;
    QString codigoProduto; // positions 11-18
    QVariant id;           // ID_ETIQUETA_INTERNA
};

struct ResultadoConferencia {
    bool aceita = false;
    QString mensagem;      // the refusal, shown at size 20 without sound
    EtiquetaConferida etiqueta;
};

// Checks one read internal label against the list read so far (its last row is the current
// one), the order item and the plant's internal labels. Nothing for an empty text (aceita false,
// no message). Throws on a database error.
ResultadoConferencia confereEtiquetaInterna(const QString &codigo, const QList<EtiquetaConferida> &lista,
                                            double vIdItemTabelaPCP);

// Opens `q` on the plant's rows of the confirmed internal labels (columns ID, CODBAR_ETIQUETA,
// CODIGO_PRODUTO, ID_LOTE_ENTRADA), each key a bound parameter. The label job reads the IDs and
// binds them to the new box; reopening shows the box they went into.
void abreEtiquetasInternas(fl::db::Query &q, const QList<EtiquetaConferida> &lista);

// A reader packet: the 22 characters after the first "=", or the packet itself.
QString codigoDoPacote(const QString &pacote);

// Collects the code a typing reader sends inside a QR code: "=" starts a collection (the field
// is emptied), "&" ends it, digits are kept; once 22 are kept every key but Enter is swallowed.
class ColetorQRCode {
public:
    enum class Acao { Normal, Engole, LimpaCampo };
    // What to do with the typed character; `texto` receives v_QRCODE when the field must show it.
    Acao tecla(QChar c, bool enter, QString *texto);
    bool v_lerQRCODE = false;
    QString v_QRCODE;
};

// ---- Pre-labels ------------------------------------------------------------------------------

// The line's pre-label settings (login's Q_Linha).
struct LinhaPreEtiqueta {
    int preEtiquetaIdAlfanumerico = 0;  // PRE_ETIQUETA_IDALFANUMERICO
    int preEtiquetaIdTabelaPcp = 0;     // PRE_ETIQUETA_ID_TABELA_PCP
    int utilizaPreEtqQuantidade = 0;    // UTILIZA_PRE_ETQ_QUANTIDADE
};

// The parts of a pre-label barcode: product (1-9), number (10-19), pieces (23-24).
struct CodigoPreEtiqueta {
    QString produto;
    QString numero;
    QString pecas;
};
CodigoPreEtiqueta divideCodigoPreEtiqueta(const QString &codigo);

struct ResultadoPreEtiqueta {
    bool aceita = false;
    bool semDados = false;           // no product or number in the text: nothing to check
    QString mensagem;                // the refusal (size 15, no sound)
    QString codigoProduto;           // the product the station switches to
    double idPreEtiqueta = 0;
    double idTabelaPcp = 0;          // the pre-label's order (0 when none)
    int pecasPreEtiqueta = 0;        // PECAS of the pre-label
    QString pecasCodigo;             // positions 23-24
    bool utilizaPrePesagem = false;  // the product's UTILIZA_PRE_PESAGEM = 1
    bool confirmaJa = false;         // pieces come from the barcode: the dialog confirms at once
};

// Checks a read pre-label completely. `ordemDoProduto` gives the order the station would have
// current for a product (its current order when the product does not change); it is asked only
// when the line does not switch orders through pre-labels. Throws on a database error.
ResultadoPreEtiqueta lePreEtiqueta(const QString &codigo, const LinhaPreEtiqueta &linha, int utilizaColetaAmostraLote,
                                   const std::function<double(const QString &codigoProduto)> &ordemDoProduto);

// A line that takes the order from the pre-label: the pre-label's order alone in the session's
// IN-clause list 9, from which the station reopens its orders (Q_OrdemProducao).
void ordemDaPreEtiqueta(double idTabelaPcp);

// ---- Order labels ----------------------------------------------------------------------------

struct OrdemEtiqueta {
    bool encontrada = false;
    QString codigoProduto;        // the product to produce
    double idTabelaPcp = 0;       // the order to select
    double idProcesso = 0;
    int possuiProcessoAgrupado = 0;
};

// "OP" + order (9 characters) + product code, or an order id alone; `idProcessoLogin` 0 takes
// any process. Throws on a database error.
OrdemEtiqueta buscaOrdemEtiqueta(const QString &etiqueta, double idProcessoLogin);

// The text shown when an order label finds no order.
QString mensagemOrdemNaoLocalizada();

} // namespace fl::station
