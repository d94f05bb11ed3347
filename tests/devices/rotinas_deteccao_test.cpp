// Finding the scale's serial port over a set of pty links, with the port stored in the plant
// database through its procedure.
#include "PlantDb.h"
#include "RotinasFixture.h"

#include "platform/devices/PacketSplitter.h"
#include "platform/devices/SerialPort.h"

#include <QTimer>
#include <map>
#include <memory>

using fl::devices::SerialPort;
using fl::testing::PtyPair;

namespace {

// Runs the search for the scale's serial port against pty pairs that stand in for COM ports, with
// a plant database holding one workstation and one scale item. A typical test attaches silent or
// streaming devices, loads the configuration, tries the configured port with AbrePortaComunicacao
// and then lets DetectaPortaBalanca probe. The outcome shows in three places: the state of the
// SerialPort, the collected warnings and the PORTA column of item 7. Two tests call the probing
// and storing routines directly.
const QString kNaoLocalizada = QStringLiteral(
    "Atenção! Balança não localizada! Verifique se a Balança está ligada e conectada na Estação de Trabalho!!");

// Keeps the names COM1 to COM20 inside the test folder, so a scan over them cannot reach a real
// port of the machine running the tests.
class DetectaPorta : public RotinasFixture {
protected:
    void SetUp() override
    {
        RotinasFixture::SetUp();
        db = std::make_unique<PlantDb>();
        // COM1..COM20 point into this test's folder; only some of them have a device behind.
        for (int n = 1; n <= 20; ++n)
            config.map(QStringLiteral("COM%1").arg(n), config.folder() + QStringLiteral("/absent%1").arg(n));
        db->exec(QStringLiteral(
            "INSERT INTO TARVO_PCP.PARAMETRO_BALANCA (ID_PARAMETRO_BALANCA, CODIGO_EMPRESA, ESTACAO, PORTA, "
            "BITS_SEGUNDOS, BITS_DADOS, BITS_PARADA, TIPO_LEITOR, PORTA_LEITOR, UTILIZA_LEITOR_PH, PORTA_LEITOR_PH) "
            "VALUES (1, 1, 'SAIDA01', 'COM1', 9600, 8, 1, 'S', 'COM4', 1, 'COM5')"));
        // PORTA is NULL here, so the loader falls back to the workstation's COM1. COM4 belongs to
        // a serial reader (TIPO_LEITOR 'S') and COM5 to a pH meter in use (UTILIZA_LEITOR_PH 1),
        // and the scan has to pass over both.
        db->exec(QStringLiteral(
            "INSERT INTO TARVO_PCP.PARAMETRO_BALANCA_ITEM (ID_PARAMETRO_BALANCA_ITEM, ID_PARAMETRO_BALANCA, "
            "PADRAO, COMUNICACAO, PORTA, DETECTAR_PORTA_SERIAL) VALUES (7, 1, 1, 'S', NULL, 1)"));
        connect();
    }

    // A device on COMn; `talks` makes it send a frame every few milliseconds.
    void device(int n, bool talks)
    {
        auto pty = std::make_unique<PtyPair>();
        ASSERT_TRUE(pty->ok());
        config.mapLink(QStringLiteral("COM%1").arg(n), pty->slavePath());
        // The raw pointer stays valid when ownership moves into devices below. Use a number once
        // per test: a second device on it would destroy the PtyPair that talkers may still point
        // to.
        if (talks)
            talkers.push_back(pty.get());
        devices[n] = std::move(pty);
    }

    void connect()
    {
        // Ticks arrive only while Qt events are being processed. The lambda reads talkers at each
        // tick, so devices added after SetUp are served too.
        QObject::connect(&clock, &QTimer::timeout, [this] {
            // The literal is split after \x02 because a hex escape takes in the hex digits that
            // follow it, and the "40" would become part of it.
            for (PtyPair *p : talkers)
                p->send("\x02" "40 001234000000\r");
        });
        clock.start(3);
    }

    // A NULL column reads as the text "<null>", which the tests expect when nothing was recorded.
    QString storedPort() { return db->scalar(QStringLiteral("SELECT PORTA FROM TARVO_PCP.PARAMETRO_BALANCA_ITEM WHERE ID_PARAMETRO_BALANCA_ITEM = 7")); }

    std::unique_ptr<PlantDb> db;
    std::map<int, std::unique_ptr<PtyPair>> devices;
    std::vector<PtyPair *> talkers;
    // Declared last, so it is destroyed first and no tick can reach talkers or devices after they
    // are gone.
    QTimer clock;
};

} // namespace

// COM4 and COM5 stream as well and come before COM7, so ending on COM7 shows that both were passed
// over, and that the scan stops at the first answer, before COM9.
TEST_F(DetectaPorta, FindsTheAnsweringPortSkipsReaderAndPhMeterAndStoresIt)
{
    device(2, false); // something silent
    device(4, true);  // the barcode reader's port: streaming, but not the scale
    device(5, true);  // the pH meter's port
    device(7, true);  // the scale
    device(9, true);  // another device after the scale: never reached

    const TParametrizacaoPeriferico p = CarregaParametroBalanca(1, QStringLiteral("SAIDA01"));
    ASSERT_EQ(p.detectar_porta_serial, 1);
    ASSERT_EQ(p.PortaComunicacao, QStringLiteral("COM1"));

    SerialPort porta;
    fl::devices::PacketSplitter pacote;
    pacote.setPort(&porta);
    pacote.setStartString(QString(QChar(2)));
    pacote.setStopString(QString(QChar(13)));
    QStringList packets;
    QObject::connect(&pacote, &fl::devices::PacketSplitter::packet, [&](const QString &s) { packets << s; });

    EXPECT_FALSE(AbrePortaComunicacao(&porta, p)); // COM1 has nothing behind it
    DetectaPortaBalanca(p, &porta);

    EXPECT_TRUE(porta.isOpen());
    EXPECT_EQ(porta.portName(), QStringLiteral("COM7"));
    EXPECT_EQ(storedPort(), QStringLiteral("COM7"));
    // The single warning comes from the failed open of COM1; a successful search adds none.
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Porta de Comunicação parametrizada \"COM1\" não existe ou está "
                                                   "indisponível.")});
    // On the next load the item's stored port wins over the workstation's COM1.
    EXPECT_EQ(CarregaParametroBalanca(1, QStringLiteral("SAIDA01")).PortaComunicacao, QStringLiteral("COM7"));

    // The port stays open for the scale's packets, which the probe did not divert.
    ASSERT_TRUE(fl::testing::waitUntil([&] { return !packets.isEmpty(); }));
    // STX and CR are the start and stop strings set above and are cut off the packet.
    EXPECT_EQ(packets.first(), QStringLiteral("40 001234000000"));
}

// COM3 streams too and would be met first in a scan from COM1, so staying on COM7 shows that the
// configured port is tried first.
TEST_F(DetectaPorta, AnsweringOnTheConfiguredPortRecordsNothing)
{
    db->exec(QStringLiteral("UPDATE TARVO_PCP.PARAMETRO_BALANCA_ITEM SET PORTA = 'com7' WHERE ID_PARAMETRO_BALANCA_ITEM = 7"));
    device(3, true);
    device(7, true);
    const TParametrizacaoPeriferico p = CarregaParametroBalanca(1, QStringLiteral("SAIDA01"));
    ASSERT_EQ(p.PortaComunicacao, QStringLiteral("COM7"));
    SerialPort porta;
    ASSERT_TRUE(AbrePortaComunicacao(&porta, p));
    DetectaPortaBalanca(p, &porta);
    EXPECT_TRUE(porta.isOpen());
    EXPECT_EQ(porta.portName(), QStringLiteral("COM7"));
    EXPECT_EQ(storedPort(), QStringLiteral("com7")); // untouched: the procedure would upper-case it
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(DetectaPorta, NoScaleAnsweringWarnsAndRecordsNothing)
{
    device(2, false);
    device(4, true); // only the reader talks
    const TParametrizacaoPeriferico p = CarregaParametroBalanca(1, QStringLiteral("SAIDA01"));
    SerialPort porta;
    AbrePortaComunicacao(&porta, p);
    // Drops the warning about COM1, so only the search's own message is compared.
    warnings.clear();
    DetectaPortaBalanca(p, &porta);
    EXPECT_EQ(warnings, QStringList{kNaoLocalizada});
    EXPECT_EQ(storedPort(), QStringLiteral("<null>"));
}

TEST_F(DetectaPorta, DetectionOffLeavesThePortAlone)
{
    device(7, true);
    TParametrizacaoPeriferico p = CarregaParametroBalanca(1, QStringLiteral("SAIDA01"));
    // Switched off only in the loaded record; the database row still says 1, so the function has
    // to go by its argument. COM7 is streaming and would be found if a scan took place.
    p.detectar_porta_serial = 0;
    SerialPort porta;
    porta.setPortName(QStringLiteral("COM1"));
    DetectaPortaBalanca(p, &porta);
    EXPECT_FALSE(porta.isOpen());
    EXPECT_EQ(porta.portName(), QStringLiteral("COM1"));
    EXPECT_EQ(storedPort(), QStringLiteral("<null>"));
    DetectaPortaBalanca(p, nullptr);
}

TEST_F(DetectaPorta, LePortaSerialReturnsTheFirstDataOrNothing)
{
    device(2, false);
    device(7, true);
    SerialPort porta;
    EXPECT_TRUE(LePortaSerial(&porta, QStringLiteral("COM7")).contains(QStringLiteral("001234")));
    EXPECT_TRUE(porta.isOpen());
    // Silent and absent ports both give an empty text, so a caller cannot tell them apart by the
    // result.
    EXPECT_EQ(LePortaSerial(&porta, QStringLiteral("COM2")), QString()); // silent
    EXPECT_EQ(LePortaSerial(&porta, QStringLiteral("COM3")), QString()); // nothing there
    EXPECT_FALSE(porta.isOpen());
    EXPECT_EQ(LePortaSerial(nullptr, QStringLiteral("COM7")), QString());
}

TEST_F(DetectaPorta, StoringAPortForAnItemTheDatabaseRefusesPropagates)
{
    TParametrizacaoPeriferico p;
    p.id_parametro_balanca_item = 4242.0;
    EXPECT_THROW(GravaPortaSerialBalanca(p, QStringLiteral("COM3")), fl::db::DbError);
    // The id is still the unknown 4242, so the lack of an exception shows that a blank port
    // returns before the database is asked.
    GravaPortaSerialBalanca(p, QStringLiteral("  ")); // blank: nothing to store, no error
    p.id_parametro_balanca_item = 7.0;
    GravaPortaSerialBalanca(p, QStringLiteral("COM12"));
    EXPECT_EQ(storedPort(), QStringLiteral("COM12"));
}

// TIPO_LEITOR_2 decides whether COM6 is reserved: with 'T' the scan may use it, with 'S' it is
// skipped, although ATIVA_LEITOR_2 is 1 both times.
TEST_F(DetectaPorta, SkipsTheClassificationEquipmentAndOnlyASerialSecondReader)
{
    // The classification equipment streams on COM3; a keyboard second reader still names COM6,
    // where the scale really is.
    db->exec(QStringLiteral("UPDATE TARVO_PCP.PARAMETRO_BALANCA SET EQUIP_CLAS_PORTA = 'com3', ATIVA_LEITOR_2 = 1, "
                            "TIPO_LEITOR_2 = 'T', PORTA_LEITOR_2 = 'COM6' WHERE ID_PARAMETRO_BALANCA = 1"));
    device(3, true);
    device(6, true);
    TParametrizacaoPeriferico p = CarregaParametroBalanca(1, QStringLiteral("SAIDA01"));
    ASSERT_EQ(p.EquipClasPortaComunicacao, QStringLiteral("COM3"));
    SerialPort porta;
    AbrePortaComunicacao(&porta, p);
    DetectaPortaBalanca(p, &porta);
    EXPECT_EQ(porta.portName(), QStringLiteral("COM6"));
    EXPECT_EQ(storedPort(), QStringLiteral("COM6"));

    // A serial second reader on COM6 is skipped: nothing else answers.
    db->exec(QStringLiteral("UPDATE TARVO_PCP.PARAMETRO_BALANCA_ITEM SET PORTA = NULL WHERE ID_PARAMETRO_BALANCA_ITEM = 7"));
    // The first search stored COM6 in the item. Without the reset to NULL above, COM6 would now be
    // the configured port instead of COM1.
    db->exec(QStringLiteral("UPDATE TARVO_PCP.PARAMETRO_BALANCA SET TIPO_LEITOR_2 = 'S' WHERE ID_PARAMETRO_BALANCA = 1"));
    p = CarregaParametroBalanca(1, QStringLiteral("SAIDA01"));
    SerialPort outra;
    AbrePortaComunicacao(&outra, p);
    warnings.clear();
    DetectaPortaBalanca(p, &outra);
    EXPECT_EQ(warnings, QStringList{kNaoLocalizada});
    EXPECT_EQ(storedPort(), QStringLiteral("<null>"));
}
