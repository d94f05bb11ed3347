#pragma once

// The pallet screen's "2ª Via" (F8): the second copy of a box label. After the password and the
// right, the station's login and screen are created without being shown (EstacaoInvisivel) and
// their datasets, fields and routines prepare the copy; the box is chosen in the station's
// label-number dialog; a label job prints it. Nothing of the station becomes visible and
// nothing of it outlives the action.

#include "labels/TEtiqueta.h"
#include "station/AcoesEtiqueta.h"

#include <QString>
#include <functional>

class QWidget;

namespace fl::station {

struct ContextoPalletSegundaVia {
    QWidget *tela = nullptr;          // the pallet screen, owner of the borrowed objects
    QString portaImpressora;          // its ComboBox1 at the moment of the click
    int quantidadeSegundaVia = 0;     // its Q_Parametros
    bool mensagemAutomatica = false;
    // Whether the screen's "2ª Via" is still enabled once the station exists (empty: yes).
    std::function<bool()> botaoHabilitado;
    std::function<void()> fechaLeitor;    // closes the pallet screen's reader
    std::function<void()> abreLeitor;     // ConfiguraPortaLeitor
    std::function<void()> suspendeLeitor; // SuspendeLeituraPorta, before a message
    // Puts the reader back as it was when the action ends before its dialog (no login, no
    // right): needed when the caller closed it before the action.
    std::function<void()> restauraLeitor;
    // Starts the copy's job instead of CriarEtq (tests record the records); empty: CriarEtq,
    // kept in the borrowed station's v_gera_etiqueta.
    std::function<void(const TEtiqueta &)> iniciaJob;
    VerificaSenha verificaSenha = verificaSenhaPadrao;
    std::function<void(TF_ImpressaoEtiquetasDetalhe &)> preparaDialogo;
};

void segundaViaPallet(ContextoPalletSegundaVia &ctx);

} // namespace fl::station

// Registers the action as the pallet screen's "2ª Via". Called once when the library loads.
void registerSegundaViaPallet();

// What starts the copy's label job: TGeraEtiquetaTesteira::CriarEtq unless set (tests record
// the records instead); an empty function restores it.
void setSegundaViaPalletJobStarter(std::function<void(const TEtiqueta &)> starter);
