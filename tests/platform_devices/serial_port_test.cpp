/*
 * Runs a serial port against a pseudo-terminal pair, so that real device behaviour is checked
 * without hardware. Bytes sent into one end of the pair arrive at the port on the other, pass to
 * the splitter attached to it, and come out as packets cut at CR LF, which the fixture collects in
 * a list. Port names such as COM3 reach a device through a mapping that must exist before the port
 * is opened. Further tests cover the lock on an open device, the refusal of names without a
 * device, and port settings kept in an INI file.
 */
#include "platform/devices/PacketSplitter.h"
#include "platform/devices/SerialDevice.h"
#include "platform/devices/SerialPort.h"
#include "platform_devices/DeviceTestSupport.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QSerialPort>
#include <QSettings>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>

using fl::devices::PacketSplitter;
using fl::devices::SerialPort;
using fl::testing::PtyPair;
using fl::testing::ScopedPortConfig;
using fl::testing::waitUntil;

namespace {

// Members are destroyed in reverse order of declaration, so the splitter goes before the port it
// points to, and the port before the mapping and the terminal pair. Keep that order when adding
// members.
class SerialPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs without
        // a terminal pair.
        ASSERT_TRUE(pty.ok());
        // COM3 is mapped through a link and not straight to the device path; the hang-up test
        // relies on that link going dead.
        config.mapLink(QStringLiteral("COM3"), pty.slavePath());
        port.setPortName(QStringLiteral("COM3"));
        splitter.setPort(&port);
        splitter.setStopString(QStringLiteral("\r\n"));
        QObject::connect(&splitter, &PacketSplitter::packet, [this](const QString &p) { packets << p; });
    }

    PtyPair pty;
    ScopedPortConfig config;
    SerialPort port;
    PacketSplitter splitter;
    QStringList packets;
};

} // namespace

TEST_F(SerialPortTest, ReaderPacketsArriveWhateverTheWrites)
{
    ASSERT_TRUE(port.open()) << port.errorString().toStdString();
    EXPECT_TRUE(port.isOpen());

    // Five bytes without a terminator must stay buffered. Waiting for a count of exactly 5 proves
    // they were read before the rest is sent, so the packet really is assembled from separate
    // reads.
    pty.send("P0001");
    ASSERT_TRUE(waitUntil([&] { return splitter.bufferedBytes() == 5; }));
    // The terminator itself is split over two writes: a CR alone must not end the packet, and the
    // LF that follows must still be matched with it. The result is P0001 + 23 without the CR LF.
    pty.send("23\r");
    pty.send("\n");
    ASSERT_TRUE(waitUntil([&] { return packets.size() == 1; }));
    EXPECT_EQ(packets.last(), QStringLiteral("P000123"));

    pty.send("C000045\r\nE000678\r\n"); // two packets in one write
    ASSERT_TRUE(waitUntil([&] { return packets.size() == 3; }));
    EXPECT_EQ(packets.mid(1), (QStringList{"C000045", "E000678"}));

    // Noise and a NUL: with the discard-null switch on, the NUL never reaches the packet.
    port.setDiscardNull(true);
    // The explicit length of 6 counts 7, 8, NUL, 9, CR and LF; without it the byte array would end
    // at the NUL. The expected packet is then 789.
    pty.send(QByteArray("78\0" "9\r\n", 6));
    ASSERT_TRUE(waitUntil([&] { return packets.size() == 4; }));
    EXPECT_EQ(packets.last(), QStringLiteral("789"));
    port.setDiscardNull(false);
    // The switch takes effect on the open port, without reopening it. These 5 bytes leave a packet
    // of three characters, 7, NUL and 8, so the expected string needs its length given too.
    pty.send(QByteArray("7\0" "8\r\n", 5));
    ASSERT_TRUE(waitUntil([&] { return packets.size() == 5; }));
    EXPECT_EQ(packets.last(), QString::fromLatin1("7\0" "8", 3));
}

TEST_F(SerialPortTest, ClearBuffersDropsWhatWasNotYetAPacket)
{
    ASSERT_TRUE(port.open());
    pty.send("half-a-barc");
    ASSERT_TRUE(waitUntil([&] { return splitter.bufferedBytes() > 0; }));
    // The unfinished packet sits in the splitter, not in the port, yet clearing the port's buffers
    // must empty it as well.
    port.clearBuffers();
    EXPECT_EQ(splitter.bufferedBytes(), 0);
    // Had the earlier bytes survived, the first packet would be half-a-barcode; after the clear it
    // is just the tail, ode.
    pty.send("ode\r\nP1\r\n");
    ASSERT_TRUE(waitUntil([&] { return packets.size() == 2; }));
    EXPECT_EQ(packets, (QStringList{"ode", "P1"}));
}

TEST_F(SerialPortTest, WritesReachTheDevice)
{
    ASSERT_TRUE(port.open());
    EXPECT_EQ(port.write("\x05"), 1);
    // QSerialPort buffers what is written and sends it from the event loop. No loop is running
    // here, so the wait does the sending.
    ASSERT_TRUE(port.qtPort()->waitForBytesWritten(1000));
    EXPECT_EQ(pty.receive(1000), QByteArray("\x05"));
}

TEST_F(SerialPortTest, DeviceThatDisappearsClosesThePort)
{
    ASSERT_TRUE(port.open());
    // The spy has to be connected before the hang-up, or the signal could be missed.
    QSignalSpy lost(&port, &SerialPort::deviceLost);
    pty.hangUp();
    ASSERT_TRUE(waitUntil([&] { return !lost.isEmpty(); }));
    // Nobody called close(): losing the device closes the port by itself.
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(port.open()); // the link now points nowhere
}

// On Linux a terminal's exclusive mode does not hold back root, whereas a file lock on the device
// is seen by every process that asks for it. The checks below therefore look at the device from
// this process and from another one.
TEST_F(SerialPortTest, OpenDeviceIsUnavailableToOthersEvenForRoot)
{
    const QString path = pty.slavePath();
    // The probe must leave nothing held, since the open right after it has to succeed.
    EXPECT_TRUE(fl::devices::serialDeviceAvailable(path));
    ASSERT_TRUE(port.open());
    QString why;
    EXPECT_FALSE(fl::devices::serialDeviceAvailable(path, &why));
    EXPECT_FALSE(why.isEmpty());

    // A second port of this process, by another name of the same device.
    config.map(QStringLiteral("COM4"), path);
    SerialPort other;
    other.setPortName(QStringLiteral("COM4"));
    // The refusal depends on the device and not on the name: COM3 and COM4 lead to the same path.
    EXPECT_FALSE(other.open());
    EXPECT_FALSE(other.isOpen());

    // Another process sees it busy as well (it tries a non-blocking exclusive lock).
    QProcess flock;
    flock.start(QStringLiteral("flock"), {QStringLiteral("-n"), QStringLiteral("-x"), path, QStringLiteral("true")});
    // The exit code means something only once the process has finished. With -n, flock gives up at
    // once with a non-zero code when the lock is taken.
    ASSERT_TRUE(flock.waitForFinished(5000));
    EXPECT_NE(flock.exitCode(), 0);

    port.close();
    EXPECT_TRUE(fl::devices::serialDeviceAvailable(path));
    // The earlier refusal leaves the second port usable: the same object opens once the first has
    // let go.
    EXPECT_TRUE(other.open());
}

TEST_F(SerialPortTest, PortHeldByAnotherProcessCannotBeOpened)
{
    // flock(1) holds the device's lock in a process of its own while we try.
    QProcess holder;
    // With --no-fork, flock turns into the sleep command instead of starting it as a child. The
    // lock then belongs to the very process that kill() ends; a surviving child would keep it.
    holder.start(QStringLiteral("flock"), {QStringLiteral("--no-fork"), QStringLiteral("-x"), pty.slavePath(), QStringLiteral("sleep"), QStringLiteral("30")});
    ASSERT_TRUE(holder.waitForStarted(5000));
    // A started process has not necessarily taken the lock yet, so poll until the device shows as
    // busy.
    ASSERT_TRUE(waitUntil([&] { return !fl::devices::serialDeviceAvailable(pty.slavePath()); }));
    EXPECT_FALSE(port.open());
    holder.kill();
    // The lock goes away when the process ends, so wait for that before opening.
    holder.waitForFinished(5000);
    EXPECT_TRUE(port.open());
}

TEST_F(SerialPortTest, NamesThatMapNowhereAreRefusedWithoutCreatingFiles)
{
    QTemporaryDir cwdDir;
    const QString before = QDir::currentPath();
    // An open that creates missing files would leave relative names in the current directory, so
    // move to an empty one where such a file would show up.
    QDir::setCurrent(cwdDir.path());
    config.map(QStringLiteral("COM9"), cwdDir.filePath(QStringLiteral("ghost"))); // configured, missing
    // In turn: an empty name, an unmapped port, a plain file name, an existing file that is no
    // serial device, a path leading upwards, and a mapped name whose target is missing.
    for (const char *name : {"", "COM21", "PORT.INI", "/etc/passwd", "../x", "COM9"}) {
        SerialPort p;
        p.setPortName(QString::fromLatin1(name));
        EXPECT_FALSE(p.open()) << name;
        EXPECT_FALSE(p.errorString().isEmpty()) << name;
    }
    EXPECT_TRUE(QDir(cwdDir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    // The checks above are non-fatal, so the working directory is restored even when one of them
    // fails.
    QDir::setCurrent(before);
}

TEST(SerialPortSettings, IniRoundTripAndTolerantLoad)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("PORT.INI"));
    SerialPort a;
    // The object name selects the group in the INI file, so it must be set before storing, and be
    // the same on the object that loads.
    a.setObjectName(QStringLiteral("ComPortLeitor"));
    a.setPortName(QStringLiteral("COM7"));
    a.setBaudRate(19200);
    a.setDataBits(7);
    a.setStopBits(SerialPort::StopBits::OneAndHalf);
    a.setParity(SerialPort::Parity::Mark);
    a.setFlowControl(SerialPort::FlowControl::Software);
    ASSERT_TRUE(a.storeSettings(ini));

    SerialPort b;
    b.setObjectName(QStringLiteral("ComPortLeitor"));
    ASSERT_TRUE(b.loadSettings(ini));
    EXPECT_EQ(b.portName(), QStringLiteral("COM7"));
    EXPECT_EQ(b.baudRate(), 19200);
    EXPECT_EQ(b.dataBits(), 7);
    EXPECT_EQ(b.stopBits(), SerialPort::StopBits::OneAndHalf);
    EXPECT_EQ(b.parity(), SerialPort::Parity::Mark);
    EXPECT_EQ(b.flowControl(), SerialPort::FlowControl::Software);

    // Another component's group is its own; unreadable values keep the current settings.
    {
        // The inner block destroys the QSettings object, which writes its values to the file
        // before the next port reads it.
        QSettings s(ini, QSettings::IniFormat);
        s.setValue(QStringLiteral("ComPortBalanca/Port"), QStringLiteral("COM2"));
        s.setValue(QStringLiteral("ComPortBalanca/DataBits"), QStringLiteral("9"));
        s.setValue(QStringLiteral("ComPortBalanca/Parity"), QStringLiteral("Purple"));
    }
    SerialPort c;
    c.setObjectName(QStringLiteral("ComPortBalanca"));
    // Loading succeeds despite the bad values: 9 data bits and Purple are passed over, leaving 8
    // and None, and the absent baud rate stays at 9600. A file that does not exist gives false
    // instead.
    ASSERT_TRUE(c.loadSettings(ini));
    EXPECT_EQ(c.portName(), QStringLiteral("COM2"));
    EXPECT_EQ(c.baudRate(), 9600);
    EXPECT_EQ(c.dataBits(), 8);
    EXPECT_EQ(c.parity(), SerialPort::Parity::None);

    SerialPort d;
    EXPECT_FALSE(d.loadSettings(dir.filePath(QStringLiteral("missing.ini"))));
}
