-- Plant database stand-in: infrastructure and the TARVO schema.
-- Every table lives in one SQLite file under its qualified upper-case name. Date columns are
-- declared DATE and hold REAL days since 1899-12-30 (Oracle date arithmetic holds unchanged).

-- Oracle's one-row table.
CREATE TABLE IF NOT EXISTS DUAL (DUMMY TEXT NOT NULL);

-- Sequences: nextval('X') adds INCREMENT_BY to LAST_VALUE and returns it.
CREATE TABLE IF NOT EXISTS FL_SEQUENCES (
  NAME         TEXT PRIMARY KEY COLLATE NOCASE,
  LAST_VALUE   INTEGER NOT NULL,
  INCREMENT_BY INTEGER NOT NULL DEFAULT 1
);

-- Database users: salted PBKDF2-HMAC-SHA256 hashes only, never a password.
CREATE TABLE IF NOT EXISTS FL_USERS (
  USERNAME   TEXT PRIMARY KEY,            -- upper case
  USER_ID    INTEGER NOT NULL UNIQUE,
  SALT       BLOB NOT NULL,
  HASH       BLOB NOT NULL,
  ITERATIONS INTEGER NOT NULL CHECK (ITERATIONS >= 100000),
  LOCKED     INTEGER NOT NULL DEFAULT 0,
  CREATED    DATE
);

-- Database roles and the hash of the password that SET ROLE presents.
CREATE TABLE IF NOT EXISTS FL_ROLES (
  ROLE       TEXT PRIMARY KEY,            -- upper case
  SALT       BLOB NOT NULL,
  HASH       BLOB NOT NULL,
  ITERATIONS INTEGER NOT NULL CHECK (ITERATIONS >= 100000)
);

-- Host session parameters ("*BDE*" + name), written by the host before it hands over its
-- connection; other rows belong to the host.
CREATE TABLE IF NOT EXISTS "TARVO.TARVO_SESSION" (
  NAME    TEXT NOT NULL,
  C_VALUE TEXT,
  N_VALUE INTEGER
);

-- System configuration: one row, read column by column.
CREATE TABLE IF NOT EXISTS "TARVO.CONFIG_TARVO" (
  ID_CONFIG                     INTEGER PRIMARY KEY CHECK (ID_CONFIG = 1),
  ARQUIVO_BALANCA               TEXT,     -- file a scale program writes weights to (empty: none)
  UTILIZA_RENDIMENTO            INTEGER NOT NULL DEFAULT 0,
  PERMITE_DATA_ABATE_IMPRES_ETQ INTEGER NOT NULL DEFAULT 0,
  UTILIZA_WF_PRODUCAO           INTEGER NOT NULL DEFAULT 0
);

-- Companies a database user may work in; a user without rows may work in every company.
CREATE TABLE IF NOT EXISTS "TARVO.USUARIO_EMPRESA" (
  USUARIO        TEXT NOT NULL,
  CODIGO_EMPRESA INTEGER NOT NULL,
  PRIMARY KEY (USUARIO, CODIGO_EMPRESA)
);
