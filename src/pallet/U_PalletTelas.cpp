// TF_Pallet: the screens it opens, the reader's port settings, and pallet and box labels.
#include "pallet/U_Pallet.h"

#include "common/routines/Rotinas.h"
#include "devices/Rotinas.h"
#include "pallet/rules/LayoutsGrf.h"
#include "pallet/rules/MontagemPallet.h"
#include "platform/devices/SerialPort.h"
#include "platform/devices/ui/SerialSettingsDialog.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"

#include <QComboBox>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>

Q_DECLARE_LOGGING_CATEGORY(lcLeitura)

using fl::pallet::SubScreen;

namespace {

// What a button needs from the build: a sub-screen or the label jobs.
std::optional<SubScreen> telaDoBotao(const TF_Pallet &t, const QWidget *b)
{
    // Buttons are matched by pointer. B_Etiqueta is left out because it starts a label job instead
    // of opening a screen.
    if (b == t.B_Detalhes) return SubScreen::Detalhes;
    if (b == t.B_Caixas) return SubScreen::Caixas;
    if (b == t.B_Desmontar) return SubScreen::Desmontar;
    if (b == t.B_Retirar) return SubScreen::Retirar;
    if (b == t.B_Alocar) return SubScreen::Alocar;
    if (b == t.B_Enderecar) return SubScreen::Enderecar;
    if (b == t.B_Consultar) return SubScreen::Consultar;
    if (b == t.B_Transferir) return SubScreen::Transferir;
    if (b == t.B_PesquisaPallet) return SubScreen::Pesquisa;
    if (b == t.B_SegundaVia) return SubScreen::SegundaVia;
    if (b == t.B_CarregarGRF) return SubScreen::CarregarGRF;
    return std::nullopt;
}

} // namespace

// The label button depends on a job starter and the mapped buttons on their sub-screen. A button
// tied to neither counts as available, so habilita can be used on it as well.
bool TF_Pallet_disponivel(const TF_Pallet &t, const QWidget *b)
{
    if (b == t.B_Etiqueta)
        return fl::pallet::hasLabelJobStarter();
    const std::optional<SubScreen> tela = telaDoBotao(t, b);
    return !tela || fl::pallet::hasSubScreen(*tela);
}

// Availability wins over the request: asking to enable B_Caixas when there is no Caixas screen
// leaves it disabled and sets the tooltip that says why.
void TF_Pallet::habilita(QWidget *botao, bool habilitado)
{
    const bool disponivel = TF_Pallet_disponivel(*this, botao);
    botao->setEnabled(habilitado && disponivel);
    if (!disponivel)
        botao->setToolTip(fl::pallet::kNotAvailableTip);
}

// Buttons whose screen or job is not part of this build stay disabled, with a tooltip.
void TF_Pallet::atualizaDisponibilidade()
{
    // Passing the present state back means this loop can only switch buttons off; one already
    // disabled for another reason stays so.
    for (QWidget *b : std::initializer_list<QWidget *>{B_Detalhes, B_Caixas, B_Desmontar, B_Retirar, B_Alocar, B_Enderecar,
                                                       B_Consultar, B_Transferir, B_PesquisaPallet, B_SegundaVia, B_CarregarGRF,
                                                       B_Etiqueta})
        habilita(b, b->isEnabled());
}

void TF_Pallet::abreSubTela(SubScreen tela)
{
    // Tested before anything else, so a missing screen leaves the reader port and the grid
    // untouched.
    if (!fl::pallet::hasSubScreen(tela)) {
        qCInfo(lcLeitura) << "screen not part of this build:" << static_cast<int>(tela);
        return;
    }
    // "reader": the port is closed while the screen is open and the reader set up again after.
    const bool leitor = tela == SubScreen::Retirar || tela == SubScreen::Alocar || tela == SubScreen::Enderecar
                        || tela == SubScreen::Consultar || tela == SubScreen::SegundaVia;
    if (tela == SubScreen::Detalhes || tela == SubScreen::Caixas)
        AtualizaGradePallets();
    if (leitor || tela == SubScreen::Desmontar)
        fechaLeitor();
    {
        // The inner block destroys the dialog before the steps below, so the reader is set up
        // again only once the sub-screen is gone.
        std::unique_ptr<QDialog> dialogo = fl::pallet::createSubScreen(tela, *this);
        if (!dialogo)
            return;
        fl::ui::runModal(dialogo.get());
    }
    if (leitor)
        ConfiguraPortaLeitor();
    // Reloaded after the dialog because these screens may have changed the pallets listed;
    // Detalhes and Caixas get their reload before opening instead.
    if (tela == SubScreen::Retirar || tela == SubScreen::Alocar || tela == SubScreen::Desmontar)
        AtualizaGradePallets();
}

void TF_Pallet::B_CarregarGRFClick()
{
    if (!fl::pallet::hasSubScreen(SubScreen::CarregarGRF))
        return;
    // Runs before the dialog is created, which is why this button does not go through abreSubTela.
    // The reader port stays as it is.
    fl::pallet::listaLayoutsGrf(m_dados, static_cast<int>(EmpresaAtual().toLongLong()));
    std::unique_ptr<QDialog> tela = fl::pallet::createSubScreen(SubScreen::CarregarGRF, *this);
    if (tela)
        fl::ui::runModal(tela.get());
}

void TF_Pallet::SpeedButton2Click()
{
    // The port is released before its settings are edited. They are written to PORT.INI only when
    // the dialog is confirmed, but reopening is tried either way, and reading restarts only if the
    // port opens.
    fechaLeitor();
    if (fl::devices::showSerialSettingsDialog(*ComPortLeitor, this))
        GravaConfiguracaoPorta(ComPortLeitor, QString(), QStringLiteral("PORT.INI"));
    if (ComPortLeitor->open())
        ReiniciaLeituraPorta();
}

// --- labels ----------------------------------------------------------------------------------

void TF_Pallet::etiquetaIndisponivel()
{
    mensagem(QStringLiteral("A impressão de etiquetas não faz parte desta versão da biblioteca: nenhuma etiqueta foi impressa."));
}

// Reopens Q_Arquivos on the layout. A layout without a row gives Null, which converts to 0, so an
// unknown layout is refused just like an inactive one. The message is shown here, which lets
// callers abort silently.
bool TF_Pallet::layoutAtivo(double idLayout)
{
    m_dados.abreArquivos(idLayout);
    if (DadosPallet::valor(m_dados.Q_Arquivos, QStringLiteral("ATIVO")).toDouble() != 0)
        return true;
    // Format 'f' with no decimals keeps long ids readable: 1234567 stays "1234567", while the
    // default format would give "1.23457e+06".
    QString id = QString::number(idLayout, 'f', 0);
    fl::ui::errorBox(this, montagem::layoutInativo(id, true));
    return false;
}

void TF_Pallet::B_EtiquetaClick()
{
    if (!B_Etiqueta->isEnabled())
        return;
    // The chosen port is saved before the pallet is looked up, so it is remembered even when
    // nothing gets printed.
    QSettings ini(PastaTemporaria() + QStringLiteral("PORT.INI"), QSettings::IniFormat);
    ini.setValue(QStringLiteral("F_Pallet/Port"), ComboBox1->currentText());
    ini.sync();
    // Without a current pallet, the grid's row is used and stays in m_estado as the current pallet
    // afterwards.
    if (m_estado.numero_pallet.isEmpty()) {
        const QVariant id = valorGrade(QStringLiteral("ID_PALLET"));
        m_estado.numero_pallet = id.isNull() ? QString() : QString::number(id.toLongLong());
    }
    if (m_estado.numero_pallet.isEmpty())
        return;
    // The pallet's own layout is printed in addition to the standard one, not in its place. If
    // that layout is inactive, the SilentAbort thrown inside also skips the standard label.
    if (m_estado.ImprimeLayoutPallet)
        ImprimeEtiquetaPalletLayout(numeroPallet(m_estado.numero_pallet));
    ImprimeEtiquetaPalletPadrao(numeroPallet(m_estado.numero_pallet));
}

void TF_Pallet::ImprimeEtiquetaPalletPadrao(double idPallet)
{
    const int empresa = static_cast<int>(EmpresaAtual().toLongLong());
    m_dados.abreLayout(empresa);
    const QVariant layout = DadosPallet::valor(m_dados.Q_Layout, QStringLiteral("LAYOUT_PALLET_HOMOGENEO"));
    if (layout.isNull()) {
        fl::ui::errorBox(this, QStringLiteral("Atenção! Layout de Pallet Homogêneo não informado nos Parâmetros de Produção na aba "
                                              "\"Etiqueta\". Por favor, verifique!"));
        // The operator has already seen the message; the exception only stops the steps of the
        // callers above.
        throw fl::ui::SilentAbort();
    }
    if (!layoutAtivo(layout.toDouble()))
        throw fl::ui::SilentAbort();
    // The last value is the slot where ImprimeEtiquetaCaixa passes the box number; a pallet label
    // sends a fixed text there.
    fl::pallet::startLabelJob({ComboBox1->currentText(), layout.toDouble(), empresa, idPallet, QStringLiteral("ISENTO")});
}

void TF_Pallet::ImprimeEtiquetaPalletLayout(double idPallet)
{
    // Uses the layout held in m_estado, unlike the standard label, whose layout comes from the
    // company's parameters.
    if (!layoutAtivo(m_estado.LayoutPalletMontagem))
        throw fl::ui::SilentAbort();
    fl::pallet::startLabelJob({ComboBox1->currentText(), static_cast<double>(m_estado.LayoutPalletMontagem),
                               static_cast<int>(EmpresaAtual().toLongLong()), idPallet, QStringLiteral("ISENTO")});
}

void TF_Pallet::ImprimeEtiquetaCaixa(const QString &numeroCaixa)
{
    if (!layoutAtivo(m_estado.LayoutCaixaMontagem))
        throw fl::ui::SilentAbort();
    // Having no job starter is reported and returns normally, so the caller carries on; an
    // inactive layout, tested first, aborts it.
    if (!fl::pallet::hasLabelJobStarter()) {
        etiquetaIndisponivel();
        return;
    }
    // The pallet id is Null here because the label belongs to a single box.
    fl::pallet::startLabelJob({ComboBox1->currentText(), static_cast<double>(m_estado.LayoutCaixaMontagem),
                               static_cast<int>(EmpresaAtual().toLongLong()), QVariant(), numeroCaixa});
}
