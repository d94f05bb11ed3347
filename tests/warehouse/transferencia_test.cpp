// Box transfer between chambers on the plant database.
#include "WarehousePlant.h"

#include "warehouse/rules/TransferenciaCaixa.h"

namespace tt = textos_transferencia;

namespace {

// Stands in for the screen by logging every message into one list, prefixed with its kind, so a
// test can compare kind, text and order together. Questions get the canned answer in resposta.
struct TelaFalsa : TelaTransferencia {
    QStringList mensagens; // "I:" information, "A:" warning, "M:" station message, "P:" question
    bool resposta = true;
    int atualizacoes = 0;
    void informacao(const QString &t) override { mensagens << QStringLiteral("I:") + t; }
    void aviso(const QString &t) override { mensagens << QStringLiteral("A:") + t; }
    void mensagemEstacao(const QString &t) override { mensagens << QStringLiteral("M:") + t; }
    bool pergunta(const QString &t) override
    {
        // Logged before the answer is returned, so a question answered "No" still leaves its
        // entry.
        mensagens << QStringLiteral("P:") + t;
        return resposta;
    }
    void progresso(int, int, const QString &) override {}
    void caixasAtualizadas() override { ++atualizacoes; }
};

class TransferenciaBase : public WarehousePlantTest {
protected:
    void SetUp() override
    {
        WarehousePlantTest::SetUp();
        regras = std::make_unique<TransferenciaCaixa>(estado, tela);
    }
    void TearDown() override
    {
        // The rules object goes before the base class tears the plant down, and a fresh one is
        // built for the next test.
        regras.reset();
        WarehousePlantTest::TearDown();
    }
    // A free box in warehouse 1: in a chamber, or placed only by its address.
    void caixaNaCamara(qint64 id, qint64 produto, const QString &onde)
    {
        // The text in onde is appended to the warehouse assignment, so it must be a
        // comma-separated list of COLUMN = value pairs.
        caixa(id, produto, QVariant(), QStringLiteral("CODIGO_ALMOXARIFADO = 1, ") + onde);
    }
    // Fills the screen state as an operator would, running each field's exit check before the next
    // field is set. A chamber must precede its address, because leaving the destination chamber
    // can clear the address below it. Address 0 passes the check and means none chosen. A failed
    // ASSERT_TRUE leaves only this helper; the calling test carries on.
    void origemDestino(qint64 origem, qint64 enderecoOrigem, qint64 destino, qint64 enderecoDestino)
    {
        estado.origem = origem;
        ASSERT_TRUE(regras->saiOrigem());
        estado.enderecoOrigem = enderecoOrigem;
        ASSERT_TRUE(regras->saiEnderecoOrigem());
        estado.destino = destino;
        ASSERT_TRUE(regras->saiDestino());
        estado.enderecoDestino = enderecoDestino;
        ASSERT_TRUE(regras->saiEnderecoDestino());
    }
    QVariant camaraDaCaixa(qint64 id)
    {
        // Reads the table itself, not the grid in Q_Caixas, so the checks see what was really
        // stored.
        return scalar(QStringLiteral(R"(SELECT ID_CAMARA FROM "TARVO_PCP.LOTE_ENTRADA" WHERE ID_LOTE_ENTRADA = %1)").arg(id));
    }

    EstadoTransferencia estado;
    TelaFalsa tela;
    // Works on the estado and tela above: a test changes estado directly and the next call on
    // regras sees it.
    std::unique_ptr<TransferenciaCaixa> regras;
};

// Every case runs on the embedded plant and on a plant server.
class TransferenciaTest : public TransferenciaBase, public ::testing::WithParamInterface<PlantBackend> {
protected:
    PlantBackend backend() const override { return GetParam(); }
};

// The failure is injected with a trigger in the embedded plant's own SQL (RAISE in a WHEN
// trigger), which the plant server does not take: that case runs on the embedded plant only.
using TransferenciaSqliteTest = TransferenciaBase;

} // namespace

TEST_P(TransferenciaTest, EveryBoxOfTheChamberMovesToTheDestinationAddress)
{
    caixaNaCamara(1, 1, QStringLiteral("ID_CAMARA = 7"));
    caixaNaCamara(2, 2, QStringLiteral("ID_CAMARA = 7, ID_ENDERECO_ALMOXARIFADO = 501"));
    caixaNaCamara(3, 1, QStringLiteral("ID_ENDERECO_ALMOXARIFADO = 520")); // only its address places it
    caixaNaCamara(4, 1, QStringLiteral("ID_CAMARA = 7, CANCELADO = 1"));
    caixaNaCamara(5, 1, QStringLiteral("ID_CAMARA = 8"));
    // Screen codes differ from chamber ids: code 101 is ID_CAMARA 7 and code 102 is ID_CAMARA 8.
    origemDestino(101, 0, 102, 620);
    regras->localizar();
    // Of the five boxes, 1 and 2 count by chamber and 3 by its address; 4 is cancelled and 5 is
    // already in chamber 8.
    EXPECT_EQ(regras->Q_Caixas.recordCount(), 3);
    regras->transferir();
    // Comparing the whole list also proves that no warning followed the question.
    EXPECT_EQ(tela.mensagens,
              QStringList{QStringLiteral("P:Todas as caixas da Câmara 101 - CAMARA 01 serão transferidas para a Câmara 102 - CAMARA 02! "
                                         "Deseja continuar?")});
    for (qint64 id : {1, 2, 3}) {
        EXPECT_EQ(camaraDaCaixa(id).toLongLong(), 8) << id;
        EXPECT_EQ(scalar(QStringLiteral(R"(SELECT ID_ENDERECO_ALMOXARIFADO FROM "TARVO_PCP.LOTE_ENTRADA" WHERE ID_LOTE_ENTRADA = %1)")
                             .arg(id)).toLongLong(), 620);
    }
    EXPECT_EQ(camaraDaCaixa(4).toLongLong(), 7); // cancelled boxes stay
    // Each moved box gets one open address record, without an exit date; box 5 was in chamber 8
    // all along and adds none.
    EXPECT_EQ(scalar(QStringLiteral(R"(SELECT COUNT(*) FROM "TARVO_PCP.ENDERECAMENTO_CAIXA"
                                        WHERE ID_ENDERECO_ALMOXARIFADO = 620 AND DATA_SAIDA IS NULL)")).toInt(), 3);
    // The grid was reloaded: the origin is empty now.
    EXPECT_EQ(regras->Q_Caixas.recordCount(), 0);
}

TEST_P(TransferenciaTest, RefusalsChangeNothing)
{
    caixaNaCamara(1, 1, QStringLiteral("ID_CAMARA = 7"));
    // Same chamber: refused after the question.
    origemDestino(101, 0, 101, 0);
    regras->localizar();
    regras->transferir();
    // Entry 0 is the question, answered "Yes", and entry 1 is the refusal.
    ASSERT_EQ(tela.mensagens.size(), 2);
    EXPECT_EQ(tela.mensagens.at(1), QStringLiteral("A:") + tt::camarasIguais);
    // The origin changed after "Localizar".
    tela.mensagens.clear();
    estado.origem = 102;
    regras->saiOrigem();
    // The grid still holds the boxes of 101 while the origin is now 102, so the run stops before
    // asking anything.
    regras->transferir();
    EXPECT_EQ(tela.mensagens, QStringList{QStringLiteral("A:") + tt::atualize});
    // An empty chamber.
    tela.mensagens.clear();
    // Reloading clears the mismatch, but chamber 102 has no boxes, which is again refused before
    // the question.
    regras->localizar();
    regras->transferir();
    EXPECT_EQ(tela.mensagens, QStringList{QStringLiteral("A:") + tt::semCaixas});
    // "No" to the question.
    tela.mensagens.clear();
    tela.resposta = false;
    origemDestino(101, 0, 102, 0);
    regras->localizar();
    regras->transferir();
    EXPECT_EQ(tela.mensagens.size(), 1);
    EXPECT_EQ(camaraDaCaixa(1).toLongLong(), 7);
    // Covers all four refusals above: none of them left an address record behind.
    EXPECT_EQ(scalar(QStringLiteral(R"(SELECT COUNT(*) FROM "TARVO_PCP.ENDERECAMENTO_CAIXA")")).toInt(), 0);
}

TEST_P(TransferenciaTest, TheDestinationBelongsToTheCompanyAndItsAddressFollowsIt)
{
    struct Caso {
        qint64 codigo;
        const char *porque;
    };
    for (const Caso &c : {Caso{110, "another company"}, Caso{109, "inactive"}, Caso{555, "unknown"}}) {
        tela.mensagens.clear();
        estado.destino = c.codigo;
        EXPECT_FALSE(regras->saiDestino()) << c.porque;
        EXPECT_EQ(tela.mensagens, QStringList{QStringLiteral("I:") + tt::destinoInexistente}) << c.porque;
        // A refused code is wiped together with its id, so no earlier destination can stay in
        // force.
        EXPECT_EQ(estado.destino, 0);
        EXPECT_EQ(estado.v_IdCamaraDestino, 0);
    }
    estado.destino = 102;
    ASSERT_TRUE(regras->saiDestino());
    estado.enderecoDestino = 620;
    ASSERT_TRUE(regras->saiEnderecoDestino());
    EXPECT_EQ(estado.v_IdEnderecoDestino, 620);
    // Another destination chamber: the address chosen for the first one is dropped.
    estado.destino = 101;
    ASSERT_TRUE(regras->saiDestino());
    EXPECT_EQ(estado.enderecoDestino, 0);
    EXPECT_EQ(estado.v_IdEnderecoDestino, 0);
    EXPECT_EQ(estado.descEnderecoDestino, QStringLiteral("-"));
    // A blocked destination address is refused with its reason; an address of another chamber
    // is not found.
    tela.mensagens.clear();
    // Address 530 belongs to chamber 101, the current destination, so it is found and then refused
    // for its block.
    estado.enderecoDestino = 530;
    EXPECT_FALSE(regras->saiEnderecoDestino());
    EXPECT_EQ(tela.mensagens, QStringList{QStringLiteral("M:") + tt::bloqueado(QStringLiteral("PISO QUEBRADO"))});
    EXPECT_EQ(estado.v_IdEnderecoDestino, 0);
    tela.mensagens.clear();
    // The same 620 was accepted while the destination was 102; under 101 it counts as not found.
    estado.enderecoDestino = 620;
    EXPECT_FALSE(regras->saiEnderecoDestino());
    EXPECT_EQ(tela.mensagens, QStringList{QStringLiteral("A:") + tt::enderecoNaoLocalizado});
}

TEST_P(TransferenciaTest, AMixingConflictStopsTheRunAndKeepsTheMovesBeforeIt)
{
    // Address 621 (one product only) holds a box of product 1.
    caixaNaCamara(10, 1, QStringLiteral("ID_CAMARA = 8, ID_ENDERECO_ALMOXARIFADO = 621"));
    enderecamentoCaixa(10, 8, 621, 45000);
    caixaNaCamara(1, 1, QStringLiteral("ID_CAMARA = 7")); // "1001" moves first
    caixaNaCamara(2, 2, QStringLiteral("ID_CAMARA = 7")); // "1002" conflicts
    caixaNaCamara(3, 3, QStringLiteral("ID_CAMARA = 7"));
    origemDestino(101, 0, 102, 621);
    regras->localizar();
    regras->transferir();
    // The question and one conflict. Box 3 holds yet another product, so a run that went on past
    // box 2 would have logged a second conflict.
    ASSERT_EQ(tela.mensagens.size(), 2);
    EXPECT_EQ(tela.mensagens.at(1), QStringLiteral("M:") + tt::mistura(QStringLiteral("2"), QStringLiteral("1001"), QStringLiteral("PICANHA")));
    EXPECT_EQ(camaraDaCaixa(1).toLongLong(), 8);
    EXPECT_EQ(camaraDaCaixa(2).toLongLong(), 7);
    EXPECT_EQ(camaraDaCaixa(3).toLongLong(), 7);
}

TEST_F(TransferenciaSqliteTest, ADatabaseErrorUndoesEveryMoveOfTheRun)
{
    caixaNaCamara(1, 1, QStringLiteral("ID_CAMARA = 7"));
    caixaNaCamara(2, 2, QStringLiteral("ID_CAMARA = 7"));
    // Fires for box 2 alone, so the run fails with box 1 already moved. It is created after the
    // boxes so that their setup cannot set it off.
    exec(QStringLiteral(R"(CREATE TRIGGER FALHA_TRANSFERENCIA BEFORE UPDATE OF ID_CAMARA ON "TARVO_PCP.LOTE_ENTRADA"
                           WHEN NEW.ID_LOTE_ENTRADA = 2 BEGIN SELECT RAISE(ABORT, 'ORA-20999: Falha simulada'); END;)"));
    origemDestino(101, 0, 102, 0);
    regras->localizar();
    EXPECT_THROW(regras->transferir(), std::exception);
    // Unlike a mixing conflict, which keeps earlier moves, an error takes box 1 back to chamber 7
    // and removes its address record.
    EXPECT_EQ(camaraDaCaixa(1).toLongLong(), 7);
    EXPECT_EQ(scalar(QStringLiteral(R"(SELECT COUNT(*) FROM "TARVO_PCP.ENDERECAMENTO_CAIXA")")).toInt(), 0);
}

// Runs each TEST_P case once per backend, with plantBackendName supplying the suffix of the test
// name.
INSTANTIATE_TEST_SUITE_P(, TransferenciaTest, ::testing::Values(PlantBackend::Sqlite, PlantBackend::Postgres), plantBackendName);
