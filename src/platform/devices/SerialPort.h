#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QSerialPort;

namespace fl::devices {

// A serial port with the settings and operations of the workstation's port component: a
// logical port name (resolved through the port-name map when it opens), baud rate, data bits,
// stop bits, parity and flow control; open, close, clear buffers, a discard-null switch, direct
// reads, and settings stored in an INI file.
//
// Received bytes are delivered on the owner's thread through dataReceived(), with NUL bytes
// removed while discardNull() is on. A PacketSplitter bound to the port cuts them into packets.
// While the device is open the port holds an exclusive lock on it (see SerialDevice.h), so the
// same device cannot be opened twice, in this process or another one.
//
// Bytes are bytes: readString() returns them as Latin-1 text, one character per byte.
class SerialPort : public QObject {
    Q_OBJECT
public:
    enum class StopBits { One, OneAndHalf, Two };
    enum class Parity { None, Even, Odd, Mark, Space };
    enum class FlowControl { None, Hardware, Software };

    explicit SerialPort(QObject *parent = nullptr);
    ~SerialPort() override;

    // Settings (changing them while open applies them at the next open).
    QString portName() const { return m_portName; }
    void setPortName(const QString &name) { m_portName = name.trimmed(); }
    int baudRate() const { return m_baudRate; }
    void setBaudRate(int baud) { m_baudRate = baud; }
    int dataBits() const { return m_dataBits; }
    void setDataBits(int bits); // 5..8; other values are ignored
    StopBits stopBits() const { return m_stopBits; }
    void setStopBits(StopBits s) { m_stopBits = s; }
    Parity parity() const { return m_parity; }
    void setParity(Parity p) { m_parity = p; }
    FlowControl flowControl() const { return m_flowControl; }
    void setFlowControl(FlowControl f) { m_flowControl = f; }

    // While on, NUL bytes received are dropped before anyone sees them.
    bool discardNull() const { return m_discardNull; }
    void setDiscardNull(bool on) { m_discardNull = on; }

    // Opens the device the port name maps to. False (nothing open) when the name maps to
    // nothing, the device is missing or in use, or the driver refuses; errorString() says why.
    // Opening an open port does nothing and returns true.
    bool open();
    // Closes the device; a closed port is left alone.
    void close();
    bool isOpen() const;
    // The device path while open, else empty.
    QString devicePath() const { return m_devicePath; }
    QString errorString() const { return m_error; }

    // Empties the driver's input and output buffers and everything received but not yet
    // delivered; bound splitters drop their partial packets (buffersCleared()).
    void clearBuffers();

    // Reads up to `maxLength` bytes already received (Latin-1). Data is taken directly only
    // while a DirectRead is active; otherwise it has been delivered through dataReceived().
    QString readString(int maxLength = 1024);
    // Writes raw bytes; -1 when closed or on error.
    qint64 write(const QByteArray &bytes);

    // INI settings, one group per port (settingsGroup()): Port, BaudRate, DataBits, StopBits
    // ("1", "1.5", "2"), Parity ("None", "Even", "Odd", "Mark", "Space"), FlowControl ("None",
    // "Hardware", "Software"). loadSettings() keeps the current value of a key that is missing
    // or unreadable. Both return false when the file cannot be written or read.
    bool storeSettings(const QString &iniFile) const;
    bool loadSettings(const QString &iniFile);
    // The objectName, or "ComPort" when it has none.
    QString settingsGroup() const;

    // While a DirectRead exists, received bytes are not delivered; readString() takes them.
    // Bytes still unread when the last one ends are delivered then.
    class DirectRead {
    public:
        explicit DirectRead(SerialPort &port);
        ~DirectRead();
        DirectRead(const DirectRead &) = delete;
        DirectRead &operator=(const DirectRead &) = delete;

    private:
        QPointer<SerialPort> m_port;
    };

    // The Qt port underneath (for tests and diagnostics).
    QSerialPort *qtPort() const { return m_port; }

signals:
    void dataReceived(const QByteArray &bytes);
    void buffersCleared();
    void opened();
    void closed();
    // The device failed while open (unplugged, hung up); the port has closed itself.
    void deviceLost(const QString &message);

private:
    void deliver();
    void onError(int error);
    QByteArray filtered(QByteArray bytes) const;

    QSerialPort *m_port;
    QString m_portName;
    QString m_devicePath;
    QString m_error;
    int m_baudRate = 9600;
    int m_dataBits = 8;
    StopBits m_stopBits = StopBits::One;
    Parity m_parity = Parity::None;
    FlowControl m_flowControl = FlowControl::None;
    bool m_discardNull = false;
    int m_directReads = 0;
};

QString stopBitsText(SerialPort::StopBits s);
QString parityText(SerialPort::Parity p);
QString flowControlText(SerialPort::FlowControl f);

} // namespace fl::devices
