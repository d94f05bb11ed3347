// The mounting rules without a window: checks of the OK button, the insert, the permissions
// and the layouts kept for the session.
#include "PalletPlant.h"

#include "pallet/rules/LeituraPallet.h"
#include "pallet/rules/MontagemPallet.h"

#include "platform/db/OracleDate.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

using namespace montagem;

namespace {

// Every case runs on the embedded plant and on a plant server.
class MontagemTest : public PalletPlantTest, public ::testing::WithParamInterface<PlantBackend> {
protected:
    PlantBackend backend() const override { return GetParam(); }
};

} // namespace

TEST_P(MontagemTest, TheInsertedRowCarriesEveryColumnOfTheMounting)
{
    // Fixed before the insert, so the opening time written on the embedded plant can be compared
    // exactly further down.
    fl::db::ServerClock::setFixed(QDateTime(QDate(2024, 3, 15), QTime(8, 30)));
    NovoPallet p;
    p.vTipo = QStringLiteral("N");
    // This is the product code as typed. The row is expected to hold the product's sequence number
    // 2, so the insert has to look the code up first.
    p.vCodProduto = QStringLiteral("1002");
    p.vCodCliente = 10;
    p.vIdContrato = 500;
    p.vDesmontaAut = 1;
    p.vIdDestinoAbate = 1;
    // The chamber's id, not the code a user types: code 101 leads to id 7 in the chamber test
    // below.
    p.v_IdCamara = 7;
    p.taraPallet = 25.5;
    p.taraRack = 1.25;
    p.taraStrech = 0.3;
    p.taraCantoneira = 0.125;
    p.nomeTerminal = QStringLiteral("EXPEDICAO01");
    // id_pallet is left unset, which makes the insert draw a number. The next test sets it and
    // gets that same number back.
    const double id = Inserir_Pallet(p);
    EXPECT_EQ(id, 1); // drawn from TARVO_PCP.SQ_PALLET
    // Joining the columns with '|' compares the whole row at once, and a value stored in the wrong
    // column shows up as a shifted text.
    const QString row = scalar(QStringLiteral(
        R"(SELECT ID_PALLET || '|' || SEQUENCIAL_PRODUTO || '|' || USUARIO_ABERTURA || '|' || SITUACAO || '|' || CODIGO_CLIENTE
              || '|' || ID_CAMARA || '|' || ID_ORDEM_VENDA || '|' || DESMONTAR_AUTOMATICO || '|' || ID_DESTINO_ABATE || '|' || TIPO
              || '|' || TARA_PALLET || '|' || TARA_RACK || '|' || TARA_STRECH || '|' || TARA_CANTONEIRA || '|' || ORIGEM
              || '|' || NOME_TERMINAL FROM "TARVO_PCP.PALLET")")).toString();
    // The opening user is the session's database user (the login on a server).
    fl::db::Query usuario;
    usuario.setSql(QStringLiteral("SELECT TRIM(USER) FROM DUAL"));
    usuario.open();
    EXPECT_EQ(usuario.field(0).asString(), GetParam() == PlantBackend::Sqlite ? QStringLiteral("TARVO") : QStringLiteral("FLOORLINE"));
    EXPECT_EQ(row, QStringLiteral("1|2|%1|I|10|7|500|1|1|N|25.5|1.25|0.3|0.125|E|EXPEDICAO01").arg(usuario.field(0).asString()));
    // Opened at the database's clock: the embedded plant's is the test's; a server keeps its own.
    if (GetParam() == PlantBackend::Sqlite) {
        // The date column is read as a number and fromOracleDate turns it back into a date and
        // time.
        const double abertura = scalar(QStringLiteral(R"(SELECT DATA_ABERTURA FROM "TARVO_PCP.PALLET")")).toDouble();
        EXPECT_EQ(fl::db::fromOracleDate(abertura), QDateTime(QDate(2024, 3, 15), QTime(8, 30)));
    }
    EXPECT_FALSE(m_db->inTransaction());
}

TEST_P(MontagemTest, AMixedPalletHasNoProductAndZerosAreStoredAsNothing)
{
    NovoPallet p;
    p.id_pallet = 4321;
    p.vTipo = QStringLiteral("M");
    // A product code is given on purpose: for type M it must be ignored, not looked up and stored.
    p.vCodProduto = QStringLiteral("1001");
    EXPECT_EQ(Inserir_Pallet(p), 4321);
    // COALESCE returns the first value that is not null, so 'none' proves that all five columns
    // are null. A 0 in one of them would already give 'some'.
    EXPECT_EQ(scalar(QStringLiteral(R"(SELECT CASE WHEN COALESCE(SEQUENCIAL_PRODUTO, CODIGO_CLIENTE, ID_ORDEM_VENDA, ID_DESTINO_ABATE, ID_CAMARA) IS NULL
                                              THEN 'none' ELSE 'some' END
                                       FROM "TARVO_PCP.PALLET" WHERE ID_PALLET = 4321)")).toString(),
              QStringLiteral("none"));
}

TEST_P(MontagemTest, AProductCodeThatDoesNotExistIsRefusedAndNothingIsStored)
{
    NovoPallet p;
    p.vTipo = QStringLiteral("N");
    p.vCodProduto = QStringLiteral("99999");
    // The refusal is an exception and its text is the message for the user, encoded as UTF-8.
    // ADD_FAILURE covers the path where the insert returns normally; the count below shows that no
    // row was left behind.
    try {
        Inserir_Pallet(p);
        ADD_FAILURE() << "a pallet of an unknown product was inserted";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("É necessário informar o Produto!"));
    }
    EXPECT_EQ(scalar(QStringLiteral(R"(SELECT COUNT(*) FROM "TARVO_PCP.PALLET")")).toLongLong(), 0);
}

TEST_P(MontagemTest, TheOkChecksRefuseInTheirOrderWithTheFieldToFocus)
{
    // Empty campo and mensagem mean that the input is accepted.
    struct Caso {
        const char *nome;
        EntradaMontagem e;
        QString campo;
        QString mensagem;
    };
    // Only the code is set. The pallet is a product pallet by default, which is why the mixed
    // inputs below switch produto off explicitly.
    auto produto = [](const QString &codigo) {
        EntradaMontagem e;
        e.codigoProduto = codigo;
        return e;
    };
    // Both layout inputs carry the valid product 1001, so the layout is the only thing that can be
    // refused: "0" is below 1, and the box layout text is left empty.
    EntradaMontagem layoutPallet = produto(QStringLiteral("1001"));
    layoutPallet.layoutPallet = true;
    layoutPallet.editLayoutPallet = QStringLiteral("0");
    EntradaMontagem layoutCaixa = produto(QStringLiteral("1001"));
    layoutCaixa.layoutCaixa = true;
    // Basis for the customer and contract inputs. Without a product, the product check cannot
    // answer before them.
    EntradaMontagem misto;
    misto.produto = false;
    EntradaMontagem cliente = misto;
    cliente.cliente = true;
    cliente.codigoCliente = QStringLiteral("0");
    EntradaMontagem contrato = misto;
    contrato.contrato = true;
    // Contract 500 belongs to customer 10, so typing 11 is refused with both numbers in the text.
    // The copy with customer 10 passes.
    EntradaMontagem outroCliente = misto;
    outroCliente.cliente = true;
    outroCliente.codigoCliente = QStringLiteral("11");
    outroCliente.contrato = true;
    outroCliente.codigoContrato = QStringLiteral("500");
    EntradaMontagem mesmoCliente = outroCliente;
    mesmoCliente.codigoCliente = QStringLiteral("10");
    // The customer option stays off, so there is no typed customer to compare with the contract's.
    EntradaMontagem contratoSemCliente = misto;
    contratoSemCliente.contrato = true;
    contratoSemCliente.codigoContrato = QStringLiteral("501");

    const QList<Caso> casos = {
        {"pallet layout below 1", layoutPallet, QStringLiteral("Edit_LayOut_Pallet"), informeLayoutPallet},
        {"box layout empty", layoutCaixa, QStringLiteral("Edit_LayOut_Caixa"), informeLayoutCaixa},
        {"no product", produto(QString()), QStringLiteral("nedtProduto"), informeProduto},
        {"product 0", produto(QStringLiteral("0")), QStringLiteral("nedtProduto"), informeProduto},
        {"unknown product", produto(QStringLiteral("4711")), QStringLiteral("nedtProduto"), informeProduto},
        {"customer 0", cliente, QStringLiteral("nedtCliente"), informeCliente},
        {"no contract", contrato, QStringLiteral("nedContratoOV"), informeContrato},
        {"contract of another customer", outroCliente, QStringLiteral("nedtCliente"),
         QStringLiteral("O Cliente do contrato (10) é diferente do cliente informado na Tela(11).\rInforme apenas 1 cliente!")},
        {"contract of that customer", mesmoCliente, QString(), QString()},
        {"contract without customer box", contratoSemCliente, QString(), QString()},
        {"product", produto(QStringLiteral("1001")), QString(), QString()},
        {"mixed", misto, QString(), QString()},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        const Recusa r = validaMontagem(c.e);
        EXPECT_EQ(r.mensagem, c.mensagem);
        EXPECT_EQ(r.campo, c.campo);
    }
}

TEST_P(MontagemTest, MixedPalletPermissionAndTheAutomaticDisassemblyRules)
{
    // One user has the flag and one does not. A name without a row is treated like a missing
    // permission, not as an error.
    exec(QStringLiteral(R"(INSERT INTO "TARVO_RH.FUNCIONARIO" (ID_FUNCIONARIO, USERNAME, NOME, PERMITE_MONTAR_PALLET_MISTO)
                           VALUES (1, 'SUPERVISOR', 'SUPERVISOR', 1), (2, 'OPERADOR', 'OPERADOR', 0))"));
    EXPECT_TRUE(PermitePalletMisto(QStringLiteral("SUPERVISOR")));
    EXPECT_FALSE(PermitePalletMisto(QStringLiteral("OPERADOR")));
    EXPECT_FALSE(PermitePalletMisto(QStringLiteral("NINGUEM")));

    // This row gives SUPERVISOR the permission for plant 1. It does not help with "N", which is
    // blocked for everyone tested here; it decides "P", while an empty value and "T" pass even for
    // OPERADOR, who has no row.
    exec(QStringLiteral(R"(INSERT INTO "TARVO_PCP.PARAMETROS_USUARIO_PALLET" (USUARIO, CODIGO_EMPRESA) VALUES ('SUPERVISOR', 1))"));
    EXPECT_EQ(alteracaoDesmontagem(QStringLiteral("N"), QStringLiteral("SUPERVISOR"), 1).mensagem, desmontagemBloqueada);
    EXPECT_TRUE(alteracaoDesmontagem(QStringLiteral("P"), QStringLiteral("SUPERVISOR"), 1).ok());
    EXPECT_EQ(alteracaoDesmontagem(QStringLiteral("P"), QStringLiteral("OPERADOR"), 1).mensagem, desmontagemSemPermissao);
    EXPECT_TRUE(alteracaoDesmontagem(QString(), QStringLiteral("OPERADOR"), 1).ok());
    EXPECT_TRUE(alteracaoDesmontagem(QStringLiteral("T"), QStringLiteral("OPERADOR"), 1).ok());
}

TEST_P(MontagemTest, OnlyActiveDestinationsOfTypeDAndKnownChambersAreAccepted)
{
    EXPECT_EQ(destinoAbateAtivo(1).toString(), QStringLiteral("CHINA"));
    EXPECT_EQ(destinoAbateAtivo(2).toString(), QStringLiteral("EUROPA")); // ATIVO null counts as active
    EXPECT_TRUE(destinoAbateAtivo(3).isNull());                          // inactive
    EXPECT_TRUE(destinoAbateAtivo(4).isNull());                          // not a destination market
    EXPECT_TRUE(destinoAbateAtivo(99).isNull());
    // Looked up by code, and the result carries the id that a mounting stores. An unknown code
    // gives an empty optional, hence the ASSERT before it is dereferenced.
    const auto camara = camaraPorCodigo(101);
    ASSERT_TRUE(camara);
    EXPECT_EQ(camara->id.toLongLong(), 7);
    EXPECT_EQ(camara->descricao, QStringLiteral("CAMARA 01"));
    EXPECT_FALSE(camaraPorCodigo(102));
}

TEST_P(MontagemTest, LayoutsChosenAtMountingNeverKeepTheSettingsOfAnEarlierMounting)
{
    // The same state goes through all the calls, so each one starts with what the previous one
    // left, as successive mountings in one session do.
    EstadoPallet e;
    // The arguments are a switch and a text for the box layout, then the same pair for the pallet
    // layout. An empty return value means that both were taken over.
    EXPECT_EQ(aplicaLayoutsMontagem(e, true, QStringLiteral("20"), true, QStringLiteral("3")), QString());
    EXPECT_TRUE(e.ImprimeLayoutCaixa);
    EXPECT_EQ(e.LayoutCaixaMontagem, 20);
    EXPECT_TRUE(e.ImprimeLayoutPallet);
    EXPECT_EQ(e.LayoutPalletMontagem, 3);

    // An inactive box layout: the message, and neither the old box layout nor the old pallet
    // layout stays in force.
    EXPECT_EQ(aplicaLayoutsMontagem(e, true, QStringLiteral("21"), true, QStringLiteral("3")),
              QStringLiteral("O Layout (21) encontra-se inativo! Por favor, verifique!"));
    EXPECT_FALSE(e.ImprimeLayoutCaixa);
    EXPECT_EQ(e.LayoutCaixaMontagem, 0);
    EXPECT_FALSE(e.ImprimeLayoutPallet);
    EXPECT_EQ(e.LayoutPalletMontagem, 0);

    // Puts both layouts back in force, so that the next call has something to clear. It fails on
    // the pallet layout, and box layout 20 must be gone too, since that call did not ask for one.
    aplicaLayoutsMontagem(e, true, QStringLiteral("20"), true, QStringLiteral("3"));
    EXPECT_EQ(aplicaLayoutsMontagem(e, false, QString(), true, QStringLiteral("21")), layoutInativo(QStringLiteral("21")));
    EXPECT_FALSE(e.ImprimeLayoutPallet);
    EXPECT_EQ(e.LayoutPalletMontagem, 0);
    EXPECT_FALSE(e.ImprimeLayoutCaixa);

    // A pallet layout is wanted but its text is empty, which is answered with a different message
    // from that for an inactive layout. With both switches off, the empty texts are not checked
    // and nothing is reported.
    EXPECT_EQ(aplicaLayoutsMontagem(e, false, QString(), true, QString()),
              QStringLiteral("Atenção! Layout de Pallet Homogêneo não informado \rnos Parâmetros de Produção na aba \"Etiqueta\"."));
    EXPECT_EQ(aplicaLayoutsMontagem(e, false, QString(), false, QString()), QString());
    EXPECT_FALSE(e.ImprimeLayoutCaixa || e.ImprimeLayoutPallet);
}

INSTANTIATE_TEST_SUITE_P(, MontagemTest, ::testing::Values(PlantBackend::Sqlite, PlantBackend::Postgres), plantBackendName);
