-- TARVO_PCP, boxes and pallets: every produced box (its label) is a LOTE_ENTRADA row; a
-- reversed box moves to LOTE_ENTRADA_ESTORNO with the same columns plus the reversal's.

-- Pallets: TIPO 'N' one product, 'M' mixed; SITUACAO 'A' open, 'I' incomplete, 'C' complete,
-- 'E' closed; ORIGEM 'E' mounted at a pallet screen, 'R' reception, 'P' production.
-- PESO and TOTAL_CAIXAS follow the boxes (triggers on LOTE_ENTRADA).
CREATE TABLE IF NOT EXISTS "TARVO_PCP.PALLET" (
  ID_PALLET                INTEGER PRIMARY KEY,
  TIPO                     TEXT NOT NULL DEFAULT 'N',
  SEQUENCIAL_PRODUTO       INTEGER,
  CODIGO_CLIENTE           INTEGER,
  ID_ORDEM_VENDA           INTEGER,
  ID_CONTRATO              INTEGER,
  ID_DESTINO_ABATE         INTEGER,
  ID_CAMARA                INTEGER,
  ID_ENDERECO_ALMOXARIFADO INTEGER,
  CODIGO_ALMOXARIFADO      INTEGER,
  ID_ITEM_TABELA_PCP       INTEGER,
  SITUACAO                 TEXT NOT NULL DEFAULT 'I',
  ORIGEM                   TEXT,
  DATA_ABERTURA            DATE,
  USUARIO_ABERTURA         TEXT,
  DATA_ENCERRAMENTO        DATE,
  USUARIO_ENCERRAMENTO     TEXT,
  DATA_DESMONTAGEM         DATE,
  USUARIO_DESMONTAGEM      TEXT,
  PESO                     REAL NOT NULL DEFAULT 0,
  TOTAL_CAIXAS             INTEGER NOT NULL DEFAULT 0,
  QUANTIDADE_MINIMA        INTEGER,
  DESMONTAR_AUTOMATICO     INTEGER NOT NULL DEFAULT 0,
  TARA_PALLET              REAL NOT NULL DEFAULT 0,
  TARA_RACK                REAL NOT NULL DEFAULT 0,
  TARA_STRECH              REAL NOT NULL DEFAULT 0,
  TARA_CANTONEIRA          REAL NOT NULL DEFAULT 0,
  NOME_TERMINAL            TEXT
);

CREATE TABLE IF NOT EXISTS "TARVO_PCP.LOTE_ENTRADA" (
  ID_LOTE_ENTRADA              INTEGER PRIMARY KEY,
  NUMERO_CAIXA                 TEXT NOT NULL,  -- box number as printed (leading zeros kept)
  SEQUENCIAL_PRODUTO           INTEGER,
  DATA_PRODUCAO                DATE,
  DATA_IMPRESSA                DATE,  -- printed production date
  DATA_ETIQUETA                DATE,  -- when the label was made (filled on insert)
  DATA_ABATE                   DATE,
  DATA_VALIDADE                DATE,
  DATA_CONGELAMENTO            DATE,
  PESO                         REAL,  -- net weight, kg
  QUANTIDADE                   INTEGER,  -- pieces
  TARA_TOTAL                   REAL,
  TARA_EMBALAGEM               REAL,
  TARA_CAIXA                   REAL,
  TIPO_EMBALAGEM               INTEGER,
  TIPO_MOVIMENTO               INTEGER,
  ESPECIE_MOVIMENTO            TEXT,
  ID_PARAMETRO_LOTE            INTEGER,
  ID_TABELA_PCP                INTEGER,
  ID_ITEM_TABELA_PCP           INTEGER,
  ID_LINHA_PRODUCAO            INTEGER,
  ID_LOCAL_PRODUCAO            INTEGER,
  ID_PROCESSO                  INTEGER,
  AGRUPARPROCESSO              TEXT,
  UTILIZA_PROCESSO_PRODUCAO    INTEGER,
  ID_IDIOMA                    INTEGER,
  ID_ORDEM_VENDA               INTEGER,
  SEQUENCIAL_PEDIDO            INTEGER,
  ID_PALLET                    INTEGER,  -- the pallet the box is on
  ID_CAMARA                    INTEGER,  -- chamber (empty when only its address places it)
  ID_ENDERECO_ALMOXARIFADO     INTEGER,
  CODIGO_ALMOXARIFADO          INTEGER,
  NOME_TERMINAL                TEXT,
  PRODUCAO                     INTEGER,  -- 1 = made at a station
  REIMPRESSAO                  INTEGER,
  REPROCESSAMENTO              INTEGER,
  RECLASSIFICACAO              INTEGER,
  SEGUNDA_VIA                  INTEGER NOT NULL DEFAULT 0,
  ESTORNO                      INTEGER NOT NULL DEFAULT 0,
  EXPEDIDO                     INTEGER NOT NULL DEFAULT 0,
  CANCELADO                    INTEGER NOT NULL DEFAULT 0,
  LIBERADO                     INTEGER NOT NULL DEFAULT 1,
  BLOQUEADO                    INTEGER NOT NULL DEFAULT 0,
  ID_LOTE_ANTERIOR             INTEGER,  -- box reprocessed into this one
  SEXO                         TEXT,
  CODIGO_SIF                   TEXT,
  PROCEDENCIA                  INTEGER,  -- destination market (ID_DESTINO_ABATE)
  PESO_PADRAO_REAL             REAL,
  QTDE_VARA                    REAL,
  ID_RECIPIENTE_INDUSTRIAL     INTEGER,
  TARA_TOTAL_VARA              REAL,
  PESO_RECIPIENTE              REAL,
  ID_RECEPCAO_ORIGEM           INTEGER,
  ID_RASTREIO_ORIGEM           INTEGER,  -- RECEPCAO_ITEM_RASTREADO of origin
  ID_ITEM_PEDIDO_LOTE          INTEGER,  -- set when shipped against an order
  ITEM_PEDIDO_LOTE_ARMAZENAGEM INTEGER,
  ID_ITEM_RECEPCAO_PRODUTO     INTEGER,
  ID_ITEM_LOTE_DEVOLUCAO       INTEGER,
  ID_REQUISICAO_PRODUTO_ITEM   INTEGER,
  DATA_MOVIMENTACAO_SAIDA      DATE,
  USUARIO_CRIACAO              TEXT,  -- database user who recorded it (filled on insert)
  USUARIO_CANCELAMENTO         TEXT
);

CREATE TABLE IF NOT EXISTS "TARVO_PCP.LOTE_ENTRADA_ESTORNO" (
  ID_LOTE_ENTRADA_ESTORNO      INTEGER PRIMARY KEY,
  ID_LOTE_ENTRADA              INTEGER NOT NULL,
  NUMERO_CAIXA                 TEXT NOT NULL,  -- box number as printed (leading zeros kept)
  SEQUENCIAL_PRODUTO           INTEGER,
  DATA_PRODUCAO                DATE,
  DATA_IMPRESSA                DATE,  -- printed production date
  DATA_ETIQUETA                DATE,  -- when the label was made (filled on insert)
  DATA_ABATE                   DATE,
  DATA_VALIDADE                DATE,
  DATA_CONGELAMENTO            DATE,
  PESO                         REAL,  -- net weight, kg
  QUANTIDADE                   INTEGER,  -- pieces
  TARA_TOTAL                   REAL,
  TARA_EMBALAGEM               REAL,
  TARA_CAIXA                   REAL,
  TIPO_EMBALAGEM               INTEGER,
  TIPO_MOVIMENTO               INTEGER,
  ESPECIE_MOVIMENTO            TEXT,
  ID_PARAMETRO_LOTE            INTEGER,
  ID_TABELA_PCP                INTEGER,
  ID_ITEM_TABELA_PCP           INTEGER,
  ID_LINHA_PRODUCAO            INTEGER,
  ID_LOCAL_PRODUCAO            INTEGER,
  ID_PROCESSO                  INTEGER,
  AGRUPARPROCESSO              TEXT,
  UTILIZA_PROCESSO_PRODUCAO    INTEGER,
  ID_IDIOMA                    INTEGER,
  ID_ORDEM_VENDA               INTEGER,
  SEQUENCIAL_PEDIDO            INTEGER,
  ID_PALLET                    INTEGER,  -- the pallet the box is on
  ID_CAMARA                    INTEGER,  -- chamber (empty when only its address places it)
  ID_ENDERECO_ALMOXARIFADO     INTEGER,
  CODIGO_ALMOXARIFADO          INTEGER,
  NOME_TERMINAL                TEXT,
  PRODUCAO                     INTEGER,  -- 1 = made at a station
  REIMPRESSAO                  INTEGER,
  REPROCESSAMENTO              INTEGER,
  RECLASSIFICACAO              INTEGER,
  SEGUNDA_VIA                  INTEGER NOT NULL DEFAULT 0,
  ESTORNO                      INTEGER NOT NULL DEFAULT 0,
  EXPEDIDO                     INTEGER NOT NULL DEFAULT 0,
  CANCELADO                    INTEGER NOT NULL DEFAULT 0,
  LIBERADO                     INTEGER NOT NULL DEFAULT 1,
  BLOQUEADO                    INTEGER NOT NULL DEFAULT 0,
  ID_LOTE_ANTERIOR             INTEGER,  -- box reprocessed into this one
  SEXO                         TEXT,
  CODIGO_SIF                   TEXT,
  PROCEDENCIA                  INTEGER,  -- destination market (ID_DESTINO_ABATE)
  PESO_PADRAO_REAL             REAL,
  QTDE_VARA                    REAL,
  ID_RECIPIENTE_INDUSTRIAL     INTEGER,
  TARA_TOTAL_VARA              REAL,
  PESO_RECIPIENTE              REAL,
  ID_RECEPCAO_ORIGEM           INTEGER,
  ID_RASTREIO_ORIGEM           INTEGER,  -- RECEPCAO_ITEM_RASTREADO of origin
  ID_ITEM_PEDIDO_LOTE          INTEGER,  -- set when shipped against an order
  ITEM_PEDIDO_LOTE_ARMAZENAGEM INTEGER,
  ID_ITEM_RECEPCAO_PRODUTO     INTEGER,
  ID_ITEM_LOTE_DEVOLUCAO       INTEGER,
  ID_REQUISICAO_PRODUTO_ITEM   INTEGER,
  DATA_MOVIMENTACAO_SAIDA      DATE,
  USUARIO_CRIACAO              TEXT,  -- database user who recorded it (filled on insert)
  USUARIO_CANCELAMENTO         TEXT,
  DATA_ESTORNO                 DATE,
  USUARIO_ESTORNO              TEXT,
  ID_MOTIVO_ESTORNO            INTEGER,
  ID_RECEPCAO_PRODUTO          INTEGER,  -- excluded with a reception
  ID_BOLETIM_OCORRENCIA_DEV    INTEGER  -- excluded with a physical return
);

-- Pieces of a box per slaughter lot.
CREATE TABLE IF NOT EXISTS "TARVO_PCP.LOTE_ENTRADA_LOTE_ABATE" (
  ID_LOTE_ENTRADA_LOTE_ABATE INTEGER PRIMARY KEY,
  ID_LOTE_ENTRADA            INTEGER NOT NULL,
  ID_LOTE_ABATE              INTEGER NOT NULL,
  QUANTIDADE_PECA            INTEGER NOT NULL DEFAULT 0
);

-- Boxes deleted because their label could not be printed, with the reason.
CREATE TABLE IF NOT EXISTS "TARVO_PCP.LOTE_ENTRADA_NAO_IMPRESSA" (
  ID_LOTE_ENTRADA_NAO_IMPRESSA INTEGER PRIMARY KEY,
  ID_LOTE_ENTRADA              INTEGER NOT NULL,
  NUMERO_CAIXA                 TEXT,
  MOTIVO                       TEXT,
  DATA                         DATE,
  USUARIO                      TEXT
);

-- One row per second copy printed.
CREATE TABLE IF NOT EXISTS "TARVO_PCP.SEGUNDA_VIA" (
  ID_SEGUNDA_VIA        INTEGER PRIMARY KEY,
  ID_LOTE_ENTRADA       INTEGER NOT NULL,
  ID_MOTIVO_SEGUNDA_VIA INTEGER,
  ESTACAO               TEXT,
  DATA                  DATE,                 -- filled on insert
  USUARIO               TEXT                  -- filled on insert
);

-- Storage movements of a box (DATA_SAIDA empty while it is at that place).
CREATE TABLE IF NOT EXISTS "TARVO_PCP.ENDERECAMENTO_CAIXA" (
  ID_ENDERECAMENTO_CAIXA   INTEGER PRIMARY KEY,
  ID_LOTE_ENTRADA          INTEGER NOT NULL,
  ID_CAMARA                INTEGER,
  ID_ENDERECO_ALMOXARIFADO INTEGER,
  DATA                     DATE NOT NULL,
  DATA_SAIDA               DATE,
  USUARIO                  TEXT
);

-- Stock account of boxes (ENTRADA_SAIDA 'E' in, 'S' out).
CREATE TABLE IF NOT EXISTS "TARVO_PCP.CONTA_CORRENTE_LOTE" (
  ID_CONTA_CORRENTE_LOTE INTEGER PRIMARY KEY,
  ID_LOTE_ENTRADA        INTEGER NOT NULL,
  ID_DOCUMENTO           INTEGER,
  SEQUENCIAL_PRODUTO     INTEGER,
  CODIGO_ALMOXARIFADO    INTEGER,
  NUMERO_CAIXA           TEXT,
  DATA_PRODUCAO          DATE,
  PESO                   REAL,
  ID_LOTE_ENTRADA_ORIGEM INTEGER,
  TIPO_MOVIMENTO         INTEGER,
  ESPECIE_MOVIMENTO      TEXT,
  ENTRADA_SAIDA          TEXT NOT NULL CHECK (ENTRADA_SAIDA IN ('E','S')),
  IND_ESTORNO            INTEGER NOT NULL DEFAULT 0,
  DATA_MOVIMENTO         DATE NOT NULL,
  USUARIO                TEXT
);

-- Blocking and release of produced boxes.
CREATE TABLE IF NOT EXISTS "TARVO_PCP.HIST_BLOQUEIO_LOTE_ENTRADA" (
  ID_HIST_BLOQUEIO_LOTE_ENTRADA INTEGER PRIMARY KEY,
  ID_LOTE_ENTRADA               INTEGER NOT NULL,
  BLOQUEADO                     INTEGER NOT NULL,   -- 1 blocked, else released
  DATA_OPERACAO                 DATE NOT NULL,
  USUARIO                       TEXT,
  CODIGO_SETOR                  INTEGER,
  CODIGO_MOTIVO_BLOQUEIO        INTEGER,
  OBSERVACAO                    TEXT
);

-- Carcass quarters packed as boxes.
CREATE TABLE IF NOT EXISTS "TARVO_PCP.QUARTEIO" (
  ID_QUARTEIO       INTEGER PRIMARY KEY,
  ID_LOTE_ENTRADA   INTEGER,
  ID_REGISTRO_ABATE INTEGER,
  ID_TABELA_PCP     INTEGER,
  BANDA             INTEGER,
  PESO              REAL,
  DATA_ESTORNO      DATE
);

CREATE TABLE IF NOT EXISTS "TARVO_PCP.HISTORICO_ANOMALIA_QUARTOS" (
  ID_HISTORICO_ANOMALIA_QUARTOS INTEGER PRIMARY KEY,
  ID_LOTE_ENTRADA               INTEGER NOT NULL,
  MOTIVO_DESCLASSIFICACAO       TEXT,         -- SIGLA of TARVO_PEC.MOTIVO_DESCLASSIFICACAO
  DATA_DESCLASSIFICACAO         DATE,
  USUARIO                       TEXT
);

CREATE TABLE IF NOT EXISTS "TARVO_PCP.TRANSFORMACAO_PRODUTO" (
  ID_TRANSFORMACAO_PRODUTO INTEGER PRIMARY KEY,
  CODIGO_EMPRESA           INTEGER,
  DATA                     DATE,
  DATA_FECHAMENTO          DATE,
  PRODUTO_ORIGEM           INTEGER,           -- SEQUENCIAL_PRODUTO
  ALMOXARIFADO_DESTINO     INTEGER            -- CODIGO_ALMOXARIFADO
);

CREATE TABLE IF NOT EXISTS "TARVO_PCP.TRANSFORMACAO_PRODUTO_ITEM" (
  ID_TRANSFORMACAO_PRODUTO_ITEM INTEGER PRIMARY KEY,
  ID_TRANSFORMACAO_PRODUTO      INTEGER NOT NULL,
  ID_LOTE_ENTRADA               INTEGER NOT NULL,
  QUANTIDADE_CONFERIDA          INTEGER
);

CREATE TABLE IF NOT EXISTS "TARVO_PCP.INVENTARIO_CANCELADAS" (
  ID_INVENTARIO_CANCELADAS INTEGER PRIMARY KEY,
  ID_INVENTARIO_PRODUTO    INTEGER,
  ID_LOTE_ENTRADA          INTEGER NOT NULL
);

-- Internal labels (pieces or packs inside a box); 22-digit barcode.
CREATE TABLE IF NOT EXISTS "TARVO_PCP.ETIQUETA_INTERNA" (
  ID_ETIQUETA_INTERNA INTEGER PRIMARY KEY,
  CODIGO_BARRA        TEXT NOT NULL UNIQUE,
  ID_ITEM_TABELA_PCP  INTEGER,
  SEQUENCIAL_PRODUTO  INTEGER,
  ID_LOTE_ENTRADA     INTEGER,                 -- the box it was packed into
  DATA_IMPRESSAO      DATE
);

-- Pre-labels printed at packing on automated lines.
CREATE TABLE IF NOT EXISTS "TARVO_PCP.PRE_ETIQUETA" (
  ID_PRE_ETIQUETA     INTEGER PRIMARY KEY,
  ID_ALFA             TEXT,
  SEQUENCIAL_PRODUTO  INTEGER,
  ID_LINHA_PRODUCAO   INTEGER,
  ID_TABELA_PCP       INTEGER,
  PECAS               INTEGER,
  AMOSTRA             TEXT,                    -- 'S' drawn for sampling
  DATA_COLETA_AMOSTRA DATE,
  DATA_CRIACAO        DATE
);

CREATE TABLE IF NOT EXISTS "TARVO_PCP.PRODUCAO_AUTOMATICA" (
  ID_PRODUCAO_AUTOMATICA INTEGER PRIMARY KEY,
  ID_LINHA_PRODUCAO      INTEGER,
  ID_PRE_ETIQUETA        INTEGER,
  ID_LOTE_ENTRADA        INTEGER,
  ID_TABELA_PCP          INTEGER,
  DATA_PRODUCAO          DATE,
  DATA_CRIACAO           DATE,
  USUARIO_CRIACAO        TEXT,
  MENSAGEM_ERRO          TEXT,
  ORIGEM_AUTOMATICA      INTEGER,
  STRING_PLC             TEXT
);

-- Outputs of production processes (the manufacturing processes of a box).
CREATE TABLE IF NOT EXISTS "TARVO_PCP.SAIDA_PRODUCAO_PROCESSOS" (
  ID_SAIDA_PRODUCAO_PROCESSOS INTEGER PRIMARY KEY,
  ID_LOTE_ENTRADA             INTEGER,
  ID_ITEM_TABELA_PCP_ORIGEM   INTEGER,
  ID_PESAGEM_DESOSSA          INTEGER,
  ID_PROCESSO                 INTEGER,
  DATA                        DATE,
  PESO                        REAL
);
