/*
 * Runs a QSerialPort behind a logical port name. open() resolves the name, checks the device,
 * hands the settings to Qt, opens the device and locks it; a step that fails leaves the port
 * closed with the reason in m_error. Arriving bytes go from Qt's readyRead through deliver(),
 * which strips NUL bytes if asked and emits dataReceived(). A DirectRead pauses that path so that
 * readString() can take the bytes. A lost device comes in through onError(), which closes the port
 * before it reports the loss.
 */
#include "platform/devices/SerialPort.h"

#include "platform/devices/DeviceLog.h"
#include "platform/devices/PortNames.h"
#include "platform/devices/SerialDevice.h"

#include <QFileInfo>
#include <QSerialPort>
#include <QSettings>

namespace fl::devices {

namespace {

QSerialPort::Parity toQt(SerialPort::Parity p)
{
    switch (p) {
    case SerialPort::Parity::None: return QSerialPort::NoParity;
    case SerialPort::Parity::Even: return QSerialPort::EvenParity;
    case SerialPort::Parity::Odd: return QSerialPort::OddParity;
    case SerialPort::Parity::Mark: return QSerialPort::MarkParity;
    case SerialPort::Parity::Space: return QSerialPort::SpaceParity;
    }
    return QSerialPort::NoParity;
}

QSerialPort::StopBits toQt(SerialPort::StopBits s)
{
    // Linux has no 1.5 setting: the UART's "two stop bits" flag gives 1.5 with 5 data bits,
    // which is the only combination where 1.5 exists.
    return s == SerialPort::StopBits::One ? QSerialPort::OneStop : QSerialPort::TwoStop;
}

QSerialPort::FlowControl toQt(SerialPort::FlowControl f)
{
    switch (f) {
    case SerialPort::FlowControl::None: return QSerialPort::NoFlowControl;
    case SerialPort::FlowControl::Hardware: return QSerialPort::HardwareControl;
    case SerialPort::FlowControl::Software: return QSerialPort::SoftwareControl;
    }
    return QSerialPort::NoFlowControl;
}

} // namespace

QString stopBitsText(SerialPort::StopBits s)
{
    switch (s) {
    case SerialPort::StopBits::One: return QStringLiteral("1");
    case SerialPort::StopBits::OneAndHalf: return QStringLiteral("1.5");
    case SerialPort::StopBits::Two: return QStringLiteral("2");
    }
    return QStringLiteral("1");
}

QString parityText(SerialPort::Parity p)
{
    switch (p) {
    case SerialPort::Parity::None: return QStringLiteral("None");
    case SerialPort::Parity::Even: return QStringLiteral("Even");
    case SerialPort::Parity::Odd: return QStringLiteral("Odd");
    case SerialPort::Parity::Mark: return QStringLiteral("Mark");
    case SerialPort::Parity::Space: return QStringLiteral("Space");
    }
    return QStringLiteral("None");
}

QString flowControlText(SerialPort::FlowControl f)
{
    switch (f) {
    case SerialPort::FlowControl::None: return QStringLiteral("None");
    case SerialPort::FlowControl::Hardware: return QStringLiteral("Hardware");
    case SerialPort::FlowControl::Software: return QStringLiteral("Software");
    }
    return QStringLiteral("None");
}

SerialPort::SerialPort(QObject *parent) : QObject(parent), m_port(new QSerialPort(this))
{
    connect(m_port, &QSerialPort::readyRead, this, &SerialPort::deliver);
    connect(m_port, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError e) { onError(static_cast<int>(e)); });
}

SerialPort::~SerialPort()
{
    // m_port is a child object and still alive here, since QObject deletes children after this
    // destructor body has run.
    close();
}

void SerialPort::setDataBits(int bits)
{
    if (bits >= 5 && bits <= 8)
        m_dataBits = bits;
}

bool SerialPort::open()
{
    if (isOpen())
        return true;
    m_error.clear();
    QString why;
    const auto resolved = resolvePort(m_portName, &why);
    if (!resolved) {
        m_error = why;
        return false;
    }
    const QString path = resolved->path;
    // This check gives a clear reason before Qt touches the device. Its lock is released on
    // return, so it reserves nothing; the lock that lasts is taken after the open below.
    if (!serialDeviceAvailable(path, &why)) {
        m_error = QStringLiteral("%1 (%2): %3").arg(m_portName, path, why);
        return false;
    }
    m_port->setPortName(path);
    m_port->setBaudRate(m_baudRate);
    // The cast works because Qt's values for the data bits are the numbers 5 to 8 themselves, the
    // range setDataBits() lets through.
    m_port->setDataBits(static_cast<QSerialPort::DataBits>(m_dataBits));
    m_port->setParity(toQt(m_parity));
    m_port->setStopBits(toQt(m_stopBits));
    m_port->setFlowControl(toQt(m_flowControl));
    if (!m_port->open(QIODevice::ReadWrite)) {
        m_error = QStringLiteral("%1 (%2): %3").arg(m_portName, path, m_port->errorString());
        return false;
    }
    // Another program may have taken the device since the check, so the lock is taken again, now
    // on Qt's own descriptor. It lasts until that descriptor is closed.
    if (!lockSerialDescriptor(static_cast<int>(m_port->handle()))) {
        m_port->close();
        m_error = QStringLiteral("%1 (%2): locked by another open port").arg(m_portName, path);
        return false;
    }
    m_devicePath = path;
    qCDebug(lcDevices) << "serial port open" << m_portName << path;
    emit opened();
    return true;
}

void SerialPort::close()
{
    if (!m_port->isOpen())
        return;
    m_port->close();
    qCDebug(lcDevices) << "serial port closed" << m_portName << m_devicePath;
    // Cleared after the log line that uses it and before closed(), so listeners already see an
    // empty path.
    m_devicePath.clear();
    emit closed();
}

bool SerialPort::isOpen() const
{
    return m_port->isOpen();
}

void SerialPort::clearBuffers()
{
    if (m_port->isOpen()) {
        m_port->clear(QSerialPort::AllDirections);
        m_port->readAll();
    }
    // Emitted for a closed port too, so listeners can drop partial data left from before the
    // close.
    emit buffersCleared();
}

QByteArray SerialPort::filtered(QByteArray bytes) const
{
    if (m_discardNull)
        bytes.removeIf([](char c) { return c == '\0'; });
    return bytes;
}

QString SerialPort::readString(int maxLength)
{
    if (!m_port->isOpen() || maxLength <= 0)
        return {};
    // maxLength counts bytes before the filter: if 10 bytes are read and 3 are dropped as NUL, the
    // text has 7 characters. An empty result can therefore also mean that only NUL bytes were
    // read.
    return QString::fromLatin1(filtered(m_port->read(maxLength)));
}

qint64 SerialPort::write(const QByteArray &bytes)
{
    if (!m_port->isOpen())
        return -1;
    return m_port->write(bytes);
}

void SerialPort::deliver()
{
    // During a DirectRead the bytes stay in Qt's buffer for readString(). The check for an open
    // port matters for queued calls, which may run after a close.
    if (m_directReads > 0 || !m_port->isOpen())
        return;
    const QByteArray bytes = filtered(m_port->readAll());
    if (!bytes.isEmpty())
        emit dataReceived(bytes);
}

void SerialPort::onError(int error)
{
    const auto e = static_cast<QSerialPort::SerialPortError>(error);
    // Neither of these means a lost device: Qt uses NoError for a cleared error and TimeoutError
    // for a wait that ran out.
    if (e == QSerialPort::NoError || e == QSerialPort::TimeoutError)
        return;
    // A device that went away (unplugged, hung up) fails every read from then on: ResourceError
    // for most drivers, ReadError (end of file) for others such as pseudo-terminals.
    if ((e == QSerialPort::ResourceError || e == QSerialPort::ReadError) && m_port->isOpen()) {
        // The message is built before close(), which clears m_devicePath. Since close() emits
        // closed(), listeners hear that before deviceLost().
        const QString message = QStringLiteral("%1 (%2): %3").arg(m_portName, m_devicePath, m_port->errorString());
        m_error = message;
        qCWarning(lcDevices) << "serial device lost:" << message;
        close();
        emit deviceLost(message);
    }
}

QString SerialPort::settingsGroup() const
{
    return objectName().isEmpty() ? QStringLiteral("ComPort") : objectName();
}

bool SerialPort::storeSettings(const QString &iniFile) const
{
    QSettings s(iniFile, QSettings::IniFormat);
    s.beginGroup(settingsGroup());
    s.setValue(QStringLiteral("Port"), m_portName);
    s.setValue(QStringLiteral("BaudRate"), m_baudRate);
    s.setValue(QStringLiteral("DataBits"), m_dataBits);
    s.setValue(QStringLiteral("StopBits"), stopBitsText(m_stopBits));
    s.setValue(QStringLiteral("Parity"), parityText(m_parity));
    s.setValue(QStringLiteral("FlowControl"), flowControlText(m_flowControl));
    s.endGroup();
    // QSettings may delay writing, so the file is synced first; otherwise status() could miss a
    // write error.
    s.sync();
    return s.status() == QSettings::NoError;
}

bool SerialPort::loadSettings(const QString &iniFile)
{
    // QSettings reports no error for a file that does not exist, so a missing file has to be
    // caught here.
    if (!QFileInfo(iniFile).isFile())
        return false;
    QSettings s(iniFile, QSettings::IniFormat);
    if (s.status() != QSettings::NoError)
        return false;
    s.beginGroup(settingsGroup());
    const QString port = s.value(QStringLiteral("Port")).toString().trimmed();
    if (!port.isEmpty())
        m_portName = port;
    bool ok = false;
    // Read as text and then converted, so a missing or non-numeric entry clears ok and the current
    // value stays: 115200 is taken, the word fast is not.
    const int baud = s.value(QStringLiteral("BaudRate")).toString().toInt(&ok);
    if (ok && baud > 0)
        m_baudRate = baud;
    const int bits = s.value(QStringLiteral("DataBits")).toString().toInt(&ok);
    if (ok)
        setDataBits(bits);
    const QString stop = s.value(QStringLiteral("StopBits")).toString().trimmed();
    // Compares with the texts storeSettings() writes, so both directions follow stopBitsText(). A
    // text that matches none, such as 3, leaves the current value.
    for (auto v : {StopBits::One, StopBits::OneAndHalf, StopBits::Two})
        if (stop == stopBitsText(v))
            m_stopBits = v;
    const QString parity = s.value(QStringLiteral("Parity")).toString().trimmed();
    for (auto v : {Parity::None, Parity::Even, Parity::Odd, Parity::Mark, Parity::Space})
        if (parity.compare(parityText(v), Qt::CaseInsensitive) == 0)
            m_parity = v;
    const QString flow = s.value(QStringLiteral("FlowControl")).toString().trimmed();
    for (auto v : {FlowControl::None, FlowControl::Hardware, FlowControl::Software})
        if (flow.compare(flowControlText(v), Qt::CaseInsensitive) == 0)
            m_flowControl = v;
    s.endGroup();
    return true;
}

SerialPort::DirectRead::DirectRead(SerialPort &port) : m_port(&port)
{
    // A count and not a flag, so direct reads may overlap or nest.
    ++port.m_directReads;
}

SerialPort::DirectRead::~DirectRead()
{
    // The QPointer is null when the port was destroyed during the read.
    if (!m_port)
        return;
    // Leftover bytes are delivered when the last read ends. The call is queued, so they arrive
    // from the event loop and not inside this destructor, and deliver() checks the count again in
    // case a new DirectRead has begun.
    if (--m_port->m_directReads == 0 && m_port->m_port->bytesAvailable() > 0)
        QMetaObject::invokeMethod(m_port.data(), &SerialPort::deliver, Qt::QueuedConnection);
}

} // namespace fl::devices
