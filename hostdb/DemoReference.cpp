// Reference data of the demo plant: company, parameters, products, customers, contracts,
// chambers and addresses, lines, lots, orders, cattle lots, the workstation, employees.

#include "hostdb/DemoInternal.h"

namespace hostdb::detail::demo {

// Fills the demo plant's fixed master data by running SQL scripts and prepared inserts on the
// database held in the shared Context. The product list returned here feeds both the product rows
// and the order items, so the two agree on codes, weights and boxes per pallet. insertReference is
// the entry point and runs the steps in dependency order, since later rows name earlier ones by
// literal ids. Dates are counted back from the Context's today, and order keys come from orderId
// and itemId, so they can be recomputed without a query.
const std::vector<Product> &products()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. The first column is a key that other code here repeats as a literal: 2 and 6
    // for the similar pallet pair, 5 for station pallets, 9, 10 and 12 for raw material and recipe
    // rows. Renumbering a product means changing those places too.
    static const std::vector<Product> list = {
        {1, "1001", "PICANHA BOVINA RESFRIADA", 'D', 48, 18.0, 12, false},
        {2, "1002", "ALCATRA BOVINA RESFRIADA", 'D', 48, 20.0, 6, false},
        {3, "1003", "CONTRAFILE BOVINO CONGELADO", 'D', 40, 22.0, 5, false},
        {4, "1004", "FRALDINHA BOVINA CONGELADA", 'D', 60, 15.0, 10, false},
        {5, "1005", "COXAO MOLE BOVINO CONGELADO", 'D', 40, 24.0, 4, false},
        {6, "1006", "MAMINHA BOVINA RESFRIADA", 'D', 48, 17.0, 10, false},
        {7, "2001", "FIGADO BOVINO CONGELADO", 'M', 60, 12.0, 4, false},
        {8, "2002", "CORACAO BOVINO CONGELADO", 'M', 60, 10.0, 6, false},
        {9, "3001", "QUARTO DIANTEIRO BOVINO", 'T', 20, 45.0, 1, false},
        {10, "3002", "QUARTO TRASEIRO BOVINO", 'T', 20, 55.0, 1, false},
        {11, "4001", "LINGUICA TOSCANA 5 KG", 'E', 80, 5.0, 10, true},
        {12, "5001", "CARNE MOIDA CONGELADA 10 X 1 KG", 'I', 100, 10.0, 10, true},
    };
    return list;
}

int lineOf(char origem)
{
    switch (origem) {
    case 'D': return 1;
    case 'M': return 2;
    case 'T': return 3;
    case 'E': return 4;
    default: return 5;
    }
}

// Joins the sequence, padded to nine digits, and the factory code, padded to three, giving the 12
// characters that the short barcode layout splits at positions 1 and 10. Sequence 42 starts the
// number with 000000042. The padding is only a minimum width, so a sequence above 999999999 would
// lengthen the number and shift the factory code out of its position.
QString boxNumber(qint64 sequence)
{
    return QStringLiteral("%1%2").arg(sequence, 9, 10, QLatin1Char('0')).arg(kFactoryCode, 3, 10, QLatin1Char('0'));
}

// Runs a whole script, which may hold several statements. The UTF-8 buffer is a temporary that
// lives until the end of this expression, so the pointer is valid only during the execScript call.
void exec(sqlite3 *db, const QString &sql)
{
    execScript(db, sql.toUtf8().constData());
}

namespace {

// GTIN-13 of a product: 789 (Brazil), a company prefix and the product code, with its check digit.
QString gtin13(const char *code)
{
    // Seven fixed digits plus the code padded to five make the 12 digits the check digit is
    // computed from: code 1001 gives 789123401001. A code longer than five characters would not be
    // cut and would make the result too long.
    QString digits = QStringLiteral("7891234") + QStringLiteral("%1").arg(QString::fromLatin1(code), 5, QLatin1Char('0'));
    int sum = 0;
    // Weights alternate 1, 3, 1, 3 from the left. For 789123401001 the digits of weight 1 add up
    // to 23 and those of weight 3 to 13, so the sum is 23 + 39 = 62.
    for (int i = 0; i < 12; ++i)
        sum += digits[i].digitValue() * ((i % 2) ? 3 : 1);
    // The check digit lifts the sum to the next multiple of ten: 62 gives 8, so code 1001 becomes
    // 7891234010018. The outer remainder turns 10 into 0 when the sum is already a multiple of
    // ten, which keeps the result at 13 digits.
    return digits + QString::number((10 - sum % 10) % 10);
}

// In each barcode layout CAMPO_CHAVE equals the sum of its QTD_DIGITOS, 9 + 3 = 12 and 8 + 6 + 6 +
// 9 + 3 = 32, and each POSICAO follows the end of the field before it, so a width change moves all
// later positions. The second company's parameters are copied through a temporary table, so a
// setting it does not override follows company 1. Its layouts 3 and 4 are layouts 1 and 2 with the
// id raised by 2. Inserts without a column list depend on the table's column order and count.
const char *const kCompanyAndParameters = R"(
INSERT INTO "TARVO_FIS.EMPRESA" (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA, CNPJ, SIF, CIDADE, UF)
VALUES (1, 'FRIGORIFICO VALE VERDE LTDA', 'VALE VERDE', '12.345.678/0001-90', '1234', 'CAMPO GRANDE', 'MS');
INSERT INTO "TARVO_MAT.PARAMETROS" (CODIGO_EMPRESA, DIAS_FUTUROS_ESTOQUE) VALUES (1, 3);
INSERT INTO "TARVO_PCP.PARAMETROS" (CODIGO_EMPRESA, MENSAGEM_AUTOMATICA, IMP_ETIQUETA_MONTAGEM_PALLET,
  UTILIZA_BLOQ_DESTINO_PALLET_OV, DESMONTAR_PALLET_COMP_PADRAO, DESMONTAR_PALLET_LER_ETQ_EXP, QUANTIDADE_SEGUNDA_VIA,
  LAYOUT_PALLET_EAN, LAYOUT_PALLET_HOMOGENEO, LAYOUT_PALLET_PESO, PESO_MEDIO_PALLET, PERCENTUAL_VARIACAO_PESO,
  UTILIZA_PERMISSAO_PALLET_MISTO, INFORMA_CAMARA_ENDERECAMENTO, PRODUCAO, REPROCESSAMENTO, RECLASSIFICACAO,
  HORA_INICIO_DIA, UTILIZA_CONTROLE_PARADAS, TEMPO_OCIOSO_CTRL_PARADAS, TARA_CARRETILHA, TARA_GANCHEIRA,
  IMPRESSAO_AUTOMATICA_PRODUCAO, DIAS_LIMITE_PRODUCAO, LIMITE_TEMPO_ESTORNO_ETIQUETA, ID_MOTIVO_ESTORNO,
  UTILIZA_CONTROLE_PRODUCAO, QUANTIDADE_MAX_ETIQ_MULTIPLA)
VALUES (1, 0, 1, 1, 'P', 0, 2, 3, 2, 4, 900, 30, 1, 0, 1, 2, 3, '05:00', 1, 5, 1.2, 0.8, 0, 3, 300, 1, 1, 20);
INSERT INTO "TARVO_PCP.PARAMETRO_NUMERO_ETIQUETA" (CODIGO_EMPRESA, FORMATO_NUMERO_CAIXA, IMPRIME_EMPRESA) VALUES (1, NULL, 1);
INSERT INTO "TARVO_PCP.PARAMETRO_CODIGO_BARRAS" (ID_PARAMETRO_CODIGO_BARRAS, CODIGO_EMPRESA, CAMPO_CHAVE, DESCRICAO)
VALUES (1, 1, 12, 'NUMERO DA CAIXA'), (2, 1, 32, 'ETIQUETA DE CAIXA COMPLETA');
INSERT INTO "TARVO_PCP.ITEM_PARAMETRO_CODIGO_BARRAS" (ID_PARAMETRO_CODIGO_BARRAS, COLUNA_RELACIONADA, POSICAO, QTD_DIGITOS)
VALUES (1, 'NUMERO_CAIXA', 1, 9), (1, 'CODIGO_FABRICA', 10, 3),
       (2, 'CODIGO_PRODUTO', 1, 8), (2, 'PESO', 9, 6), (2, 'DATA_PRODUCAO', 15, 6),
       (2, 'NUMERO_CAIXA', 21, 9), (2, 'CODIGO_FABRICA', 30, 3);
-- A second company of the same group, for hosts that open the library in another company: it
-- shares the products, and its pallets come apart automatically when their labels are read.
INSERT INTO "TARVO_FIS.EMPRESA" (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA, CNPJ, SIF, CIDADE, UF)
VALUES (2, 'FRIGORIFICO VALE VERDE LTDA - FILIAL SERRA AZUL', 'SERRA AZUL', '12.345.678/0002-71', '4321', 'DOURADOS', 'MS');
INSERT INTO "TARVO_MAT.PARAMETROS" (CODIGO_EMPRESA, DIAS_FUTUROS_ESTOQUE) VALUES (2, 3);
CREATE TEMP TABLE PARAMETROS_FILIAL AS SELECT * FROM "TARVO_PCP.PARAMETROS" WHERE CODIGO_EMPRESA = 1;
UPDATE PARAMETROS_FILIAL SET CODIGO_EMPRESA = 2, MENSAGEM_AUTOMATICA = 1, UTILIZA_BLOQ_DESTINO_PALLET_OV = 0,
  DESMONTAR_PALLET_LER_ETQ_EXP = 1, UTILIZA_PERMISSAO_PALLET_MISTO = 0, UTILIZA_CONTROLE_PARADAS = 0;
INSERT INTO "TARVO_PCP.PARAMETROS" SELECT * FROM PARAMETROS_FILIAL;
DROP TABLE PARAMETROS_FILIAL;
INSERT INTO "TARVO_PCP.PARAMETRO_NUMERO_ETIQUETA" (CODIGO_EMPRESA, FORMATO_NUMERO_CAIXA, IMPRIME_EMPRESA) VALUES (2, NULL, 1);
INSERT INTO "TARVO_PCP.PARAMETRO_CODIGO_BARRAS" (ID_PARAMETRO_CODIGO_BARRAS, CODIGO_EMPRESA, CAMPO_CHAVE, DESCRICAO)
VALUES (3, 2, 12, 'NUMERO DA CAIXA'), (4, 2, 32, 'ETIQUETA DE CAIXA COMPLETA');
INSERT INTO "TARVO_PCP.ITEM_PARAMETRO_CODIGO_BARRAS" (ID_PARAMETRO_CODIGO_BARRAS, COLUNA_RELACIONADA, POSICAO, QTD_DIGITOS)
SELECT ID_PARAMETRO_CODIGO_BARRAS + 2, COLUNA_RELACIONADA, POSICAO, QTD_DIGITOS
  FROM "TARVO_PCP.ITEM_PARAMETRO_CODIGO_BARRAS" WHERE ID_PARAMETRO_CODIGO_BARRAS IN (1, 2);
INSERT INTO "TARVO.CONFIG_TARVO" (ID_CONFIG) VALUES (1) ON CONFLICT DO NOTHING;
INSERT INTO "TARVO_MAT.TIPO_MOVIMENTACAO" (CODIGO_TIPO_MOVIMENTACAO, DESCRICAO, CODIGO_ESPECIE, ENTRADA_SAIDA)
VALUES (1, 'ENTRADA DE PRODUCAO', 'PRD', 'E'), (2, 'REPROCESSAMENTO', 'REP', 'E'), (3, 'RECLASSIFICACAO', 'RCL', 'E'),
       (4, 'SAIDA POR VENDA', 'VEN', 'S');
INSERT INTO "TARVO_VEN.IDIOMA" VALUES (1, 'PORTUGUES'), (2, 'ESPANHOL'), (3, 'INGLES');
INSERT INTO "TARVO_VEN.LINHA" (SEQUENCIAL_LINHA, DESCRICAO, ORIGEM)
VALUES (1, 'CORTES DESOSSADOS', 'D'), (2, 'MIUDOS', 'M'), (3, 'CARNE COM OSSO', 'T'), (4, 'EMBUTIDOS', 'E'), (5, 'INDUSTRIALIZADOS', 'I');
INSERT INTO "TARVO_MAT.EMBALAGEM" (ID_EMBALAGEM, DESCRICAO, PESO, PESO_EMBALAGEM_INDIVIDUAL, QUANTIDADE_EMBALAGEM, EMBALAGEM_INDIVIDUAL, EMBALAGEM_COLETIVA)
VALUES (1, 'CAIXA PAPELAO 20 KG', 0.85, 0.02, 1, 0, 1), (2, 'CAIXA PLASTICA RETORNAVEL', 1.9, 0, 1, 0, 1);
INSERT INTO "TARVO_MAT.ALMOXARIFADO" (CODIGO_ALMOXARIFADO, DESCRICAO, CODIGO_EMPRESA)
VALUES (1, 'ESTOQUE PRODUTO ACABADO', 1), (2, 'ALMOXARIFADO DA PRODUCAO', 1);
INSERT INTO "TARVO_MAT.ALMOXARIFADO" (CODIGO_ALMOXARIFADO, DESCRICAO, CODIGO_EMPRESA, ATIVO) VALUES (3, 'DEPOSITO DESATIVADO', 1, 0);
INSERT INTO "TARVO_PCP.FAMILIA" VALUES (1, 'CORTES BOVINOS'), (2, 'MIUDOS BOVINOS'), (3, 'PROCESSADOS');
INSERT INTO "TARVO_PCP.GRUPO" VALUES (1, 'TRASEIRO', 1), (2, 'DIANTEIRO', 1), (3, 'VISCERAS', 2), (4, 'EMBUTIDOS', 3);
INSERT INTO "TARVO_PCP.MOTIVO_ESTORNO_PRODUCAO" VALUES (1, 'PESO INCORRETO'), (2, 'PRODUTO TROCADO'), (3, 'EMBALAGEM DANIFICADA');
INSERT INTO "TARVO_PCP.MOTIVO_SEGUNDA_VIA" VALUES (1, 'ETIQUETA ILEGIVEL'), (2, 'ETIQUETA DANIFICADA'), (3, 'REEMBALAGEM');
INSERT INTO "TARVO_PCP.CATEGORIA_PARADA" VALUES (1, 'MANUTENCAO'), (2, 'FALTA DE MATERIA-PRIMA'), (3, 'INTERVALO');
INSERT INTO "TARVO_PCP.CATEGORIA_PARADA_MOTIVO" VALUES (1, 1, 'QUEBRA DE EQUIPAMENTO'), (2, 1, 'LIMPEZA'),
  (3, 2, 'AGUARDANDO CARCACAS'), (4, 3, 'REFEICAO'), (5, 3, 'TROCA DE TURNO');
INSERT INTO "TARVO_PCP.SETOR_INDUSTRIA" VALUES (1, 'CONTROLE DE QUALIDADE'), (2, 'SIF');
INSERT INTO "TARVO_PCP.MOTIVO_BLOQUEIO" VALUES (1, 'ANALISE LABORATORIAL'), (2, 'TEMPERATURA FORA DO PADRAO');
INSERT INTO "TARVO_PEC.MOTIVO_DESCLASSIFICACAO" VALUES ('CT', 'CONTUSAO'), ('AB', 'ABSCESSO');
INSERT INTO "TARVO_PCP.RECIPIENTE_INDUSTRIAL" VALUES (1, 1, 'CARRINHO INOX', 35.5), (2, 2, 'CONTAINER PLASTICO', 22.0);
INSERT INTO "TARVO_PCP.LOCAL_PRODUCAO" VALUES (1, 1, 'SALA DE DESOSSA'), (2, 1, 'SALA DE MIUDOS');
INSERT INTO "TARVO_PCP.PROCESSO" VALUES (1, 'DESOSSA'), (2, 'REFILE'), (3, 'EMBALAGEM');
)";

// Sales orders and contracts share the ids 501 to 503, and today's deboning order refers to 501.
// Customers 1 to 5 reuse the code of their entity, while entity 6 is no customer but stands behind
// the supplier and both farms. Destinations 1 and 2 are the ones the slaughter lots are bound to.
const char *const kCustomersAndContracts = R"(
INSERT INTO "TARVO_FIN.ENTIDADE" (CODIGO_ENTIDADE, NOME, CIDADE, UF) VALUES
  (1, 'SUPERMERCADOS BOA COMPRA SA', 'SAO PAULO', 'SP'), (2, 'EURO MEAT TRADING BV', 'ROTTERDAM', NULL),
  (3, 'SHANGHAI FOOD IMPORT CO', 'SHANGHAI', NULL), (4, 'ACOUGUE DO BAIRRO LTDA', 'CAMPO GRANDE', 'MS'),
  (5, 'RESTAURANTES GAUCHOS LTDA', 'PORTO ALEGRE', 'RS'), (6, 'AGROPECUARIA SANTA FE', 'DOURADOS', 'MS');
INSERT INTO "TARVO_FIN.CLIENTE" (CODIGO_CLIENTE, RAZAO_SOCIAL, CIDADE, UF, PAIS, CODIGO_ENTIDADE) VALUES
  (1, 'SUPERMERCADOS BOA COMPRA SA', 'SAO PAULO', 'SP', 'BRASIL', 1), (2, 'EURO MEAT TRADING BV', 'ROTTERDAM', NULL, 'HOLANDA', 2),
  (3, 'SHANGHAI FOOD IMPORT CO', 'SHANGHAI', NULL, 'CHINA', 3), (4, 'ACOUGUE DO BAIRRO LTDA', 'CAMPO GRANDE', 'MS', 'BRASIL', 4),
  (5, 'RESTAURANTES GAUCHOS LTDA', 'PORTO ALEGRE', 'RS', 'BRASIL', 5);
INSERT INTO "TARVO_PEC.DESTINO_ABATE" (ID_DESTINO_ABATE, DESCRICAO, SIGLA, TIPO_DESTINO, ATIVO, MERCADO_INTERNO,
  MODELO_RASTREABILIDADE, LOTE_ABATE_TESTEIRA, UTILIZA_CONTROLE_PECA) VALUES
  (1, 'MERCADO INTERNO', 'MI', 'D', 1, 1, 'N', 0, 0), (2, 'UNIAO EUROPEIA', 'UE', 'D', 1, 0, 'S', 1, 0),
  (3, 'CHINA', 'CHN', 'D', 1, 0, 'B', 0, 0), (4, 'RUSSIA (SUSPENSO)', 'RUS', 'D', 0, 0, 'N', 0, 0),
  (5, 'CONDENADO', 'COND', 'C', 1, 0, NULL, 0, 0);
INSERT INTO "TARVO_VEN.ORDEM_VENDA" (ID_ORDEM_VENDA, DESCRICAO, CODIGO_CLIENTE, ID_DESTINO_ABATE,
  NUMERO_REFERENCIA_CLIENTE, NUMERO_REFERENCIA_FRIGORIFICO, SHIPPING_MARKS) VALUES
  (501, 'CONTRATO BOA COMPRA - CORTES RESFRIADOS', 1, 1, 'BC-2024-118', 'VV-0501', NULL),
  (502, 'CONTRATO HILTON - UNIAO EUROPEIA', 2, 2, 'EMT/778', 'VV-0502', 'EMT ROTTERDAM'),
  (503, 'CONTRATO CHINA - CONGELADOS', 3, 3, 'SFI-2291', 'VV-0503', 'SFI SHANGHAI');
INSERT INTO "TARVO_PCP.CONTRATO" (ID_CONTRATO, DESCRICAO, CODIGO_CLIENTE) VALUES
  (501, 'CONTRATO BOA COMPRA - CORTES RESFRIADOS', 1), (502, 'CONTRATO HILTON - UNIAO EUROPEIA', 2),
  (503, 'CONTRATO CHINA - CONGELADOS', 3);
INSERT INTO "TARVO_VEN.CATEGORIA_PEDIDO" VALUES (1, 'VENDA MERCADO INTERNO'), (2, 'EXPORTACAO');
INSERT INTO "TARVO_PEC.PROPRIEDADE_RURAL" VALUES (1, 'FAZENDA SANTA FE', 'DOURADOS', 'MS', 6),
  (2, 'FAZENDA BOA ESPERANCA', 'AQUIDAUANA', 'MS', 6);
INSERT INTO "TARVO_MAT.FORNECEDOR" VALUES (1, 'AGROPECUARIA SANTA FE', 6);
)";

// Chambers 1 to 3 are the ones insertAddresses fills, so their ids must match its loop. Chamber id
// 4 carries the code 9, is inactive and gets no addresses. The two blocking reasons are referred
// to by id in the block history.
const char *const kChambers = R"(
INSERT INTO "TARVO_MAT.CAMARA" (ID_CAMARA, CODIGO_CAMARA, DESCRICAO, NUMERO_CAMARA, TEMPERATURA, ATIVO) VALUES
  (1, 1, 'CAMARA 01 - RESFRIADOS', 1, 0, 1), (2, 2, 'CAMARA 02 - CONGELADOS', 2, -18, 1),
  (3, 3, 'TUNEL DE EXPEDICAO', 3, -5, 1), (4, 9, 'CAMARA 09 - EM REFORMA', 9, NULL, 0);
INSERT INTO "TARVO_MAT.MOTIVO_BLOQUEIO_ENDERECO" VALUES (1, 'MANUTENCAO DO PISO'), (2, 'INVENTARIO EM ANDAMENTO');
)";

// Creates the storage addresses of each active chamber with one reused statement, then the block
// history of the one blocked address. The chambers and blocking reasons must have been inserted
// before.
void insertAddresses(const Context &c)
{
    Stmt ins(c.db, R"(INSERT INTO "TARVO_MAT.ENDERECO_ALMOXARIFADO"
        (ID_ENDERECO_ALMOXARIFADO, BUSCA, DESCRICAO, ID_CAMARA, CODIGO_ALMOXARIFADO, TIPO_ENDERECO, NUMERO_POSICOES,
         PERMITE_MISTURAR_PRODUTOS, SITUACAO, ATIVO) VALUES (?, ?, ?, ?, 1, ?, ?, ?, ?, ?))");
    // Per chamber 1..3: 30 single positions, 8 collective racks of 4 pallets (two of them for
    // one product only) and 4 free floor areas; one single position of chamber 1 is blocked and
    // one is inactive.
    for (int camara = 1; camara <= 3; ++camara) {
        // Restarts for each chamber, so ids run from 1001 to 1042, 2001 to 2042 and 3001 to 3042.
        // The scheme holds up to 999 addresses per chamber before ids would run into the next
        // thousand.
        int n = 0;
        // Numbers addresses in the order of the calls, because it captures the counter by
        // reference. Adding or moving a call before the end shifts the ids after it, including
        // 1030, which the block history uses as a literal.
        auto add = [&](const QString &desc, const char *tipo, QVariant posicoes, int mistura, const char *sit, int ativo) {
            ++n;
            const qint64 id = camara * 1000 + n;
            ins.reset();
            // The id is bound twice, so the search code BUSCA of an address equals its key and the
            // same number serves for both.
            ins.bind(1, id).bind(2, id).bind(3, desc).bind(4, static_cast<qint64>(camara)).bind(5, tipo).bind(6, posicoes)
                .bind(7, static_cast<qint64>(mistura)).bind(8, sit).bind(9, static_cast<qint64>(ativo));
            ins.exec();
        };
        for (int i = 1; i <= 30; ++i) {
            // Position 30 of chamber 1 is the thirtieth call and so gets id 1030, the address
            // whose blocks are recorded below. Its 'B' here and the history there have to be
            // changed together.
            const bool blocked = camara == 1 && i == 30;
            const bool inactive = camara == 1 && i == 29;
            // Three aisles of ten positions: i = 17 gives aisle 16 / 10 + 1 = 2 and position 16 %
            // 10 + 1 = 7, hence "C1 RUA 2 POSICAO 07" in chamber 1.
            add(QStringLiteral("C%1 RUA %2 POSICAO %3").arg(camara).arg((i - 1) / 10 + 1).arg((i - 1) % 10 + 1, 2, 10, QLatin1Char('0')),
                "U", 1, 1, blocked ? "B" : "L", inactive ? 0 : 1);
        }
        // Racks take the numbers 31 to 38 in the chamber. The first two have
        // PERMITE_MISTURAR_PRODUTOS at 0, for example 1031 and 1032.
        for (int i = 1; i <= 8; ++i)
            add(QStringLiteral("C%1 PORTA-PALLET %2").arg(camara).arg(i), "C", 4, i <= 2 ? 0 : 1, "L", 1);
        // Floor areas take the numbers 39 to 42. The empty QVariant leaves NUMERO_POSICOES without
        // a count, unlike 1 for a single position and 4 for a rack.
        for (int i = 1; i <= 4; ++i)
            add(QStringLiteral("C%1 AREA LIVRE %2").arg(camara).arg(i), "L", QVariant(), 1, "L", 1);
    }
    // The address id is fixed in the SQL, so the history covers 1030 only. The rows tell a closed
    // block and an open one: 'B' 40 days ago, 'D' a day later, then 'B' two days ago with nothing
    // after it, which agrees with the address's blocked state.
    Stmt hist(c.db, R"(INSERT INTO "TARVO_MAT.HISTORICO_BLOQUEIO_ENDERECO"
        (ID_ENDERECO_ALMOXARIFADO, ID_MOTIVO_BLOQUEIO_ENDERECO, TIPO, DATA, USUARIO, OBSERVACAO) VALUES (1030, ?, ?, ?, 'SUPERVISOR', ?))");
    hist.bind(1, static_cast<qint64>(2)).bind(2, "B").bind(3, c.today - 40).bind(4, QStringLiteral("Inventario anual")).exec();
    // SQLite refuses new bindings on a statement that has been stepped and not reset, so each
    // further row starts with a reset.
    hist.reset();
    hist.bind(1, static_cast<qint64>(2)).bind(2, "D").bind(3, c.today - 39).bind(4, QStringLiteral("Inventario concluido")).exec();
    hist.reset();
    hist.bind(1, static_cast<qint64>(1)).bind(2, "B").bind(3, c.today - 2).bind(4, QStringLiteral("Piso com trinca")).exec();
}

// Writes, for each product, its material, product, EAN and language rows, then the relations
// between products. It relies on the packaging, group, line, warehouse and language rows of the
// first script.
void insertProducts(const Context &c)
{
    Stmt mat(c.db, R"(INSERT INTO "TARVO_MAT.MATERIAL" (CODIGO_MATERIAL, DESCRICAO, ID_LAYOUT_EXP, CODIGO_ALMOXARIFADO, ID_IDIOMA)
                      VALUES (?, ?, 1, 1, 1))");
    // The parameters are numbered because constants stand between them: packaging 1, the unit KG
    // and the weight variations 0.2 and 0.3 are the same for every product.
    Stmt prod(c.db, R"(INSERT INTO "TARVO_VEN.PRODUTO" (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, SEQUENCIAL_LINHA, ID_GRUPO,
        CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA, QUANTIDADE_CAIXA_PALLET, ID_EMBALAGEM, CODIGO_BARRA, TIPO_CLASSIFICACAO,
        PESO_BRUTO, PESO_LIQUIDO, PERMITE_PESO_PADRAO, TIPO_PESO_PADRAO, VARIACAO_PESO_PADRAO_MINIMO, VARIACAO_PESO_PADRAO_MAXIMO,
        QUANTIDADE_EMBALAGEM, EMBALAGEM_INDIVIDUAL, EMBALAGEM_COLETIVA, DIAS_VALIDADE, CALCULA_VALIDADE_SOBRE)
        VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'KG', ?7, 1, ?8, ?9, ?10, ?11, ?12, ?13, 0.2, 0.3, ?14, 0, 1, ?15, 'E'))");
    Stmt ean(c.db, R"(INSERT INTO "TARVO_VEN.PRODUTO_EAN" (SEQUENCIAL_PRODUTO, CODIGO_EMPRESA, CODIGO_EAN, PADRAO) VALUES (?, 1, ?, '13'))");
    Stmt pcp(c.db, R"(INSERT INTO "TARVO_VEN.PRODUTO_PCP" (SEQUENCIAL_PRODUTO, ID_IDIOMA, DESCRICAO) VALUES (?, ?, ?))");
    for (const Product &p : products()) {
        // Material ids are the product key plus 5000, so product 9 has material 5009. The raw
        // material families below repeat 5009 and 5010 as literals.
        const qint64 material = 5000 + p.seq;
        mat.reset();
        mat.bind(1, material).bind(2, QString::fromLatin1(p.descricao)).exec();
        const QString gtin = gtin13(p.code);
        // Offal goes to group 3, sausages and processed goods to group 4. The rest alternate
        // between 1 and 2 by the parity of the key, not by the cut: product 3 gets group 1,
        // product 4 group 2.
        const int grupo = p.origem == 'M' ? 3 : (p.origem == 'E' || p.origem == 'I') ? 4 : (p.seq % 2 ? 1 : 2);
        // The shortened stem matches both CONGELADO and CONGELADA. The shelf life depends on this
        // text, 365 days when found and 45 otherwise, so rewording a description can change it.
        const bool frozen = QString::fromLatin1(p.descricao).contains(QLatin1String("CONGELAD"));
        prod.reset();
        // The gross weight adds 0.85, the weight given to packaging 1 in the first script, so
        // PICANHA has 18.0 net and 18.85 gross; the two figures must be kept equal.
        // TIPO_PESO_PADRAO is 'A' only for the products with a standard weight, 11 and 12, and
        // null for the rest.
        prod.bind(1, p.seq).bind(2, p.code).bind(3, QString::fromLatin1(p.descricao))
            .bind(4, static_cast<qint64>(lineOf(p.origem))).bind(5, static_cast<qint64>(grupo)).bind(6, material)
            .bind(7, static_cast<qint64>(p.perPallet)).bind(8, gtin)
            .bind(9, p.origem == 'T' ? "CCO" : p.origem == 'M' ? "MIU" : "CSO")
            .bind(10, p.pesoMedio + 0.85).bind(11, p.pesoMedio).bind(12, static_cast<qint64>(p.pesoPadrao ? 1 : 0))
            .bind(13, p.pesoPadrao ? QVariant(QStringLiteral("A")) : QVariant())
            .bind(14, static_cast<qint64>(p.pecas)).bind(15, static_cast<qint64>(frozen ? 365 : 45));
        prod.exec();
        ean.reset();
        // Stores the same GTIN as the product's CODIGO_BARRA. The row belongs to company 1 only;
        // none is written for company 2.
        ean.bind(1, p.seq).bind(2, gtin).exec();
        // The languages are the ids 1 to 3 of TARVO_VEN.IDIOMA. Only the first is real text; the
        // others repeat the Portuguese with a mark, as in "PICANHA BOVINA RESFRIADA [ES]", so a
        // label shows which language was picked.
        for (int idioma = 1; idioma <= 3; ++idioma) {
            pcp.reset();
            pcp.bind(1, p.seq).bind(2, static_cast<qint64>(idioma))
                .bind(3, idioma == 1 ? QString::fromLatin1(p.descricao) : QStringLiteral("%1 [%2]").arg(QString::fromLatin1(p.descricao), idioma == 2 ? QStringLiteral("ES") : QStringLiteral("EN")))
                .exec();
        }
    }
    // A box of MAMINHA may go on an ALCATRA pallet.
    exec(c.db, QStringLiteral(R"(INSERT INTO "TARVO_VEN.PRODUTO_SIMILAR_PALLET" VALUES (2, 6);
        INSERT INTO "TARVO_PCP.GRUPO_MATERIA_PRIMA" VALUES (1, 10), (2, 9);
        INSERT INTO "TARVO_PCP.FAMILIA_MATERIA_PRIMA" VALUES (1, 5009), (1, 5010);
        INSERT INTO "TARVO_PCP.FICHA_TECNICA" VALUES (1, 12, 'CARNE MOIDA');
        INSERT INTO "TARVO_PCP.FICHA_TECNICA_ITEM" VALUES (1, 1, 9, 'M', 1);
        INSERT INTO "TARVO_PCP.PARAMETROS_PRODUTO_RETORNO" (CODIGO_EMPRESA, SEQUENCIAL_PRODUTO, TIPO_PECA_RETORNO) VALUES (1, 12, 'RET');)"));
}

// Inserts lines, lot parameters and user permissions, then the slaughter lots, and last the daily
// orders with their items and running hours. Products and contracts must exist first.
// insertProduction later sets weight limits on the items left in situation 'A', so it has to run
// after this.
void insertLinesLotsAndOrders(const Context &c)
{
    // Lot parameters 1 to 5 carry the same numbers as the lines they serve, and the order items
    // rely on that. Parameter 6, for reprocessing, is outside that pairing and is not given to any
    // order item.
    exec(c.db, QStringLiteral(R"(
INSERT INTO "TARVO_PCP.LINHA_PRODUCAO" (ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO, TIPO_PROCESSO, ATIVA,
  CODIGO_ALMOXARIFADO_PRODUCAO, CODIGO_FABRICA, PERMITE_SELECIONAR_OP, INFORMAR_QTDE_PECAS, PERMITE_ALT_DT_IMPRES_SD_PRD) VALUES
  (1, 1, 'DESOSSA - LINHA 1', 'D', 1, 1, 7, 1, 1, 1), (2, 1, 'MIUDOS', 'M', 1, 1, 7, 1, 1, 0),
  (3, 1, 'EXPEDICAO CARNE COM OSSO', 'T', 1, 1, 7, 0, 0, 0), (4, 1, 'EMBUTIDOS', 'E', 1, 1, 7, 1, 1, 0),
  (5, 1, 'INDUSTRIALIZADOS', 'I', 1, 1, 7, 1, 0, 0);
INSERT INTO "TARVO_PCP.LINHA_PRODUCAO_PROCESSO" (ID_LINHA_PRODUCAO_PROCESSO, ID_LINHA_PRODUCAO, ID_PROCESSO, SEQUENCIA,
  PESAGEM_ENTRADA, PESAGEM_SAIDA, AGRUPAR, IMPRIMIR_ETIQUETA, CODIGO_ALMOXARIFADO) VALUES
  (1, 1, 1, 1, 'A', 'M', 'A', 1, 1), (2, 1, 3, 2, 'M', 'M', 'B', 1, 1);
INSERT INTO "TARVO_PCP.PARAMETRO_LOTE" (ID_PARAMETRO_LOTE, CODIGO_EMPRESA, NUMERO_LOTE, DESCRICAO, ORIGEM, OPERACAO,
  VALIDA_PESO, VALIDA_QTDE_PECA) VALUES
  (1, 1, 1, 'LOTE DESOSSA', 'P', 'PR', 1, 0), (2, 1, 2, 'LOTE MIUDOS', 'M', 'PR', 1, 0), (3, 1, 3, 'LOTE TENDAL', 'T', 'PR', 0, 0),
  (4, 1, 4, 'LOTE EMBUTIDOS', 'E', 'PR', 1, 0), (5, 1, 5, 'LOTE INDUSTRIALIZADOS', 'I', 'PR', 1, 0),
  (6, 1, 90, 'REPROCESSO DESOSSA', 'P', 'RP', 1, 0);
INSERT INTO "TARVO_PEC.ORDEM_COMPRA_GADO" (ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA, ID_PROPRIEDADE_RURAL, CODIGO_FORNECEDOR, QUANTIDADE_CABECAS)
  VALUES (1, 1, 1, 1, 60), (2, 1, 2, 1, 45);
)"));
    // Grants each of the three users all six lot parameters and all five lines, 18 and 15 rows.
    // The names must equal the USERNAME values that insertWorkstationAndPeople adds afterwards.
    for (const char *user : {"TARVO", "SUPERVISOR", "OPERADOR"}) {
        for (int lote = 1; lote <= 6; ++lote)
            exec(c.db, QStringLiteral("INSERT INTO \"TARVO_PCP.PARAMETRO_LOTE_USUARIO\" VALUES (%1, '%2')").arg(lote).arg(QLatin1String(user)));
        for (int linha = 1; linha <= 5; ++linha)
            exec(c.db, QStringLiteral("INSERT INTO \"TARVO_PCP.USUARIO_LINHA_PRODUCAO\" VALUES (%1, '%2')").arg(linha).arg(QLatin1String(user)));
    }
    // Slaughter lots of today's cattle and the raw material of today's deboning order.
    Stmt lote(c.db, R"(INSERT INTO "TARVO_PEC.LOTE_ABATE" (ID_LOTE_ABATE, CODIGO_EMPRESA, NUMERO_LOTE, SEQUENCIA, DATA,
        ID_DESTINO_ABATE, ID_ORDEM_COMPRA_GADO, QUANTIDADE_CABECAS) VALUES (?, 1, ?, ?, ?, ?, ?, 20))");
    // The lots are dated one day before today. Lot 2 alone has destination 2, the European Union,
    // and lot 3 alone comes from cattle purchase 2, so the lots differ in destination and in farm.
    for (int i = 1; i <= 3; ++i) {
        lote.reset();
        lote.bind(1, static_cast<qint64>(i)).bind(2, static_cast<qint64>(2024000 + i)).bind(3, static_cast<qint64>(i))
            .bind(4, c.today - 1).bind(5, static_cast<qint64>(i == 2 ? 2 : 1)).bind(6, static_cast<qint64>(i == 3 ? 2 : 1));
        lote.exec();
    }

    // One order a day on every line for the history; today's orders are running.
    Stmt order(c.db, R"(INSERT INTO "TARVO_PCP.TABELA_PCP" (ID_TABELA_PCP, CODIGO_EMPRESA, DESCRICAO, ID_LINHA_PRODUCAO,
        SITUACAO, OPERACAO, ORIGEM, PRIORIDADE, DATA_PROGRAMACAO, DATA_ENCERRAMENTO, ID_CONTRATO, LOTE_ABATE_ETIQUETA,
        DATA_CRIACAO, USUARIO_CRIACAO) VALUES (?1, 1, ?2, ?3, ?4, 'P', ?5, 1, ?6, ?7, ?8, 0, ?6, 'SUPERVISOR'))");
    // Layout, language, tolerance and unit are constants. The pallet layout and the item's own
    // shelf life stay null.
    Stmt item(c.db, R"(INSERT INTO "TARVO_PCP.ITEM_TABELA_PCP" (ID_ITEM_TABELA_PCP, ID_TABELA_PCP, SEQUENCIAL_PRODUTO, SITUACAO,
        PRIORIDADE_PRODUCAO, QUANTIDADE_PRODUZIR, TOLERANCIA, TIPO_UNIDADE_MEDIDA, ID_PARAMETRO_LOTE, ID_LAYOUT_EXP,
        ID_LAYOUT_ETIQUETA_PALLET, ID_IDIOMA, IMPRIME_ETIQUETA_PALLET, QUANTIDADE_PRODUZIDA_PALLET, UNIDADE_PRODUZIDA_PALLET,
        QTD_MINIMA_PECAS, QTD_MAXIMA_PECAS, DATA_PRODUCAO, DIAS_VALIDADE)
        VALUES (?1, ?2, ?3, ?4, ?5, ?6, 5, 'P', ?7, 1, NULL, 1, ?8, ?9, 'C', 0, 0, ?10, NULL))");
    Stmt hist(c.db, R"(INSERT INTO "TARVO_PCP.HISTORICO_HORAS_TABELA_PCP" (ID_TABELA_PCP, SITUACAO, DATA_INICIO, DATA_FIM, USUARIO)
        VALUES (?, 'A', ?, ?, 'SUPERVISOR'))");
    // This array and the next are read with the same index, which is also the line number minus
    // one, so both must keep the order of lineOf. They differ only in the first entry: deboning is
    // 'D' in the product list but 'P' in orders and lot parameters.
    const char origins[] = {'D', 'M', 'T', 'E', 'I'};
    const char stationOrigin[] = {'P', 'M', 'T', 'E', 'I'};
    // Counts down so that the oldest orders are inserted first; day 0 is today. Each day adds five
    // orders and, with each product on one line, twelve items.
    for (int day = kHistoryDays - 1; day >= 0; --day) {
        const double date = c.today - day;
        for (int l = 0; l < 5; ++l) {
            const int line = l + 1;
            // The key is derived from day and line, so today's deboning order can be found again
            // below without reading the table.
            const qint64 id = orderId(day, line);
            order.reset();
            // Any day but 0 is a past one and gets situation 'E'; today's order gets 'A'.
            // Parameter 6 fills both the scheduled and the creation date.
            order.bind(1, id).bind(2, QStringLiteral("OP %1 - %2").arg(id).arg(QLatin1String(day ? "PRODUCAO DIARIA" : "PRODUCAO DO DIA")))
                .bind(3, static_cast<qint64>(line)).bind(4, day ? "E" : "A").bind(5, QString(QLatin1Char(stationOrigin[l])))
                .bind(6, date);
            // Past orders close three quarters of a day after their date. SQLite's own reset keeps
            // earlier bindings, so the null is bound explicitly; a value left from the previous
            // row would give today's open order a closing date.
            day ? order.bind(7, date + 0.75) : order.bindNull(7);
            // Only today's deboning order is tied to a contract, 501 from the customer script.
            line == 1 && day == 0 ? order.bind(8, static_cast<qint64>(501)) : order.bindNull(8);
            order.exec();
            for (const Product &p : products()) {
                if (p.origem != origins[l])
                    continue;
                item.reset();
                // Only this item has pallet labels switched on, with 40 boxes to a pallet. The
                // others get 0 and a null quantity.
                const bool stationPallets = day == 0 && p.seq == 5; // today's COXAO MOLE builds pallets at the station
                // The quantity is the weight of ten full pallets: for PICANHA 18.0 x 48 x 10 =
                // 8640. Past items are 'C' where their order is 'E', and today's are 'A' in both
                // tables. The lot parameter is the line number.
                item.bind(1, itemId(id, p.seq)).bind(2, id).bind(3, p.seq).bind(4, day ? "C" : "A").bind(5, p.seq)
                    .bind(6, p.pesoMedio * p.perPallet * 10).bind(7, static_cast<qint64>(l + 1))
                    .bind(8, static_cast<qint64>(stationPallets ? 1 : 0))
                    .bind(9, stationPallets ? QVariant(p.perPallet) : QVariant()).bind(10, date);
                item.exec();
            }
            // One working period per order, from a quarter to three quarters of its day. Today's
            // period has no end, matching the order that is still open.
            hist.reset();
            hist.bind(1, id).bind(2, date + 0.25);
            day ? hist.bind(3, date + 0.75) : hist.bindNull(3);
            hist.exec();
        }
    }
    const qint64 today = orderId(0, 1);
    // Links product 10, a bone-in quarter, and the three slaughter lots to today's order as its
    // raw material. The 'f' format with no decimals writes the date as a plain whole number, where
    // the default could use an exponent.
    exec(c.db, QStringLiteral(R"(
INSERT INTO "TARVO_PCP.ORDEM_PRODUCAO" (ID_ORDEM_PRODUCAO, ID_TABELA_PCP, SEQUENCIAL_PRODUTO, DATA, PESO) VALUES (1, %1, 10, %2, 4800);
INSERT INTO "TARVO_PCP.ORDEM_PRODUCAO_LOTE" VALUES (1, 1), (1, 2), (1, 3);)").arg(today).arg(c.today, 0, 'f', 0));
}

// Adds the scales, employees and their permissions, then this machine's workstation in both
// companies, and last what hangs on workstation 1: its scale item, line terminal and shelves.
void insertWorkstationAndPeople(const Context &c)
{
    // The three employees differ in rights: only SUPERVISOR may build mixed pallets, TARVO may
    // reprint labels, and OPERADOR may print deboning labels only. Scale ids 1 and 2 are taken
    // here; insertProduction continues at 3.
    exec(c.db, QStringLiteral(R"(
INSERT INTO "TARVO_PCP.BALANCA" (ID_BALANCA, NOME_MODELO_BALANCA, ROTINA, FORMA_ENVIO_PESO) VALUES
  (1, 'GENERICA', 'G', 0), (2, 'TOLEDO', 'T', 0);
INSERT INTO "TARVO_RH.FUNCIONARIO" (ID_FUNCIONARIO, USERNAME, NOME, CODIGO_EMPRESA, PERMITE_MONTAR_PALLET_MISTO,
  PERMITE_IMPRESSAO_2_VIA, PERMITE_REIMPRESSAO_ETIQUETAS, PERMITE_ALTERAR_DATA_IMPRESSA, PERMITE_ALTERAR_LOTE_IMP_EQTA,
  SOLICITA_SENHA_ALTERA_LOTE, UTILIZA_PESO_PADRAO, IMPRIMIR_ETIQUETA_DESOSSA, IMPRIMIR_ETIQUETA_MIUDOS,
  IMPRIMIR_ETIQUETA_TENDAL, IMPRIMIR_ETIQUETA_EMBUTIDOS, IMPRIMIR_ETIQ_INDUSTRIALIZADO) VALUES
  (1, 'TARVO', 'OPERADOR DA EXPEDICAO', 1, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1),
  (2, 'SUPERVISOR', 'SUPERVISORA DE PRODUCAO', 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1),
  (3, 'OPERADOR', 'OPERADOR DA DESOSSA', 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0);
INSERT INTO "TARVO_PCP.PARAMETROS_USUARIO_PALLET" VALUES ('SUPERVISOR', 1);
INSERT INTO "TARVO_PCP.PARAMETRO_USUARIO_ESTORNO" VALUES (1, 'TARVO', 'T', 'A'), (1, 'SUPERVISOR', 'T', 'A'), (1, 'OPERADOR', 'U', 'M');
INSERT INTO "TARVO_PCP.LOCAL_PRODUCAO_USUARIO" VALUES (1, 'TARVO'), (1, 'OPERADOR');
)"));
    // This machine's workstation: a reader that types, labels to LPT1, no serial scale (boxes
    // are weighed by standard weight).
    Stmt ws(c.db, R"(INSERT INTO "TARVO_PCP.PARAMETRO_BALANCA" (ID_PARAMETRO_BALANCA, CODIGO_EMPRESA, ESTACAO, NOME_ALIAS,
        BALANCA, TIPO_LEITOR, PORTA_LEITOR, BITS_SEGUNDOS_LEITOR, BITS_DADOS_LEITOR, BITS_PARADA_LEITOR, PARIDADE_LEITOR,
        CONTROLE_FLUXO_LEITOR, STRING_FIM_LEITOR, PORTA, BITS_SEGUNDOS, BITS_DADOS, BITS_PARADA, PARIDADE, CONTROLE_FLUXO,
        POSICOES_PESO, TAMANHO_STRING, NUMERO_DECIMAIS, POSICOES_ESTAB, CARACTER_ESTAB, QUANTIDADE_VERIFICACAO_PESO,
        UTILIZA_ESTABILIZACAO_BALANCA, UTILIZA_ESTABILIZACAO_BALANCAO, USA_SPOOL_IMPRESSAO_ETIQUETA, TERMINAL_SEM_PORTA_SERIAL,
        PORTA_IMPRESSORA_1, PORTA_IMPRESSORA_2, RESOLUCAO_IMPRESSORA_ZEBRA)
        VALUES (1, 1, ?, 'ESTACAO DEMONSTRACAO', 'GENERICA', 'T', 'COM2', 9600, 8, 1, 'Nenhum', 'Nenhum', '\r\n', 'COM1',
                9600, 8, 1, 'Nenhum', 'Nenhum', 2, 6, 3, 1, 'S', 2, 1, 1, 0, 1, 'LPT1', 'LPT2', '1'))");
    // The station name comes from the Context, not from the script. The '\r\n' ending sits in a
    // raw literal and SQLite knows no such escapes, so the column holds the four characters as
    // written. The row must exist before the next statement, which copies from it.
    ws.bind(1, c.terminal).exec();
    // The same workstation when the host opens the library in the second company.
    exec(c.db, QStringLiteral(R"(
INSERT INTO "TARVO_PCP.PARAMETRO_BALANCA" (ID_PARAMETRO_BALANCA, CODIGO_EMPRESA, ESTACAO, NOME_ALIAS, TIPO_LEITOR, PORTA_LEITOR,
  STRING_FIM_LEITOR, USA_SPOOL_IMPRESSAO_ETIQUETA, TERMINAL_SEM_PORTA_SERIAL, PORTA_IMPRESSORA_1, PORTA_IMPRESSORA_2)
SELECT 2, 2, ESTACAO, 'ESTACAO SERRA AZUL', TIPO_LEITOR, PORTA_LEITOR, STRING_FIM_LEITOR, USA_SPOOL_IMPRESSAO_ETIQUETA,
       TERMINAL_SEM_PORTA_SERIAL, PORTA_IMPRESSORA_1, PORTA_IMPRESSORA_2
  FROM "TARVO_PCP.PARAMETRO_BALANCA" WHERE ID_PARAMETRO_BALANCA = 1;)"));
    // Scale item 1 is the default one of workstation 1; insertProduction adds item 2 to the same
    // workstation as a non-default. Shelf 1 is tied to product 1, shelf 2 to none.
    exec(c.db, QStringLiteral(R"(
INSERT INTO "TARVO_PCP.PARAMETRO_BALANCA_ITEM" (ID_PARAMETRO_BALANCA_ITEM, ID_PARAMETRO_BALANCA, ID_BALANCA, DESCRICAO_BALANCA,
  PADRAO, COMUNICACAO, PORTA, DETECTAR_PORTA_SERIAL) VALUES (1, 1, 1, 'BALANCA DA LINHA 1', 1, 'S', 'COM1', 0);
INSERT INTO "TARVO_PCP.LINHA_PRODUCAO_PROC_TERMINAL" VALUES (1, 2, 1, 'S');
INSERT INTO "TARVO_PCP.LINHA_PROC_TERMINAL_PRODUTO" (ID_LINHA_PRODUCAO_PROC_TERM, SEQUENCIAL_PRODUTO) VALUES (1, 1), (1, 2);
INSERT INTO "TARVO_PCP.PRATELEIRA" VALUES (1, 1, 1, 1, 'PRATELEIRA PICANHA'), (2, NULL, 2, 1, 'PRATELEIRA MISTA');
)"));
    Stmt shelf(c.db, R"(INSERT INTO "TARVO_PCP.ITEM_PRATELEIRA" (ID_PRATELEIRA, ORDEM, NIVEL, POSICAO) VALUES (?, ?, ?, ?))");
    // Each shelf has 12 slots, three levels of four. Slot 7 is on level 6 / 4 + 1 = 2, at position
    // 6 % 4 + 1 = 3.
    for (int p = 1; p <= 2; ++p)
        for (int o = 1; o <= 12; ++o) {
            shelf.reset();
            shelf.bind(1, static_cast<qint64>(p)).bind(2, static_cast<qint64>(o)).bind(3, static_cast<qint64>((o - 1) / 4 + 1))
                .bind(4, static_cast<qint64>((o - 1) % 4 + 1)).exec();
        }
}

} // namespace

// Expects the tables to exist without these rows, since nearly all ids are fixed and a second run
// would insert the same ones again.
void insertReference(const Context &c)
{
    // The scripts go first because the functions below use their ids: addresses need chambers,
    // products need packaging and groups, and orders need products and contract 501. The
    // workstation step comes last, as its terminal and shelf rows name lines and products.
    exec(c.db, QString::fromUtf8(kCompanyAndParameters));
    exec(c.db, QString::fromUtf8(kCustomersAndContracts));
    exec(c.db, QString::fromUtf8(kChambers));
    insertAddresses(c);
    insertProducts(c);
    insertLinesLotsAndOrders(c);
    insertWorkstationAndPeople(c);
}

} // namespace hostdb::detail::demo
