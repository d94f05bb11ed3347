/*
 * Checks that serial settings travel from a port into the dialog's combo boxes and back, and that
 * device warnings appear as a message box. The dialog is tested first on its own, by loading,
 * editing and applying, and then through the modal call, where a script plays the operator. A
 * script has to be set up before the call that opens the window, because that call returns only
 * after the window closes. No port is opened here; just its settings are used.
 */
#include "platform/devices/DeviceWarnings.h"
#include "platform/devices/ui/SerialSettingsDialog.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Screenshot.h"
#include "platform/ui/testing/ModalScript.h"

#include <gtest/gtest.h>

#include <QComboBox>

using fl::devices::SerialPort;
using fl::devices::SerialSettingsDialog;
using fl::ui::testing::ModalScript;

TEST(SerialSettingsDialog, ShowsAndAppliesThePortSettings)
{
    SerialPort port;
    port.setPortName(QStringLiteral("COM2"));
    port.setBaudRate(4800);
    port.setParity(SerialPort::Parity::Odd);

    SerialSettingsDialog dialog;
    dialog.loadFrom(port);
    auto *porta = dialog.findChild<QComboBox *>(QStringLiteral("cbPorta"));
    auto *velocidade = dialog.findChild<QComboBox *>(QStringLiteral("cbVelocidade"));
    auto *parada = dialog.findChild<QComboBox *>(QStringLiteral("cbBitsParada"));
    auto *paridade = dialog.findChild<QComboBox *>(QStringLiteral("cbParidade"));
    // findChild gives null for a name that does not exist, so check all four boxes before using
    // them.
    ASSERT_TRUE(porta && velocidade && parada && paridade);
    EXPECT_EQ(porta->currentText(), QStringLiteral("COM2"));
    EXPECT_EQ(velocidade->currentText(), QStringLiteral("4800"));
    EXPECT_EQ(paridade->currentText(), QStringLiteral("Ímpar"));
    // The picture is saved only when the environment variable names a folder; ordinary runs skip
    // this.
    if (const QByteArray pasta = qgetenv("FLOORLINE_SCREENSHOT_DIR"); !pasta.isEmpty()) {
        EXPECT_TRUE(fl::ui::saveScreenshot(&dialog, QString::fromLocal8Bit(pasta) + QStringLiteral("/serial-settings.png")));
    }

    porta->setCurrentText(QStringLiteral("COM12"));
    velocidade->setCurrentText(QStringLiteral("115200"));
    // The stop bits are picked by the enum value stored with the item, so the test does not depend
    // on the label.
    parada->setCurrentIndex(parada->findData(int(SerialPort::StopBits::Two)));
    dialog.applyTo(port);
    EXPECT_EQ(port.portName(), QStringLiteral("COM12"));
    EXPECT_EQ(port.baudRate(), 115200);
    EXPECT_EQ(port.stopBits(), SerialPort::StopBits::Two);
    // Parity was not edited, so it has to survive the trip through the dialog: Odd is shown as
    // Ímpar and comes back as Odd.
    EXPECT_EQ(port.parity(), SerialPort::Parity::Odd);
}

TEST(SerialSettingsDialog, ModalRunAppliesOnlyOnOk)
{
    SerialPort port;
    port.setPortName(QStringLiteral("COM1"));
    // Builds a step that changes the port to COM5 and then presses the given button. Both runs
    // make the same edit, so the button alone decides whether it reaches the port.
    auto choose = [](const char *button) {
        return [button](QWidget *w) {
            fl::ui::testing::child<QComboBox>(w, QStringLiteral("cbPorta"))->setCurrentText(QStringLiteral("COM5"));
            fl::ui::testing::click(w, QString::fromLatin1(button));
        };
    };
    {
        // The block ends the first script before the second one is created.
        ModalScript script;
        script.expect(QStringLiteral("SerialSettingsDialog"), choose("Cancel"));
        EXPECT_FALSE(fl::devices::showSerialSettingsDialog(port));
        EXPECT_TRUE(script.finished()) << script.report().toStdString();
        EXPECT_EQ(port.portName(), QStringLiteral("COM1"));
    }
    ModalScript script;
    script.expect(QStringLiteral("SerialSettingsDialog"), choose("OK"));
    EXPECT_TRUE(fl::devices::showSerialSettingsDialog(port));
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    EXPECT_EQ(port.portName(), QStringLiteral("COM5"));
}

TEST(DeviceWarnings, InstalledBoxesShowTheWarningCaption)
{
    // The warning handler is global: keep the old one and put it back at the end, so that later
    // tests are not affected.
    const auto previous = fl::devices::setWarningHandler({});
    fl::devices::installWarningBoxes();
    QString caption;
    QString text;
    ModalScript script;
    script.expect(QStringLiteral("MessageBox"), [&](QWidget *w) {
        // Copy the texts while the window is still up; they are compared after it has closed.
        caption = w->windowTitle();
        text = fl::ui::messageText(w);
        fl::ui::testing::click(w, QStringLiteral("OK"));
    });
    fl::devices::showWarning(QStringLiteral("Leitor Serial parametrizado \"COM5\" não existe ou está indisponível."));
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    EXPECT_EQ(caption, QString::fromUtf8(fl::ui::kWarningCaption));
    EXPECT_EQ(text, QStringLiteral("Leitor Serial parametrizado \"COM5\" não existe ou está indisponível."));
    fl::devices::setWarningHandler(previous);
}
