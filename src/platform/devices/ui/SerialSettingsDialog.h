#pragma once

#include "platform/devices/SerialPort.h"

#include <QDialog>

class QComboBox;

namespace fl::devices {

// The serial port's own settings dialog: port name (logical names), baud rate, data bits,
// stop bits, parity and flow control. Controls: "cbPorta", "cbVelocidade", "cbBitsDados",
// "cbBitsParada", "cbParidade", "cbControleFluxo"; buttons in "buttonBox".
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

// Shows the dialog modally for `port` and applies the settings when the operator confirms.
// True on OK. The port is neither closed nor reopened here.
bool showSerialSettingsDialog(SerialPort &port, QWidget *parent = nullptr);

} // namespace fl::devices
