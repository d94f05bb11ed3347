#pragma once

#include "platform/devices/SerialPort.h"

#include <QDialog>

class QComboBox;

namespace fl::devices {

// The serial port's own settings dialog (objectName "SerialSettingsDialog"): port name
// (logical names), baud rate, data bits, stop bits, parity and flow control. Controls:
// "cbPorta", "cbVelocidade", "cbBitsDados", "cbBitsParada", "cbParidade", "cbControleFluxo";
// buttons "OK" and "Cancel".
class SerialSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit SerialSettingsDialog(QWidget *parent = nullptr);

    void loadFrom(const SerialPort &port);
    void applyTo(SerialPort &port) const;

private:
    QComboBox *m_port;
    QComboBox *m_baud;
    QComboBox *m_dataBits;
    QComboBox *m_stopBits;
    QComboBox *m_parity;
    QComboBox *m_flow;
};

// Shows the dialog modally (through the modal runner) for `port` and applies the settings when
// the operator confirms. True on OK. The port is neither closed nor reopened here.
bool showSerialSettingsDialog(SerialPort &port, QWidget *parent = nullptr);

// Makes the device routines' warnings (fl::devices::showWarning) modal warning boxes with the
// caption ".:: Advertência ::.", shown through the modal runner. Installed by the host layer.
void installWarningBoxes();

} // namespace fl::devices
