// The pallet screen and the screens it opens, walked by control name: every control the
// operators and integrators drive (by objectName) exists on the right screen with its caption
// and hint, so that a renamed or lost control shows up here and not at the plant.
#include "TelasPalletTeste.h"

#include "pallet/U_ConsultaPallet.h"
#include "pallet/U_PalletConsulta.h"
#include "pallet/U_PalletDesmontar.h"
#include "pallet/U_PalletDetalhe.h"
#include "pallet/U_PalletItem.h"
#include "pallet/U_PalletManual.h"
#include "pallet/U_PalletManualDetalhe.h"
#include "pallet/U_PalletMontar.h"
#include "pallet/U_PalletPesquisa.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// A control by name; `texto` is its caption (nullptr: only its presence is checked) and
// `dica` its hint (nullptr: not checked).
struct Controle {
    // Entries are filled by position, so the order of these members is part of the tables below:
    // {"b_pallet", nullptr, "F4-Consulta"} skips the caption to reach the hint.
    const char *nome;
    const char *texto = nullptr;
    const char *dica = nullptr;
};

// Takes a QObject because actions are not widgets. The button branch also serves tool buttons,
// check boxes and radio buttons, which derive from QAbstractButton. A type without a branch yields
// a visible marker, so a caption expected on it fails with a readable text instead of matching an
// empty one.
QString textoDe(QObject *o)
{
    if (auto *b = qobject_cast<QAbstractButton *>(o))
        return b->text();
    if (auto *l = qobject_cast<QLabel *>(o))
        return l->text();
    if (auto *g = qobject_cast<QGroupBox *>(o))
        return g->title();
    if (auto *a = qobject_cast<QAction *>(o))
        return a->text();
    return QStringLiteral("<no caption>");
}

// Walks one screen's table. The fatal assertions leave only this function: the first missing
// control ends the walk of its screen, while the calling test goes on to its next screen.
void confere(QWidget *tela, const char *titulo, std::initializer_list<Controle> controles)
{
    SCOPED_TRACE(titulo);
    EXPECT_EQ(tela->windowTitle(), QString::fromUtf8(titulo));
    for (const Controle &c : controles) {
        const QString nome = QString::fromLatin1(c.nome);
        // Searches all descendants and by QObject, which is how menus, actions, timers and serial
        // ports are found along with the widgets. The first match is taken, so a name used twice
        // goes unnoticed.
        QObject *o = tela->findChild<QObject *>(nome);
        ASSERT_TRUE(o) << c.nome;
        // The ampersand is part of the comparison: "Etiq&uetas" fails if its shortcut letter
        // moves, even though the visible word stays the same.
        if (c.texto) {
            EXPECT_EQ(textoDe(o), QString::fromUtf8(c.texto)) << c.nome;
        }
        if (c.dica) {
            // Hints are read from widgets; a hint listed for an action or another plain object
            // stops at the assertion below.
            auto *w = qobject_cast<QWidget *>(o);
            ASSERT_TRUE(w) << c.nome;
            EXPECT_EQ(w->toolTip(), QString::fromUtf8(c.dica)) << c.nome;
        }
    }
}

using NomesTest = TelasPalletTest;

TEST_F(NomesTest, ThePalletScreenAndItsMountingDialogCarryTheirControlsByName)
{
    TF_Pallet &t = abre();
    // Checked separately because findChild looks at descendants and would not find the screen
    // itself.
    EXPECT_EQ(t.objectName(), QStringLiteral("F_Pallet"));
    confere(&t, "Manutenção Pallet",
            {{"Panel_ToolBar"}, {"ToolBar1"}, {"B_Sair", "&Sair", "Fechar a tela"}, {"Sair1", "&Sair"},
             {"B_Detalhes", "<&F11> Detalhes"}, {"B_Caixas", "Etiq&uetas"}, {"B_PesquisaPallet", "&Pesquisar Pallet"},
             {"SpeedButton2", "C&onfigurar"}, {"B_CarregarGRF", "Carregar GRF"}, {"B_Transferir", "<F12> Transfer&ir Câmara"},
             {"B_Ler", "&Ler"}, {"B_Montar", "&Montar"}, {"B_Encerrar", "En&cerrar"}, {"B_Desmontar", "&Desmontar"},
             {"B_Etiqueta", "E&tiqueta"}, {"B_Enderecar", "&Endereçar"}, {"B_Consultar", "Cons&ultar"},
             {"B_SegundaVia", "2ª &Via"}, {"B_Alocar", "&Alocar"}, {"B_Retirar", "&Retirar"}, {"B_CodBarManual"},
             {"pnlCodBar"}, {"EdtCodBar"}, {"cxGrid1"}, {"ComboBox1"}, {"Timer2"}, {"ComPortLeitor"}, {"ComDataPacketLeitor"}});

    // Created after the main screen has been walked, so the SpeedButton2 found there, captioned
    // "C&onfigurar", cannot be this dialog's "&OK" button of the same name.
    TF_PalletMontar m(&t);
    confere(&m, "Montar Pallet",
            {{"SpeedButton2", "&OK"}, {"SpeedButton1", "&Cancela"}, {"nedtIdPallet"}, {"rbProduto", "Produto"},
             {"nedtProduto"}, {"b_produto"}, {"lblProduto"}, {"rbMisto", "Misto"}, {"cbCliente", "Cliente"}, {"nedtCliente"},
             {"b_cliente"}, {"lblCliente"}, {"cbContratoOV", "O.V."}, {"nedContratoOV"}, {"b_contratoOV"}, {"lblContratoOV"},
             {"chkDestino", "Destino Abate"}, {"edtDestino"}, {"btnDestinoAbate"}, {"lblDestinoAbate"}, {"nedtCamara"},
             {"b_Camara"}, {"lblCamara"}, {"cbDesmontaAut", "Desmontar Automaticamente ao ler Caixa na Expedição"},
             {"cb_Layout_Pallet", "Layout Etiqueta Pallet"}, {"Edit_LayOut_Pallet"}, {"b_layout_Pallet"}, {"Label5"},
             {"cb_Layout_Caixa", "Layout Etiqueta Caixa"}, {"Edit_LayOut_Caixa"}, {"b_layout_Caixa"}, {"Label1"},
             {"nedtTaraPallet"}, {"nedtTaraRack"}, {"nedtTaraStrech"}, {"nedtTaraCantoneira"}});
}

TEST_F(NomesTest, TheWithdrawalDisassemblyAndManualScreensCarryTheirControlsByName)
{
    TF_Pallet &t = abre();
    {
        // The screens here are constructed but never shown, so controls and captions have to be in
        // place when the constructor returns. The block destroys each screen before the next is
        // built.
        TF_PalletConsulta c(&t);
        confere(&c, "Consulta Caixa",
                {{"B_Sair", "<F10> &Sair"}, {"SpeedButton4", "<F5> &OK"}, {"SpeedButton2", "<F4> &Cancel"},
                 {"SpeedButton3", "<F8> Configurar"}, {"SpeedButton1"}, {"Edit1"}, {"GroupBox1", "Detalhes"}, {"ComPort2"},
                 {"ComDataPacket2"}});
    }
    {
        TF_PalletDesmontar d(&t);
        confere(&d, "Desmontar Pallet",
                {{"SpeedButton2", "<F5> &Confirma"}, {"SpeedButton1", "<F4> &Cancela"}, {"B_CodBarManual", "CodBar &Manual"},
                 {"pnlCodBar"}, {"EdtCodBar"}, {"cxGrid1"}, {"ComPort3"}});
    }
    {
        TF_PalletManual m(&t);
        confere(&m, "Alocar Pallet Manualmente",
                {{"B_Sair", "<F10> &Sair"}, {"SpeedButton10", "<F1>", "Inclui Item"}, {"SpeedButton12", "<F2>", "Exclui Item"},
                 {"SpeedButton2", "&Imprimir"}, {"NumEdit1"}, {"SpeedButton1"}, {"PopupMenu2"}, {"Adiciona1", "&Adiciona"},
                 {"Exclui1", "&Exclui"}, {"Modifica1", "&Modifica"}});
        // Built on the manual screen as well as the pallet screen, so it shares the block with
        // `m`; being declared later, it is destroyed first.
        TF_PalletManualDetalhe md(&m, &t);
        confere(&md, "Detalhes Pallet Manual",
                {{"SpeedButton2", "<F5> &OK"}, {"SpeedButton1", "<F4> &Cancel"}, {"Edit1"}, {"SpeedButton3", "<F9>"},
                 {"SpeedButton4", "<F8> Configurar"}, {"GroupBox1", "Detalhes"}, {"ComPort2"}});
    }
}

TEST_F(NomesTest, TheDetailBoxSearchAndAddressScreensCarryTheirControlsByName)
{
    TF_Pallet &t = abre();
    {
        TF_PalletDetalhe d(&t);
        confere(&d, "Detalhes do Pallet", {{"B_Sair", "&Sair"}, {"b_Imprimir", "&Imprimir"}, {"Panel1"}, {"Sair1", "&Sair"}});
    }
    {
        TF_PalletItem i(&t);
        confere(&i, "Pallet - Etiquetas Alocadas",
                {{"B_Sair", "&Sair"}, {"NumEdit1"}, {"SpeedButton1"}, {"Label2"}, {"QUANTIDADE_TOTAL"}, {"PESO_TOTAL"},
                 {"PESO_MEDIO"}});
    }
    {
        TF_PalletPesquisa p(&t);
        confere(&p, "Pesquisa de Pallets", {{"B_Sair", "&Sair"}, {"B_Confirma", "&Confirmar"}, {"DTVpallet"}});
    }
    {
        // The two lookup buttons are checked by their hints, which carry the shortcut key; their
        // captions are left out of the check.
        TF_ConsultaPallet c(&t);
        confere(&c, "Consulta Pallet",
                {{"B_Sair", "F2-&Sair"}, {"NumEdit1"}, {"b_pallet", nullptr, "F4-Consulta"}, {"NumEdit2"},
                 {"b_produto", nullptr, "F4-Consulta"}, {"Label3"}, {"Panel1"}});
    }
}

} // namespace
