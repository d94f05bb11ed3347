/*
 * Plugs warehouse dialogs into the pallet screen by registering factories, which receive that
 * screen as parent and hand the new dialog over as a unique_ptr. It also opens the pallet lookup
 * directly.
 */
#include "warehouse/TelasWarehouse.h"

#include "pallet/TelasPallet.h"
#include "pallet/U_Pallet.h"
#include "pallet/U_ConsultaPallet.h"
#include "platform/ui/ModalRunner.h"
#include "warehouse/U_ConsultaEtiqueta.h"
#include "warehouse/U_EnderecamentoCaixaTransferencia.h"
#include "warehouse/U_EnderecamentoPallet.h"

void registerWarehouseScreens()
{
    using fl::pallet::SubScreen;
    fl::pallet::registerSubScreen(SubScreen::Enderecar, [](TF_Pallet &dono) {
        auto tela = std::make_unique<TF_EnderecamentoPallet>(&dono);
        // The flag is set while the concrete type is still known; the caller receives a plain
        // QDialog.
        tela->montando_pallet = true;
        return std::unique_ptr<QDialog>(std::move(tela));
    });
    fl::pallet::registerSubScreen(SubScreen::Consultar, [](TF_Pallet &dono) {
        return std::unique_ptr<QDialog>(std::make_unique<TF_ConsultaEtiqueta>(&dono));
    });
    fl::pallet::registerSubScreen(SubScreen::Transferir, [](TF_Pallet &dono) {
        return std::unique_ptr<QDialog>(std::make_unique<TF_EnderecamentoCaixaTransferencia>(&dono));
    });
}

void abreConsultaPallet(QWidget *dono)
{
    // The dialog lives on the stack and is destroyed once runModal returns.
    TF_ConsultaPallet tela(dono);
    fl::ui::runModal(&tela);
}
