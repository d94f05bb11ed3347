-- Views the library reads.

-- Active warehouses.
CREATE VIEW IF NOT EXISTS "TARVO_MAT.V_ALMOXARIFADO" AS
  SELECT CODIGO_ALMOXARIFADO, DESCRICAO, CODIGO_EMPRESA, ATIVO
    FROM "TARVO_MAT.ALMOXARIFADO"
   WHERE ATIVO = 1;

-- The dictionary view of database users (name and numeric id), as the server offers it.
CREATE VIEW IF NOT EXISTS ALL_USERS AS
  SELECT USERNAME, USER_ID, CREATED FROM FL_USERS;
