-- What belongs to one database session on the server.

-- The session's own name: its backend's pid and start time (a pid alone is reused by later
-- sessions). Kept in a session setting after the first call.
CREATE OR REPLACE FUNCTION floorline.sessao() RETURNS varchar LANGUAGE plpgsql STABLE AS $$
DECLARE v varchar := NULLIF(current_setting('floorline.sessao', true), '');
BEGIN
  IF v IS NULL THEN
    SELECT pg_backend_pid() || '_' || COALESCE(trunc(extract(epoch FROM backend_start) * 1000)::bigint, 0)
      INTO v FROM pg_stat_activity WHERE pid = pg_backend_pid();
    v := COALESCE(v, pg_backend_pid()::varchar);
    PERFORM set_config('floorline.sessao', v, false);
  END IF;
  RETURN v;
END $$;

-- TARVO.CLAUSULA_IN: the lists the screens hand to their queries (pallets of a session, of an
-- addressing batch, layouts). On SQLite a temporary table of each connection; here one table
-- with the session's name on each row, seen and changed through the view tarvo.clausula_in
-- only as the session's own rows (the view is updatable: an insert takes the session's name).
CREATE TABLE IF NOT EXISTS floorline.clausula_in_sessao (
  sessao varchar NOT NULL DEFAULT floorline.sessao(),
  chave bigint NOT NULL,
  numero numeric,
  data timestamp(3),
  caracter varchar
);
CREATE INDEX IF NOT EXISTS clausula_in_sessao_chave ON floorline.clausula_in_sessao (sessao, chave);
CREATE OR REPLACE VIEW tarvo.clausula_in AS
  SELECT chave, numero, data, caracter FROM floorline.clausula_in_sessao WHERE sessao = floorline.sessao();

-- Rows left by sessions that ended without clearing their lists are never seen again; this
-- removes them (the plant's maintenance job may run it at any time).
CREATE OR REPLACE FUNCTION floorline.limpa_sessoes_encerradas() RETURNS void LANGUAGE sql AS $$
  DELETE FROM floorline.clausula_in_sessao c
   WHERE NOT EXISTS (SELECT 1 FROM pg_stat_activity a
                      WHERE c.sessao = a.pid || '_' || COALESCE(trunc(extract(epoch FROM a.backend_start) * 1000)::bigint, 0))
$$;
