// The demo plant's station labels do what their descriptions say.
#include "hostdb/DemoPlant.h"
#include "hostdb/HostDb.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "station/rules/DetalhesProduto.h"
#include "station/rules/IdentificacaoProduto.h"
#include "station/rules/LoteProducao.h"
#include "station/rules/OrdemProducao.h"

#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace fl::station;

namespace {

// Each test gets a plant of its own: SetUp builds a demo plant in a temporary folder, opens it and
// indexes its sample station labels by description. The tests then feed the barcodes to the
// station's rule functions, so the expectations hold only as long as the demo data and its
// descriptions agree.
class DemoEstacao : public ::testing::Test {
protected:
    void SetUp() override
    {
        hostdb::DemoOptions o;
        o.boxes = 300;
        o.userPassword = QStringLiteral("demo-test");
        hostdb::buildDemoPlant(pasta.filePath(QStringLiteral("plant.db")), o);
        m_host = hostdb::openPlantDatabase(pasta.filePath(QStringLiteral("plant.db")));
        // The Database works on a handle that the fixture opened and keeps; TearDown closes that
        // handle itself.
        m_db = std::make_unique<fl::db::Database>(QStringLiteral("Data_Base"));
        m_db->attach(m_host);
        fl::db::Query q;
        q.setSql(QStringLiteral("BEGIN TARVO.PKG_TARVO.SET_EMPRESA(1); END;"));
        q.execSql();
        // "station: " is 9 characters, hence mid(9), and the key is made of words 0 to 3 of the
        // rest. Descriptions with the same first four words share one key, and the later barcode
        // replaces the earlier.
        for (const hostdb::SampleLabel &l : hostdb::sampleLabels(m_host))
            if (l.what.startsWith(QLatin1String("station: ")))
                rotulo.insert(l.what.mid(9).section(QLatin1Char(' '), 0, 3), l.barcode);
    }
    void TearDown() override
    {
        // The Database lets go of the handle before sqlite3_close is called on it.
        m_db.reset();
        sqlite3_close(m_host);
    }
    // `inicio` must be the whole four-word key, not just a prefix. An unknown key records a
    // failure but the test goes on with an empty barcode.
    QString r(const char *inicio)
    {
        const QString v = rotulo.value(QString::fromUtf8(inicio));
        EXPECT_FALSE(v.isEmpty()) << inicio;
        return v;
    }
    OrdensEstacao::Resultado localiza(qint64 linha, const QString &produto)
    {
        ordens.codigo_produto_new = produto;
        return ordens.localiza(contextoDaLinha(linha), produto, 0);
    }

    QTemporaryDir pasta;
    sqlite3 *m_host = nullptr;
    std::unique_ptr<fl::db::Database> m_db;
    QMap<QString, QString> rotulo; // first four words of the description -> barcode
    fl::db::Query def, prio, ordem;
    // Built from the three queries, which must therefore be declared before it.
    OrdensEstacao ordens{def, prio, ordem};
};

TEST_F(DemoEstacao, EveryIdentificationPathCanBeTried)
{
    // GTIN-13: the sound one finds PICANHA; a wrong check digit is refused before any search;
    // a sound code of no product is not found.
    const QString gtin = r("GTIN-13 of PICANHA (lines");
    EXPECT_TRUE(verificaGtin13(gtin).isEmpty());
    EXPECT_EQ(produtoPorGtin(1, gtin), QStringLiteral("1001"));
    EXPECT_FALSE(verificaGtin13(r("GTIN-13 with a wrong")).isEmpty());
    const QString semProduto = r("GTIN-13 of no product");
    EXPECT_TRUE(verificaGtin13(semProduto).isEmpty());
    EXPECT_FALSE(produtoPorGtin(1, semProduto));

    // Portioned labels.
    const VerificacaoProduto p = verificaProduto(r("portioned label: PICANHA, 12.500"));
    EXPECT_TRUE(p.recusa.isEmpty());
    EXPECT_EQ(p.codigo, QStringLiteral("1001"));
    EXPECT_EQ(p.pecas, 4);
    EXPECT_EQ(verificaProduto(r("portioned label of 31")).recusa, mensagemPorcionadoInvalido());

    // Internal labels: the product's order is found; an unknown product has none.
    EXPECT_EQ(r("internal label of PICANHA").size(), kTamanhoEtiquetaInterna);
    const QString interna = produtoDaEtiquetaInterna(r("internal label of PICANHA"));
    EXPECT_EQ(interna, QStringLiteral("1001"));
    auto achou = localiza(1, interna);
    EXPECT_GT(achou.vIdTabelaPcP, 0);
    EXPECT_GE(ordens.ofertas().size(), 2); // today's order and the older one
    const QString desconhecida = produtoDaEtiquetaInterna(r("internal label of a"));
    achou = localiza(1, desconhecida);
    EXPECT_EQ(achou.mensagem, QStringLiteral("Não existe Ordem de Produção ativa para o Produto 9999!"));

    // Blocked product.
    EXPECT_EQ(verificaProduto(r("blocked product (FRALDINHA, refused)")).recusa, mensagemProdutoBloqueado());

    // The slaughter-lot order takes MAMINHA; its lot 1 is accepted, lot 3 refused.
    achou = localiza(1, r("product of the order"));
    // An ASSERT, because this order id decides which slaughter lots the next checks accept.
    ASSERT_EQ(achou.vIdTabelaPcP, 90002);
    LotesAbate lotes;
    LinhaLoteAbate l;
    l.sequencia = r("slaughter lot of that");
    l.quantidade_peca = QStringLiteral("5");
    EXPECT_TRUE(lotes.posta(-1, l, achou.vIdTabelaPcP).ok);
    // Only the lot number changes in the reused record; the 5 pieces stay, so the refusal is due
    // to the lot.
    l.sequencia = r("slaughter lot not in");
    EXPECT_FALSE(lotes.posta(-1, l, achou.vIdTabelaPcP).ok);

    // The generic order of the industrialised line.
    achou = localiza(5, r("product of the generic"));
    EXPECT_EQ(achou.vIdTabelaPcP, 90003);
    EXPECT_TRUE(achou.generica);

    // Production lots for Alt+F9.
    EXPECT_EQ(validaLoteInformado(1, r("production lot for Alt+F9"), QStringLiteral("P"), QStringLiteral("PR"),
                                  QStringLiteral("TARVO"))
                  .estado,
              ValidacaoLote::Valido);
    // Origin, operation and user are those of the accepted lot, so only the lot itself can make
    // the difference.
    EXPECT_EQ(validaLoteInformado(1, r("production lot of another"), QStringLiteral("P"), QStringLiteral("PR"),
                                  QStringLiteral("TARVO"))
                  .estado,
              ValidacaoLote::Invalido);
}

} // namespace
