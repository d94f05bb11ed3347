#pragma once

// The actions on boxes already labelled, as the station's buttons run them: second copy,
// reprint of the last label, reversal of a chosen label and of the last label (the pallet
// screen's "2ª Via" is in SegundaViaPallet). The screen that runs them hands over what they need in a context; mode
// flags, automatic weighing and the screen's idle state stay with the screen.

#include "labels/TEtiqueta.h"
#include "station/rules/CaixaProducao.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <utility>

class QWidget;
class TF_ImpressaoEtiquetasDetalhe;

namespace fl::station {

class PalletEstacao;

// The password window: whether the typed user really connected, and who. The default shows
// TF_VerificaSenha (with `sugerido` typed in) through the modal runner.
using VerificaSenha = std::function<std::pair<bool, QString>(QWidget *dono, const QString &sugerido)>;
std::pair<bool, QString> verificaSenhaPadrao(QWidget *dono, const QString &sugerido);

struct ContextoEstacao {
    QWidget *tela = nullptr;
    QVariant codigoEmpresa;       // the line's company
    double idTabelaPcp = 0;       // the current order, 0 when none
    QString origem;               // the station's origin of orders
    QString nomeTerminal;
    QString portaImpressora;      // the login's printer port text
    QString usuarioLogin;         // typed into the password window of a reprint
    bool layoutPadrao = true;
    double layoutImpressao = 0;
    double layoutSecundario = 0;  // buscaLayoutImpressaoSecundario
    double idioma = 0;
    bool vUtilizaPrePesagem = false;
    bool utilizaEsteiraAutomatizada = false;
    DireitoEstorno direito;       // the login user's reversal permission
    bool imprimeEtiquetaPallet = false; // the order builds pallets here
    PalletEstacao *pallet = nullptr;    // the station's open pallet (kept single after a reversal)

    // Whether the station prints the product's label (its ImprimirEtiqueta); empty: the
    // product's own setting.
    std::function<bool(const QString &codigoProduto)> imprimirEtiqueta;
    // Starts the label job (CriarEtq) and keeps it (v_gera_etiqueta).
    std::function<void(const TEtiqueta &)> iniciaJob;
    // Prints a pallet's label again (ImprimeEtiquetaPallet).
    std::function<void(qint64 idPallet)> imprimePallet;
    // Refreshes the summary grid, the processes and the pallet panel after a reversal.
    std::function<void()> atualizaTela;
    VerificaSenha verificaSenha = verificaSenhaPadrao;
    // The dialog, before it is shown (tests and callers may adjust it).
    std::function<void(TF_ImpressaoEtiquetasDetalhe &)> preparaDialogo;
};

// "<F10>2ª &Via" of the station.
void segundaViaEstacao(ContextoEstacao &ctx);
// "<F8> Última Etq".
void reimprimeUltimaEtiqueta(ContextoEstacao &ctx);
// "<F11>&Estorno".
void estornaEtiquetaEscolhida(ContextoEstacao &ctx);
// "<Alt+F11>&Est. Última" (after the question, which the caller asks with perguntaEstornaUltima).
void estornaUltimaEtiqueta(ContextoEstacao &ctx);

} // namespace fl::station
