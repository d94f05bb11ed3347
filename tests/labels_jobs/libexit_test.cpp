// LibExit with a label job stuck on a printer that never reads: it returns within its bound,
// the job ends by itself later, nothing crashes. And the pallet screen's starter runs real jobs.

#include "labels_jobs/JobPlant.h"
#include "labels_jobs/Sinks.h"

#include "host/Library.h"
#include "labels/jobs/JobRegistry.h"
#include "labels/jobs/TGeraEtiquetaTesteira.h"
#include "pallet/TelasPallet.h"
#include "platform/devices/PrinterTransport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

using namespace fl::labels;

namespace {

class LibExit : public JobPlantTest {
protected:
    void SetUp() override
    {
        m_attachDataBase = false; // the library's data module attaches the host's connection
        JobPlantTest::SetUp();
        m_timeouts = fl::devices::networkTimeouts();
    }
    void TearDown() override
    {
        fl::devices::setNetworkTimeouts(m_timeouts);
        jobs::setShutdownTimeoutMs(5000);
        if (fl::host::Library::instance())
            fl::host::Library::unload();
        JobPlantTest::TearDown();
    }
    fl::devices::NetworkTimeouts m_timeouts;
};

} // namespace

TEST_F(LibExit, ReturnsWithinItsBoundWhileAJobWaitsOnAPrinter)
{
    TcpSink sink(/*neverRead=*/true);
    addLayoutZPL(30, 8 * 1024 * 1024); // far more than the socket buffers hold
    fl::devices::setNetworkTimeouts({5000, 600000});
    fl::host::Library &lib = fl::host::Library::load();
    lib.dbSync(m_host);

    TEtiqueta e = etiquetaCaixa(sink.port());
    e.idLayoutImpressao = 30;
    LabelJobHandle h = TGeraEtiquetaTesteira::CriarEtq(e);
    // The job is in its write once the printer accepted its connection.
    while (sink.accepted() == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(h.processoTerminado());

    jobs::setShutdownTimeoutMs(300);
    QElapsedTimer t;
    t.start();
    fl::host::Library::unload();
    EXPECT_LT(t.elapsed(), 60000); // bounded: far below the printer's write timeout
    EXPECT_EQ(fl::host::Library::instance(), nullptr);
    EXPECT_FALSE(h.processoTerminado()); // still waiting on the printer

    // The printer drops the connection: the job ends by itself, without its screen.
    sink.resetConnections();
    EXPECT_TRUE(h.wait(60000));
    EXPECT_EQ(jobs::running(), 0);
}

TEST_F(LibExit, PalletLabelRequestsStartRealJobs)
{
    TcpSink sink;
    fl::pallet::setLabelJobStarter({}); // the library installs its own
    fl::host::Library &lib = fl::host::Library::load();
    lib.dbSync(m_host);
    ASSERT_TRUE(fl::pallet::hasLabelJobStarter());
    fl::pallet::startLabelJob({sink.port(), 10, 1, 55, QStringLiteral("ISENTO")});
    ASSERT_TRUE(sink.waitFor(1));
    EXPECT_TRUE(sink.labels().first().contains("^FDISENTO^FS"));
    fl::host::Library::unload(); // waits for the job
    EXPECT_EQ(jobs::running(), 0);
    EXPECT_EQ(count(QStringLiteral("TARVO_PCP.LOTE_ENTRADA")), 0);
}
