/*
 * Drives the pallet screen the way an operator and a serial reader would, on top of the plant that
 * the base fixture builds. SetUp points the settings and temporary folder at the test's own
 * directory and records requested sounds; abre then creates the one screen that digitaCodigo types
 * into. A pseudo-terminal plays the reader: bytes written to its master end come out of the slave
 * device whose path leitorSerial puts in the settings.
 */
#include "TelaPallet.h"

#include "common/routines/NomeTerminal.h"
#include "platform/core/Settings.h"
#include "platform/ui/Sound.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using namespace fl::ui::testing;

PtyLeitor::PtyLeitor()
{
    char nome[256] = {};
    if (openpty(&m_master, &m_slave, nome, nullptr, nullptr) != 0) {
        // With both ends at -1 the destructor and envia do nothing, and the path stays unset.
        m_master = m_slave = -1;
        return;
    }
    // Raw mode delivers bytes unchanged and at once; the default terminal mode would turn a
    // carriage return into a newline and hold input until the line ends.
    termios t{};
    tcgetattr(m_slave, &t);
    cfmakeraw(&t);
    tcsetattr(m_slave, TCSANOW, &t);
    m_caminho = QString::fromLocal8Bit(nome);
}

PtyLeitor::~PtyLeitor()
{
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
}

void PtyLeitor::envia(const QByteArray &bytes)
{
    if (m_master >= 0)
        [[maybe_unused]] const auto n = ::write(m_master, bytes.constData(), static_cast<size_t>(bytes.size()));
}

void TelaPalletTest::SetUp()
{
    PalletPlantTest::SetUp();
    configAnterior = qgetenv("FLOORLINE_CONFIG");
    tmpAnterior = qgetenv("TMPDIR");
    qputenv("FLOORLINE_CONFIG", pasta.filePath(QStringLiteral("floorline.ini")).toUtf8());
    qputenv("TMPDIR", pasta.path().toUtf8());
    fl::ui::setSoundRecorder([this](const fl::ui::SoundEvent &e) { sons << e.requested; });
}

void TelaPalletTest::TearDown()
{
    // The screen goes first, while the database, settings and sound recorder it was opened with
    // are still in place.
    tela.reset();
    // The recorder captured this fixture, so it must not outlive it.
    fl::ui::setSoundRecorder({});
    qputenv("FLOORLINE_CONFIG", configAnterior);
    qputenv("TMPDIR", tmpAnterior);
    PalletPlantTest::TearDown();
}

TF_Pallet &TelaPalletTest::abre()
{
    tela = std::make_unique<TF_Pallet>();
    tela->show();
    QApplication::setActiveWindow(tela.get());
    tela->activateWindow();
    // The result is dropped: without activation within 2 seconds the test still goes on.
    [[maybe_unused]] const bool ativa = QTest::qWaitForWindowActive(tela.get(), 2000);
    QCoreApplication::processEvents();
    return *tela;
}

void TelaPalletTest::configuracao(const QString &chave, const QVariant &valor)
{
    fl::core::setSetting(chave, valor);
}

void TelaPalletTest::leitorSerial(PtyLeitor &pty)
{
    exec(QStringLiteral(R"(INSERT INTO "TARVO_PCP.PARAMETRO_BALANCA" (ID_PARAMETRO_BALANCA, CODIGO_EMPRESA, ESTACAO, TIPO_LEITOR,
                             PORTA_LEITOR, BITS_SEGUNDOS_LEITOR, BITS_DADOS_LEITOR, BITS_PARADA_LEITOR, PARIDADE_LEITOR,
                             CONTROLE_FLUXO_LEITOR)
                           VALUES (1, 1, '%1', 'S', 'COM7', 19200, 8, 1, 'Nenhum', 'Nenhum'))")
             .arg(NomeTerminal().toUpper()));
    // The row names the port COM7, and this key maps that name to the pseudo-terminal's path.
    configuracao(QStringLiteral("ports/COM7"), pty.caminho());
}

void TelaPalletTest::esperaMensagem(ModalScript &script, const QString &texto)
{
    // Call this before the action that raises the message; the handler runs later, hence the text
    // captured by value.
    script.expect(QStringLiteral("F_ImpressaoEtiquetasMensagem"), [texto](QWidget *w) {
        EXPECT_EQ(text(w, QStringLiteral("Panel1")), texto);
        EXPECT_TRUE(child(w, QStringLiteral("SpeedButton1"))->isVisible());
        EXPECT_FALSE(child(w, QStringLiteral("SpeedButton2"))->isVisible());
        EXPECT_FALSE(child(w, QStringLiteral("SpeedButton3"))->isVisible());
        click(w, QStringLiteral("SpeedButton1"));
    });
}

void TelaPalletTest::digitaCodigo(const QString &codigo)
{
    QApplication::setActiveWindow(tela.get());
    tela->EdtCodBar->setFocus(Qt::OtherFocusReason);
    // The code replaces the field's text in one step; only Return arrives as a key press.
    tela->EdtCodBar->setText(codigo);
    QTest::keyClick(tela->EdtCodBar, Qt::Key_Return);
    QCoreApplication::processEvents();
}
