#include "platform/devices/ui/SerialSettingsDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>

using fl::devices::SerialPort;
using fl::devices::SerialSettingsDialog;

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
    ASSERT_TRUE(porta && velocidade && parada && paridade);
    EXPECT_EQ(porta->currentText(), QStringLiteral("COM2"));
    EXPECT_EQ(velocidade->currentText(), QStringLiteral("4800"));
    EXPECT_EQ(paridade->currentText(), QStringLiteral("Ímpar"));

    porta->setCurrentText(QStringLiteral("COM12"));
    velocidade->setCurrentText(QStringLiteral("115200"));
    parada->setCurrentIndex(parada->findData(int(SerialPort::StopBits::Two)));
    dialog.applyTo(port);
    EXPECT_EQ(port.portName(), QStringLiteral("COM12"));
    EXPECT_EQ(port.baudRate(), 115200);
    EXPECT_EQ(port.stopBits(), SerialPort::StopBits::Two);
    EXPECT_EQ(port.parity(), SerialPort::Parity::Odd);
}

TEST(SerialSettingsDialog, ModalRunAppliesOnlyOnOk)
{
    SerialPort port;
    port.setPortName(QStringLiteral("COM1"));
    auto answer = [](bool ok, const QString &newPort) {
        QTimer::singleShot(0, [ok, newPort] {
            auto *dialog = qobject_cast<SerialSettingsDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->findChild<QComboBox *>(QStringLiteral("cbPorta"))->setCurrentText(newPort);
            auto *box = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
            box->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
    };
    answer(false, QStringLiteral("COM5"));
    EXPECT_FALSE(fl::devices::showSerialSettingsDialog(port));
    EXPECT_EQ(port.portName(), QStringLiteral("COM1"));
    answer(true, QStringLiteral("COM5"));
    EXPECT_TRUE(fl::devices::showSerialSettingsDialog(port));
    EXPECT_EQ(port.portName(), QStringLiteral("COM5"));
}
