-- Rules the plant database keeps by itself on box records and their second copies.

-- Whether box deletes are allowed right now: 0 no, 1 undoing a failed label
-- (tarvo_pcp.pkg_lote_entrada.v_cancelando_impressao = 1), 2 the reversal procedure.
CREATE OR REPLACE FUNCTION floorline.exclusao_caixa() RETURNS integer LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN current_setting('floorline.estornando', true) = '1' THEN 2
              WHEN tarvo_pcp.pkg_lote_entrada__v_cancelando_impressao() = 1 THEN 1
              ELSE 0 END
$$;

-- A box record is deleted only while a failed label is being undone or by the reversal.
CREATE OR REPLACE FUNCTION floorline.trg_lote_entrada_exclusao() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF floorline.exclusao_caixa() = 0 THEN
    RAISE EXCEPTION 'ORA-20310: Exclusão de caixa não permitida! Utilize o estorno da etiqueta.';
  END IF;
  RETURN OLD;
END $$;
DROP TRIGGER IF EXISTS trg_lote_entrada_exclusao ON tarvo_pcp.lote_entrada;
CREATE TRIGGER trg_lote_entrada_exclusao BEFORE DELETE ON tarvo_pcp.lote_entrada
  FOR EACH ROW EXECUTE FUNCTION floorline.trg_lote_entrada_exclusao();

-- Undoing a failed label: keep the reason, free what pointed at the box.
CREATE OR REPLACE FUNCTION floorline.trg_lote_entrada_nao_impressa() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF floorline.exclusao_caixa() <> 1 THEN
    RETURN NULL;
  END IF;
  INSERT INTO tarvo_pcp.lote_entrada_nao_impressa (id_lote_entrada, numero_caixa, motivo, data, usuario)
  VALUES (OLD.id_lote_entrada, OLD.numero_caixa, tarvo_pcp.pkg_lote_entrada__v_motivo_nao_impressao(),
          LOCALTIMESTAMP, upper(session_user::text));
  DELETE FROM tarvo_pcp.lote_entrada_lote_abate WHERE id_lote_entrada = OLD.id_lote_entrada;
  DELETE FROM tarvo_pcp.segunda_via WHERE id_lote_entrada = OLD.id_lote_entrada;
  UPDATE tarvo_pcp.item_prateleira SET id_lote_entrada = NULL WHERE id_lote_entrada = OLD.id_lote_entrada;
  UPDATE tarvo_pcp.etiqueta_interna SET id_lote_entrada = NULL WHERE id_lote_entrada = OLD.id_lote_entrada;
  UPDATE tarvo_pcp.producao_automatica SET id_lote_entrada = NULL WHERE id_lote_entrada = OLD.id_lote_entrada;
  RETURN NULL;
END $$;
DROP TRIGGER IF EXISTS trg_lote_entrada_nao_impressa ON tarvo_pcp.lote_entrada;
CREATE TRIGGER trg_lote_entrada_nao_impressa AFTER DELETE ON tarvo_pcp.lote_entrada
  FOR EACH ROW EXECUTE FUNCTION floorline.trg_lote_entrada_nao_impressa();

-- A second copy written without time or user gets them from the session.
CREATE OR REPLACE FUNCTION floorline.trg_segunda_via_inclusao() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  NEW.data := COALESCE(NEW.data, LOCALTIMESTAMP);
  NEW.usuario := COALESCE(NEW.usuario, upper(session_user::text));
  RETURN NEW;
END $$;
DROP TRIGGER IF EXISTS trg_segunda_via_inclusao ON tarvo_pcp.segunda_via;
CREATE TRIGGER trg_segunda_via_inclusao BEFORE INSERT ON tarvo_pcp.segunda_via
  FOR EACH ROW EXECUTE FUNCTION floorline.trg_segunda_via_inclusao();
