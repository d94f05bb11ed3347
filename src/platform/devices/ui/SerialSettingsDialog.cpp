/*
 * Lets the user edit the settings of a SerialPort in a modal dialog with one combo box per
 * setting. Each entry pairs a shown text with the real value as item data; loadFrom() selects by
 * that data and applyTo() reads it back, so the Portuguese labels never reach the port.
 * showSerialSettingsDialog() runs the cycle of load, show and apply. The port is changed only
 * after OK.
 */
#include "platform/devices/ui/SerialSettingsDialog.h"

#include "platform/devices/DeviceWarnings.h"
#include "platform/devices/PortNames.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace fl::devices {

namespace {

// Gives the box an object name, by which it can be found with findChild().
QComboBox *combo(QWidget *parent, const char *name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

// Selects the entry whose data equals the value. A value not in the list is added with the given
// text, so opening the dialog and pressing OK does not change an unusual setting. For example,
// 250000 baud is not among the 15 rates, so it is appended at index 15 and selected.
void select(QComboBox *c, const QVariant &value, const QString &text)
{
    int i = c->findData(value);
    if (i < 0) {
        c->addItem(text, value);
        i = c->count() - 1;
    }
    c->setCurrentIndex(i);
}

} // namespace

SerialSettingsDialog::SerialSettingsDialog(QWidget *parent)
    : QDialog(parent),
      m_port(combo(this, "cbPorta")),
      m_baud(combo(this, "cbVelocidade")),
      m_dataBits(combo(this, "cbBitsDados")),
      m_stopBits(combo(this, "cbBitsParada")),
      m_parity(combo(this, "cbParidade")),
      m_flow(combo(this, "cbControleFluxo"))
{
    setObjectName(QStringLiteral("SerialSettingsDialog"));
    setWindowTitle(QStringLiteral("Configuração da Porta Serial"));

    // Keeps the logical names that start with COM, leaving out printer names such as LPT1.
    for (const QString &name : logicalPortNames())
        if (name.startsWith(QLatin1String("COM")))
            m_port->addItem(name, name);
    for (int baud : {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200,
                     128000, 256000})
        m_baud->addItem(QString::number(baud), baud);
    for (int bits = 5; bits <= 8; ++bits)
        m_dataBits->addItem(QString::number(bits), bits);
    // Enum values are stored as int, and loadFrom() and applyTo() cast the same way. Keep the
    // three in step, or findData() may miss an entry and select() would add a second one.
    m_stopBits->addItem(QStringLiteral("1"), int(SerialPort::StopBits::One));
    m_stopBits->addItem(QStringLiteral("1,5"), int(SerialPort::StopBits::OneAndHalf));
    m_stopBits->addItem(QStringLiteral("2"), int(SerialPort::StopBits::Two));
    m_parity->addItem(QStringLiteral("Nenhuma"), int(SerialPort::Parity::None));
    m_parity->addItem(QStringLiteral("Par"), int(SerialPort::Parity::Even));
    m_parity->addItem(QStringLiteral("Ímpar"), int(SerialPort::Parity::Odd));
    m_parity->addItem(QStringLiteral("Marca"), int(SerialPort::Parity::Mark));
    m_parity->addItem(QStringLiteral("Espaço"), int(SerialPort::Parity::Space));
    m_flow->addItem(QStringLiteral("Nenhum"), int(SerialPort::FlowControl::None));
    m_flow->addItem(QStringLiteral("Hardware"), int(SerialPort::FlowControl::Hardware));
    m_flow->addItem(QStringLiteral("Software"), int(SerialPort::FlowControl::Software));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Porta"), m_port);
    form->addRow(QStringLiteral("Velocidade"), m_baud);
    form->addRow(QStringLiteral("Bits de dados"), m_dataBits);
    form->addRow(QStringLiteral("Bits de parada"), m_stopBits);
    form->addRow(QStringLiteral("Paridade"), m_parity);
    form->addRow(QStringLiteral("Controle de fluxo"), m_flow);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void SerialSettingsDialog::loadFrom(const SerialPort &port)
{
    // The texts passed here show up only when select() has to add an entry; a listed value keeps
    // its own label.
    select(m_port, port.portName(), port.portName());
    select(m_baud, port.baudRate(), QString::number(port.baudRate()));
    select(m_dataBits, port.dataBits(), QString::number(port.dataBits()));
    select(m_stopBits, int(port.stopBits()), stopBitsText(port.stopBits()));
    select(m_parity, int(port.parity()), parityText(port.parity()));
    select(m_flow, int(port.flowControl()), flowControlText(port.flowControl()));
}

// Sets the values without reopening the port, so an open one keeps its old line settings until its
// next open().
void SerialSettingsDialog::applyTo(SerialPort &port) const
{
    port.setPortName(m_port->currentData().toString());
    port.setBaudRate(m_baud->currentData().toInt());
    port.setDataBits(m_dataBits->currentData().toInt());
    port.setStopBits(static_cast<SerialPort::StopBits>(m_stopBits->currentData().toInt()));
    port.setParity(static_cast<SerialPort::Parity>(m_parity->currentData().toInt()));
    port.setFlowControl(static_cast<SerialPort::FlowControl>(m_flow->currentData().toInt()));
}

bool showSerialSettingsDialog(SerialPort &port, QWidget *parent)
{
    SerialSettingsDialog dialog(parent);
    dialog.loadFrom(port);
    // Cancel or closing the dialog ends here, before applyTo(), and leaves the port as it was.
    if (fl::ui::runModal(&dialog) != QDialog::Accepted)
        return false;
    dialog.applyTo(port);
    return true;
}

// Routes device warnings to message boxes. The box has no parent window, as the handler is given
// nothing but the text.
void installWarningBoxes()
{
    setWarningHandler([](const QString &text) { fl::ui::warning(nullptr, text); });
}

} // namespace fl::devices
