#include "station/SegundaViaPallet.h"

#include "labels/jobs/TGeraEtiquetaTesteira.h"
#include "pallet/TelasPallet.h"
#include "pallet/U_Pallet.h"
#include "pallet/rules/DadosPallet.h"
#include "station/AcoesEtiqueta.h"

#include <QComboBox>
#include <QDialog>

namespace {

std::function<void(const TEtiqueta &)> &starter()
{
    static std::function<void(const TEtiqueta &)> s;
    return s;
}

} // namespace

void setSegundaViaPalletJobStarter(std::function<void(const TEtiqueta &)> s)
{
    starter() = std::move(s);
}

void registerSegundaViaPallet()
{
    // The action runs whole inside the factory (password, dialog, job) and opens no screen of
    // its own; the pallet screen closed its reader before and it is set up again here.
    fl::pallet::registerSubScreen(fl::pallet::SubScreen::SegundaVia, [](TF_Pallet &tela) -> std::unique_ptr<QDialog> {
        fl::station::ContextoPalletSegundaVia ctx;
        ctx.tela = &tela;
        ctx.portaImpressora = tela.ComboBox1->currentText();
        ctx.quantidadeSegundaVia = DadosPallet::valor(tela.dados().Q_Parametros, QStringLiteral("QUANTIDADE_SEGUNDA_VIA")).toInt();
        ctx.mensagemAutomatica = tela.dados().mensagemAutomatica() == 1;
        ctx.abreLeitor = [&tela] { tela.ConfiguraPortaLeitor(); };
        ctx.restauraLeitor = ctx.abreLeitor;
        ctx.iniciaJob = [](const TEtiqueta &e) {
            if (starter())
                starter()(e);
            else
                fl::labels::TGeraEtiquetaTesteira::CriarEtq(e, false);
        };
        fl::station::segundaViaPallet(ctx);
        return nullptr;
    });
}
