// The pallet screen's "2ª Via" (F8) on the real screen: password, right, the label-number
// dialog, the limit, and the job record with the port chosen on the screen.

#include "../pallet/TelaPallet.h"

#include "hostdb/Users.h"
#include "pallet/TelasPallet.h"
#include "station/SegundaViaPallet.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace fl::ui::testing;

namespace {

class SegundaViaPalletTest : public TelaPalletTest {
protected:
    void SetUp() override
    {
        TelaPalletTest::SetUp();
        registerSegundaViaPallet();
        setSegundaViaPalletJobStarter([this](const TEtiqueta &e) { jobs << e; });
        hostdb::setUserPassword(m_host, QStringLiteral("SUPERVISOR"), QStringLiteral("segredo"), 100000);
        hostdb::setUserPassword(m_host, QStringLiteral("OPERADOR"), QStringLiteral("senha"), 100000);
        exec(QStringLiteral(R"(
INSERT INTO "TARVO_RH.FUNCIONARIO" (ID_FUNCIONARIO, USERNAME, NOME, PERMITE_IMPRESSAO_2_VIA) VALUES (1, 'SUPERVISOR', 'S', 1), (2, 'OPERADOR', 'O', 0);
INSERT INTO "TARVO_PCP.MOTIVO_SEGUNDA_VIA" (ID_MOTIVO_SEGUNDA_VIA, DESCRICAO) VALUES (3, 'RASGADA');
INSERT INTO "TARVO_PCP.TABELA_PCP" (ID_TABELA_PCP, CODIGO_EMPRESA, DESCRICAO, ORIGEM) VALUES (100, 1, 'OP', 'P');
INSERT INTO "TARVO_PCP.ITEM_TABELA_PCP" (ID_ITEM_TABELA_PCP, ID_TABELA_PCP, SEQUENCIAL_PRODUTO, ID_LAYOUT_EXP, ID_IDIOMA) VALUES (1000, 100, 1, 20, 2);
)"));
        caixa(5, 1, QVariant(), QStringLiteral("ID_TABELA_PCP = 100, ID_ITEM_TABELA_PCP = 1000, SEGUNDA_VIA = 1"));
        exec(QStringLiteral(R"(INSERT INTO "TARVO_PCP.SEGUNDA_VIA" (ID_SEGUNDA_VIA, ID_LOTE_ENTRADA) VALUES (1, 5))"));
    }
    void TearDown() override
    {
        setSegundaViaPalletJobStarter({});
        fl::pallet::unregisterSubScreen(fl::pallet::SubScreen::SegundaVia);
        TelaPalletTest::TearDown();
    }
    void segundaVia(ModalScript &script, const QString &usuario, const QString &senha)
    {
        script.expect(QStringLiteral("F_VerificaSenha"), [=](QWidget *w) {
            setText(w, QStringLiteral("Usuario"), usuario);
            setText(w, QStringLiteral("Senha"), senha);
            click(w, QStringLiteral("SpeedButton2"));
        });
    }
    void dialogo(ModalScript &script, const QString &numero)
    {
        script.expect(QStringLiteral("F_ImpressaoEtiquetasDetalhe"), [=](QWidget *w) {
            EXPECT_EQ(w->windowTitle(), QStringLiteral("Informe o Número da Etiqueta...."));
            EXPECT_FALSE(child(w, QStringLiteral("pnlMotivoEstorno"))->isVisible());
            child<QRadioButton>(w, QStringLiteral("rbManual"))->setChecked(true);
            setText(w, QStringLiteral("Edit1"), numero);
            key(w, QStringLiteral("Edit1"), Qt::Key_F9);
            setText(w, QStringLiteral("Edit3"), QStringLiteral("3"));
            click(w, QStringLiteral("SpeedButton2"));
        });
    }
    void f8()
    {
        QTest::keyClick(tela.get(), Qt::Key_F8);
        QCoreApplication::processEvents();
    }
    QList<TEtiqueta> jobs;
};

} // namespace

TEST_F(SegundaViaPalletTest, BelowTheLimitF8PrintsTheCopyToThePortOfTheScreen)
{
    parametro(QStringLiteral("QUANTIDADE_SEGUNDA_VIA"), 2);
    abre();
    ASSERT_TRUE(tela->B_SegundaVia->isEnabled());
    tela->ComboBox1->setEditText(QStringLiteral("LPT2"));
    ModalScript script;
    segundaVia(script, QStringLiteral("SUPERVISOR"), QStringLiteral("segredo"));
    dialogo(script, numeroCaixa(5));
    f8();
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].numeroCaixa, numeroCaixa(5));
    EXPECT_EQ(jobs[0].idLoteEntrada.toLongLong(), 5);
    EXPECT_EQ(jobs[0].idMotivoSegundaVia.toInt(), 3);
    EXPECT_EQ(jobs[0].idLayoutImpressao, 20);
    EXPECT_EQ(jobs[0].idIdioma.toInt(), 2);
    EXPECT_EQ(jobs[0].portaImpressora, tela->ComboBox1->currentText().trimmed());
    EXPECT_TRUE(jobs[0].seta2ViaImpressa);
    // No station or login window was ever shown.
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && w->objectName().startsWith(QStringLiteral("F_ImpressaoEtiquetas")) &&
                     w->objectName() != QStringLiteral("F_ImpressaoEtiquetasMensagem"))
            << w->objectName().toStdString();
}

TEST_F(SegundaViaPalletTest, AtTheLimitF8ShowsTheLimitAndStartsNoJob)
{
    parametro(QStringLiteral("QUANTIDADE_SEGUNDA_VIA"), 1);
    abre();
    ModalScript script;
    segundaVia(script, QStringLiteral("SUPERVISOR"), QStringLiteral("segredo"));
    dialogo(script, numeroCaixa(5));
    esperaMensagem(script, QStringLiteral("A quantidade permitida de 2° Via para etiqueta \"") + numeroCaixa(5)
                               + QStringLiteral("\" foi atingida. Limite: 1"));
    f8();
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    EXPECT_TRUE(jobs.isEmpty());
}

TEST_F(SegundaViaPalletTest, WithoutTheRightOrTheLoginNothingIsPrinted)
{
    parametro(QStringLiteral("QUANTIDADE_SEGUNDA_VIA"), 5);
    abre();
    {
        ModalScript script;
        script.expect(QStringLiteral("F_VerificaSenha"), [](QWidget *w) { click(w, QStringLiteral("SpeedButton1")); });
        f8();
        EXPECT_TRUE(script.finished()) << script.report().toStdString();
    }
    ModalScript script;
    segundaVia(script, QStringLiteral("OPERADOR"), QStringLiteral("senha"));
    script.expect(QStringLiteral("F_ImpressaoEtiquetasMensagem"), [](QWidget *w) {
        EXPECT_EQ(text(w, QStringLiteral("Label1")), QStringLiteral("Usuário sem permissão para emitir segunda via de etiqueta!\n"
                                                                    "Verifique as permissões no cadastro de funcionário!"));
        click(w, QStringLiteral("SpeedButton1"));
    });
    f8();
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    EXPECT_TRUE(jobs.isEmpty());
}
