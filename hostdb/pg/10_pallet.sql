-- tarvo_pcp.pkg_pallet (disassembly, allocation) and tarvo_pcp.pkg_enderecamento_caixa (box
-- transfer between chambers). What two workstations could change at once is locked before it is
-- read for a decision: the pallet row first, then the addresses involved in id order, then
-- boxes (the attach procedure takes the pallet before the box too). READ COMMITTED is enough:
-- every statement after a lock reads what the previous holder committed.

-- The address is marked occupied while a pallet is at it.
CREATE OR REPLACE FUNCTION floorline.atualiza_alocado(p_endereco numeric) RETURNS void LANGUAGE sql AS $$
  UPDATE tarvo_mat.endereco_almoxarifado
     SET alocado = CASE WHEN EXISTS (SELECT 1 FROM tarvo_pcp.pallet WHERE id_endereco_almoxarifado = tarvo_pcp.fl_chave(p_endereco))
                        THEN 1 ELSE 0 END
   WHERE id_endereco_almoxarifado = tarvo_pcp.fl_chave(p_endereco)
$$;

-- Storage movements of the boxes that are physically on the pallet (still in stock): their open
-- stays end now, and new ones start at (camara, endereco) unless both are NULL.
CREATE OR REPLACE FUNCTION floorline.movimenta_caixas_pallet(p_pallet numeric, p_camara numeric, p_endereco numeric)
RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  UPDATE tarvo_pcp.enderecamento_caixa SET data_saida = LOCALTIMESTAMP
   WHERE data_saida IS NULL
     AND id_lote_entrada IN (SELECT id_lote_entrada FROM tarvo_pcp.lote_entrada
                              WHERE id_pallet = tarvo_pcp.fl_chave(p_pallet) AND COALESCE(cancelado, 0) = 0
                                AND COALESCE(expedido, 0) = 0 AND id_item_pedido_lote IS NULL);
  IF p_camara IS NULL AND p_endereco IS NULL THEN
    RETURN;
  END IF;
  INSERT INTO tarvo_pcp.enderecamento_caixa (id_lote_entrada, id_camara, id_endereco_almoxarifado, data, usuario)
  SELECT id_lote_entrada, p_camara, p_endereco, LOCALTIMESTAMP, upper(session_user::text)
    FROM tarvo_pcp.lote_entrada
   WHERE id_pallet = tarvo_pcp.fl_chave(p_pallet) AND COALESCE(cancelado, 0) = 0 AND COALESCE(expedido, 0) = 0
     AND id_item_pedido_lote IS NULL;
END $$;

-- Takes a pallet out of its address (p_endereco, already locked by the caller); its boxes leave
-- the address too.
CREATE OR REPLACE FUNCTION floorline.libera_endereco(p_pallet numeric, p_endereco numeric) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  IF p_endereco IS NULL THEN
    RETURN;
  END IF;
  PERFORM floorline.movimenta_caixas_pallet(p_pallet, NULL, NULL);
  UPDATE tarvo_pcp.lote_entrada SET id_endereco_almoxarifado = NULL
   WHERE id_pallet = tarvo_pcp.fl_chave(p_pallet) AND id_endereco_almoxarifado = tarvo_pcp.fl_chave(p_endereco);
  UPDATE tarvo_pcp.pallet SET id_endereco_almoxarifado = NULL WHERE id_pallet = tarvo_pcp.fl_chave(p_pallet);
  PERFORM floorline.atualiza_alocado(p_endereco);
END $$;

-- The pallet row, locked: refusals for no pallet and an unknown one.
CREATE OR REPLACE FUNCTION floorline.trava_pallet(p_pallet numeric, OUT situacao varchar, OUT id_camara bigint,
                                                  OUT id_endereco_almoxarifado bigint)
LANGUAGE plpgsql AS $$
BEGIN
  IF p_pallet IS NULL THEN
    RAISE EXCEPTION 'ORA-20101: Pallet não informado!';
  END IF;
  SELECT p.situacao, p.id_camara, p.id_endereco_almoxarifado INTO situacao, id_camara, id_endereco_almoxarifado
    FROM tarvo_pcp.pallet p WHERE p.id_pallet = tarvo_pcp.fl_chave(p_pallet) FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'ORA-20101: Pallet % não cadastrado!', trim_scale(p_pallet);
  END IF;
END $$;

-- An address that may take pallets or boxes: refusals for no address, an unknown or inactive
-- one, one outside the given chamber (when one is given) and a blocked one.
CREATE OR REPLACE FUNCTION floorline.endereco_utilizavel(p_endereco numeric, p_camara numeric, OUT descricao varchar,
                                                         OUT id_camara bigint, OUT tipo varchar, OUT posicoes bigint)
LANGUAGE plpgsql AS $$
DECLARE v_bloqueado boolean;
BEGIN
  IF p_endereco IS NULL THEN
    RAISE EXCEPTION 'ORA-20111: Endereço não informado!';
  END IF;
  SELECT e.descricao, e.id_camara, e.tipo_endereco, COALESCE(e.numero_posicoes, 0), e.situacao = 'B'
    INTO descricao, id_camara, tipo, posicoes, v_bloqueado
    FROM tarvo_mat.endereco_almoxarifado e
   WHERE e.id_endereco_almoxarifado = tarvo_pcp.fl_chave(p_endereco) AND e.ativo = 1;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'ORA-20111: Endereço % não cadastrado ou inativo!', trim_scale(p_endereco);
  END IF;
  IF p_camara IS NOT NULL AND p_camara <> id_camara THEN
    RAISE EXCEPTION 'ORA-20115: O endereço % não pertence à câmara informada!', descricao;
  END IF;
  IF v_bloqueado THEN
    RAISE EXCEPTION 'ORA-20112: Endereço % bloqueado!', descricao;
  END IF;
END $$;

-- A box that may still be stored or moved, locked: refusals for no box, an unknown one, and a
-- cancelled, shipped or reversed one. Answers its printed number.
CREATE OR REPLACE FUNCTION floorline.caixa_disponivel(p_caixa numeric) RETURNS varchar LANGUAGE plpgsql AS $$
DECLARE c record;
BEGIN
  IF p_caixa IS NULL THEN
    RAISE EXCEPTION 'ORA-20103: Caixa não informada!';
  END IF;
  SELECT numero_caixa, COALESCE(cancelado, 0) AS cancelado,
         CASE WHEN COALESCE(expedido, 0) <> 0 OR id_item_pedido_lote IS NOT NULL THEN 1 ELSE 0 END AS expedido,
         COALESCE(estorno, 0) AS estorno
    INTO c FROM tarvo_pcp.lote_entrada WHERE id_lote_entrada = tarvo_pcp.fl_chave(p_caixa) FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'ORA-20103: Caixa % não cadastrada!', trim_scale(p_caixa);
  END IF;
  IF c.cancelado <> 0 THEN
    RAISE EXCEPTION 'ORA-20104: Caixa % cancelada!', c.numero_caixa;
  END IF;
  IF c.expedido <> 0 THEN
    RAISE EXCEPTION 'ORA-20105: Caixa % expedida!', c.numero_caixa;
  END IF;
  IF c.estorno <> 0 THEN
    RAISE EXCEPTION 'ORA-20107: Caixa % estornada!', c.numero_caixa;
  END IF;
  RETURN c.numero_caixa;
END $$;

-- desmontar_pallet(id_pallet, expedicao): every box leaves the pallet, the pallet leaves its
-- address and ends (situation 'E' with its disassembly date).
CREATE OR REPLACE FUNCTION tarvo_pcp.pkg_pallet__desmontar_pallet(p_pallet numeric, p_expedicao numeric)
RETURNS void LANGUAGE plpgsql AS $$
DECLARE p record;
BEGIN
  p := floorline.trava_pallet(p_pallet);
  IF p.situacao = 'E' THEN
    RAISE EXCEPTION 'ORA-20102: Pallet % encerrado!', trim_scale(p_pallet);
  END IF;
  IF EXISTS (SELECT 1 FROM tarvo_pcp.lote_entrada
              WHERE id_pallet = tarvo_pcp.fl_chave(p_pallet) AND (COALESCE(expedido, 0) <> 0 OR id_item_pedido_lote IS NOT NULL)) THEN
    RAISE EXCEPTION 'ORA-20108: Pallet % possui caixas expedidas!', trim_scale(p_pallet);
  END IF;
  PERFORM 1 FROM tarvo_mat.endereco_almoxarifado WHERE id_endereco_almoxarifado = p.id_endereco_almoxarifado FOR UPDATE;
  PERFORM floorline.libera_endereco(p_pallet, p.id_endereco_almoxarifado);
  UPDATE tarvo_pcp.lote_entrada SET id_pallet = NULL WHERE id_pallet = tarvo_pcp.fl_chave(p_pallet);
  UPDATE tarvo_pcp.pallet
     SET situacao = 'E', data_desmontagem = LOCALTIMESTAMP, usuario_desmontagem = upper(session_user::text),
         data_encerramento = LOCALTIMESTAMP, usuario_encerramento = upper(session_user::text)
   WHERE id_pallet = tarvo_pcp.fl_chave(p_pallet);
END $$;

-- alocar_pallet(id_pallet, id_endereco_almoxarifado, id_camara): the pallet and its boxes occupy
-- the address. Allocating again at the same address changes nothing. The address is locked
-- before its pallets are counted, so two workstations never put one pallet too many in it.
CREATE OR REPLACE FUNCTION tarvo_pcp.pkg_pallet__alocar_pallet(p_pallet numeric, p_endereco numeric, p_camara numeric)
RETURNS void LANGUAGE plpgsql AS $$
DECLARE p record; e record; v_outros bigint;
BEGIN
  p := floorline.trava_pallet(p_pallet);
  IF p.situacao IS NULL OR p.situacao NOT IN ('C', 'I') THEN
    RAISE EXCEPTION 'ORA-20116: Pallet % na situação "%" não pode ser endereçado!', trim_scale(p_pallet), COALESCE(p.situacao, '');
  END IF;
  -- The address taken and the one left, in one order whoever runs this.
  PERFORM 1 FROM tarvo_mat.endereco_almoxarifado
   WHERE id_endereco_almoxarifado IN (p_endereco, p.id_endereco_almoxarifado)
   ORDER BY id_endereco_almoxarifado FOR UPDATE;
  e := floorline.endereco_utilizavel(p_endereco, p_camara);
  IF p.id_endereco_almoxarifado = p_endereco THEN
    IF p.id_camara IS DISTINCT FROM e.id_camara THEN
      UPDATE tarvo_pcp.pallet SET id_camara = e.id_camara WHERE id_pallet = tarvo_pcp.fl_chave(p_pallet);
    END IF;
    RETURN;
  END IF;
  SELECT COUNT(*) INTO v_outros FROM tarvo_pcp.pallet WHERE id_endereco_almoxarifado = tarvo_pcp.fl_chave(p_endereco) AND id_pallet <> tarvo_pcp.fl_chave(p_pallet);
  IF e.tipo = 'U' AND v_outros > 0 THEN
    RAISE EXCEPTION 'ORA-20113: Endereço % do tipo Único já possui pallet endereçado!', e.descricao;
  END IF;
  IF e.tipo = 'C' AND v_outros >= e.posicoes THEN
    RAISE EXCEPTION 'ORA-20114: Endereço % do tipo Coletivo já está com as % posições ocupadas!', e.descricao, e.posicoes;
  END IF;
  PERFORM floorline.libera_endereco(p_pallet, p.id_endereco_almoxarifado);
  UPDATE tarvo_pcp.pallet SET id_endereco_almoxarifado = p_endereco, id_camara = e.id_camara WHERE id_pallet = tarvo_pcp.fl_chave(p_pallet);
  PERFORM floorline.atualiza_alocado(p_endereco);
  UPDATE tarvo_pcp.lote_entrada SET id_camara = e.id_camara, id_endereco_almoxarifado = p_endereco
   WHERE id_pallet = tarvo_pcp.fl_chave(p_pallet) AND COALESCE(cancelado, 0) = 0 AND COALESCE(expedido, 0) = 0
     AND id_item_pedido_lote IS NULL;
  PERFORM floorline.movimenta_caixas_pallet(p_pallet, e.id_camara, p_endereco);
END $$;

-- desalocar_pallet(id_pallet): the pallet and its boxes leave their address; a pallet without
-- address is left as it is.
CREATE OR REPLACE FUNCTION tarvo_pcp.pkg_pallet__desalocar_pallet(p_pallet numeric) RETURNS void LANGUAGE plpgsql AS $$
DECLARE p record;
BEGIN
  p := floorline.trava_pallet(p_pallet);
  PERFORM 1 FROM tarvo_mat.endereco_almoxarifado WHERE id_endereco_almoxarifado = p.id_endereco_almoxarifado FOR UPDATE;
  PERFORM floorline.libera_endereco(p_pallet, p.id_endereco_almoxarifado);
END $$;

-- tarvo_pcp.pkg_enderecamento_caixa.transferir_caixa_camara_end(id_camara, id_lote_entrada,
-- id_endereco): the box moves to the chamber, at the address when one is given.
CREATE OR REPLACE FUNCTION tarvo_pcp.pkg_enderecamento_caixa__transferir_caixa_camara_end(
  p_camara numeric, p_caixa numeric, p_endereco numeric)
RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  IF p_camara IS NULL THEN
    RAISE EXCEPTION 'ORA-20110: Câmara não informada!';
  END IF;
  IF NOT EXISTS (SELECT 1 FROM tarvo_mat.camara WHERE id_camara = tarvo_pcp.fl_chave(p_camara) AND ativo = 1) THEN
    RAISE EXCEPTION 'ORA-20110: Câmara % não cadastrada ou inativa!', trim_scale(p_camara);
  END IF;
  PERFORM floorline.caixa_disponivel(p_caixa);
  IF p_endereco IS NOT NULL THEN
    PERFORM floorline.endereco_utilizavel(p_endereco, p_camara);
  END IF;
  UPDATE tarvo_pcp.lote_entrada SET id_camara = p_camara, id_endereco_almoxarifado = p_endereco
   WHERE id_lote_entrada = tarvo_pcp.fl_chave(p_caixa);
  PERFORM tarvo_pcp.fl_movimenta_caixa(p_caixa, p_camara, p_endereco);
END $$;
