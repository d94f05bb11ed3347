#pragma once

// The box rules of a label job, without windows: the box number, the validations, the box
// record and its side records (slaughter-lot shares, shelf position, internal labels, the
// automatic-production record), the second-copy and carcass register marks, and the undo of a
// label that failed after its records were written.
//
// Every statement runs on the database the job names (its own connection, see JobDatabase.h);
// every message goes through the job's message window with the error sound.

#include "labels/MensagemJob.h"
#include "labels/TEtiqueta.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

namespace fl::labels {

// Reason codes of the undo (the reason text starts with the code).
inline constexpr const char *kMotivoPrateleira = "01-";
inline constexpr const char *kMotivoLayoutVazio = "02-";
inline constexpr const char *kMotivoErroLayout = "03-";
inline constexpr const char *kMotivoFalhaImpressao = "04-Falha na impressão";
inline constexpr const char *kMotivoRegistroCaixa = "05-";
inline constexpr const char *kMotivoLoteAbate = "06-";

// A traced receiving item (validation of the traced origin).
struct TRastreioOrigem {
    double idOrdemRecebimento = 0;
    QDateTime dataRecebimento;
    double idRastreioOrigem = 0;
    double pesoRecepcionado = 0;
    double pesoProduzido = 0;
    double saldoProduzir = 0;
    QString unidadeMedida;
};

class RegrasCaixa {
public:
    // Works on the job's copy of the record; messages go through `msg`.
    RegrasCaixa(TEtiqueta &etiqueta, QString databaseName, MensagemJob &msg);

    // A new box number from the company's mask, the factory code and the box number sequence.
    // Also sets codigoFabricaCodBar. Any failure gives an empty text.
    QString GeraNumeroCaixa();

    // Runs the validations in their order; each failure shows its message. Returns validouEtq.
    bool ValidaEtiqueta();

    // Writes the box record (new idLoteEntradaGerado) with its reprocessing, internal labels and
    // automatic-production record. On failure: message, undo with "05-", false (the run ends).
    bool GeraLoteEntrada();

    // Writes the slaughter-lot shares of the record's list once, then drops the list. On
    // failure: message, undo with "06-", false (the run ends).
    bool AtualizaLoteAbate();

    // Puts the box on a free shelf position, claimed in one write so two jobs never share one.
    // On failure the label is undone with "01-" + the error; the run goes on.
    void AtualizaPrateleira();

    // Marks the carcass register as printed (or as a second copy).
    void MarcaRegistroAbate();

    // Second copy marks, set after a successful send: the box (by its key) gets segunda_via = 1
    // and, when the box key is known, one history row. Both or neither: on failure nothing
    // stays and the message is shown. Returns true when marked.
    bool MarcaSegundaVia();

    // Undoes the label: frees its shelf position, deletes its box record with the reason
    // (the database keeps the reason), reverts a reprocessed box and its own stock movement.
    // Each step only when it applies; failures are shown, never thrown.
    void DesfazEtiqueta(const QString &motivo);

    // The key of the box record written for the current label (Null when none). Reset before
    // every label so a later failure never undoes an earlier label's box.
    void NovaEtiqueta();

    // Remaining pieces of the order item for the product (validation 1). Throws on a database
    // error.
    double QuantidadePecasRestante();

    // The server's date and time used by the validations; settable for tests through ServerClock.
    QDateTime dataServidor() const { return m_dataServidor; }

private:
    void falha(const QString &texto, int fonte);
    bool validaOrdem();
    void validaOrdemGenerica();
    bool situacaoIniciada();
    void validaRastreioOrigem();
    void validaRetorno();

    TEtiqueta &m_etq;
    QString m_db;
    MensagemJob &m_msg;
    bool m_validou = true;
    QDateTime m_dataServidor;
    QVariant m_idContaCorrenteGerado; // the stock movement the reprocessing of this label wrote
};

// The PLC string of the automatic-production record: reading + "%" + pieces "00" + "%" +
// grams + "g".
QString StringPLC(const QString &leitura, double pecas, double pesoLiquidoKg);

} // namespace fl::labels
