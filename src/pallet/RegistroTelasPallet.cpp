/*
 * Fills the table of sub-screen factories with one lambda per screen, so that the pallet screen
 * can open them by SubScreen value without knowing their classes. Nothing is built here: a lambda
 * runs when its screen is asked for, and the caller owns the result. Registering twice does no
 * harm, since a later factory replaces the earlier one.
 */
#include "pallet/RegistroTelasPallet.h"

#include "labels/grf/U_ImpressaoEtiquetaInternaGRF.h"
#include "pallet/ApoioTelas.h"
#include "pallet/TelasPallet.h"
#include "pallet/U_Pallet.h"
#include "pallet/U_PalletConsulta.h"
#include "pallet/U_PalletDesmontar.h"
#include "pallet/U_PalletDetalhe.h"
#include "pallet/U_PalletItem.h"
#include "pallet/U_PalletManual.h"
#include "pallet/U_PalletPesquisa.h"

#include <QToolButton>

namespace fl::pallet {

void registerPalletSubScreens()
{
    registerSubScreen(SubScreen::Detalhes, [](TF_Pallet &t) { return std::make_unique<TF_PalletDetalhe>(&t); });
    registerSubScreen(SubScreen::Caixas, [](TF_Pallet &t) { return std::make_unique<TF_PalletItem>(&t); });
    registerSubScreen(SubScreen::Desmontar, [](TF_Pallet &t) { return std::make_unique<TF_PalletDesmontar>(&t); });
    // The same dialog class serves other uses, so the withdrawal flag and its buttons are set
    // before the caller receives it.
    registerSubScreen(SubScreen::Retirar, [](TF_Pallet &t) {
        auto tela = std::make_unique<TF_PalletConsulta>(&t);
        tela->retirar = true;
        fl::pallet::mostraBotao(tela->B_Sair, false);
        fl::pallet::mostraBotao(tela->SpeedButton4, true);
        fl::pallet::mostraBotao(tela->SpeedButton2, true);
        return tela;
    });
    registerSubScreen(SubScreen::Alocar, [](TF_Pallet &t) { return std::make_unique<TF_PalletManual>(&t); });
    // The search is created without owner.
    registerSubScreen(SubScreen::Pesquisa, [](TF_Pallet &) { return std::make_unique<TF_PalletPesquisa>(); });
    registerSubScreen(SubScreen::CarregarGRF, [](TF_Pallet &t) { return std::make_unique<TF_ImpressaoEtiquetaInternaGRF>(&t); });
}

} // namespace fl::pallet
