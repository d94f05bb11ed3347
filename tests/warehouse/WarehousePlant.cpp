/*
 * Extends the pallet plant with warehouse rows and gives the tests helpers to place pallets and
 * read back where they are. SetUp runs the base plant first and then adds warehouses, chambers,
 * addresses and a blocking history. The helpers write straight to the tables, without the
 * warehouse rules, so a test can start from a state of its own choosing. An address is recorded in
 * several tables at once, and palletCompleto keeps those copies in agreement.
 */
#include "WarehousePlant.h"

#include "platform/db/OracleDate.h"
#include "platform/db/Query.h"

void WarehousePlantTest::SetUp()
{
    PalletPlantTest::SetUp();
    // The base plant must exist by now: its products are updated here, and most addresses go into
    // chamber 7, which this script does not insert.
    exec(QStringLiteral(R"(
INSERT INTO "TARVO_MAT.ALMOXARIFADO" (CODIGO_ALMOXARIFADO, DESCRICAO, CODIGO_EMPRESA) VALUES (1, 'ESTOQUE', 1), (9, 'OUTRA', 2);
INSERT INTO "TARVO_MAT.MATERIAL" (CODIGO_MATERIAL, DESCRICAO) VALUES (1, 'MATERIAL');
UPDATE "TARVO_VEN.PRODUTO" SET CODIGO_MATERIAL = 1;
INSERT INTO "TARVO_MAT.CAMARA" (ID_CAMARA, CODIGO_CAMARA, DESCRICAO, NUMERO_CAMARA, ATIVO) VALUES
  (8, 102, 'CAMARA 02', 2, 1), (9, 109, 'CAMARA INATIVA', 9, 0), (10, 110, 'CAMARA OUTRA EMPRESA', 10, 1);
INSERT INTO "TARVO_MAT.ENDERECO_ALMOXARIFADO" (ID_ENDERECO_ALMOXARIFADO, BUSCA, DESCRICAO, ID_CAMARA, CODIGO_ALMOXARIFADO,
  TIPO_ENDERECO, NUMERO_POSICOES, PERMITE_MISTURAR_PRODUTOS, SITUACAO) VALUES
  (501, 501, 'RUA 1 POSICAO 01', 7, 1, 'U', 1, 1, 'L'),
  (502, 502, 'RUA 1 POSICAO 02', 7, 1, 'U', 1, 1, 'L'),
  (510, 510, 'PORTA-PALLET 1', 7, 1, 'C', 3, 1, 'L'),
  (511, 511, 'PORTA-PALLET SO UM PRODUTO', 7, 1, 'C', 3, 0, 'L'),
  (520, 520, 'AREA LIVRE', 7, 1, 'L', NULL, NULL, 'L'),
  (530, 530, 'RUA 3 POSICAO 01', 7, 1, 'U', 1, 1, 'B'),
  (540, 540, 'RUA 4 SO UM PRODUTO', 7, 1, 'U', 1, 0, 'L'),
  (601, 601, 'C2 POSICAO 01', 8, 1, 'U', 1, 1, 'L'),
  (620, 620, 'C2 AREA LIVRE', 8, 1, 'L', NULL, 1, 'L'),
  (621, 621, 'C2 AREA SO UM PRODUTO', 8, 1, 'L', NULL, 0, 'L'),
  (901, 901, 'INATIVA POSICAO', 9, 1, 'U', 1, 1, 'L'),
  (990, 990, 'OUTRA EMPRESA POSICAO', 10, 9, 'U', 1, 1, 'L');
INSERT INTO "TARVO_MAT.MOTIVO_BLOQUEIO_ENDERECO" VALUES (1, 'INVENTARIO'), (2, 'PISO QUEBRADO');
)"));
    // Address 530's blocking history, with dates bound so they are dates on either backend.
    const struct {
        int motivo;
        const char *tipo;
        double dia;
    } historico[] = {{1, "B", 45000}, {1, "D", 45001}, {2, "B", 45002}};
    // Address 530 is blocked for reason 1, released a day later and blocked again for reason 2, so
    // its newest row agrees with the SITUACAO 'B' set above.
    for (const auto &h : historico) {
        fl::db::Query q(m_db->name());
        q.setSql(QStringLiteral("INSERT INTO TARVO_MAT.HISTORICO_BLOQUEIO_ENDERECO (ID_ENDERECO_ALMOXARIFADO, ID_MOTIVO_BLOQUEIO_ENDERECO, TIPO, DATA, USUARIO)"
                                " VALUES (530, :motivo, :tipo, :data, 'A')"));
        q.param(QStringLiteral("motivo")).setInteger(h.motivo);
        q.param(QStringLiteral("tipo")).setText(QString::fromLatin1(h.tipo));
        // Day numbers count whole days, with the time as a fraction; 45000 is 15 March 2023.
        q.param(QStringLiteral("data")).setDateTime(fl::db::fromOracleDate(h.dia));
        q.execSql();
    }
}

// Writes only the history row, without an exit date. The address stored on the box itself is not
// touched.
void WarehousePlantTest::enderecamentoCaixa(qint64 idCaixa, qint64 camara, qint64 endereco, double dias)
{
    fl::db::Query q(m_db->name());
    q.setSql(QStringLiteral("INSERT INTO TARVO_PCP.ENDERECAMENTO_CAIXA (ID_LOTE_ENTRADA, ID_CAMARA, ID_ENDERECO_ALMOXARIFADO, DATA)"
                            " VALUES (:caixa, :camara, :endereco, :data)"));
    q.param(QStringLiteral("caixa")).setInteger(idCaixa);
    q.param(QStringLiteral("camara")).setInteger(camara);
    q.param(QStringLiteral("endereco")).setInteger(endereco);
    q.param(QStringLiteral("data")).setDateTime(fl::db::fromOracleDate(dias));
    q.execSql();
}

void WarehousePlantTest::palletCompleto(qint64 id, const QVariant &produto, int caixas, qint64 endereco)
{
    // A null product makes the pallet mixed, type M, and its boxes then alternate between products
    // 1 and 2.
    pallet(id, produto.isNull() ? QStringLiteral("M") : QStringLiteral("N"), produto, QStringLiteral("C"));
    for (int i = 1; i <= caixas; ++i)
        caixa(id * 100 + i, produto.isNull() ? QVariant(i % 2 ? 1 : 2) : produto, id, QStringLiteral("CODIGO_ALMOXARIFADO = 1"));
    if (endereco) {
        // The chamber is looked up from the address, so the two cannot disagree.
        const qint64 camara = scalar(QStringLiteral(R"(SELECT ID_CAMARA FROM "TARVO_MAT.ENDERECO_ALMOXARIFADO"
                                                        WHERE ID_ENDERECO_ALMOXARIFADO = %1)").arg(endereco)).toLongLong();
        // Pallet, boxes and address change together. The boxes are found by their pallet, so they
        // must have been created before this step.
        exec(QStringLiteral(R"(UPDATE "TARVO_PCP.PALLET" SET ID_ENDERECO_ALMOXARIFADO = %1, ID_CAMARA = %2 WHERE ID_PALLET = %3;
                               UPDATE "TARVO_PCP.LOTE_ENTRADA" SET ID_ENDERECO_ALMOXARIFADO = %1, ID_CAMARA = %2 WHERE ID_PALLET = %3;
                               UPDATE "TARVO_MAT.ENDERECO_ALMOXARIFADO" SET ALOCADO = 1 WHERE ID_ENDERECO_ALMOXARIFADO = %1;)")
                 .arg(endereco).arg(camara).arg(id));
    }
}

// The value stays a QVariant, so a pallet without an address need not be read as address 0.
QVariant WarehousePlantTest::enderecoDoPallet(qint64 idPallet)
{
    return scalar(QStringLiteral(R"(SELECT ID_ENDERECO_ALMOXARIFADO FROM "TARVO_PCP.PALLET" WHERE ID_PALLET = %1)").arg(idPallet));
}

// Counts the pallets pointing at the address; the ALOCADO flag is not consulted.
qint64 WarehousePlantTest::palletsNoEndereco(qint64 endereco)
{
    return scalar(QStringLiteral(R"(SELECT COUNT(*) FROM "TARVO_PCP.PALLET" WHERE ID_ENDERECO_ALMOXARIFADO = %1)").arg(endereco))
        .toLongLong();
}
