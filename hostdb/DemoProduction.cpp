// The demo plant's production output station: scale models of the brands the station reads, a
// second scale item on the workstation for the virtual scale (floorline-scale continuo --tcp
// 4001), and today's order items with the weight limits a station checks. The workstation keeps
// weighing by standard weight until a scale is pointed at (floorline-host --scale-address).

#include "hostdb/DemoInternal.h"

namespace hostdb::detail::demo {

void insertProduction(const Context &c)
{
    exec(c.db, QStringLiteral(R"(
INSERT INTO "TARVO_PCP.BALANCA" (ID_BALANCA, NOME_MODELO_BALANCA, ROTINA, FORMA_ENVIO_PESO) VALUES
  (3, 'TOLEDO', 'T', 0), (4, 'DIGITRON', 'T', 0), (5, 'LIBRATEK', 'T', 0), (6, 'LIDER', 'T', 0);
INSERT INTO "TARVO_PCP.PARAMETRO_BALANCA_ITEM" (ID_PARAMETRO_BALANCA_ITEM, ID_PARAMETRO_BALANCA, ID_BALANCA, DESCRICAO_BALANCA,
  PADRAO, COMUNICACAO, IP, IP_PORTA, INICIO_STRING, TAMANHO_BUFFER, POSICOES_PESO, TAMANHO_STRING, NUMERO_DECIMAIS,
  POSICOES_ESTAB, CARACTER_ESTAB, UTILIZA_ESTABILIZACAO_BALANCA, QUANTIDADE_VERIFICACAO_PESO, DETECTAR_PORTA_SERIAL)
VALUES (2, 1, 1, 'BALANCA VIRTUAL (127.0.0.1:4001)', 0, 'I', '127.0.0.1', 4001, 13, 16, 5, 6, 2, 3, '0', 1, 0, 0);
-- Today's items: the weight band of a box (unload limit below it) and the pieces a box holds.
UPDATE "TARVO_PCP.ITEM_TABELA_PCP"
   SET LIMITE_MINIMO_PESO = (SELECT ROUND(P.PESO_LIQUIDO * 0.7, 3) FROM "TARVO_VEN.PRODUTO" P
                              WHERE P.SEQUENCIAL_PRODUTO = "TARVO_PCP.ITEM_TABELA_PCP".SEQUENCIAL_PRODUTO),
       LIMITE_MAXIMO_PESO = (SELECT ROUND(P.PESO_LIQUIDO * 1.3, 3) FROM "TARVO_VEN.PRODUTO" P
                              WHERE P.SEQUENCIAL_PRODUTO = "TARVO_PCP.ITEM_TABELA_PCP".SEQUENCIAL_PRODUTO)
 WHERE SITUACAO = 'A';
)"));
}

} // namespace hostdb::detail::demo
