// The pallet screen's labels through real label jobs to a TCP printer: F5 prints the layout
// chosen at mounting first, then the company's homogeneous layout.
#include "labels_grf/GrfPlant.h"
#include "labels_jobs/Sinks.h"

#include "labels/jobs/IniciaJobs.h"
#include "labels/jobs/TGeraEtiquetaTesteira.h"
#include "pallet/TelasPallet.h"
#include "pallet/U_Pallet.h"
#include "platform/ui/DataGrid.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <sqlite3.h>

namespace {

// Connects the pallet screen to real label jobs and prepares pallet 100 with two layouts, 12 as
// the company's homogeneous one and 13 to be chosen by the test. Printing is observed at the TCP
// sink, because the starter discards the job it creates.
class EtiquetaPalletTest : public GrfPlantTest {
protected:
    void SetUp() override
    {
        GrfPlantTest::SetUp();
        // The starter the library installs when it loads.
        fl::pallet::setLabelJobStarter([](const fl::pallet::LabelJobRequest &r) {
            fl::labels::TGeraEtiquetaTesteira::CriarEtq(
                fl::labels::etiquetaPallet(r.portaImpressora, r.idLayoutImpressao, r.codigoEmpresa, r.idPallet, r.numeroCaixa));
        });
        layoutPallet(12, "HOMOGENEO");
        layoutPallet(13, "CLIENTE");
        exec(QStringLiteral(R"(
UPDATE "TARVO_PCP.PARAMETROS" SET LAYOUT_PALLET_HOMOGENEO = 12, IMP_ETIQUETA_MONTAGEM_PALLET = 1 WHERE CODIGO_EMPRESA = 1;
INSERT INTO "TARVO_PCP.PALLET" (ID_PALLET, TIPO, SEQUENCIAL_PRODUTO, SITUACAO, ORIGEM, DATA_ABERTURA, USUARIO_ABERTURA)
VALUES (100, 'N', 1, 'I', 'E', 45000, 'TARVO');
)"));
    }
    void TearDown() override
    {
        // The screen is destroyed first, while the starter and the database it may still use
        // exist.
        tela.reset();
        fl::pallet::setLabelJobStarter({});
        GrfPlantTest::TearDown();
    }
    void layoutPallet(int id, const char *nome)
    {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(m_host,
                           "INSERT INTO \"TARVO_VEN.LAYOUT_EXP\" (ID_LAYOUT_EXP, DESCRICAO, ATIVO, NOVO_LAYOUT, SQL, LAYOUT_ETIQUETA) "
                           "VALUES (?, ?, 1, 1, ?, ?)",
                           -1, &st, nullptr);
        // The query merely returns its parameters as columns, and their values replace the markers
        // in the layout. With pallet 100 and layout 12 the text becomes PALLET HOMOGENEO 100
        // ISENTO.
        const QByteArray sql = "SELECT :ID_PALLET ID_PALLET, :NUMERO_CAIXA NUMERO_CAIXA FROM DUAL";
        const QByteArray zpl = QByteArray("^XA^FDPALLET ") + nome + " <<ID_PALLET>> <<NUMERO_CAIXA>>^FS^XZ";
        sqlite3_bind_int(st, 1, id);
        sqlite3_bind_text(st, 2, nome, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, sql.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, zpl.constData(), -1, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE) << sqlite3_errmsg(m_host);
        sqlite3_finalize(st);
    }
    std::unique_ptr<TF_Pallet> tela;
};

} // namespace

TEST_F(EtiquetaPalletTest, F5PrintsThePalletLabelsInOrderThroughRealJobs)
{
    TcpSink impressora;
    tela = std::make_unique<TF_Pallet>();
    tela->show();
    QCoreApplication::processEvents();
    // The printer is chosen before any label is requested, as the request carries the port along.
    tela->ComboBox1->setCurrentText(impressora.port());
    // The packet stands for a scanned code: the letter P followed by the pallet number, so P100
    // loads pallet 100.
    tela->ComDataPacketLeitorPacket(QStringLiteral("P100"));
    ASSERT_EQ(tela->numero_pallet(), QStringLiteral("100"));
    ASSERT_TRUE(tela->B_Etiqueta->isEnabled()) << tela->B_Etiqueta->toolTip().toStdString();

    QTest::keyClick(tela->cxGrid1, Qt::Key_F5);
    // Waiting for the first label before changing the state keeps that print from picking up the
    // layout set next, and it fixes the order of arrival.
    ASSERT_TRUE(impressora.waitFor(1));
    // From here one key press prints two labels, layout 13 and then layout 12, which brings the
    // total from 1 to 3.
    tela->estado().ImprimeLayoutPallet = true;
    tela->estado().LayoutPalletMontagem = 13;
    QTest::keyClick(tela->cxGrid1, Qt::Key_F5);
    ASSERT_TRUE(impressora.waitFor(3));
    // The stored layouts have no line end; the CR LF expected here is added on the way to the
    // printer.
    EXPECT_EQ(impressora.labels(), (QList<QByteArray>{"^XA^FDPALLET HOMOGENEO 100 ISENTO^FS^XZ\r\n",
                                                     "^XA^FDPALLET CLIENTE 100 ISENTO^FS^XZ\r\n",
                                                     "^XA^FDPALLET HOMOGENEO 100 ISENTO^FS^XZ\r\n"}));
    EXPECT_TRUE(textos().isEmpty()) << textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(count(QStringLiteral("TARVO_PCP.LOTE_ENTRADA")), 0); // pallet labels write no box
}
