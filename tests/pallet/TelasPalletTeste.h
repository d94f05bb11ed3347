#pragma once

#include "TelaPallet.h"

#include "pallet/RegistroTelasPallet.h"
#include "pallet/TelasPallet.h"

#include <QDir>
#include <QSettings>

// The pallet screen with this module's screens registered, a working folder of its own (the
// readers' PORT.INI lives in the current folder) and two storage addresses.
class TelasPalletTest : public TelaPalletTest {
protected:
    void SetUp() override
    {
        TelaPalletTest::SetUp();
        pastaAnterior = QDir::currentPath();
        QDir::setCurrent(pasta.path());
        fl::pallet::registerPalletSubScreens();
        exec(QStringLiteral(R"(INSERT INTO "TARVO_MAT.ENDERECO_ALMOXARIFADO"
            (ID_ENDERECO_ALMOXARIFADO, BUSCA, DESCRICAO, ID_CAMARA, CODIGO_ALMOXARIFADO, TIPO_ENDERECO, ALOCADO)
            VALUES (1, 1, 'RUA A - 01', 7, 1, 'U', 0), (2, 2, 'RUA A - 02', 7, 1, 'U', 0))"));
    }
    void TearDown() override
    {
        using fl::pallet::SubScreen;
        for (SubScreen s : {SubScreen::Detalhes, SubScreen::Caixas, SubScreen::Desmontar, SubScreen::Retirar, SubScreen::Alocar,
                            SubScreen::Pesquisa})
            fl::pallet::unregisterSubScreen(s);
        TelaPalletTest::TearDown();
        QDir::setCurrent(pastaAnterior);
    }

    // A serial reader on the pty for the workstation and for the sub-screen's port `porta`
    // (its settings in .\PORT.INI).
    void leitorSerialTela(PtyLeitor &pty, const QString &porta)
    {
        leitorSerial(pty);
        QSettings ini(QDir::current().filePath(QStringLiteral("PORT.INI")), QSettings::IniFormat);
        ini.setValue(porta + QStringLiteral("/Port"), QStringLiteral("COM7"));
        ini.setValue(porta + QStringLiteral("/BaudRate"), 19200);
        ini.sync();
    }

    // Expects a question of the station message window (in its label) and answers it.
    void esperaPergunta(fl::ui::testing::ModalScript &script, const QString &texto, bool sim)
    {
        script.expect(QStringLiteral("F_ImpressaoEtiquetasMensagem"), [texto, sim](QWidget *w) {
            using namespace fl::ui::testing;
            EXPECT_EQ(text(w, QStringLiteral("Label1")) + text(w, QStringLiteral("Panel1")), QString(texto).replace(QLatin1Char('\r'), QLatin1Char('\n')));
            EXPECT_FALSE(child(w, QStringLiteral("SpeedButton1"))->isVisible());
            click(w, sim ? QStringLiteral("SpeedButton2") : QStringLiteral("SpeedButton3"));
        });
    }
    // A message with "\r" line breaks, as the window shows them.
    void esperaTexto(fl::ui::testing::ModalScript &script, const QString &texto)
    {
        esperaMensagem(script, QString(texto).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    }

    // The barcode of 32 characters of a box (product, weight, date, box number at 21).
    static QString codigoCompleto(const QString &numero) { return QStringLiteral("00001001001234151226") + numero; }

    QString pastaAnterior;
};
