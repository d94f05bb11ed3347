// Pallet addressing rules on the plant database: every refusal and its text, the batch and its
// one transaction, exit, chamber and address labels.
#include "WarehousePlant.h"

#include "warehouse/rules/EnderecamentoPallet.h"

namespace te = textos_enderecamento;

namespace {

struct TelaFalsa : TelaEnderecamento {
    QStringList mensagens; // "T:" heading form, "C:" body form, "E:" error box
    int grades = 0;
    void mensagemTitulo(const QString &t) override { mensagens << QStringLiteral("T:") + t; }
    void mensagemCorpo(const QString &t) override { mensagens << QStringLiteral("C:") + t; }
    void caixaErro(const QString &t) override { mensagens << QStringLiteral("E:") + t; }
    void gradeAtualizada() override { ++grades; }
};

class EnderecamentoBase : public WarehousePlantTest {
protected:
    void SetUp() override
    {
        WarehousePlantTest::SetUp();
        regras = std::make_unique<EnderecamentoPallet>(estado, tela);
        regras->abreParametros(1);
        regras->LimpaListaPallets();
    }
    void TearDown() override
    {
        regras.reset();
        WarehousePlantTest::TearDown();
    }
    // The address typed and left, as the screen does.
    bool endereco(qint64 busca)
    {
        tela.mensagens.clear();
        return regras->escolheEndereco(busca);
    }
    void le(const QString &texto)
    {
        tela.mensagens.clear();
        regras->processaLeitura(texto);
    }

    EstadoEnderecamento estado;
    TelaFalsa tela;
    std::unique_ptr<EnderecamentoPallet> regras;
};

// Every case runs on the embedded plant and on a plant server.
class EnderecamentoTest : public EnderecamentoBase, public ::testing::WithParamInterface<PlantBackend> {
protected:
    PlantBackend backend() const override { return GetParam(); }
};

// The failure is injected with a trigger in the embedded plant's own SQL (RAISE in a WHEN
// trigger), which the plant server does not take: that case runs on the embedded plant only.
using EnderecamentoSqliteTest = EnderecamentoBase;

} // namespace

TEST_P(EnderecamentoTest, AddressRefusalsShowTheirTextAndClearTheChosenAddress)
{
    palletCompleto(300, 1, 2, 501);                      // single address taken
    exec(QStringLiteral(R"(UPDATE "TARVO_MAT.ENDERECO_ALMOXARIFADO" SET ALOCADO = 1 WHERE ID_ENDERECO_ALMOXARIFADO = 502)"));
    for (qint64 p : {310, 311, 312})                     // collective address full
        palletCompleto(p, 1, 1, 510);
    struct Caso {
        qint64 busca;
        QString mensagem;
    };
    const QList<Caso> casos = {
        {501, QStringLiteral("T:") + te::unicoOcupado},
        {502, QStringLiteral("T:") + te::jaAlocado},
        {510, QStringLiteral("T:") + te::coletivoCheio(3, 3)},
        {530, QStringLiteral("E:") + te::bloqueado(QStringLiteral("PISO QUEBRADO"))},
    };
    for (const Caso &c : casos) {
        estado.V_ID_ENDERECO = 999;
        EXPECT_FALSE(endereco(c.busca)) << c.busca;
        EXPECT_EQ(tela.mensagens, QStringList{c.mensagem}) << c.busca;
        EXPECT_EQ(estado.endereco, 0) << c.busca;
        EXPECT_EQ(estado.V_ID_ENDERECO, 0) << c.busca;
        EXPECT_TRUE(estado.lblEndereco.isEmpty());
    }
    // Not found: an unknown code, an address of another company's warehouse.
    for (qint64 busca : {999, 990}) {
        endereco(busca);
        EXPECT_EQ(tela.mensagens, QStringList{QStringLiteral("C:") + te::enderecoNaoEncontrado}) << busca;
        EXPECT_EQ(estado.V_ID_ENDERECO, 0);
    }
    // With two pallets the collective address is accepted; a free one whatever it holds.
    exec(QStringLiteral(R"(UPDATE "TARVO_PCP.PALLET" SET ID_ENDERECO_ALMOXARIFADO = 520 WHERE ID_PALLET = 312)"));
    EXPECT_TRUE(endereco(510));
    EXPECT_TRUE(tela.mensagens.isEmpty());
    EXPECT_EQ(estado.V_ID_ENDERECO, 510);
    EXPECT_EQ(estado.lblEndereco, QStringLiteral("PORTA-PALLET 1"));
    EXPECT_EQ(estado.camara, 101); // the chamber comes from the address
    EXPECT_TRUE(endereco(520));
    EXPECT_TRUE(tela.mensagens.isEmpty());
}

TEST_P(EnderecamentoTest, PalletReadRefusalsShowTheirText)
{
    pallet(320, QStringLiteral("N"), 1, QStringLiteral("A"));
    pallet(321, QStringLiteral("N"), 1, QStringLiteral("E"));
    palletCompleto(322, 2, 1, 511);   // product 2 at the one-product rack
    palletCompleto(323, 1);
    palletCompleto(324, QVariant()); // mixed
    struct Caso {
        qint64 endereco;
        QString leitura;
        QString mensagem;
    };
    const QList<Caso> casos = {
        {520, QStringLiteral("X123"), QStringLiteral("T:") + te::primeiraPosicao(QStringLiteral("X"))},
        {520, QStringLiteral("P12A"), QStringLiteral("T:") + te::palletNaoNumerico(QStringLiteral("12A"))},
        {520, QStringLiteral("P"), QStringLiteral("T:") + te::palletNaoNumerico(QString())},
        {520, QStringLiteral("P999"), QStringLiteral("C:Pallet \"999\" não encontrado!")},
        {520, QStringLiteral("P320"), QStringLiteral("C:Operação não permitida! O Pallet \"320\" está \"ABERTO\" !")},
        {520, QStringLiteral("P321"), QStringLiteral("C:Operação não permitida! O Pallet \"321\" está \"ENCERRADO\" !")},
        {511, QStringLiteral("P323"),
         QStringLiteral("T:Já existem 1 Pallets do Produto 1002 - ALCATRA endereçadas neste endereço, e não é permitido misturar "
                        "Produtos! Por favor, verifique!")},
        {540, QStringLiteral("P324"), QStringLiteral("T:") + te::misturaMisto},
    };
    for (const Caso &c : casos) {
        ASSERT_TRUE(endereco(c.endereco)) << c.leitura.toStdString();
        le(c.leitura);
        EXPECT_EQ(tela.mensagens, QStringList{c.mensagem}) << c.leitura.toStdString();
        EXPECT_TRUE(estado.pallets.isEmpty()) << c.leitura.toStdString();
    }
    // Nothing was written.
    EXPECT_EQ(scalar(QStringLiteral(R"(SELECT COUNT(*) FROM "TARVO_PCP.ENDERECAMENTO_CAIXA")")).toInt(), 0);
    EXPECT_TRUE(enderecoDoPallet(323).isNull());
    // The mixed pallet goes to an address that allows mixing.
    endereco(520);
    le(QStringLiteral("P324"));
    EXPECT_TRUE(tela.mensagens.isEmpty()) << tela.mensagens.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(enderecoDoPallet(324).toLongLong(), 520);
}

TEST_P(EnderecamentoTest, APalletReadBeforeAnAddressIsRefusedAndNothingGoesToAddressZero)
{
    palletCompleto(330, 1);
    le(QStringLiteral("P330"));
    EXPECT_EQ(tela.mensagens, QStringList{QStringLiteral("T:") + te::informeEndereco});
    // An address code that does not exist keeps its text but is no chosen address.
    estado.endereco = 777;
    regras->verificaEndereco();
    le(QStringLiteral("P330"));
    EXPECT_EQ(tela.mensagens, QStringList{QStringLiteral("T:") + te::informeEndereco});
    EXPECT_TRUE(enderecoDoPallet(330).isNull());
}

TEST_P(EnderecamentoTest, ABatchOfThreeIsConfirmedAtEveryRead)
{
    for (qint64 p : {401, 402, 403})
        palletCompleto(p, 1, 2);
    ASSERT_TRUE(endereco(520));
    for (qint64 p : {401, 402, 403}) {
        le(QStringLiteral("P%1").arg(p));
        EXPECT_TRUE(tela.mensagens.isEmpty()) << tela.mensagens.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(enderecoDoPallet(p).toLongLong(), 520) << p;
    }
    EXPECT_EQ(estado.clausula_in(), QStringLiteral("401, 402, 403"));
    EXPECT_EQ(estado.ultimo_pallet_lido, QStringLiteral("403"));
    EXPECT_EQ(palletsNoEndereco(520), 3);
    EXPECT_EQ(scalar(QStringLiteral(R"(SELECT COUNT(*) FROM "TARVO_PCP.ENDERECAMENTO_CAIXA"
                                        WHERE ID_ENDERECO_ALMOXARIFADO = 520 AND DATA_SAIDA IS NULL)")).toInt(), 6);
    // The grid shows the batch with the new address.
    EXPECT_EQ(regras->Q_EnderecamentoPallet.recordCount(), 3);
    regras->Q_EnderecamentoPallet.first();
    EXPECT_EQ(regras->Q_EnderecamentoPallet.field(QStringLiteral("ENDERECO")).asString(), QStringLiteral("520 - AREA LIVRE"));
    EXPECT_EQ(regras->Q_EnderecamentoPallet.field(QStringLiteral("CAMARA")).asString(), QStringLiteral("101 - CAMARA 01"));
    EXPECT_EQ(regras->Q_EnderecamentoPallet.field(QStringLiteral("PRODUTO")).asString(), QStringLiteral("00001001 - PICANHA"));
    EXPECT_EQ(regras->Q_EnderecamentoPallet.field(QStringLiteral("SITUACAO_DESCRICAO")).asString(), QStringLiteral("COMPLETO"));
    EXPECT_EQ(regras->Q_EnderecamentoPallet.field(QStringLiteral("QUANTIDADE_CAIXA")).asInteger(), 2);
    // Another address starts a new batch.
    ASSERT_TRUE(endereco(510));
    EXPECT_TRUE(estado.pallets.isEmpty());
    EXPECT_EQ(regras->Q_EnderecamentoPallet.recordCount(), 0);
}

TEST_F(EnderecamentoSqliteTest, AFailingProcedureRollsTheWholeBatchBack)
{
    for (qint64 p : {411, 412, 413})
        palletCompleto(p, 1, 1);
    exec(QStringLiteral(R"(CREATE TRIGGER FALHA_ALOCACAO BEFORE UPDATE OF ID_ENDERECO_ALMOXARIFADO ON "TARVO_PCP.PALLET"
                           WHEN NEW.ID_PALLET = 413 BEGIN SELECT RAISE(ABORT, 'ORA-20999: Falha simulada'); END;)"));
    ASSERT_TRUE(endereco(520));
    estado.pallets = {411, 412, 413};
    regras->AtualizaListaPallets();
    try {
        regras->confirma();
        FAIL() << "no error";
    } catch (const std::exception &e) {
        const QString texto = QString::fromUtf8(e.what());
        EXPECT_TRUE(texto.contains(QStringLiteral("Falha simulada"))) << texto.toStdString();
        EXPECT_TRUE(texto.endsWith(QStringLiteral("\r\rOperação cancelada!"))) << texto.toStdString();
    }
    EXPECT_EQ(palletsNoEndereco(520), 0);
    EXPECT_EQ(scalar(QStringLiteral(R"(SELECT COUNT(*) FROM "TARVO_PCP.ENDERECAMENTO_CAIXA")")).toInt(), 0);
    EXPECT_TRUE(estado.pallets.isEmpty()); // a new batch starts
}

TEST_P(EnderecamentoTest, CapacityIsCheckedForEveryPalletOfABatch)
{
    palletCompleto(420, 1, 1, 510);
    for (qint64 p : {421, 422, 423})
        palletCompleto(p, 1, 1);
    ASSERT_TRUE(endereco(510)); // one of three taken
    le(QStringLiteral("P421"));
    le(QStringLiteral("P422"));
    EXPECT_EQ(palletsNoEndereco(510), 3);
    le(QStringLiteral("P423"));
    EXPECT_EQ(tela.mensagens, QStringList{QStringLiteral("T:") + te::coletivoCheio(3, 3)});
    EXPECT_TRUE(enderecoDoPallet(423).isNull());
    EXPECT_EQ(estado.clausula_in(), QStringLiteral("421, 422"));
    // A batch put together otherwise (more pallets than places) is refused as a whole.
    estado.pallets = {421, 422, 423};
    regras->AtualizaListaPallets();
    tela.mensagens.clear();
    regras->confirma();
    EXPECT_EQ(tela.mensagens, QStringList{QStringLiteral("T:") + te::coletivoCheio(3, 3)});
    EXPECT_EQ(palletsNoEndereco(510), 3);
    EXPECT_TRUE(enderecoDoPallet(423).isNull());
}

TEST_P(EnderecamentoTest, ExitTakesAnAddressedPalletOutAndIgnoresStorageLabels)
{
    palletCompleto(430, 1, 2, 501);
    for (qint64 c : {43001, 43002})
        enderecamentoCaixa(c, 7, 501, 45000);
    regras->mudaOperacao(QStringLiteral("S"));
    EXPECT_EQ(regras->classifica(QStringLiteral("E501")), EnderecamentoPallet::Leitura::Ignorada);
    EXPECT_EQ(regras->classifica(QStringLiteral("C7")), EnderecamentoPallet::Leitura::Ignorada);
    le(QStringLiteral("P430"));
    EXPECT_TRUE(tela.mensagens.isEmpty()) << tela.mensagens.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(enderecoDoPallet(430).isNull());
    EXPECT_EQ(scalar(QStringLiteral(R"(SELECT ALOCADO FROM "TARVO_MAT.ENDERECO_ALMOXARIFADO" WHERE ID_ENDERECO_ALMOXARIFADO = 501)")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral(R"(SELECT COUNT(*) FROM "TARVO_PCP.ENDERECAMENTO_CAIXA" WHERE DATA_SAIDA IS NULL)")).toInt(), 0);
    EXPECT_EQ(regras->Q_EnderecamentoPallet.recordCount(), 1);
}

TEST_P(EnderecamentoTest, ChamberAndAddressLabels)
{
    parametro(QStringLiteral("INFORMA_CAMARA_ENDERECAMENTO"), 1);
    regras->abreParametros(1);
    estado.painelCamaraVisivel = true;
    // A chamber label: its code, its description and the first usable address proposed.
    le(QStringLiteral("C8"));
    EXPECT_TRUE(tela.mensagens.isEmpty()) << tela.mensagens.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(estado.camara, 102);
    EXPECT_EQ(estado.lblCamara, QStringLiteral("CAMARA 02"));
    EXPECT_EQ(estado.endereco, 620);
    EXPECT_EQ(estado.V_ID_ENDERECO, 620);
    // A chamber of another company, an inactive chamber.
    for (const char *rotulo : {"C10", "C9"}) {
        le(QString::fromLatin1(rotulo));
        EXPECT_EQ(tela.mensagens, QStringList{QStringLiteral("E:") + te::camaraNaoEncontrada}) << rotulo;
    }
    // An address label of another chamber is not found in this one; of this one it is taken.
    estado.camara = 101;
    regras->verificaCamara();
    le(QStringLiteral("E601"));
    EXPECT_EQ(tela.mensagens, QStringList{QStringLiteral("C:") + te::enderecoNaoEncontrado});
    le(QStringLiteral("E502"));
    EXPECT_TRUE(tela.mensagens.isEmpty());
    EXPECT_EQ(estado.endereco, 502);
    EXPECT_EQ(estado.lblEndereco, QStringLiteral("RUA 1 POSICAO 02"));
    // Without the chamber panel a chamber label is ignored.
    estado.painelCamaraVisivel = false;
    EXPECT_EQ(regras->classifica(QStringLiteral("C8")), EnderecamentoPallet::Leitura::Ignorada);
}

TEST_P(EnderecamentoTest, TheBatchListNeverBecomesSqlText)
{
    palletCompleto(440, 1);
    ASSERT_TRUE(endereco(520));
    le(QStringLiteral("P440"));
    const QString sql = regras->Q_EnderecamentoPallet.sql();
    EXPECT_FALSE(sql.contains(QStringLiteral("440")));
    EXPECT_TRUE(sql.contains(QStringLiteral("TARVO.CLAUSULA_IN")));
    EXPECT_EQ(regras->Q_EnderecamentoPallet.recordCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(, EnderecamentoTest, ::testing::Values(PlantBackend::Sqlite, PlantBackend::Postgres), plantBackendName);
