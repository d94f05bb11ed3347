/*
 * Gives each station test a small plant of its own: database rows, a settings file, a temporary
 * folder and a list of the sounds asked for. SetUp redirects the environment first and then
 * inserts the rows, from company and line down to the order, its item and the scale. The helpers
 * change that plant later, through a setting or an update of the scale's rows, so they affect only
 * what is read after the call. TearDown drops the recorder and restores the environment before the
 * base class cleans up.
 */
#include "EstacaoPlant.h"

#include "common/routines/NomeTerminal.h"
#include "hostdb/Users.h"
#include "platform/core/Settings.h"
#include "platform/db/Query.h"
#include "platform/db/OracleDate.h"
#include "platform/ui/Sound.h"

void EstacaoPlantTest::SetUp()
{
    PlantDbTest::SetUp();
    // Both values must be read before they are overwritten below, as TearDown restores them from
    // here.
    configAnterior = qgetenv("FLOORLINE_CONFIG");
    tmpAnterior = qgetenv("TMPDIR");
    qputenv("FLOORLINE_CONFIG", pasta.filePath(QStringLiteral("floorline.ini")).toUtf8());
    // The folder already exists, made with the fixture, so only temporary paths asked for from now
    // on fall inside it.
    qputenv("TMPDIR", pasta.path().toUtf8());
    // Only the requested name is kept, so sons tells which sound was asked for, not whether a file
    // was found.
    fl::ui::setSoundRecorder([this](const fl::ui::SoundEvent &e) { sons << e.requested; });
    const double hoje = fl::db::toOracleDate(fl::db::ServerClock::now());
    exec(QStringLiteral(R"(
INSERT INTO "TARVO_FIS.EMPRESA" (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'FRIGORIFICO TESTE');
INSERT INTO "TARVO_MAT.TIPO_MOVIMENTACAO" (CODIGO_TIPO_MOVIMENTACAO, DESCRICAO, CODIGO_ESPECIE, ENTRADA_SAIDA)
VALUES (31, 'PRODUCAO', 'PRD', 'E');
INSERT INTO "TARVO_PCP.PARAMETROS" (CODIGO_EMPRESA, PRODUCAO, HORA_INICIO_DIA) VALUES (1, 31, NULL);
INSERT INTO "TARVO_PCP.PARAMETRO_NUMERO_ETIQUETA" (CODIGO_EMPRESA, FORMATO_NUMERO_CAIXA, IMPRIME_EMPRESA) VALUES (1, NULL, 1);
INSERT INTO "TARVO_VEN.LINHA" (SEQUENCIAL_LINHA, DESCRICAO, ORIGEM) VALUES (1, 'DESOSSA', 'D');
INSERT INTO "TARVO_VEN.PRODUTO" (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, SEQUENCIAL_LINHA, PESO_BRUTO, PESO_LIQUIDO)
VALUES (1, '1001', 'PICANHA', 1, 20, 19.5);
INSERT INTO "TARVO_PCP.LINHA_PRODUCAO" (ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO, TIPO_PROCESSO, ATIVA, CODIGO_FABRICA,
  INFORMAR_QTDE_PECAS, PERMITE_ALT_DT_IMPRES_SD_PRD)
VALUES (1, 1, 'DESOSSA - LINHA 1', 'D', 1, 7, 1, 1), (2, 1, 'MIUDOS', 'M', 1, 7, 1, 0);
INSERT INTO "TARVO_PCP.USUARIO_LINHA_PRODUCAO" (ID_LINHA_PRODUCAO, USUARIO) VALUES (1, 'TARVO'), (2, 'TARVO');
INSERT INTO "TARVO_RH.FUNCIONARIO" (ID_FUNCIONARIO, USERNAME, NOME, CODIGO_EMPRESA, IMPRIMIR_ETIQUETA_DESOSSA, UTILIZA_PESO_PADRAO)
VALUES (1, 'TARVO', 'OPERADOR', 1, 1, 1);
INSERT INTO "TARVO_PCP.PARAMETRO_USUARIO_ESTORNO" (CODIGO_EMPRESA, USUARIO, TIPO_PERMISSAO_ESTORNO, FORMA_LEITURA)
VALUES (1, 'TARVO', 'U', 'A');
INSERT INTO "TARVO_PCP.TABELA_PCP" (ID_TABELA_PCP, CODIGO_EMPRESA, DESCRICAO, ID_LINHA_PRODUCAO, SITUACAO, OPERACAO, ORIGEM,
  DATA_PROGRAMACAO) VALUES (10, 1, 'OP 10', 1, 'A', 'P', 'P', %1);
INSERT INTO "TARVO_PCP.ITEM_TABELA_PCP" (ID_ITEM_TABELA_PCP, ID_TABELA_PCP, SEQUENCIAL_PRODUTO, SITUACAO, QUANTIDADE_PRODUZIR)
VALUES (100, 10, 1, 'A', 1000);
INSERT INTO "TARVO_PCP.HISTORICO_HORAS_TABELA_PCP" (ID_TABELA_PCP, SITUACAO, DATA_INICIO) VALUES (10, 'A', %1);
INSERT INTO "TARVO_PCP.BALANCA" (ID_BALANCA, NOME_MODELO_BALANCA, ROTINA) VALUES (1, 'GENERICA', 'G');
)").arg(hoje, 0, 'f', 6));
    // The parameters are stored under this machine's name, taken from estacao() so that its upper
    // case matches. COM5 stands both here and in the scale item.
    exec(QStringLiteral(R"(
INSERT INTO "TARVO_PCP.PARAMETRO_BALANCA" (ID_PARAMETRO_BALANCA, CODIGO_EMPRESA, ESTACAO, NOME_ALIAS, BALANCA, TIPO_LEITOR,
  PORTA, BITS_SEGUNDOS, BITS_DADOS, BITS_PARADA, PARIDADE, CONTROLE_FLUXO, INICIO_STRING, FIM_STRING, POSICOES_PESO,
  TAMANHO_STRING, NUMERO_DECIMAIS, POSICOES_ESTAB, CARACTER_ESTAB, QUANTIDADE_VERIFICACAO_PESO, UTILIZA_ESTABILIZACAO_BALANCA,
  TERMINAL_SEM_PORTA_SERIAL, PORTA_IMPRESSORA_1)
VALUES (1, 1, '%1', 'ESTACAO TESTE', 'GENERICA', 'T', 'COM5', 9600, 8, 1, 'Nenhum', 'Nenhum', 2, 13, 5, 6, 2, 3, '0', 1, 1,
        0, 'LPT1');
INSERT INTO "TARVO_PCP.PARAMETRO_BALANCA_ITEM" (ID_PARAMETRO_BALANCA_ITEM, ID_PARAMETRO_BALANCA, ID_BALANCA, DESCRICAO_BALANCA,
  PADRAO, COMUNICACAO, PORTA, DETECTAR_PORTA_SERIAL) VALUES (1, 1, 1, 'BALANCA DA LINHA', 1, 'S', 'COM5', 0);
)").arg(estacao()));
    hostdb::setUserPassword(m_host, QStringLiteral("TARVO"), senha());
    fl::db::Query q;
    q.setSql(QStringLiteral("BEGIN TARVO.PKG_TARVO.SET_EMPRESA(:empresa); END;"));
    q.param(QStringLiteral("empresa")).setInteger(1);
    q.execSql();
}

void EstacaoPlantTest::TearDown()
{
    // The recorder appends to a member of this fixture, so it must not outlive it.
    fl::ui::setSoundRecorder({});
    qputenv("FLOORLINE_CONFIG", configAnterior);
    qputenv("TMPDIR", tmpAnterior);
    PlantDbTest::TearDown();
}

QString EstacaoPlantTest::estacao() const
{
    return NomeTerminal().toUpper();
}

void EstacaoPlantTest::configuracao(const QString &chave, const QVariant &valor)
{
    fl::core::setSetting(chave, valor);
}

void EstacaoPlantTest::portaBalanca(const QString &caminho)
{
    // The rows keep the name COM5; only the setting that maps it to a device changes.
    configuracao(QStringLiteral("ports/COM5"), caminho);
}

void EstacaoPlantTest::balancaTcp(quint16 porta)
{
    // The switch from 'S' to 'I' comes with a null PORTA, so the item no longer names COM5. The
    // parent row in PARAMETRO_BALANCA still does.
    exec(QStringLiteral(R"(UPDATE "TARVO_PCP.PARAMETRO_BALANCA_ITEM" SET COMUNICACAO = 'I', PORTA = NULL, IP = '127.0.0.1',
                           IP_PORTA = %1 WHERE ID_PARAMETRO_BALANCA_ITEM = 1)")
             .arg(porta));
}

void EstacaoPlantTest::itemBalanca(const QString &atribuicoes)
{
    // The text goes into the SET clause as it is, so callers write SQL, with quotes around text
    // and commas between columns: "PORTA = 'COM6', PADRAO = 0".
    exec(QStringLiteral(R"(UPDATE "TARVO_PCP.PARAMETRO_BALANCA_ITEM" SET %1 WHERE ID_PARAMETRO_BALANCA_ITEM = 1)").arg(atribuicoes));
}

void EstacaoPlantTest::modeloBalanca(const QString &nome, const QString &rotina)
{
    // The item still points to model 1, so it follows the change by id, while the BALANCA column
    // of PARAMETRO_BALANCA keeps 'GENERICA'. Passing both texts to one arg() fills them in a
    // single pass, so a "%2" inside the name would stay as text.
    exec(QStringLiteral(R"(UPDATE "TARVO_PCP.BALANCA" SET NOME_MODELO_BALANCA = '%1', ROTINA = '%2' WHERE ID_BALANCA = 1)")
             .arg(nome, rotina));
}
