-- Production packages of tarvo_pcp: box records (pkg_lote_entrada), the stock account of boxes,
-- production orders and their state, production lines and workstation scales.

-- Package variables of tarvo_pcp.pkg_lote_entrada, kept in the session: read with no argument,
-- set with one.
CREATE OR REPLACE FUNCTION tarvo_pcp.pkg_lote_entrada__v_cancelando_impressao() RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT NULLIF(current_setting('tarvo_pcp.cancelando_impressao', true), '')::numeric
$$;
CREATE OR REPLACE FUNCTION tarvo_pcp.pkg_lote_entrada__v_cancelando_impressao(p_valor numeric) RETURNS void LANGUAGE sql AS $$
  SELECT set_config('tarvo_pcp.cancelando_impressao', COALESCE(p_valor::text, ''), false)
$$;
CREATE OR REPLACE FUNCTION tarvo_pcp.pkg_lote_entrada__v_motivo_nao_impressao() RETURNS varchar LANGUAGE sql STABLE AS $$
  SELECT NULLIF(current_setting('tarvo_pcp.motivo_nao_impressao', true), '')::varchar
$$;
CREATE OR REPLACE FUNCTION tarvo_pcp.pkg_lote_entrada__v_motivo_nao_impressao(p_valor text) RETURNS void LANGUAGE sql AS $$
  SELECT set_config('tarvo_pcp.motivo_nao_impressao', COALESCE(p_valor, ''), false)
$$;

-- estorna_lote_entrada(id_lote_entrada, id_motivo_estorno): the box leaves production: its
-- record moves to LOTE_ENTRADA_ESTORNO with the reason, the time and the user, and nothing that
-- placed or copied the box stays behind. The box's pallet is locked before the box, as the
-- attach procedure does.
CREATE OR REPLACE FUNCTION tarvo_pcp.pkg_lote_entrada__estorna_lote_entrada(p_caixa numeric, p_motivo numeric)
RETURNS void LANGUAGE plpgsql AS $$
DECLARE c record; v_pallet bigint; v_cols text; v_id bigint;
BEGIN
  IF p_caixa IS NULL THEN
    RAISE EXCEPTION 'ORA-20103: Caixa não informada!';
  END IF;
  SELECT id_pallet INTO v_pallet FROM tarvo_pcp.lote_entrada WHERE id_lote_entrada = tarvo_pcp.fl_chave(p_caixa);
  IF v_pallet IS NOT NULL THEN
    PERFORM 1 FROM tarvo_pcp.pallet WHERE id_pallet = v_pallet FOR UPDATE;
  END IF;
  SELECT numero_caixa,
         CASE WHEN COALESCE(expedido, 0) <> 0 OR id_item_pedido_lote IS NOT NULL THEN 1 ELSE 0 END AS expedido,
         COALESCE(bloqueado, 0) AS bloqueado, id_pallet
    INTO c FROM tarvo_pcp.lote_entrada WHERE id_lote_entrada = tarvo_pcp.fl_chave(p_caixa) FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'ORA-20103: Caixa % não cadastrada!', trim_scale(p_caixa);
  END IF;
  IF p_motivo IS NULL THEN
    RAISE EXCEPTION 'ORA-20301: Motivo do estorno não informado!';
  END IF;
  IF NOT EXISTS (SELECT 1 FROM tarvo_pcp.motivo_estorno_producao WHERE id_motivo_estorno = tarvo_pcp.fl_chave(p_motivo)) THEN
    RAISE EXCEPTION 'ORA-20301: Motivo de estorno % não cadastrado!', trim_scale(p_motivo);
  END IF;
  IF c.expedido <> 0 THEN
    RAISE EXCEPTION 'ORA-20302: Caixa % expedida não pode ser estornada!', c.numero_caixa;
  END IF;
  IF c.bloqueado <> 0 THEN
    RAISE EXCEPTION 'ORA-20303: Caixa % bloqueada não pode ser estornada!', c.numero_caixa;
  END IF;

  -- The column list comes from the database's own catalogue, never from input.
  SELECT string_agg(quote_ident(column_name), ', ' ORDER BY ordinal_position) INTO v_cols
    FROM information_schema.columns WHERE table_schema = 'tarvo_pcp' AND table_name = 'lote_entrada';
  EXECUTE format('INSERT INTO tarvo_pcp.lote_entrada_estorno (%s, data_estorno, usuario_estorno, id_motivo_estorno) '
                 'SELECT %s, LOCALTIMESTAMP, upper(session_user::text), $1 FROM tarvo_pcp.lote_entrada '
                 'WHERE id_lote_entrada = $2 RETURNING id_lote_entrada_estorno', v_cols, v_cols)
    INTO v_id USING p_motivo, p_caixa;
  UPDATE tarvo_pcp.lote_entrada_estorno SET estorno = 1 WHERE id_lote_entrada_estorno = v_id;

  DELETE FROM tarvo_pcp.enderecamento_caixa WHERE id_lote_entrada = tarvo_pcp.fl_chave(p_caixa) AND data_saida IS NULL;
  DELETE FROM tarvo_pcp.segunda_via WHERE id_lote_entrada = tarvo_pcp.fl_chave(p_caixa);
  DELETE FROM tarvo_pcp.lote_entrada_lote_abate WHERE id_lote_entrada = tarvo_pcp.fl_chave(p_caixa);
  UPDATE tarvo_pcp.item_prateleira SET id_lote_entrada = NULL WHERE id_lote_entrada = tarvo_pcp.fl_chave(p_caixa);
  UPDATE tarvo_pcp.etiqueta_interna SET id_lote_entrada = NULL WHERE id_lote_entrada = tarvo_pcp.fl_chave(p_caixa);
  UPDATE tarvo_pcp.producao_automatica SET id_lote_entrada = NULL WHERE id_lote_entrada = tarvo_pcp.fl_chave(p_caixa);
  -- The deletion guard lets this one delete through (the setting ends with the transaction).
  PERFORM set_config('floorline.estornando', '1', true);
  DELETE FROM tarvo_pcp.lote_entrada WHERE id_lote_entrada = tarvo_pcp.fl_chave(p_caixa);
  PERFORM set_config('floorline.estornando', '', true);
  IF c.id_pallet IS NOT NULL THEN
    PERFORM tarvo_pcp.fl_atualiza_situacao_pallet(c.id_pallet);
  END IF;
END $$;

-- apagar_processos_fabricacao(id_lote_entrada): the box's manufacturing process records go.
CREATE OR REPLACE FUNCTION tarvo_pcp.pkg_lote_entrada__apagar_processos_fabricacao(p_caixa numeric)
RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  IF p_caixa IS NULL THEN
    RAISE EXCEPTION 'ORA-20103: Caixa não informada!';
  END IF;
  IF NOT EXISTS (SELECT 1 FROM tarvo_pcp.lote_entrada WHERE id_lote_entrada = tarvo_pcp.fl_chave(p_caixa)) THEN
    RAISE EXCEPTION 'ORA-20103: Caixa % não cadastrada!', trim_scale(p_caixa);
  END IF;
  DELETE FROM tarvo_pcp.saida_producao_processos WHERE id_lote_entrada = tarvo_pcp.fl_chave(p_caixa);
END $$;

-- tarvo_pcp.pkg_conta_corrente_lote.incluir(id_lote_entrada, id_documento, sequencial_produto,
-- codigo_almoxarifado, numero_caixa, data_producao, peso, id_lote_entrada_origem,
-- tipo_movimento, especie_movimento, entrada_saida, ind_estorno): one stock movement of a box.
-- A movement type without accounting set-up is an online accounting failure (CTB_ONLINE): it is
-- kept as an inconsistency of the accounting package.
CREATE OR REPLACE FUNCTION tarvo_pcp.pkg_conta_corrente_lote__incluir(
  p_caixa numeric, p_documento numeric, p_produto numeric, p_almoxarifado numeric, p_numero text,
  p_data timestamp, p_peso numeric, p_origem numeric, p_tipo numeric, p_especie text, p_es text, p_estorno numeric)
RETURNS void LANGUAGE plpgsql AS $$
DECLARE v_es text := upper(btrim(COALESCE(p_es, ''))); v_texto text;
BEGIN
  IF p_caixa IS NULL THEN
    RAISE EXCEPTION 'ORA-20601: Caixa não informada!';
  END IF;
  IF v_es NOT IN ('E', 'S') THEN
    RAISE EXCEPTION 'ORA-20601: Lançamento "%" inválido: informe E (entrada) ou S (saída)!', v_es;
  END IF;
  IF NOT EXISTS (SELECT 1 FROM tarvo_mat.tipo_movimentacao WHERE codigo_tipo_movimentacao = p_tipo) THEN
    v_texto := format('Tipo de movimentação %s sem configuração contábil.', COALESCE(trim_scale(p_tipo)::text, '(vazio)'));
    -- Kept for the inconsistency list: it outlives the rollback of this posting.
    PERFORM floorline.guarda_inconsistencia(trim_scale(p_caixa)::text, 'CAIXA', COALESCE(p_numero, trim_scale(p_caixa)::text), v_texto);
    RAISE EXCEPTION 'ORA-20950: CTB_ONLINE - Inconsistência na contabilização on-line. %', v_texto;
  END IF;
  INSERT INTO tarvo_pcp.conta_corrente_lote
    (id_lote_entrada, id_documento, sequencial_produto, codigo_almoxarifado, numero_caixa, data_producao, peso,
     id_lote_entrada_origem, tipo_movimento, especie_movimento, entrada_saida, ind_estorno, data_movimento, usuario)
  VALUES (p_caixa, p_documento, p_produto, p_almoxarifado, p_numero, p_data, p_peso, p_origem, p_tipo, p_especie, v_es,
          COALESCE(p_estorno, 0), LOCALTIMESTAMP, upper(session_user::text));
END $$;

-- tarvo_pcp.pkg_tabela_pcp.encerra_ordem_producao(id_tabela_pcp): a programmed, active order
-- whose items are all concluded is finished (situation 'E') and its running history ends. The
-- order row is locked: two stations finishing their last items at once finish it once.
CREATE OR REPLACE FUNCTION tarvo_pcp.pkg_tabela_pcp__encerra_ordem_producao(p_ordem numeric)
RETURNS void LANGUAGE plpgsql AS $$
DECLARE o record;
BEGIN
  IF p_ordem IS NULL THEN
    RAISE EXCEPTION 'ORA-20401: Ordem de Produção não informada!';
  END IF;
  PERFORM 1 FROM tarvo_pcp.tabela_pcp WHERE id_tabela_pcp = tarvo_pcp.fl_chave(p_ordem) FOR UPDATE;
  SELECT t.situacao, t.data_programacao,
         (SELECT COUNT(*) FROM tarvo_pcp.item_tabela_pcp i WHERE i.id_tabela_pcp = t.id_tabela_pcp) AS itens,
         (SELECT COUNT(*) FROM tarvo_pcp.item_tabela_pcp i
           WHERE i.id_tabela_pcp = t.id_tabela_pcp AND i.situacao <> 'C') AS abertos
    INTO o FROM tarvo_pcp.tabela_pcp t WHERE t.id_tabela_pcp = tarvo_pcp.fl_chave(p_ordem);
  IF NOT FOUND THEN
    RAISE EXCEPTION 'ORA-20401: Ordem de Produção % não cadastrada!', trim_scale(p_ordem);
  END IF;
  IF o.situacao IS DISTINCT FROM 'A' OR o.data_programacao IS NULL OR o.itens = 0 OR o.abertos > 0 THEN
    RETURN;
  END IF;
  UPDATE tarvo_pcp.tabela_pcp SET situacao = 'E', data_encerramento = LOCALTIMESTAMP WHERE id_tabela_pcp = tarvo_pcp.fl_chave(p_ordem);
  UPDATE tarvo_pcp.historico_horas_tabela_pcp SET data_fim = LOCALTIMESTAMP
   WHERE id_tabela_pcp = tarvo_pcp.fl_chave(p_ordem) AND data_fim IS NULL;
END $$;

-- tarvo_pcp.pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(id_tabela_pcp): 'Encerrada',
-- 'Iniciada' (running or suspended history open) or 'Não Iniciada'; NULL for no order.
CREATE OR REPLACE FUNCTION tarvo_pcp.pkg_historico_horas_tabela_pcp__situacao_tabela_pcp(p_ordem numeric)
RETURNS varchar LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN t.situacao = 'E' OR t.data_encerramento IS NOT NULL THEN 'Encerrada'
              WHEN EXISTS (SELECT 1 FROM tarvo_pcp.historico_horas_tabela_pcp h
                            WHERE h.id_tabela_pcp = t.id_tabela_pcp AND h.data_fim IS NULL AND h.situacao IN ('A', 'S'))
              THEN 'Iniciada'
              ELSE 'Não Iniciada' END::varchar
    FROM tarvo_pcp.tabela_pcp t WHERE t.id_tabela_pcp = tarvo_pcp.fl_chave(p_ordem)
$$;

-- situacao_historico(id_tabela_pcp): the situation of the order's open history row (else of its
-- latest row); NULL when it has none.
CREATE OR REPLACE FUNCTION tarvo_pcp.pkg_historico_horas_tabela_pcp__situacao_historico(p_ordem numeric)
RETURNS varchar LANGUAGE sql STABLE AS $$
  SELECT situacao::varchar FROM tarvo_pcp.historico_horas_tabela_pcp
   WHERE id_tabela_pcp = tarvo_pcp.fl_chave(p_ordem)
   ORDER BY CASE WHEN data_fim IS NULL THEN 0 ELSE 1 END, data_inicio DESC NULLS LAST,
            id_historico_horas_tabela_pcp DESC
   LIMIT 1
$$;

-- tarvo_pcp.pkg_linha_producao.visualizaOpTurno(id_tabela_pcp, id_linha_producao, tipo): 1 when
-- the order is shown on the line (the order is of that line, or of none), else 0.
CREATE OR REPLACE FUNCTION tarvo_pcp.pkg_linha_producao__visualizaopturno(p_ordem numeric, p_linha numeric, p_tipo text)
RETURNS integer LANGUAGE sql STABLE AS $$
  SELECT COALESCE((SELECT CASE WHEN p_linha IS NULL OR t.id_linha_producao IS NULL OR t.id_linha_producao = tarvo_pcp.fl_chave(p_linha)
                               THEN 1 ELSE 0 END
                     FROM tarvo_pcp.tabela_pcp t WHERE t.id_tabela_pcp = tarvo_pcp.fl_chave(p_ordem)), 0)
$$;

-- tarvo_pcp.pkg_parametro_balanca_item.setar_porta_serial_balanca(id_item, porta): the serial
-- port on which the scale was found is stored in the scale item.
CREATE OR REPLACE FUNCTION tarvo_pcp.pkg_parametro_balanca_item__setar_porta_serial_balanca(p_item numeric, p_porta text)
RETURNS void LANGUAGE plpgsql AS $$
DECLARE v_porta text := upper(btrim(COALESCE(p_porta, '')));
BEGIN
  IF v_porta = '' THEN
    RAISE EXCEPTION 'ORA-20502: Porta serial não informada!';
  END IF;
  IF v_porta !~ '^COM([1-9]|1[0-9]|20)$' THEN
    RAISE EXCEPTION 'ORA-20502: Porta serial "%" inválida!', v_porta;
  END IF;
  IF p_item IS NULL THEN
    RAISE EXCEPTION 'ORA-20501: Balança não informada!';
  END IF;
  UPDATE tarvo_pcp.parametro_balanca_item SET porta = v_porta WHERE id_parametro_balanca_item = tarvo_pcp.fl_chave(p_item);
  IF NOT FOUND THEN
    RAISE EXCEPTION 'ORA-20501: Balança % não cadastrada na estação!', trim_scale(p_item);
  END IF;
END $$;
