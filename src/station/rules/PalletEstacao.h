#pragma once

// The production pallet a workstation builds for an order item: open it, follow its quantity as
// boxes are labelled, close it when full (optionally addressing it), print its label and open
// the next; close early, go back to the previous pallet, and keep exactly one open pallet after
// a reversal. No windows: the station's pallet panel shows what these rules return.

#include "labels/TEtiqueta.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace fl::station {

// The order item's pallet settings (TARVO_PCP.ITEM_TABELA_PCP and its order's line).
struct ItemPallet {
    qint64 idItemTabelaPcp = 0;
    int imprimeEtiquetaPallet = 0;   // 1 = the item builds pallets at the station
    double quantidadeProgramada = 0; // QUANTIDADE_PRODUZIDA_PALLET
    QString unidade;                 // 'C' boxes, else kilograms
    int palletDistinto = 0;          // 1 = one pallet per workstation
    int enderecarAutomaticamente = 0;
    QVariant idEnderecoAlmoxarifado;
    QVariant codigoAlmoxarifado;     // the item's warehouse
    QVariant codigoAlmoxarifadoLinha; // the line's CODIGO_ALMOXARIFADO_PRODUCAO
    QVariant idLayoutEtiquetaPallet;
    QVariant codigoEmpresa;          // the line's company
    double idLinhaProducao = 0;
    QString codigoProduto;
    bool porCaixa() const { return unidade.trimmed() == QLatin1String("C"); }
};
// Nothing when the item does not exist.
std::optional<ItemPallet> itemPallet(qint64 idItemTabelaPcp);

// "Cx" or "Kg", and a quantity in the unit's format ("0" for boxes, ",0.000" for weights).
QString unidadePallet(const QString &unidade);
QString formataQuantidadePallet(double valor, const QString &unidade);

// A pallet with its programmed, produced and remaining quantity.
struct SituacaoPallet {
    qint64 idPallet = 0;
    QString situacao;
    double programada = 0;
    double produzida = 0;
    double saldo = 0;
};

// What the panel shows.
struct PainelPallet {
    bool visivel = false;
    qint64 nId_Pallet = 0;
    qint64 nId_PalletAnterior = 0;
    bool mostraReabrir = false;
    QString textoReabrir;   // "<F6> Reabrir " + the previous pallet
    QString pallet, programado, produzido, saldo, unidade;
    QString erro;           // a message to show (layout), empty when none
};

class PalletEstacao {
public:
    PalletEstacao(ItemPallet item, QString nomeTerminal);

    const ItemPallet &item() const { return m_item; }
    const PainelPallet &painel() const { return m_painel; }

    // The item's open production pallet for this workstation (or shared), with its quantities.
    std::optional<SituacaoPallet> buscaPallet() const;
    // The previous pallet of `idPallet` (greatest lower id, not ended, same item and rule).
    std::optional<SituacaoPallet> buscaPalletAnterior(qint64 idPallet) const;

    // Opens a new pallet unless the item already has an open one for this workstation (another
    // station may have opened it a moment ago): one statement, so two stations never open two.
    // Returns the open pallet's id.
    qint64 AbrePallet(const QVariant &codigoAlmoxarifado);

    // Prepares the panel (shows it, finds or opens the pallet, finds the previous one).
    const PainelPallet &habilitarPallet(const QVariant &almoxarifadoProcesso = {});
    // After each box label: refreshes the quantities; a full pallet is closed, its label
    // printed through `imprime` and the next pallet opened.
    const PainelPallet &aposCaixa(const QString &portaImpressora, const std::function<void(const TEtiqueta &)> &imprime);

    // The pallet label layout and whether it is active.
    struct Layout {
        QVariant id;
        bool ativo = false;
    };
    Layout layoutPallet() const;
    QString erroLayoutInativo(const QVariant &idLayout) const;

    // Closes the pallet: the layout is checked first (an inactive one leaves the pallet open and
    // returns the error text); automatic addressing and the close run in one transaction.
    QString ConcluirPallet(qint64 idPallet);
    // The pallet label job record ("ISENTO").
    TEtiqueta etiquetaPallet(qint64 idPallet, const QString &portaImpressora) const;

    // "<F4>Encerrar": the refusal for a pallet without production, or the question.
    QString recusaEncerrar() const;
    QString perguntaEncerrar() const;
    // Closes, prints and opens the next pallet (the answer Yes of "<F4>Encerrar").
    const PainelPallet &encerrar(const QString &portaImpressora, const std::function<void(const TEtiqueta &)> &imprime);

    // "<F6> Reabrir": in one transaction the empty current pallet ends ('E') and the previous
    // one is open again ('I'); refused (nothing changes) when another station already put a
    // box on the current pallet or changed either pallet.
    QString perguntaReabrir() const;
    bool reabrir();

    // After a reversal, inside its transaction: when the current pallet is empty and the
    // previous pallet is below its programmed quantity, the empty pallet ends and the previous
    // one is open again, so exactly one pallet stays open. Returns the open pallet.
    qint64 reabreAposEstorno();

private:
    void atualizaQuantidades(const SituacaoPallet &s);
    void atualizaAnterior();
    QVariant almoxarifadoNovo(const QVariant &almoxarifadoProcesso) const;

    ItemPallet m_item;
    QString m_nomeTerminal;
    QVariant m_almoxarifado;
    PainelPallet m_painel;
};

} // namespace fl::station
