/*
 * Seeds one company's fixed rows, then gives the tests helpers that add pallets and boxes, change
 * single columns and read stored values back. SetUp must finish before a helper runs, since the
 * parameter row and the products they refer to come from it. Statements that carry dates bind them
 * through fl::db::Query on the fixture's connection. The other helpers build plain SQL text, where
 * schema and table form one quoted name such as "TARVO_PCP.PALLET".
 */
#include "PalletPlant.h"

#include "platform/db/OracleDate.h"
#include "platform/db/Query.h"

void PalletPlantTest::SetUp()
{
    // The base fixture goes first because the inserts below need its tables to exist.
    PlantDbTest::SetUp();
    // The rows depend on each other. Layouts 3, 2 and 4 in PARAMETROS are rows of LAYOUT_EXP, and
    // POSICAO counts from 1, so the last field of the long barcode starts at 30, takes 3 digits
    // and ends at 32, its CAMPO_CHAVE. ATIVO appears as 1, NULL and 0 among the destinations so
    // that tests can tell the three apart.
    exec(QStringLiteral(R"(
INSERT INTO "TARVO_FIS.EMPRESA" (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'FRIGORIFICO TESTE');
INSERT INTO "TARVO_PCP.PARAMETROS" (CODIGO_EMPRESA, MENSAGEM_AUTOMATICA, IMP_ETIQUETA_MONTAGEM_PALLET,
  UTILIZA_BLOQ_DESTINO_PALLET_OV, DESMONTAR_PALLET_COMP_PADRAO, DESMONTAR_PALLET_LER_ETQ_EXP, QUANTIDADE_SEGUNDA_VIA,
  LAYOUT_PALLET_EAN, LAYOUT_PALLET_HOMOGENEO, LAYOUT_PALLET_PESO, PESO_MEDIO_PALLET, PERCENTUAL_VARIACAO_PESO)
VALUES (1, 0, 1, 1, NULL, 0, 1, 3, 2, 4, 900, NULL);
INSERT INTO "TARVO_PCP.PARAMETRO_NUMERO_ETIQUETA" (CODIGO_EMPRESA, FORMATO_NUMERO_CAIXA, IMPRIME_EMPRESA) VALUES (1, NULL, 1);
INSERT INTO "TARVO_PCP.PARAMETRO_CODIGO_BARRAS" (ID_PARAMETRO_CODIGO_BARRAS, CODIGO_EMPRESA, CAMPO_CHAVE, DESCRICAO)
VALUES (1, 1, 12, 'NUMERO DA CAIXA'), (2, 1, 32, 'ETIQUETA COMPLETA');
INSERT INTO "TARVO_PCP.ITEM_PARAMETRO_CODIGO_BARRAS" (ID_PARAMETRO_CODIGO_BARRAS, COLUNA_RELACIONADA, POSICAO, QTD_DIGITOS)
VALUES (1, 'NUMERO_CAIXA', 1, 9), (1, 'CODIGO_FABRICA', 10, 3),
       (2, 'CODIGO_PRODUTO', 1, 8), (2, 'PESO', 9, 6), (2, 'DATA_PRODUCAO', 15, 6),
       (2, 'NUMERO_CAIXA', 21, 9), (2, 'CODIGO_FABRICA', 30, 3);
INSERT INTO "TARVO_VEN.LINHA" (SEQUENCIAL_LINHA, DESCRICAO, ORIGEM) VALUES (1, 'DESOSSA', 'D'), (2, 'MIUDOS', 'M');
INSERT INTO "TARVO_VEN.PRODUTO" (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, SEQUENCIAL_LINHA, QUANTIDADE_CAIXA_PALLET)
VALUES (1, '1001', 'PICANHA', 1, 3), (2, '1002', 'ALCATRA', 1, 3), (3, '2001', 'FIGADO', 2, 5),
       (4, '1003', 'PICANHA EXPORTACAO', 1, 3);
INSERT INTO "TARVO_VEN.PRODUTO_SIMILAR_PALLET" (SEQUENCIAL_PRODUTO, SEQUENCIAL_PRODUTO_FILHO) VALUES (1, 4);
INSERT INTO "TARVO_VEN.PRODUTO_SIMILAR_PALLET" (SEQUENCIAL_PRODUTO, SEQUENCIAL_PRODUTO_FILHO) VALUES (2, 4);
INSERT INTO "TARVO_FIN.CLIENTE" (CODIGO_CLIENTE, RAZAO_SOCIAL) VALUES (10, 'CLIENTE A'), (11, 'CLIENTE B');
INSERT INTO "TARVO_PEC.DESTINO_ABATE" (ID_DESTINO_ABATE, DESCRICAO, TIPO_DESTINO, ATIVO)
VALUES (1, 'CHINA', 'D', 1), (2, 'EUROPA', 'D', NULL), (3, 'RUSSIA', 'D', 0), (4, 'MERCADO INTERNO', 'M', 1);
INSERT INTO "TARVO_VEN.ORDEM_VENDA" (ID_ORDEM_VENDA, DESCRICAO, CODIGO_CLIENTE, ID_DESTINO_ABATE)
VALUES (500, 'CONTRATO CHINA', 10, 1), (501, 'CONTRATO EUROPA', 11, 2);
INSERT INTO "TARVO_MAT.CAMARA" (ID_CAMARA, CODIGO_CAMARA, DESCRICAO, NUMERO_CAMARA) VALUES (7, 101, 'CAMARA 01', 1);
INSERT INTO "TARVO_VEN.LAYOUT_EXP" (ID_LAYOUT_EXP, DESCRICAO, DESTINO, ATIVO)
VALUES (2, 'PALLET HOMOGENEO', 'ET', 1), (3, 'PALLET MISTO', 'ET', 1), (4, 'PALLET PESO', 'ET', 1),
       (20, 'CAIXA EXPORTACAO', 'ET', 1), (21, 'CAIXA ANTIGA', 'ET', 0);
)"));
    fl::db::Query q;
    // Passes company 1, the code that the seeded parameter and barcode rows carry; a different
    // number here would not match them.
    q.setSql(QStringLiteral("BEGIN TARVO.PKG_TARVO.SET_EMPRESA(:empresa); END;"));
    q.param(QStringLiteral("empresa")).setInteger(1);
    q.execSql();
}

namespace {
// The opening and production date of the rows the tests add (15/03/2023).
constexpr double kDataPadrao = 45000;
} // namespace

void PalletPlantTest::pallet(qint64 id, const QString &tipo, const QVariant &sequencialProduto, const QString &situacao,
                             const QString &extra)
{
    // Through the library's layer, so the date is a date on either backend.
    fl::db::Query q(m_db->name());
    q.setSql(QStringLiteral("INSERT INTO TARVO_PCP.PALLET (ID_PALLET, TIPO, SEQUENCIAL_PRODUTO, SITUACAO, ORIGEM, DATA_ABERTURA, USUARIO_ABERTURA)"
                            " VALUES (:id, :tipo, :produto, :situacao, 'E', :abertura, 'TARVO')"));
    q.param(QStringLiteral("id")).setInteger(id);
    q.param(QStringLiteral("tipo")).setText(tipo);
    // A null product is bound as an empty variant and stored as NULL; anything else is turned into
    // a 64-bit integer, so a test may pass a plain int.
    q.param(QStringLiteral("produto")).setValue(sequencialProduto.isNull() ? QVariant() : QVariant(sequencialProduto.toLongLong()));
    q.param(QStringLiteral("situacao")).setText(situacao);
    q.param(QStringLiteral("abertura")).setDateTime(fl::db::fromOracleDate(kDataPadrao));
    q.execSql();
    // The extra text is a SET list applied after the insert, so it can also replace a value just
    // written, for example "ORIGEM = 'X'". It must not contain a percent sign followed by a digit,
    // which the second arg call would take for a placeholder.
    if (!extra.isEmpty())
        exec(QStringLiteral(R"(UPDATE "TARVO_PCP.PALLET" SET %1 WHERE ID_PALLET = %2)").arg(extra).arg(id));
}

QString PalletPlantTest::numeroCaixa(qint64 id)
{
    // Pads the id with zeros to 9 digits and adds the plant code: 42 gives "000000042001". The
    // width is a minimum, so ids must stay below 1000000000 to keep the 12 characters of the short
    // barcode.
    return QStringLiteral("%1").arg(id, 9, 10, QLatin1Char('0')) + QStringLiteral("001");
}

void PalletPlantTest::caixa(qint64 id, const QVariant &sequencialProduto, const QVariant &idPallet, const QString &extra)
{
    fl::db::Query q(m_db->name());
    // Each box starts at weight 20.5 and on the same production day; a test that needs another
    // weight passes it in extra, such as "PESO = 30".
    q.setSql(QStringLiteral("INSERT INTO TARVO_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, ID_PALLET, PESO, DATA_PRODUCAO)"
                            " VALUES (:id, :numero, :produto, :pallet, 20.5, :producao)"));
    q.param(QStringLiteral("id")).setInteger(id);
    q.param(QStringLiteral("numero")).setText(numeroCaixa(id));
    q.param(QStringLiteral("produto")).setValue(sequencialProduto.isNull() ? QVariant() : QVariant(sequencialProduto.toLongLong()));
    // Without a pallet the column stays NULL, which is how a loose box is set up.
    q.param(QStringLiteral("pallet")).setValue(idPallet.isNull() ? QVariant() : QVariant(idPallet.toLongLong()));
    q.param(QStringLiteral("producao")).setDateTime(fl::db::fromOracleDate(kDataPadrao));
    q.execSql();
    if (!extra.isEmpty())
        exec(QStringLiteral(R"(UPDATE "TARVO_PCP.LOTE_ENTRADA" SET %1 WHERE ID_LOTE_ENTRADA = %2)").arg(extra).arg(id));
}

void PalletPlantTest::dataPallet(qint64 id, const QString &coluna, double dias)
{
    fl::db::Query q(m_db->name());
    // A column name cannot be a bound parameter, so it is placed in the text, while the date and
    // the id are bound. An id with no row changes nothing and raises no error.
    q.setSql(QStringLiteral("UPDATE TARVO_PCP.PALLET SET %1 = :data WHERE ID_PALLET = :id").arg(coluna));
    q.param(QStringLiteral("data")).setDateTime(fl::db::fromOracleDate(dias));
    q.param(QStringLiteral("id")).setInteger(id);
    q.execSql();
}

void PalletPlantTest::parametro(const QString &coluna, const QVariant &valor)
{
    // Writes the value as an SQL literal: an empty variant becomes NULL, the string A becomes 'A'
    // in quotes, and the number 950 stays 950.
    const QString v = valor.isNull() ? QStringLiteral("NULL")
                      : valor.typeId() == QMetaType::QString ? QLatin1Char('\'') + valor.toString() + QLatin1Char('\'')
                                                             : valor.toString();
    // Both texts go in through one arg call, so a percent sign inside the value is not replaced
    // again.
    exec(QStringLiteral(R"(UPDATE "TARVO_PCP.PARAMETROS" SET %1 = %2 WHERE CODIGO_EMPRESA = 1)").arg(coluna, v));
}

QVariant PalletPlantTest::palletDaCaixa(qint64 idCaixa)
{
    // Reads the table directly, so a test sees what the rules stored and not what a screen object
    // holds.
    return scalar(QStringLiteral(R"(SELECT ID_PALLET FROM "TARVO_PCP.LOTE_ENTRADA" WHERE ID_LOTE_ENTRADA = %1)").arg(idCaixa));
}

QVariant PalletPlantTest::situacaoPallet(qint64 idPallet)
{
    // Gives the stored code, such as "I" for a pallet added with the defaults, not the word
    // "COMPLETO" that the grid rows can hold.
    return scalar(QStringLiteral(R"(SELECT SITUACAO FROM "TARVO_PCP.PALLET" WHERE ID_PALLET = %1)").arg(idPallet));
}
