// The port of graphics uploads: its file and the port screen.
#include "labels_grf/GrfPlant.h"

#include "devices/Rotinas.h"
#include "labels/grf/PortaGrf.h"
#include "labels/grf/U_PortaImpressao.h"
#include "platform/ui/Messages.h"

#include <QComboBox>
#include <QFile>
#include <QSettings>
#include <QToolButton>

using namespace fl::labels::grf;
using namespace fl::ui::testing;

namespace {

// Takes the plant for its redirected temporary folder, so the port files written here never meet
// those of a real workstation.
class PortaTest : public GrfPlantTest {};

// A file that cannot be opened gives the same empty result as an empty one, so absence has to be
// tested separately with QFile::exists.
QByteArray bytes(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(PortaGrf, ThePortIsTheTextFromTheEighthCharacterOnTrimmed)
{
    // The marker fills 7 characters and the port is read from index 7 on. The bare marker
    // therefore leaves nothing, extra spaces are trimmed away, and text after the first line end
    // is ignored.
    const QList<std::pair<QString, QString>> casos = {
        {QStringLiteral("[PORTA] LPT1"), QStringLiteral("LPT1")},
        {QStringLiteral("[PORTA]    COM2  "), QStringLiteral("COM2")},
        {QStringLiteral("[PORTA] 127.0.0.1:9100\nresto"), QStringLiteral("127.0.0.1:9100")},
        {QStringLiteral("[PORTA] "), QString()},
        {QStringLiteral("[PORTA]"), QString()},
    };
    for (const auto &[texto, porta] : casos)
        EXPECT_EQ(portaDoTexto(texto), porta) << texto.toStdString();
}

TEST_F(PortaTest, TheFileLivesInThePrivateWorkingFolderBesidePortIniWithoutTouchingIt)
{
    // The folder is new for this test, so no port has been saved yet and the result has no value.
    EXPECT_FALSE(lePortaGrf().has_value());
    const QString portIni = PastaTemporaria() + QStringLiteral("PORT.INI");
    {
        // The block makes QSettings write the file to disk before its bytes are taken for the
        // later comparison.
        QSettings ini(portIni, QSettings::IniFormat);
        ini.setValue(QStringLiteral("F_Pallet/Port"), QStringLiteral("LPT2"));
    }
    const QByteArray antes = bytes(portIni);

    gravaPortaGrf(QStringLiteral("127.0.0.1:9100"));
    EXPECT_EQ(arquivoPortaGrf(), PastaTemporaria() + QStringLiteral("PORTA_GRF.INI"));
    // Holds because SetUp pointed TMPDIR at the test's own directory.
    EXPECT_TRUE(arquivoPortaGrf().startsWith(m_dir->path()));
    EXPECT_EQ(bytes(arquivoPortaGrf()), QByteArray("[PORTA] 127.0.0.1:9100")); // no line end
    EXPECT_EQ(lePortaGrf().value_or(QString()), QStringLiteral("127.0.0.1:9100"));
    EXPECT_EQ(bytes(portIni), antes);

    // The second port is shorter than the first, so leftovers of the old text would show as well
    // as an append.
    gravaPortaGrf(QStringLiteral("LPT1")); // replaced, not appended
    EXPECT_EQ(bytes(arquivoPortaGrf()), QByteArray("[PORTA] LPT1"));
}

TEST_F(PortaTest, ThePortScreenShowsTheSavedPortAndRefusesAnEmptyChoice)
{
    {
        // The block destroys this screen before another is opened, so the choice seen at the end
        // can come only from the file.
        TF_PortaImpressao tela;
        tela.show();
        EXPECT_EQ(tela.windowTitle(), QStringLiteral("Porta Impressão"));
        QStringList itens;
        for (int i = 0; i < tela.ComboBox1->count(); ++i)
            itens << tela.ComboBox1->itemText(i);
        EXPECT_EQ(itens.join(QLatin1Char(',')), QStringLiteral("PRN,TSPRN,GENERIC,LPT1,LPT2,LPT3,LPT4,COM1,COM2,COM3,COM4"));
        EXPECT_TRUE(tela.ComboBox1->currentText().isEmpty());
        EXPECT_EQ(tela.b_OK->text(), QStringLiteral("&OK"));
        EXPECT_EQ(tela.b_OK->toolTip(), QStringLiteral("Confirma a Porta de Impressão"));

        ModalScript script;
        script.expect(QStringLiteral("MessageBox"), [](QWidget *w) {
            EXPECT_EQ(fl::ui::messageText(w), QStringLiteral("A porta de impressão não foi selecionada!"));
            click(w, QStringLiteral("OK"));
        });
        tela.b_OK->click();
        EXPECT_TRUE(script.finished()) << script.report().toStdString();
        // A refused choice must leave no file behind, and the screen stays open for another try.
        EXPECT_FALSE(QFile::exists(arquivoPortaGrf()));
        EXPECT_TRUE(tela.isVisible());

        tela.ComboBox1->setCurrentText(QStringLiteral("LPT2"));
        tela.b_OK->click();
        // With a port chosen, the same button saves it and closes the screen as accepted.
        EXPECT_FALSE(tela.isVisible());
        EXPECT_EQ(tela.result(), QDialog::Accepted);
    }
    EXPECT_EQ(bytes(arquivoPortaGrf()), QByteArray("[PORTA] LPT2"));
    // A second screen starts with the saved port selected, where the first one started empty.
    TF_PortaImpressao outra;
    outra.show();
    EXPECT_EQ(outra.ComboBox1->currentText(), QStringLiteral("LPT2"));
}
