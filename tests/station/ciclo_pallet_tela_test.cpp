// A whole production pallet through the station screen: the operator logs in, starts production,
// identifies the product, and each box weighed on the virtual scale is confirmed, recorded and
// labelled by a real label job at a TCP printer. The last box closes the pallet, its label
// ("ISENTO") reaches the printer, and the next pallet is open on the panel.
#include "EstacaoPlant.h"

#include "hostdb/HostDb.h"
#include "labels/MensagemJob.h"
#include "labels/jobs/JobRegistry.h"
#include "labels/jobs/TGeraEtiquetaTesteira.h"
#include "labels_jobs/Sinks.h"
#include "platform/ui/Screenshot.h"
#include "station/Lampada.h"
#include "station/U_ImpressaoEtiquetas.h"
#include "station/U_ImpressaoEtiquetasLogin.h"
#include "tools/scale/BalancaVirtual.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <mutex>

using namespace fl::ui::testing;
using namespace fl::scale;

namespace {

class CicloPalletTela : public EstacaoPlantTest {
protected:
    // Label jobs open connections of their own: the plant lives in a file.
    QString plantPath() const override { return m_pastaPlanta.filePath(QStringLiteral("plant.db")); }

    void SetUp() override
    {
        hostdb::enableForAllConnections();
        EstacaoPlantTest::SetUp();
        fl::labels::TGeraEtiquetaTesteira::setTempoConfirmacaoMs(0);
        fl::labels::instalaExibidorMensagem([this](const QString &texto, int, bool) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_mensagensJob << texto;
        });
        // The scale: continuous frames on a pty.
        balanca.setTaxa(0);
        const ItemBalanca item = fl::scale::itemBalanca(Modo::Continuo, Transporte::Serial);
        modeloBalanca(item.modelo, item.rotina);
        for (const auto &[coluna, valor] : item.colunas) {
            const QString v = valor.isNull() || valor.toString().isEmpty() ? QStringLiteral("NULL")
                : valor.typeId() == QMetaType::QString                       ? QStringLiteral("'%1'").arg(valor.toString())
                                                                             : valor.toString();
            itemBalanca(QStringLiteral("%1 = %2").arg(coluna, v));
        }
        portaBalanca(balanca.abrePty());
        // The order item builds pallets of 3 boxes at this workstation; boxes and pallets are
        // labelled with one ZPL layout; the workstation's printer (box and pallet labels) is a
        // TCP listener.
        exec(QStringLiteral(R"(
INSERT INTO "TARVO_MAT.ALMOXARIFADO" (CODIGO_ALMOXARIFADO, DESCRICAO, CODIGO_EMPRESA) VALUES (1, 'ESTOQUE', 1);
INSERT INTO "TARVO_MAT.MATERIAL" (CODIGO_MATERIAL, DESCRICAO, CODIGO_ALMOXARIFADO) VALUES (1, 'PICANHA', 1);
INSERT INTO "TARVO_MAT.EMBALAGEM" (ID_EMBALAGEM, DESCRICAO) VALUES (1, 'CAIXA');
UPDATE "TARVO_VEN.PRODUTO" SET ID_EMBALAGEM = 1, QUANTIDADE_EMBALAGEM = 8, CODIGO_MATERIAL = 1, DIAS_VALIDADE = 30, CODIGO_UNIDADE_MEDIDA = 'KG', IMPRIMIR_ETIQUETA_PRODUCAO = 1;
INSERT INTO "TARVO_VEN.LAYOUT_EXP" (ID_LAYOUT_EXP, DESCRICAO, ATIVO, NOVO_LAYOUT, SQL, LAYOUT_ETIQUETA)
  VALUES (10, 'CAIXA E PALLET ZPL', 1, 1, 'SELECT :NUMERO_CAIXA NUMERO_CAIXA, :CODIGO_PRODUTO CODIGO_PRODUTO FROM DUAL',
          '^XA^FO50,50^FD<<NUMERO_CAIXA>>^FS^FO50,100^FD<<CODIGO_PRODUTO>>^FS^XZ');
INSERT INTO "TARVO_VEN.PRODUTO_EAN" (SEQUENCIAL_PRODUTO, CODIGO_EMPRESA, CODIGO_EAN, PADRAO) VALUES (1, 1, '7891000001004', '13');
UPDATE "TARVO_PCP.PARAMETROS" SET DIAS_LIMITE_PRODUCAO = 2;
INSERT INTO "TARVO_PCP.PARAMETRO_LOTE" (ID_PARAMETRO_LOTE, CODIGO_EMPRESA, NUMERO_LOTE, DESCRICAO, ORIGEM, OPERACAO)
  VALUES (1, 1, 1, 'LOTE DESOSSA', 'P', 'PR');
INSERT INTO "TARVO_PCP.PARAMETRO_LOTE_USUARIO" VALUES (1, 'TARVO');
UPDATE "TARVO_PCP.ITEM_TABELA_PCP" SET ID_PARAMETRO_LOTE = 1, ID_LAYOUT_EXP = 10, IMPRIME_ETIQUETA_PALLET = 1,
  QUANTIDADE_PRODUZIDA_PALLET = 3, UNIDADE_PRODUZIDA_PALLET = 'C', PALLET_DISTINTO = 1, ID_LAYOUT_ETIQUETA_PALLET = 10;
)"));
        exec(QStringLiteral(R"(UPDATE "TARVO_PCP.PARAMETRO_BALANCA" SET PORTA_IMPRESSORA_1 = '%1')").arg(impressora.port()));
    }
    void TearDown() override
    {
        EXPECT_EQ(fl::labels::jobs::stopAll(20000), 0);
        fl::labels::instalaExibidorMensagem({});
        login.reset();
        EstacaoPlantTest::TearDown();
    }

    // Sends a frame of `kg` and waits until the station handled it.
    void envia(TF_ImpressaoEtiquetas &e, double kg, bool movimento)
    {
        balanca.setPeso(kg);
        balanca.setMovimento(movimento);
        int leituras = 0;
        const auto c = QObject::connect(&e, &TF_ImpressaoEtiquetas::leituraTratada, [&] { ++leituras; });
        ASSERT_GT(balanca.enviaQuadro(), 0);
        ASSERT_TRUE(espera([&] { return leituras > 0; })) << "frame not handled";
        QObject::disconnect(c);
        QCoreApplication::processEvents(); // a confirmation runs once the handler returned
    }

    // One box: the empty scale, the box moving, then stable; the automatic weighing confirms it
    // and its label job runs to its end (it reopens the pallet panel on the way).
    void pesaCaixa(TF_ImpressaoEtiquetas &e, double kg)
    {
        const fl::labels::LabelJobHandle antes = e.v_gera_etiqueta;
        envia(e, 0, false);
        envia(e, kg, true);
        for (int i = 0; i < 3 && e.v_gera_etiqueta.id() == antes.id(); ++i)
            envia(e, kg, false);
        ASSERT_NE(e.v_gera_etiqueta.id(), antes.id()) << "the weighing was not confirmed";
        ASSERT_TRUE(e.v_gera_etiqueta.wait(30000));
        QCoreApplication::processEvents();
    }

    QStringList mensagensJob()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_mensagensJob;
    }

    QTemporaryDir m_pastaPlanta;
    TcpSink impressora;
    BalancaVirtual balanca{Modo::Continuo};
    std::unique_ptr<TF_ImpressaoEtiquetasLogin> login;
    std::mutex m_mutex;
    QStringList m_mensagensJob;
};

} // namespace

TEST_F(CicloPalletTela, TheLastBoxWeighedClosesThePalletPrintsIsentoAndOpensTheNext)
{
    ModalScript script;
    login = std::make_unique<TF_ImpressaoEtiquetasLogin>();
    login->show();
    QCoreApplication::processEvents();
    login->Edit2->setText(senha());
    script.expect(QStringLiteral("F_ImpressaoEtiquetas"), [&](QWidget *w) {
        auto *e = qobject_cast<TF_ImpressaoEtiquetas *>(w);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(login->ComboBox1->currentText(), impressora.port());
        e->B_Producao->click();
        e->Edit2->setFocus();
        e->Edit2Enter();
        e->Edit2->setText(QStringLiteral("1001"));
        e->Edit2Exit();
        e->CheckBox2->setChecked(true); // automatic weighing
        ASSERT_TRUE(e->PnlPallet->isVisibleTo(e));
        const QString primeiro = e->lb_Pallet->text();
        EXPECT_EQ(e->lb_Programado->text() + e->lb_Produzido->text() + e->lb_Saldo->text(), QStringLiteral("303"));

        for (const double kg : {12.5, 12.8}) {
            pesaCaixa(*e, kg);
            if (HasFatalFailure())
                return;
        }
        EXPECT_EQ(e->lb_Pallet->text(), primeiro);
        EXPECT_EQ(e->lb_Produzido->text() + e->lb_Saldo->text(), QStringLiteral("21"));

        pesaCaixa(*e, 13.1); // the third box fills the pallet
        if (HasFatalFailure())
            return;
        // The panel shows the next pallet, empty, with "Reabrir" for the one just closed.
        EXPECT_NE(e->lb_Pallet->text(), primeiro);
        EXPECT_EQ(e->lb_Programado->text() + e->lb_Produzido->text() + e->lb_Saldo->text(), QStringLiteral("303"));
        EXPECT_TRUE(e->b_reabrirpallet->isVisibleTo(e));
        EXPECT_EQ(e->b_reabrirpallet->text(), QStringLiteral("<F6> Reabrir ") + primeiro);
        ASSERT_TRUE(impressora.waitFor(4));
        ASSERT_TRUE(espera([] { return fl::labels::jobs::running() == 0; }, 20000));
        QCoreApplication::processEvents();

        // Three box labels, then the pallet's.
        const QList<QByteArray> etiquetas = impressora.labels();
        ASSERT_EQ(etiquetas.size(), 4);
        EXPECT_TRUE(etiquetas[3].contains("ISENTO")) << etiquetas[3].toStdString();
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(etiquetas[i].contains("1001") && !etiquetas[i].contains("ISENTO")) << etiquetas[i].toStdString();
        EXPECT_TRUE(mensagensJob().isEmpty()) << mensagensJob().join(QLatin1Char('|')).toStdString();

        // The closed pallet holds the three boxes; exactly one pallet of the item is open.
        EXPECT_EQ(scalarNoArquivo(QStringLiteral(R"(SELECT SITUACAO || '/' || (SELECT COUNT(*) FROM "TARVO_PCP.LOTE_ENTRADA" L WHERE L.ID_PALLET = P.ID_PALLET)
                                                FROM "TARVO_PCP.PALLET" P WHERE ID_PALLET = %1)")
                                 .arg(primeiro)),
                  QStringLiteral("C/3"));
        EXPECT_EQ(scalarNoArquivo(QStringLiteral(R"(SELECT GROUP_CONCAT(ID_PALLET) FROM "TARVO_PCP.PALLET" WHERE SITUACAO = 'I')")),
                  e->lb_Pallet->text());
        if (const QByteArray pasta = qgetenv("FLOORLINE_SCREENSHOT_DIR"); !pasta.isEmpty()) {
            EXPECT_TRUE(fl::ui::saveScreenshot(e, QString::fromLocal8Bit(pasta) + QStringLiteral("/station-pallet.png")));
        }
        click(w, QStringLiteral("B_Sair"));
    });
    login->B_OkClick();
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}
