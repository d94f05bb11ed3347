#pragma once

// Reversal ("estorno") of a box the station labelled: the checks and their texts, and the
// database work, which runs as one transaction. No windows.

#include "station/rules/CaixaProducao.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace fl::station {

// How the screen shows a refusal: a warning box, or the station message window's body with a
// font size (0 = the window's default) and red text.
struct Recusa {
    enum class Forma { Nenhuma, Aviso, Corpo };
    Forma forma = Forma::Nenhuma;
    QString texto;
    int fonte = 0;
    bool vermelho = false;
    explicit operator bool() const { return forma != Forma::Nenhuma; }
};

// The reversal is not configured for the user (FORMA_LEITURA empty).
QString avisoEstornoNaoConfigurado();
// The company has no default reversal reason (last-label reversal).
QString avisoMotivoPadraoAusente();
// The question of the last-label reversal.
QString perguntaEstornaUltima();
// No last label of this workstation.
QString avisoSemUltimaEtiqueta();

// The phrase naming the station that must reverse a box of that origin ("" for an unknown one).
QString fraseOrigem(const QString &origem);

// Checks of a chosen-label reversal in their order: layout inactive, blocked box, another
// origin, already reversed, shipped.
Recusa recusaEstornoEscolhida(const CaixaProducao &caixa, const QString &origemEstacao);
// Checks of a last-label reversal in their order: made from a pre-label, another origin,
// already reversed, shipped.
Recusa recusaEstornoUltima(const CaixaProducao &caixa, const QString &origemEstacao);
// The time limit of the last-label reversal: a refusal when the label is older than the limit
// (seconds). No limit configured: never refused.
Recusa recusaTempoEstorno(qint64 segundos, const QVariant &limite, const QDateTime &dataEtiqueta);

// The pallet of a box and how many boxes it holds (for the question before a reversal).
struct PalletDaCaixa {
    qint64 idPallet = 0;
    QString situacao;
    qint64 qtde = 0;
    // A finished pallet of more than one box gets a new pallet label after the reversal.
    bool pedeConfirmacao() const { return situacao != QLatin1String("I") && qtde > 1; }
};
std::optional<PalletDaCaixa> palletDaCaixa(const QString &numeroCaixa);
QString perguntaPalletFinalizado(qint64 idPallet);

// What to reverse.
struct PedidoEstorno {
    qint64 idLoteEntrada = 0;
    QVariant idMotivoEstorno;
    // Chosen-label reversal on a line with an automated conveyor or of a pre-weighed product:
    // the automatic-production record lets go of the box, with the reason's description.
    bool liberaProducaoAutomatica = false;
    QString descricaoMotivo;
};

// Runs the reversal: frees the shelf slot, deletes the manufacturing processes, frees the
// automatic-production record (when asked) and the internal label, and hands the box to the
// host procedure with the reason; then `mesmaTransacao` (the pallet's situation) when given. One
// transaction: on any failure nothing of it stays, and the DbError is re-raised. Values are
// always bound.
void executaEstorno(const PedidoEstorno &pedido, const std::function<void()> &mesmaTransacao = {});

// The reason's description (TARVO_PCP.MOTIVO_ESTORNO_PRODUCAO); empty when it does not exist.
QString descricaoMotivoEstorno(const QVariant &idMotivo);

// The closing text of a chosen-label reversal (approval workflow or done).
QString mensagemEstornoRealizado();

} // namespace fl::station
