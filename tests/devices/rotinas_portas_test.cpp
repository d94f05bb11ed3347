/*
 * Drives the serial port routines through pseudo-terminals that play the scale or the reader. A
 * COM name is mapped to the slave end of a pty, a parameter record names that port, and the open
 * routine applies the record's settings to a SerialPort. Bytes sent from the other end travel
 * through the port into a PacketSplitter, whose packet signal the tests collect in a list.
 * Refusals show up as texts in the fixture's warnings list. The two tests at the end use no port
 * and cover character replacement and the private temporary folder.
 */
#include "RotinasFixture.h"

#include "platform/devices/ClientSocket.h"
#include "platform/devices/PacketSplitter.h"
#include "platform/devices/SerialPort.h"

#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <sys/stat.h>
#include <unistd.h>

using fl::devices::ClientSocket;
using fl::devices::PacketSplitter;
using fl::devices::SerialPort;
using fl::testing::PtyPair;
using fl::testing::waitUntil;

namespace {

// Baseline scale record, 9600 baud with 8 data bits and 1 stop bit. Parity and flow control keep
// the record's defaults, so a test that cares about them sets them itself.
TParametrizacaoPeriferico balancaSerial(const QString &porta)
{
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.PortaComunicacao = porta;
    p.BitsSegundos = 9600;
    p.BitsDados = 8;
    p.BitsParada = 1;
    p.balancaComunicacao = QStringLiteral("S");
    return p;
}

// The reader has its own fields in the same record, so the scale's port and speed stay unset here.
// The end text is CR LF and the start text is left alone; a test that wants a start text adds it.
TParametrizacaoPeriferico leitorSerial(const QString &porta)
{
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.TipoLeitor = QStringLiteral("S");
    p.PortaComunicacaoLeitor = porta;
    p.BitsSegundosLeitor = 9600;
    p.BitsDadosLeitor = 8;
    p.BitsParadaLeitor = 1;
    p.StringFimLeitor = QStringLiteral("\r\n");
    return p;
}

// Compared as a whole, so the carriage return between the two sentences has to match too.
const QString kDesconhecido = QStringLiteral("Dispositivo desconhecido.\rEntre em contato com o suporte técnico!");

} // namespace

using RotinasPortas = RotinasFixture;

TEST_F(RotinasPortas, ScalePortTakesTheRecordSettings)
{
    PtyPair pty;
    config.mapLink(QStringLiteral("COM3"), pty.slavePath());
    // The stop bits are a double because 1.5 is one of the accepted values.
    struct Case {
        int baud;
        int bits;
        double stop;
        TParidadePeriferico parity;
        TControleFluxo flow;
        int wantBaud;
        int wantBits;
        SerialPort::StopBits wantStop;
        SerialPort::Parity wantParity;
        SerialPort::FlowControl wantFlow;
    };
    // Stop values 0 and 2 both give two stop bits. In the last row each setting is decided by
    // itself: 12345 baud and 9 data bits are not taken, so 9600 and 8 remain, while the even
    // parity of the same record is still applied.
    const Case cases[] = {
        {19200, 7, 1.5, ppImpar, cfHardware, 19200, 7, SerialPort::StopBits::OneAndHalf, SerialPort::Parity::Odd,
         SerialPort::FlowControl::Hardware},
        {115200, 5, 0, ppMarca, cfSoftware, 115200, 5, SerialPort::StopBits::Two, SerialPort::Parity::Mark,
         SerialPort::FlowControl::Software},
        {256000, 8, 2, ppEspaco, cfNenhum, 256000, 8, SerialPort::StopBits::Two, SerialPort::Parity::Space,
         SerialPort::FlowControl::None},
        // not in the list: the port keeps what it had
        {12345, 9, 1, ppPar, cfNenhum, 9600, 8, SerialPort::StopBits::One, SerialPort::Parity::Even,
         SerialPort::FlowControl::None},
    };
    for (const Case &c : cases) {
        // A new port for each row matters: on a reused one, the last row would find 256000 from
        // the row before instead of 9600.
        SerialPort port; // 9600 8N1, as the screens set it up
        TParametrizacaoPeriferico p = balancaSerial(QStringLiteral("COM3"));
        p.BitsSegundos = c.baud;
        p.BitsDados = c.bits;
        p.BitsParada = c.stop;
        p.Paridade = c.parity;
        p.ControleFluxo = c.flow;
        EXPECT_TRUE(AbrePortaComunicacao(&port, p)) << c.baud;
        EXPECT_TRUE(port.isOpen());
        EXPECT_EQ(port.portName(), QStringLiteral("COM3"));
        EXPECT_EQ(port.baudRate(), c.wantBaud);
        EXPECT_EQ(port.dataBits(), c.wantBits);
        EXPECT_EQ(port.stopBits(), c.wantStop) << c.stop;
        EXPECT_EQ(port.parity(), c.wantParity);
        EXPECT_EQ(port.flowControl(), c.wantFlow);
        // The rows share one pty, and a port still held open would make the next open fail.
        FechaPortaComunicacao(&port);
        EXPECT_FALSE(port.isOpen());
    }
    // Values outside the list are skipped silently; the last row opens without a warning.
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(RotinasPortas, ScaleFramesArriveThroughTheSplitter)
{
    PtyPair pty;
    config.mapLink(QStringLiteral("COM2"), pty.slavePath());
    SerialPort port;
    PacketSplitter pacote;
    // How the station binds the scale's splitter: start and stop from the character codes,
    // packets with them.
    pacote.setPort(&port);
    // STX (2) opens a frame and CR (13) closes it. Because the strings are included, both
    // characters appear in the expected packets.
    pacote.setStartString(QString(QChar(2)));
    pacote.setStopString(QString(QChar(13)));
    pacote.setIncludeStrings(true);
    QStringList packets;
    QObject::connect(&pacote, &PacketSplitter::packet, [&](const QString &p) { packets << p; });

    // The splitter is bound and connected before the port opens, so no early byte can be missed.
    ASSERT_TRUE(AbrePortaComunicacao(&port, balancaSerial(QStringLiteral("COM2"))));
    // The leading 00 and CR come before the first STX and are dropped. The frame then starts here
    // with "40 0012" and ends in the next write with "34000000" and CR. The literals are cut after
    // \x02 because the hex escape would otherwise swallow the digits 40.
    pty.send("00\r\x02" "40 0012");
    pty.send("34000000\r\x02" "40 001235000000\r");
    // The second write ends one frame and holds the whole next one, so a single read may have to
    // yield two packets.
    ASSERT_TRUE(waitUntil([&] { return packets.size() == 2; }));
    EXPECT_EQ(packets.at(0), QStringLiteral("\x02" "40 001234000000\r"));
    EXPECT_EQ(packets.at(1), QStringLiteral("\x02" "40 001235000000\r"));
    FechaPortaComunicacao(&port);
}

TEST_F(RotinasPortas, MissingOrBusyScalePortWarns)
{
    // The name is known to the mapping but its target does not exist, which must be reported like
    // a port that is in use.
    config.map(QStringLiteral("COM9"), config.folder() + QStringLiteral("/nothing-here"));
    SerialPort port;
    EXPECT_FALSE(AbrePortaComunicacao(&port, balancaSerial(QStringLiteral("COM9"))));
    EXPECT_FALSE(port.isOpen());
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings.first(),
              QStringLiteral("Porta de Comunicação parametrizada \"COM9\" não existe ou está indisponível."));

    // Held by another component of this process.
    PtyPair pty;
    config.mapLink(QStringLiteral("COM4"), pty.slavePath());
    SerialPort holder;
    // The holder opens the port directly, without the routine, so it adds nothing to the warnings.
    holder.setPortName(QStringLiteral("COM4"));
    ASSERT_TRUE(holder.open());
    EXPECT_FALSE(AbrePortaComunicacao(&port, balancaSerial(QStringLiteral("COM4"))));
    EXPECT_EQ(warnings.last(),
              QStringLiteral("Porta de Comunicação parametrizada \"COM4\" não existe ou está indisponível."));

    // A value from the database that is not a port name never opens a file.
    EXPECT_FALSE(AbrePortaComunicacao(&port, balancaSerial(QStringLiteral("/ETC/PASSWD"))));
    // One warning for each of the three refusals: COM9, COM4 and the path.
    EXPECT_EQ(warnings.size(), 3);
}

TEST_F(RotinasPortas, WithoutParameterRowTheScaleIsNotOpenedButTheReaderUsesPortIni)
{
    PtyPair pty;
    config.mapLink(QStringLiteral("COM6"), pty.slavePath());
    {
        // The inner scope destroys the QSettings object, which writes the file to disk before the
        // routines read it.
        QSettings ini(portIni(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("ComPortBalanca/Port"), QStringLiteral("COM6"));
        ini.setValue(QStringLiteral("ComPortLeitor/Port"), QStringLiteral("COM6"));
        ini.setValue(QStringLiteral("ComPortLeitor/BaudRate"), 4800);
    }
    const TParametrizacaoPeriferico semLinha; // Parametrizado false

    SerialPort balanca;
    // The object name selects the section of PORT.INI, here the keys that begin with
    // ComPortBalanca.
    balanca.setObjectName(QStringLiteral("ComPortBalanca"));
    // False without a warning: a missing parameter row counts as "no scale here", not as an error
    // the user has to see.
    EXPECT_FALSE(AbrePortaComunicacao(&balanca, semLinha));
    EXPECT_FALSE(balanca.isOpen());
    EXPECT_EQ(balanca.portName(), QStringLiteral("COM6")); // settings loaded, port not opened
    EXPECT_TRUE(warnings.isEmpty());

    SerialPort leitor;
    leitor.setObjectName(QStringLiteral("ComPortLeitor"));
    PacketSplitter pacote;
    QStringList packets;
    QObject::connect(&pacote, &PacketSplitter::packet, [&](const QString &p) { packets << p; });
    // Both sections name COM6, so the reader can open it only because the scale's port was left
    // closed above.
    ASSERT_TRUE(AbrePortaLeitor(&leitor, pacote, semLinha));
    EXPECT_EQ(leitor.baudRate(), 4800);
    pty.send("7891234567895");
    ASSERT_TRUE(waitUntil([&] { return !packets.isEmpty(); }));
    EXPECT_EQ(packets.first(), QStringLiteral("7891234567895")); // no start or stop text: chunks
}

TEST_F(RotinasPortas, ReaderPacketsSplitAcrossWritesAndNoise)
{
    PtyPair pty;
    config.mapLink(QStringLiteral("COM5"), pty.slavePath());
    SerialPort leitor;
    PacketSplitter pacote;
    QStringList packets;
    // trimmed() takes off white space only. That the expected values have no "]" shows that the
    // splitter itself removes the start text.
    QObject::connect(&pacote, &PacketSplitter::packet, [&](const QString &p) { packets << p.trimmed(); });
    TParametrizacaoPeriferico p = leitorSerial(QStringLiteral("COM5"));
    p.StringInicioLeitor = QStringLiteral("]");
    p.BitsSegundosLeitor = 115200; // not a reader speed: the port keeps 9600
    ASSERT_TRUE(AbrePortaLeitor(&leitor, pacote, p));
    EXPECT_EQ(leitor.baudRate(), 9600);
    EXPECT_EQ(pacote.startString(), QStringLiteral("]"));
    EXPECT_EQ(pacote.stopString(), QStringLiteral("\r\n"));

    // Everything before the first "]" is noise and is dropped. The C packet is spread over this
    // write and the next, and its CR and LF arrive in different writes, so the splitter must
    // recognise an end text that is cut in two. The last write finishes P000045 and brings E000777
    // complete.
    pty.send("\x11\x13garbage]C0001");
    pty.send("23\r");
    pty.send("\n]P000");
    pty.send("045\r\n]E000777\r\n");
    ASSERT_TRUE(waitUntil([&] { return packets.size() == 3; }));
    EXPECT_EQ(packets, (QStringList{"C000123", "P000045", "E000777"}));
    // Replacing the letter by a space and trimming leaves the bare number: "C000123" becomes "
    // 000123", then "000123".
    EXPECT_EQ(SubstituiCaractere(packets.first(), QLatin1Char('C'), QLatin1Char(' ')).trimmed(),
              QStringLiteral("000123"));

    // The screens' pattern around a message: discard NULs, then clear and accept them again.
    leitor.setDiscardNull(true);
    // The length is given because the data contains a NUL, at which the one-argument constructor
    // would stop: 5 bytes up to and including the NUL, then 6 more. With the NUL discarded, "P00"
    // and "0046" join to P000046. The literal is cut after \0 so that the following zeros are not
    // read as part of the octal escape.
    pty.send(QByteArray("]P00\0" "0046\r\n", 11));
    ASSERT_TRUE(waitUntil([&] { return packets.size() == 4; }));
    EXPECT_EQ(packets.last(), QStringLiteral("P000046"));
    // Clearing comes first, so that nothing received while NULs were being discarded is left when
    // they are accepted again.
    leitor.clearBuffers();
    leitor.setDiscardNull(false);
    FechaPortaComunicacao(&leitor);
}

TEST_F(RotinasPortas, BusyReaderPortWarnsAndStaysClosed)
{
    PtyPair pty;
    config.mapLink(QStringLiteral("COM5"), pty.slavePath());
    SerialPort other;
    other.setPortName(QStringLiteral("COM5"));
    ASSERT_TRUE(other.open());
    SerialPort leitor;
    PacketSplitter pacote;
    EXPECT_FALSE(AbrePortaLeitor(&leitor, pacote, leitorSerial(QStringLiteral("COM5"))));
    EXPECT_FALSE(leitor.isOpen());
    ASSERT_EQ(warnings.size(), 1);
    // The reader's warning has its own wording, different from the one for the scale's port.
    EXPECT_EQ(warnings.first(), QStringLiteral("Leitor Serial parametrizado \"COM5\" não existe ou está indisponível."));
}

TEST_F(RotinasPortas, ClosingAConnectedPortSavesItsSettings)
{
    PtyPair pty;
    config.mapLink(QStringLiteral("COM8"), pty.slavePath());
    SerialPort port;
    // The name becomes the section under which the settings are saved.
    port.setObjectName(QStringLiteral("ComPort1"));

    FechaPortaComunicacao(&port); // not connected: nothing written
    EXPECT_FALSE(QFileInfo::exists(portIni()));

    TParametrizacaoPeriferico p = balancaSerial(QStringLiteral("COM8"));
    // Differs from the 9600 a new port starts with, so finding 4800 in the file proves that the
    // settings in use were saved.
    p.BitsSegundos = 4800;
    ASSERT_TRUE(AbrePortaComunicacao(&port, p));
    FechaPortaComunicacao(&port);
    EXPECT_FALSE(port.isOpen());
    ASSERT_TRUE(QFileInfo::exists(portIni()));
    QSettings ini(portIni(), QSettings::IniFormat);
    // The COM name is stored, not the device path it is mapped to, so the file can be loaded
    // through the mapping again.
    EXPECT_EQ(ini.value(QStringLiteral("ComPort1/Port")).toString(), QStringLiteral("COM8"));
    EXPECT_EQ(ini.value(QStringLiteral("ComPort1/BaudRate")).toInt(), 4800);

    // An explicit folder, with or without its trailing separator.
    fl::testing::ScopedTempFolder other;
    // Saving does not need an open port; this one was closed above and still holds its settings.
    GravaConfiguracaoPorta(&port, other.path(), QStringLiteral("OUTRO.INI"));
    EXPECT_TRUE(QFileInfo::exists(other.path() + QStringLiteral("/OUTRO.INI")));
    GravaConfiguracaoPorta(&port, QStringLiteral("/nonexistent-folder/x"), QStringLiteral("PORT.INI")); // swallowed
}

TEST_F(RotinasPortas, PortaSerialExiste)
{
    PtyPair pty;
    config.mapLink(QStringLiteral("COM12"), pty.slavePath());
    // Being mapped is not enough: the target has to exist as well.
    config.map(QStringLiteral("COM13"), config.folder() + QStringLiteral("/missing"));
    EXPECT_TRUE(PortaSerialExiste(QStringLiteral("COM12")));
    EXPECT_TRUE(PortaSerialExiste(QStringLiteral("com12")));
    EXPECT_FALSE(PortaSerialExiste(QStringLiteral("COM13")));
    EXPECT_FALSE(PortaSerialExiste(QString()));
    EXPECT_FALSE(PortaSerialExiste(QStringLiteral("/etc/passwd")));
    SerialPort port;
    port.setPortName(QStringLiteral("COM12"));
    ASSERT_TRUE(port.open());
    EXPECT_FALSE(PortaSerialExiste(QStringLiteral("COM12"))); // held by this process, even as root
    // Once released, the same name is reported as existing again, so the answer means "can be
    // opened now" and may change between two calls.
    port.close();
    EXPECT_TRUE(PortaSerialExiste(QStringLiteral("COM12")));
}

TEST_F(RotinasPortas, UnknownComponentsAreRefused)
{
    QObject qualquer;
    PacketSplitter pacote;
    ClientSocket socket;
    // The component's type decides: a plain QObject and a null pointer are refused by the scale
    // routine, and a socket by the reader routine, which works with serial ports.
    EXPECT_FALSE(AbrePortaComunicacao(&qualquer, balancaSerial(QStringLiteral("COM1"))));
    EXPECT_FALSE(AbrePortaComunicacao(nullptr, balancaSerial(QStringLiteral("COM1"))));
    EXPECT_FALSE(AbrePortaLeitor(&socket, pacote, leitorSerial(QStringLiteral("COM1"))));
    EXPECT_EQ(warnings, (QStringList{kDesconhecido, kDesconhecido, kDesconhecido}));
    // Closing accepts the same unknown objects and a null pointer without effect; the check is
    // that these calls return.
    FechaPortaComunicacao(&qualquer);
    FechaPortaComunicacao(nullptr);
}

TEST(RotinasTexto, SubstituiCaractereAndPastaTemporaria)
{
    // Each occurrence is replaced and the length stays the same, so positions in the text do not
    // shift.
    EXPECT_EQ(SubstituiCaractere(QStringLiteral("C0012C"), QLatin1Char('C'), QLatin1Char(' ')), QStringLiteral(" 0012 "));
    EXPECT_EQ(SubstituiCaractere(QString(), QLatin1Char('C'), QLatin1Char(' ')), QString());
    EXPECT_EQ(SubstituiCaractere(QStringLiteral("E12"), QLatin1Char('C'), QLatin1Char(' ')), QStringLiteral("E12"));

    fl::testing::ScopedTempFolder tmp;
    const QString a = PastaTemporaria();
    // The effective user id keeps the accounts of one machine apart, and the trailing slash lets a
    // file name be appended directly.
    EXPECT_EQ(a, tmp.path() + QStringLiteral("/floorline-%1/QUINTARA/").arg(geteuid()));
    ASSERT_TRUE(QFileInfo(a).isDir());
    // Masks the read and write bits of the group and of others; none of them may be set.
    EXPECT_EQ(QFileInfo(a).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
              QFile::Permissions());
    EXPECT_EQ(PastaTemporaria(), a);
}

// The workstation folder holds PORT.INI: a folder another account made in the shared temporary
// folder (in advance, or by using the library first) is never used, and ours is private.
TEST(RotinasTexto, PastaTemporariaNeverUsesAFolderOfAnotherAccount)
{
    fl::testing::ScopedTempFolder tmp;
    QTemporaryDir cache;
    // Kept so that the ways out of this test can put the variable back for the tests that follow
    // in the same process.
    const QByteArray cacheAnterior = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    const QString propria = tmp.path() + QStringLiteral("/floorline-%1").arg(geteuid());
    // lstat reports on a link itself rather than on its target, so a planted link cannot pass for
    // a folder of ours.
    auto dono = [](const QString &pasta) {
        struct stat st {};
        return ::lstat(QFile::encodeName(pasta).constData(), &st) == 0 ? st.st_uid : static_cast<uid_t>(-1);
    };
    // A failed lstat yields 07777, which can't be mistaken for the expected 0700.
    auto modo = [](const QString &pasta) {
        struct stat st {};
        return ::lstat(QFile::encodeName(pasta).constData(), &st) == 0 ? (st.st_mode & 07777) : 07777u;
    };

    // Made by someone else, with our name on it.
    ASSERT_EQ(::mkdir(QFile::encodeName(propria).constData(), 0777), 0);
    ::chmod(QFile::encodeName(propria).constData(), 0777);
    // Only root can give a folder away. GTEST_SKIP leaves the function, so the variable is
    // restored before it.
    if (::chown(QFile::encodeName(propria).constData(), 4242, 4242) != 0) {
        qputenv("XDG_CACHE_HOME", cacheAnterior);
        GTEST_SKIP() << "changing a folder's owner needs root";
    }
    // With the usual name taken by account 4242, the routine falls back to a folder under the
    // cache directory, owned by us and with mode 0700.
    const QString usada = PastaTemporaria();
    EXPECT_FALSE(usada.startsWith(propria)) << usada.toStdString();
    EXPECT_EQ(dono(usada), geteuid()) << usada.toStdString();
    EXPECT_EQ(modo(usada), 0700u) << usada.toStdString();
    EXPECT_TRUE(usada.startsWith(cache.path())) << usada.toStdString();

    // Ours but open to everyone: made private before it is used.
    ASSERT_EQ(::chown(QFile::encodeName(propria).constData(), geteuid(), getegid()), 0);
    // The folder left at mode 0777 is ours again, so it is used instead of the fallback.
    EXPECT_EQ(PastaTemporaria(), propria + QStringLiteral("/QUINTARA/"));
    EXPECT_EQ(modo(propria), 0700u);

    // A link planted under our name is not followed.
    ASSERT_TRUE(QDir(propria).removeRecursively());
    // The link points to a folder we own, so checking the owner of the target would accept it; the
    // link itself has to be noticed.
    ASSERT_EQ(::symlink(QFile::encodeName(cache.path()).constData(), QFile::encodeName(propria).constData()), 0);
    EXPECT_FALSE(PastaTemporaria().startsWith(propria));
    qputenv("XDG_CACHE_HOME", cacheAnterior);
}
