// The demo plant gives every warehouse screen something to show: its sample labels work on the
// addressing and lookup rules.
#include "hostdb/DemoPlant.h"
#include "hostdb/HostDb.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "warehouse/rules/ConsultaEtiqueta.h"
#include "warehouse/rules/EnderecamentoPallet.h"

#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Stands in for the addressing screen. Titles, bodies and box errors all go into one list, so an
// empty list means the rules accepted a reading without complaint.
struct TelaFalsa : TelaEnderecamento {
    QStringList mensagens;
    void mensagemTitulo(const QString &t) override { mensagens << t; }
    void mensagemCorpo(const QString &t) override { mensagens << t; }
    void caixaErro(const QString &t) override { mensagens << t; }
    void gradeAtualizada() override {}
};

class DemoWarehouseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hostdb::DemoOptions o;
        o.boxes = 3000;
        o.userPassword = QStringLiteral("demo-test");
        // The plant is written to a file first and then opened through a separate call, so the
        // tests read it as a program would.
        hostdb::buildDemoPlant(pasta.filePath(QStringLiteral("plant.db")), o);
        m_host = hostdb::openPlantDatabase(pasta.filePath(QStringLiteral("plant.db")));
        m_db = std::make_unique<fl::db::Database>(QStringLiteral("Data_Base"));
        // The connection is opened outside the Database object and only attached to it; the
        // fixture keeps the handle and closes it itself.
        m_db->attach(m_host);
        fl::db::Query q;
        // The company is set before any lookup runs; the tests work as company 1.
        q.setSql(QStringLiteral("BEGIN TARVO.PKG_TARVO.SET_EMPRESA(1); END;"));
        q.execSql();
        // Labels are kept under their descriptions, so the texts used in the tests must match the
        // demo plant's word for word. A text that does not match gives an empty barcode.
        for (const hostdb::SampleLabel &l : hostdb::sampleLabels(m_host))
            rotulos.insert(l.what, l.barcode);
    }
    void TearDown() override
    {
        // The Database goes first, because it still uses the handle closed on the next line.
        m_db.reset();
        sqlite3_close(m_host);
    }
    // Runs a sample label the way a reader would: cut the number, open the box, list its
    // operations. A label that cannot be cut or found gives an empty list, which then fails the
    // caller's comparison.
    QStringList operacoes(ConsultaEtiqueta &c, const QString &rotulo)
    {
        QStringList r;
        const auto numero = c.recortaNumeroCaixa(rotulos.value(rotulo), 1);
        if (!numero || !c.abreCaixa(*numero))
            return r;
        for (const auto &linha : c.Q_Operacoes.allRows())
            r << linha.at(static_cast<size_t>(c.Q_Operacoes.fieldIndex(QStringLiteral("OPERACAO")))).toString();
        return r;
    }

    QTemporaryDir pasta;
    sqlite3 *m_host = nullptr;
    std::unique_ptr<fl::db::Database> m_db;
    QMap<QString, QString> rotulos;
};

} // namespace

TEST_F(DemoWarehouseTest, SampleBoxesHaveTheirHistory)
{
    ConsultaEtiqueta c;
    EXPECT_EQ(operacoes(c, QStringLiteral("box with blocking, disqualification and movements (label lookup)")),
              (QStringList{QStringLiteral("Desclassificação Quartos"), QStringLiteral("Produção Desbloqueada"),
                           QStringLiteral("Produção Bloqueada"), QStringLiteral("Produção")}));
    fl::db::Query mov;
    // This takes the id from the box that operacoes() has just opened, so it must stay ahead of
    // the next call, which opens another.
    EXPECT_TRUE(ConsultaEtiqueta::abreEnderecamento(mov, c.valor(QStringLiteral("ID_LOTE_ENTRADA")).toDouble()));
    EXPECT_EQ(mov.recordCount(), 3);
    // Only the two newest operations are compared; what came before the sale is left open.
    EXPECT_EQ(operacoes(c, QStringLiteral("shipped and invoiced box (label lookup)")).mid(0, 2),
              (QStringList{QStringLiteral("Faturamento"), QStringLiteral("Expedição")}));
    EXPECT_TRUE(operacoes(c, QStringLiteral("box consumed in a production order (label lookup)")).contains(QStringLiteral("Consumo em O.P.")));
    EXPECT_EQ(operacoes(c, QStringLiteral("received box (label lookup)")), QStringList{QStringLiteral("Recepção")});
    EXPECT_EQ(operacoes(c, QStringLiteral("reversed box (label lookup)")), QStringList{QStringLiteral("Estorno Produção")});
    // value(0) gives an empty text for an empty list, so a missing label fails the check instead
    // of stopping the program.
    EXPECT_EQ(operacoes(c, QStringLiteral("cancelled box")).value(0), QStringLiteral("Cancelada"));
}

TEST_F(DemoWarehouseTest, SampleAddressAndPalletLabelsWorkOnTheAddressingRules)
{
    EstadoEnderecamento estado;
    TelaFalsa tela;
    // The rules work on this state and screen, and the test reads both back afterwards.
    EnderecamentoPallet regras(estado, tela);
    // Parameters are loaded and the pallet list emptied before the first reading.
    regras.abreParametros(1);
    regras.LimpaListaPallets();
    const QString pallet = rotulos.value(QStringLiteral("complete pallet (closes when read; can be addressed)"));
    // Without this check a renamed sample would be read as an empty barcode.
    ASSERT_FALSE(pallet.isEmpty());
    // The address is read first and the pallet second, so the pallet has somewhere to go.
    regras.processaLeitura(rotulos.value(QStringLiteral("collective address label (4 pallets)")));
    regras.processaLeitura(pallet);
    EXPECT_TRUE(tela.mensagens.isEmpty()) << tela.mensagens.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(estado.pallets.size(), 1);
    // The blocked addresses and the occupied single address are refused.
    for (const char *r : {"blocked address label", "occupied single address label"}) {
        tela.mensagens.clear();
        regras.processaLeitura(rotulos.value(QString::fromLatin1(r)));
        // One message, not merely some, shows that the refusal is reported once, and the address
        // must not stay selected after it.
        EXPECT_EQ(tela.mensagens.size(), 1) << r;
        EXPECT_EQ(estado.V_ID_ENDERECO, 0) << r;
    }
    // Exit of a stored pallet.
    tela.mensagens.clear();
    // With the operation switched to S, the exit, the pallet's label alone is enough; no address
    // is read first.
    regras.mudaOperacao(QStringLiteral("S"));
    regras.processaLeitura(rotulos.value(QStringLiteral("stored pallet (exit takes it out of its address)")));
    EXPECT_TRUE(tela.mensagens.isEmpty()) << tela.mensagens.join(QLatin1Char('|')).toStdString();
}
