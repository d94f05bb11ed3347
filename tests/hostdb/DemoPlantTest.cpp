// The demo plant: everything the screens need is there and consistent, and labels to try by
// hand point at the right things.

#include "PlantFixture.h"

#include "hostdb/DemoPlant.h"
#include "hostdb/Users.h"

#include <QTemporaryDir>

namespace {

// Builds one demo plant file for the whole suite and checks its contents through SQL, the password
// functions and the pallet package. The suite setup fills the static path and result, then each
// test opens its own connection to that same file. Changes therefore outlast the test that makes
// them: trying the sample labels leaves a box on the open pallet. Checks have to hold in whatever
// order the tests run, so they compare totals with the boxes or use lower bounds where a test can
// change the numbers.
class DemoPlant : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        path = dir->filePath(QStringLiteral("demo.db"));
        hostdb::DemoOptions options;
        options.boxes = 2000;
        // Given in lower case on purpose of the check below: the result and the workstation record
        // must carry ESTACAO01.
        options.terminalName = QStringLiteral("estacao01");
        options.userPassword = QStringLiteral("Demo-Senha-1");
        result = hostdb::buildDemoPlant(path, options);
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir also removes the plant file. The connections are members of
        // the test objects, which are gone by the time the suite is torn down.
        delete dir;
        dir = nullptr;
    }
    // Reads the first value of a query as a number, so it serves for flags and sequence values as
    // well as counts. A NULL or missing value becomes 0, which an expectation of 0 cannot tell
    // from a real zero.
    int count(const char *sql) { return db.scalar(QString::fromUtf8(sql)).toInt(); }

    static QTemporaryDir *dir;
    static QString path;
    static hostdb::DemoResult result;
    // Initialised when a test object is constructed, which GoogleTest does after SetUpTestSuite,
    // so path is already set.
    PlantDb db{path};
};

QTemporaryDir *DemoPlant::dir = nullptr;
QString DemoPlant::path;
hostdb::DemoResult DemoPlant::result;

} // namespace

// The weight check allows 0.001 because summed decimal weights are not exact in floating point.
// Its COALESCE matters for an empty pallet: SUM gives NULL there, the comparison would be NULL
// too, and a wrong weight would go uncounted.
TEST_F(DemoPlant, HasBoxesInEveryStateAndPalletsInEverySituation)
{
    EXPECT_EQ(result.boxes, 2000);
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"TARVO_PCP.LOTE_ENTRADA\""), 2000);
    EXPECT_EQ(result.terminalName, QStringLiteral("ESTACAO01"));
    // A free box is on no pallet, not cancelled and not shipped; the pallet screens need a supply
    // of these to try.
    EXPECT_GT(count("SELECT COUNT(*) FROM \"TARVO_PCP.LOTE_ENTRADA\" WHERE ID_PALLET IS NULL AND CANCELADO = 0 AND EXPEDIDO = 0"), 20);
    EXPECT_GT(count("SELECT COUNT(*) FROM \"TARVO_PCP.LOTE_ENTRADA\" WHERE CANCELADO = 1"), 0);
    // The join counts a shipped box only if its order item exists, so a shipped flag without a
    // valid order does not satisfy the check.
    EXPECT_GT(count("SELECT COUNT(*) FROM \"TARVO_PCP.LOTE_ENTRADA\" L JOIN \"TARVO_VEN.ITEM_PEDIDO_LOTE\" I "
                    "ON I.ID_ITEM_PEDIDO_LOTE = L.ID_ITEM_PEDIDO_LOTE WHERE L.EXPEDIDO = 1"), 0);
    EXPECT_GT(count("SELECT COUNT(*) FROM \"TARVO_PCP.LOTE_ENTRADA_ESTORNO\""), 0);
    EXPECT_GT(count("SELECT COUNT(*) FROM \"TARVO_PCP.SEGUNDA_VIA\""), 0);
    EXPECT_GE(count("SELECT COUNT(*) FROM \"TARVO_PCP.PALLET\" WHERE SITUACAO = 'I' AND ORIGEM = 'E' AND TIPO = 'N'"), 3);
    EXPECT_GE(count("SELECT COUNT(*) FROM \"TARVO_PCP.PALLET\" WHERE SITUACAO = 'I' AND TIPO = 'M'"), 1);
    EXPECT_GE(count("SELECT COUNT(*) FROM \"TARVO_PCP.PALLET\" WHERE SITUACAO = 'I' AND ORIGEM = 'P'"), 1);
    EXPECT_GE(count("SELECT COUNT(*) FROM \"TARVO_PCP.PALLET\" WHERE SITUACAO = 'C'"), 1);
    EXPECT_GE(count("SELECT COUNT(*) FROM \"TARVO_PCP.PALLET\" WHERE SITUACAO = 'E' AND ID_ENDERECO_ALMOXARIFADO IS NOT NULL"), 1);
    // Totals, addresses and sequences are consistent with the boxes.
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"TARVO_PCP.PALLET\" P WHERE TOTAL_CAIXAS <> "
                    "(SELECT COUNT(*) FROM \"TARVO_PCP.LOTE_ENTRADA\" L WHERE L.ID_PALLET = P.ID_PALLET) OR ABS(PESO - "
                    "(SELECT COALESCE(SUM(PESO), 0) FROM \"TARVO_PCP.LOTE_ENTRADA\" L WHERE L.ID_PALLET = P.ID_PALLET)) > 0.001"), 0);
    // EXISTS yields 0 or 1 in SQLite, so this one comparison finds both errors: an address marked
    // as taken with no pallet on it, and a pallet on an address marked as free.
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"TARVO_MAT.ENDERECO_ALMOXARIFADO\" E WHERE ALOCADO <> "
                    "EXISTS (SELECT 1 FROM \"TARVO_PCP.PALLET\" P WHERE P.ID_ENDERECO_ALMOXARIFADO = E.ID_ENDERECO_ALMOXARIFADO)"), 0);
    // An address of type U holds at most one pallet; other types are left out because they may
    // have several positions.
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"TARVO_MAT.ENDERECO_ALMOXARIFADO\" E WHERE TIPO_ENDERECO = 'U' AND "
                    "(SELECT COUNT(*) FROM \"TARVO_PCP.PALLET\" P WHERE P.ID_ENDERECO_ALMOXARIFADO = E.ID_ENDERECO_ALMOXARIFADO) > 1"), 0);
    // The sequence must have passed the highest reversed id, or a later NEXTVAL could hand out a
    // number already used. For pallets the two values must be equal, so the next pallet directly
    // follows the last.
    EXPECT_GE(count("SELECT LAST_VALUE FROM FL_SEQUENCES WHERE NAME = 'TARVO_PCP.SQ_NUMERO_CAIXA'"),
              count("SELECT MAX(ID_LOTE_ENTRADA) FROM \"TARVO_PCP.LOTE_ENTRADA_ESTORNO\""));
    EXPECT_EQ(count("SELECT LAST_VALUE FROM FL_SEQUENCES WHERE NAME = 'TARVO_PCP.SQ_PALLET'"),
              count("SELECT MAX(ID_PALLET) FROM \"TARVO_PCP.PALLET\""));
    // SQLite stores WAL mode in the file itself, so a connection opened after the build still
    // reports it.
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
}

TEST_F(DemoPlant, HasTheReferenceDataTheScreensRead)
{
    // SUBSTR on a BLOB counts bytes and returns a BLOB, which never equals TEXT in SQLite, hence
    // the cast. BM is the signature at the start of a bitmap file.
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"TARVO_FIS.EMPRESA\" WHERE LOGOTIPO IS NOT NULL AND SUBSTR(LOGOTIPO, 1, 2) = CAST('BM' AS BLOB)"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"TARVO_PCP.PARAMETROS\" WHERE LAYOUT_PALLET_HOMOGENEO IS NOT NULL AND CODIGO_EMPRESA = 1"), 1);
    // A second company with its own parameters, barcode layouts and workstation record.
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"TARVO_PCP.PARAMETROS\" P JOIN \"TARVO_FIS.EMPRESA\" E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"TARVO_PCP.PARAMETRO_CODIGO_BARRAS\" WHERE CODIGO_EMPRESA = 2"), 2);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT CODIGO_EMPRESA) FROM \"TARVO_PCP.PARAMETRO_BALANCA\""), 2);
    // Here count() reads the flag itself, not a number of rows.
    EXPECT_EQ(count("SELECT IMPRIME_EMPRESA FROM \"TARVO_PCP.PARAMETRO_NUMERO_ETIQUETA\" WHERE CODIGO_EMPRESA = 1"), 1);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT CAMPO_CHAVE) FROM \"TARVO_PCP.PARAMETRO_CODIGO_BARRAS\""), 2);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT L.ORIGEM) FROM \"TARVO_VEN.PRODUTO\" P JOIN \"TARVO_VEN.LINHA\" L "
                    "ON L.SEQUENCIAL_LINHA = P.SEQUENCIAL_LINHA WHERE P.QUANTIDADE_CAIXA_PALLET > 0"), 5);
    EXPECT_GE(count("SELECT COUNT(*) FROM \"TARVO_VEN.PRODUTO_SIMILAR_PALLET\""), 1);
    // Counts the products that lack a 13-digit-long code, so 0 means that none is without one.
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"TARVO_VEN.PRODUTO\" P WHERE NOT EXISTS (SELECT 1 FROM \"TARVO_VEN.PRODUTO_EAN\" E "
                    "WHERE E.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO AND LENGTH(E.CODIGO_EAN) = 13)"), 0);
    EXPECT_GE(count("SELECT COUNT(*) FROM \"TARVO_VEN.ORDEM_VENDA\" WHERE ID_DESTINO_ABATE IS NOT NULL"), 2);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT TIPO_ENDERECO) FROM \"TARVO_MAT.ENDERECO_ALMOXARIFADO\""), 3);
    EXPECT_GE(count("SELECT COUNT(*) FROM \"TARVO_MAT.ENDERECO_ALMOXARIFADO\" WHERE TIPO_ENDERECO = 'C' AND NUMERO_POSICOES > 1"), 1);
    // A blocked address counts only if its history also has a blocking entry; the DISTINCT keeps
    // repeated entries for one address from raising the number.
    EXPECT_EQ(count("SELECT COUNT(DISTINCT E.ID_ENDERECO_ALMOXARIFADO) FROM \"TARVO_MAT.ENDERECO_ALMOXARIFADO\" E "
                    "JOIN \"TARVO_MAT.HISTORICO_BLOQUEIO_ENDERECO\" H ON H.ID_ENDERECO_ALMOXARIFADO = E.ID_ENDERECO_ALMOXARIFADO "
                    "WHERE E.SITUACAO = 'B' AND H.TIPO = 'B'"), 1);
    // One and the same layout has to meet all these conditions: it takes a box number as
    // parameter, starts with ZPL's ^XA and has variants for 300 and 600 dpi.
    EXPECT_GE(count("SELECT COUNT(*) FROM \"TARVO_VEN.LAYOUT_EXP\" WHERE NOVO_LAYOUT = 1 AND ATIVO = 1 AND SQL LIKE '%:NUMERO_CAIXA%' "
                    "AND LAYOUT_ETIQUETA LIKE '^XA%' AND LAYOUT_ETIQUETA_300DPI IS NOT NULL AND LAYOUT_ETIQUETA_600DPI IS NOT NULL"), 1);
    EXPECT_GE(count("SELECT COUNT(*) FROM \"TARVO_VEN.LAYOUT_EXP\" WHERE NOVO_LAYOUT = 1 AND SQL LIKE '%:ID_PALLET%'"), 1);
    EXPECT_GE(count("SELECT COUNT(*) FROM \"TARVO_VEN.LAYOUT_EXP\" L WHERE NOVO_LAYOUT = 0 AND EXISTS "
                    "(SELECT 1 FROM \"TARVO_VEN.LAYOUT_EXP_REGISTRO\" R WHERE R.ID_LAYOUT_EXP = L.ID_LAYOUT_EXP)"), 1);
    EXPECT_GE(count("SELECT COUNT(*) FROM \"TARVO_PCP.ARQUIVOS_GRF\" A JOIN \"TARVO_VEN.LAYOUT_EXP_GRF\" G ON G.ID_PACOTE_GRF = A.ID_PACOTE_GRF"), 1);
    // This workstation: a reader that types and a logical printer port.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT TIPO_LEITOR || '|' || PORTA_IMPRESSORA_1 FROM \"TARVO_PCP.PARAMETRO_BALANCA\" "
                                       "WHERE ESTACAO = 'ESTACAO01' AND CODIGO_EMPRESA = 1")).toString(),
              QStringLiteral("T|LPT1"));
    // Today's order of each line and the station's older, slaughter-lot and generic orders.
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"TARVO_PCP.TABELA_PCP\" WHERE SITUACAO = 'A'"), 8);
    // The quoted name, dots included, is a single SQL function registered on the connection. LIMIT
    // 1 without ORDER BY leaves open which active order is asked, so the answer should not depend
    // on the row.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT \"tarvo_pcp.pkg_historico_horas_tabela_pcp.situacao_tabela_pcp\"(ID_TABELA_PCP) "
                                       "FROM \"TARVO_PCP.TABELA_PCP\" WHERE SITUACAO = 'A' LIMIT 1")).toString(),
              QStringLiteral("Iniciada"));
}

TEST_F(DemoPlant, UsersAndRoleHaveOnlyHashes)
{
    EXPECT_TRUE(hostdb::verifyPassword(db.handle(), QStringLiteral("SUPERVISOR"), QStringLiteral("Demo-Senha-1")));
    // Differs from the right password only in the case of D and S, which proves that case counts.
    EXPECT_FALSE(hostdb::verifyPassword(db.handle(), QStringLiteral("SUPERVISOR"), QStringLiteral("demo-senha-1")));
    // Empty here, where the options supplied the password. The role password is returned in clear
    // in the result, and the stored hash has to accept it.
    EXPECT_TRUE(result.userPasswords.isEmpty());
    EXPECT_EQ(result.rolePassword.size(), 29);
    EXPECT_TRUE(hostdb::checkRolePassword(db.handle(), QStringLiteral("TARVO_USER"), result.rolePassword));
    // Adding the two flags tests both at once: 2 needs each to be 1, and a NULL in either makes
    // the sum NULL, which count() turns into 0.
    EXPECT_EQ(count("SELECT PERMITE_MONTAR_PALLET_MISTO + PERMITE_IMPRESSAO_2_VIA FROM \"TARVO_RH.FUNCIONARIO\" WHERE USERNAME = 'SUPERVISOR'"), 2);
}

TEST_F(DemoPlant, SampleLabelsCanBeUsedOnTheScreens)
{
    const QList<hostdb::SampleLabel> labels = hostdb::sampleLabels(db.handle());
    QMap<QString, QString> byWhat;
    // Descriptions are the keys, so they must match the strings used below exactly. A repeated
    // description would keep only its last barcode, and a missing one gives an empty string, which
    // the checks catch.
    for (const auto &l : labels)
        byWhat.insert(l.what, l.barcode);
    const QString pallet = byWhat.value(QStringLiteral("open pallet (read it first)"));
    const QString box = byWhat.value(QStringLiteral("free box of the open pallet's product"));
    const QString full = byWhat.value(QStringLiteral("the same box, full label"));
    // These checks stop the test at once, since the steps below cut the labels at fixed positions.
    ASSERT_TRUE(pallet.startsWith(QLatin1Char('P')));
    ASSERT_EQ(box.size(), 12);
    ASSERT_EQ(full.size(), 32);
    // The 32-character label gives the box number where its layout says (with the plant code).
    for (qsizetype i = 1; i < labels.size(); ++i) {
        // Relies on the order of the list: a full label comes directly after the short label of
        // the same box, which is also why the loop starts at 1.
        if (labels.at(i).barcode == full) {
            EXPECT_EQ(full.mid(20, 12), labels.at(i - 1).barcode);
        }
    }
    // POSICAO counts from 1 while mid() counts from 0, so position 21 is index 20, and the 12
    // characters from there reach the end of the 32.
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"TARVO_PCP.ITEM_PARAMETRO_CODIGO_BARRAS\" I JOIN \"TARVO_PCP.PARAMETRO_CODIGO_BARRAS\" P "
                    "ON P.ID_PARAMETRO_CODIGO_BARRAS = I.ID_PARAMETRO_CODIGO_BARRAS WHERE P.CAMPO_CHAVE = 32 AND P.CODIGO_EMPRESA = 1 "
                    "AND I.COLUNA_RELACIONADA = 'NUMERO_CAIXA' AND I.POSICAO = 21"), 1);
    // A free box of the sample goes onto the open pallet through the pallet package.
    const QVariant id = db.scalar(QStringLiteral("SELECT ID_LOTE_ENTRADA FROM \"TARVO_PCP.LOTE_ENTRADA\" WHERE NUMERO_CAIXA = ?"), {box});
    // The pallet's id is its label without the leading P, and an empty answer means the package
    // accepted the box. The box stays on the pallet in the shared file, so it is no longer free
    // for tests that run later.
    EXPECT_EQ(db.call("tarvo_pcp.pkg_pallet.adiciona_caixa_pallet", {pallet.mid(1).toLongLong(), QVariant(), id}), QString());
    for (const char *kind : {"closed pallet", "complete pallet (closes when read; can be addressed)", "shipped box",
                             "cancelled box", "reversed box (label lookup)", "chamber label", "blocked address label"})
        EXPECT_FALSE(byWhat.value(QString::fromLatin1(kind)).isEmpty()) << kind;
    const QString shipped = byWhat.value(QStringLiteral("shipped box"));
    const QVariant shippedId = db.scalar(QStringLiteral("SELECT ID_LOTE_ENTRADA FROM \"TARVO_PCP.LOTE_ENTRADA\" WHERE NUMERO_CAIXA = ?"), {shipped});
    // The same call with a shipped box must be refused with the package's own error number, not
    // with just any failure.
    EXPECT_TRUE(db.call("tarvo_pcp.pkg_pallet.adiciona_caixa_pallet", {pallet.mid(1).toLongLong(), QVariant(), shippedId})
                    .startsWith(QStringLiteral("ORA-20105")));
}

TEST_F(DemoPlant, AnExistingFileIsNeverOverwritten)
{
    // The exception alone would not show that the file survived, so the boxes are counted again
    // afterwards; the 2000 come from the options of the suite's build, not from this call's
    // defaults.
    EXPECT_THROW(hostdb::buildDemoPlant(path), hostdb::Error);
    EXPECT_EQ(count("SELECT COUNT(*) FROM \"TARVO_PCP.LOTE_ENTRADA\""), 2000);
}
