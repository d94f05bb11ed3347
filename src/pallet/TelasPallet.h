#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class QDialog;
class TF_Pallet;

namespace fl::pallet {

// The screens the pallet screen opens belong to later modules (pallet details and search,
// withdrawal, disassembly, manual allocation, second copies, addressing, box transfer, label
// lookup, printer graphics); some of them link after this one. Each registers a factory here
// when it is linked in; until then its button stays disabled with a tooltip saying so.
enum class SubScreen {
    Detalhes,    // TF_PalletDetalhe (B_Detalhes, F11, double click on the grid)
    Caixas,      // TF_PalletItem (B_Caixas)
    Desmontar,   // TF_PalletDesmontar (B_Desmontar, F4)
    Retirar,     // TF_PalletConsulta with retirar = true (B_Retirar, F10)
    Alocar,      // TF_PalletManual (B_Alocar, F9)
    Enderecar,   // TF_EnderecamentoPallet with montando_pallet = true (B_Enderecar, F6)
    Consultar,   // TF_ConsultaEtiqueta (B_Consultar, F7)
    Transferir,  // TF_EnderecamentoCaixaTransferencia (B_Transferir, F12)
    Pesquisa,    // TF_PalletPesquisa (B_PesquisaPallet): property "Pesquisou" and "id_pallet"
    SegundaVia,  // second copy of a box label (B_SegundaVia, F8)
    CarregarGRF, // TF_ImpressaoEtiquetaInternaGRF (B_CarregarGRF)
};

// Creates the screen, owned by the caller, with the pallet screen as its parent and the set-up
// its button asks for (the withdrawal flag, the addressing flag...).
using SubScreenFactory = std::function<std::unique_ptr<QDialog>(TF_Pallet &owner)>;

void registerSubScreen(SubScreen screen, SubScreenFactory factory);
void unregisterSubScreen(SubScreen screen);
bool hasSubScreen(SubScreen screen);
std::unique_ptr<QDialog> createSubScreen(SubScreen screen, TF_Pallet &owner);

// Label jobs: the pallet screen fills the job's fields and hands them over; the job runs on
// its own thread and is never waited for. Registered by the label module.
struct LabelJobRequest {
    QString portaImpressora;   // the text of ComboBox1
    double idLayoutImpressao = 0;
    int codigoEmpresa = 0;
    QVariant idPallet;         // pallet labels only
    QString numeroCaixa;       // "ISENTO" for pallet labels
};
using LabelJobStarter = std::function<void(const LabelJobRequest &)>;
void setLabelJobStarter(LabelJobStarter starter);
bool hasLabelJobStarter();
void startLabelJob(const LabelJobRequest &request);

// Tooltip of a button whose screen or job is not part of this build.
inline const QString kNotAvailableTip = QStringLiteral("Disponível em uma próxima versão da biblioteca.");

} // namespace fl::pallet
