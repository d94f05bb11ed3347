-- Error, accounting and small reading packages of the tarvo, tarvo_fis, tarvo_ven and tarvo_pec
-- schemas.

-- tarvo.pkg_erro.mensagem_erro(texto): a database error in the operator's words. The server's
-- call-stack lines and the codes of the packages' own refusals go; the first rule that matches
-- rewrites its match (\1: the object the error names, left out when it names none).
CREATE OR REPLACE FUNCTION tarvo.pkg_erro__mensagem_erro(p_texto text) RETURNS varchar LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE v text; r record; m text[]; v_objeto text; v_troca text;
BEGIN
  IF p_texto IS NULL THEN
    RETURN NULL;
  END IF;
  v := regexp_replace(p_texto, '[\r\n]*ORA-06512:[^\r\n]*', '', 'g');
  v := regexp_replace(v, 'ORA-20\d{3}:\s*', '', 'g');
  FOR r IN SELECT * FROM (VALUES
      (1, true, 'ORA-00001:[^\r\n]*\(([^)\r\n]*)\)[^\r\n]*', 'Registro já cadastrado (chave duplicada: \1).'),
      (2, false, 'ORA-00001:[^\r\n]*', 'Registro já cadastrado (chave duplicada).'),
      (3, true, '(?:UNIQUE|PRIMARY KEY) constraint failed: ([^\r\n]*)', 'Registro já cadastrado (chave duplicada: \1).'),
      (4, true, 'ORA-01400:[^\r\n]*\(([^)\r\n]*)\)[^\r\n]*', 'Campo obrigatório não informado (\1).'),
      (5, true, 'NOT NULL constraint failed: ([^\r\n]*)', 'Campo obrigatório não informado (\1).'),
      (6, true, '(?:ORA-02290:[^\r\n]*|CHECK constraint failed: ([^\r\n]*))', 'Valor não permitido para o campo (\1).'),
      (7, false, '(?:ORA-02291:[^\r\n]*|FOREIGN KEY constraint failed)', 'Registro relacionado não encontrado.'),
      (8, false, 'ORA-02292:[^\r\n]*', 'O registro possui dependentes e não pode ser excluído.'),
      (9, false, '(?:ORA-00054:[^\r\n]*|database (?:table )?is locked[^\r\n]*)',
       'Registro em uso por outro usuário. Tente novamente em instantes.'),
      (10, false, 'ORA-01722:[^\r\n]*', 'Número inválido.'),
      (11, false, 'ORA-01403:[^\r\n]*', 'Nenhum registro encontrado.'),
      (12, false, 'ORA-02289:[^\r\n]*', 'Sequência inexistente.'),
      (13, false, 'ORA-01017:[^\r\n]*', 'Usuário ou senha inválidos.'),
      (14, false, 'ORA-01979:[^\r\n]*', 'Senha do papel de acesso inválida.'),
      (15, true, '(?:ORA-00942:[^\r\n]*|no such table: ([^\r\n]*))', 'Tabela ou visão inexistente (\1).')
    ) AS regra(ordem, captura, padrao, troca) ORDER BY ordem LOOP
    m := regexp_match(v, r.padrao, 'i');
    IF m IS NULL THEN
      CONTINUE;
    END IF;
    -- Without a group of its own the match has no object (regexp_match would give the whole match).
    v_objeto := CASE WHEN r.captura THEN regexp_replace(COALESCE(m[1], ''), '^\s+|\s+$', '', 'g') ELSE '' END;
    IF v_objeto = '' THEN
      v_troca := replace(r.troca, ' (\1)', '');
    ELSE
      v_troca := replace(r.troca, '\1', v_objeto);
    END IF;
    -- The replacement is literal text: its backslashes are not references.
    RETURN regexp_replace(v, r.padrao, replace(v_troca, '\', '\\'), 'i');
  END LOOP;
  RETURN v;
END $$;

-- tarvo_fis.pkg_inconsistencia_contabil: the online accounting collects inconsistencies while a
-- posting fails (adiciona_inconsistencia); grava_inconsistencia writes them to
-- TARVO_FIS.INCONSISTENCIA_CONTABILIZACAO and zera_inconsistencia forgets them. Like a package
-- variable they must outlive the rollback of the failed posting, so they wait in a private
-- orafce pipe of the session (shared memory, not transactional) instead of a table; the pipe
-- is removed once written or forgotten, so idle sessions hold none.
CREATE OR REPLACE FUNCTION floorline.pipe_inconsistencias() RETURNS text LANGUAGE sql STABLE AS $$
  SELECT 'fl_inconsistencias_' || floorline.sessao()
$$;

CREATE OR REPLACE FUNCTION floorline.guarda_inconsistencia(p_chave text, p_especie text, p_documento text, p_descricao text)
RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  PERFORM dbms_pipe.pack_message(COALESCE(p_chave, ''));
  PERFORM dbms_pipe.pack_message(COALESCE(p_especie, ''));
  PERFORM dbms_pipe.pack_message(COALESCE(p_documento, ''));
  PERFORM dbms_pipe.pack_message(p_descricao);
  IF dbms_pipe.send_message(floorline.pipe_inconsistencias(), 0) <> 0 THEN
    RAISE EXCEPTION 'ORA-20950: Inconsistências contábeis em excesso na sessão!';
  END IF;
END $$;

CREATE OR REPLACE FUNCTION tarvo_fis.pkg_inconsistencia_contabil__adiciona_inconsistencia(
  p_chave text, p_especie text, p_documento text, p_descricao text)
RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  IF p_descricao IS NULL THEN
    RAISE EXCEPTION 'ORA-20950: Descrição da inconsistência não informada!';
  END IF;
  PERFORM floorline.guarda_inconsistencia(p_chave, p_especie, p_documento, p_descricao);
END $$;

CREATE OR REPLACE FUNCTION tarvo_fis.pkg_inconsistencia_contabil__grava_inconsistencia() RETURNS void LANGUAGE plpgsql AS $$
DECLARE v_pipe text := floorline.pipe_inconsistencias(); v_agora timestamp := LOCALTIMESTAMP;
        v_empresa numeric := tarvo.pkg_tarvo__get_empresa(); v_chave text; v_especie text; v_documento text;
BEGIN
  WHILE dbms_pipe.receive_message(v_pipe, 0) = 0 LOOP
    v_chave := NULLIF(dbms_pipe.unpack_message_text(), '');
    v_especie := NULLIF(dbms_pipe.unpack_message_text(), '');
    v_documento := NULLIF(dbms_pipe.unpack_message_text(), '');
    INSERT INTO tarvo_fis.inconsistencia_contabilizacao (codigo_empresa, data, chave, especie, documento, descricao_erro)
    VALUES (v_empresa, v_agora, v_chave, v_especie, v_documento, dbms_pipe.unpack_message_text());
  END LOOP;
  PERFORM dbms_pipe.remove_pipe(v_pipe);
END $$;

CREATE OR REPLACE FUNCTION tarvo_fis.pkg_inconsistencia_contabil__zera_inconsistencia() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  PERFORM dbms_pipe.purge(floorline.pipe_inconsistencias());
  PERFORM dbms_pipe.remove_pipe(floorline.pipe_inconsistencias());
END $$;

-- tarvo_ven.pkg_layout_exp.setar_data_utilizacao(id_layout_exp): the layout was used now.
CREATE OR REPLACE FUNCTION tarvo_ven.pkg_layout_exp__setar_data_utilizacao(p_layout numeric) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  IF p_layout IS NULL THEN
    RAISE EXCEPTION 'ORA-20201: Layout não informado!';
  END IF;
  UPDATE tarvo_ven.layout_exp
     SET data_ultima_utilizacao = LOCALTIMESTAMP, quantidade_utilizacoes = quantidade_utilizacoes + 1
   WHERE id_layout_exp = tarvo_pcp.fl_chave(p_layout);
  IF NOT FOUND THEN
    RAISE EXCEPTION 'ORA-20201: Layout % não cadastrado!', trim_scale(p_layout);
  END IF;
END $$;

-- tarvo.permissao_empresa(empresa): 1 when the session's user may work in the company (a user
-- without rows in USUARIO_EMPRESA works in every company).
CREATE OR REPLACE FUNCTION tarvo.permissao_empresa(p_empresa numeric) RETURNS integer LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN EXISTS (
           SELECT 1 FROM tarvo_fis.empresa e
            WHERE e.codigo_empresa = p_empresa
              AND (NOT EXISTS (SELECT 1 FROM tarvo.usuario_empresa u WHERE u.usuario = upper(session_user::text))
                   OR EXISTS (SELECT 1 FROM tarvo.usuario_empresa u
                               WHERE u.usuario = upper(session_user::text) AND u.codigo_empresa = e.codigo_empresa)))
         THEN 1 ELSE 0 END
$$;

-- tarvo_ven.peso_bruto_produto(codigo_produto, pecas): weight of a box's packaging for that many
-- pieces (the box itself plus each piece's own packaging). The code as text or as a number.
CREATE OR REPLACE FUNCTION tarvo_ven.peso_bruto_produto(p_codigo text, p_pecas numeric) RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT round(COALESCE(e.peso, 0) + COALESCE(p_pecas, 0) * COALESCE(e.peso_embalagem_individual, 0), 3)
    FROM tarvo_ven.produto p LEFT JOIN tarvo_mat.embalagem e ON e.id_embalagem = p.id_embalagem
   WHERE p.codigo_produto = btrim(p_codigo)
$$;
CREATE OR REPLACE FUNCTION tarvo_ven.peso_bruto_produto(p_codigo numeric, p_pecas numeric) RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT tarvo_ven.peso_bruto_produto(trim_scale(p_codigo)::text, p_pecas)
$$;

-- tarvo_pec.pkg_lote_abate.propriedade_rural_lote_cidade(id_lote_abate): where the lot's cattle
-- came from, "FARM - CITY/STATE".
CREATE OR REPLACE FUNCTION tarvo_pec.pkg_lote_abate__propriedade_rural_lote_cidade(p_lote numeric)
RETURNS varchar LANGUAGE sql STABLE AS $$
  SELECT (pr.nome || CASE WHEN pr.cidade IS NULL THEN '' ELSE ' - ' || pr.cidade || COALESCE('/' || pr.uf, '') END)::varchar
    FROM tarvo_pec.lote_abate la
    JOIN tarvo_pec.ordem_compra_gado oc ON oc.id_ordem_compra_gado = la.id_ordem_compra_gado
    JOIN tarvo_pec.propriedade_rural pr ON pr.id_propriedade_rural = oc.id_propriedade_rural
   WHERE la.id_lote_abate = tarvo_pcp.fl_chave(p_lote)
$$;
