// The plant on a PostgreSQL server. Tables come from the stand-in's own DDL (schema/*.sql)
// translated word by word; the rules the SQLite stand-in keeps in C++ (packages, triggers) are
// written here in PL/pgSQL, with the same refusals and texts.

#include "hostdb/PgPlant.h"

#include "hostdb/PgPackages.h"
#include "hostdb/Session.h"
#include "platform/db/PgBackend.h"

#include <QRegularExpression>
#include <cstring>
#include <libpq-fe.h>

namespace hostdb::pg {

namespace {

// Takes a whole script: PQexec accepts several statements in one text, runs them as one
// transaction unless the text controls transactions itself, and stops at the first failure. There
// are no bound parameters, so texts with outside values belong in PQexecParams, as in
// setRolePassword. The label in what goes before the server's message.
void run(PGconn *conn, const QString &sql, const QString &what)
{
    // The UTF-8 copy is a temporary that lives to the end of this statement, which is long enough
    // because PQexec waits for the server.
    PGresult *r = PQexec(conn, sql.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(r);
    const QString message = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    PQclear(r);
    // PQexec returns the result of the last statement, so a script ending in a SELECT gives
    // PGRES_TUPLES_OK and any other PGRES_COMMAND_OK. An empty text gives PGRES_EMPTY_QUERY and
    // therefore throws.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw Error(QStringLiteral("%1: %2").arg(what, message).toStdString());
}

// The sequences of the stand-in's seed rows ('TARVO_PCP.SQ_PALLET', 0, 1) as real sequences.
QString sequencesOf(const QString &seedSql)
{
    // Captures the qualified name, the current value and the increment. Only upper-case names and
    // unsigned whole numbers match; a row written in another way is passed over without an error.
    static const QRegularExpression seq(QStringLiteral(R"(\('([A-Z_]+\.[A-Z_0-9]+)',\s*(\d+),\s*(\d+)\))"));
    QString out;
    for (auto it = seq.globalMatch(seedSql); it.hasNext();) {
        const auto m = it.next();
        // The first number handed out is value plus increment: ('TARVO_PCP.SQ_PALLET', 0, 1)
        // starts at 1, and a row with 500 and 10 would start at 510. IF NOT EXISTS leaves a
        // sequence that is already there at its present position, so a second run does not reuse
        // numbers.
        out += QStringLiteral("CREATE SEQUENCE IF NOT EXISTS %1 START WITH %2 INCREMENT BY %3;\n")
                   .arg(m.captured(1).toLower())
                   .arg(m.captured(2).toLongLong() + m.captured(3).toLongLong())
                   .arg(m.captured(3));
    }
    return out;
}

// Session, roles, box triggers and the pallet package.
const char *const kPackages = R"SQL(
CREATE EXTENSION IF NOT EXISTS pgcrypto;

CREATE TABLE IF NOT EXISTS floorline.role_password (role varchar PRIMARY KEY, hash varchar NOT NULL);

-- set_role(role, password): enables the role on the session when the password is the role's.
CREATE OR REPLACE FUNCTION floorline.set_role(p_role text, p_password text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_catalog AS $$
DECLARE v_hash varchar; v_role varchar := upper(btrim(COALESCE(p_role, '')));
BEGIN
  SELECT hash INTO v_hash FROM floorline.role_password WHERE role = v_role;
  IF v_hash IS NULL OR p_password IS NULL OR crypt(p_password, v_hash) <> v_hash THEN
    RAISE EXCEPTION 'ORA-01979: missing or invalid password for role ''%''', v_role;
  END IF;
  PERFORM set_config('floorline.roles', COALESCE(NULLIF(current_setting('floorline.roles', true), ''), '') || v_role || ';', false);
END $$;

-- tarvo.pkg_tarvo: the session's current company (1 until set).
CREATE OR REPLACE FUNCTION tarvo.pkg_tarvo__set_empresa(p_empresa numeric) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  IF p_empresa IS NULL THEN
    RAISE EXCEPTION 'ORA-20001: Empresa não informada!';
  END IF;
  IF p_empresa <= 0 OR p_empresa <> trunc(p_empresa) THEN
    RAISE EXCEPTION 'ORA-20001: Código de empresa % inválido!', trim_scale(p_empresa);
  END IF;
  PERFORM set_config('tarvo.empresa', trim_scale(p_empresa)::text, false);
END $$;

CREATE OR REPLACE FUNCTION tarvo.pkg_tarvo__get_empresa() RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT COALESCE(NULLIF(current_setting('tarvo.empresa', true), ''), '1')::numeric
$$;

-- The session's formats: the server keeps ISO dates; the call is recorded.
CREATE OR REPLACE FUNCTION tarvo.set_nls_parameters() RETURNS void LANGUAGE sql AS $$
  SELECT set_config('tarvo.nls_parameters', '1', false)
$$;

-- A box written without label time or user gets them from the session.
CREATE OR REPLACE FUNCTION tarvo_pcp.fl_trg_lote_entrada_inclusao() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  NEW.data_etiqueta := COALESCE(NEW.data_etiqueta, LOCALTIMESTAMP);
  NEW.usuario_criacao := COALESCE(NEW.usuario_criacao, upper(session_user::text));
  RETURN NEW;
END $$;
DROP TRIGGER IF EXISTS trg_lote_entrada_inclusao ON tarvo_pcp.lote_entrada;
CREATE TRIGGER trg_lote_entrada_inclusao BEFORE INSERT ON tarvo_pcp.lote_entrada
  FOR EACH ROW EXECUTE FUNCTION tarvo_pcp.fl_trg_lote_entrada_inclusao();

-- The pallet's weight and box count follow its boxes, whoever moves them.
CREATE OR REPLACE FUNCTION tarvo_pcp.fl_trg_lote_entrada_pallet() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP IN ('UPDATE', 'DELETE') AND OLD.id_pallet IS NOT NULL
     AND (TG_OP = 'DELETE' OR OLD.id_pallet IS DISTINCT FROM NEW.id_pallet OR OLD.peso IS DISTINCT FROM NEW.peso) THEN
    UPDATE tarvo_pcp.pallet SET total_caixas = GREATEST(total_caixas - 1, 0), peso = ROUND(peso - COALESCE(OLD.peso, 0), 3)
     WHERE id_pallet = OLD.id_pallet;
  END IF;
  IF TG_OP IN ('INSERT', 'UPDATE') AND NEW.id_pallet IS NOT NULL
     AND (TG_OP = 'INSERT' OR OLD.id_pallet IS DISTINCT FROM NEW.id_pallet OR OLD.peso IS DISTINCT FROM NEW.peso) THEN
    UPDATE tarvo_pcp.pallet SET total_caixas = total_caixas + 1, peso = ROUND(peso + COALESCE(NEW.peso, 0), 3)
     WHERE id_pallet = NEW.id_pallet;
  END IF;
  RETURN NULL;
END $$;
DROP TRIGGER IF EXISTS trg_lote_entrada_pallet ON tarvo_pcp.lote_entrada;
CREATE TRIGGER trg_lote_entrada_pallet AFTER INSERT OR UPDATE OF id_pallet, peso OR DELETE ON tarvo_pcp.lote_entrada
  FOR EACH ROW EXECUTE FUNCTION tarvo_pcp.fl_trg_lote_entrada_pallet();

-- A key passed as numeric, as its column's bigint: bigint = numeric compares as numeric, which no
-- index serves (every call scanned the whole box table). A value with a fraction, or out of
-- bigint's range, still matches no row.
CREATE OR REPLACE FUNCTION tarvo_pcp.fl_chave(p numeric) RETURNS bigint LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN p = trunc(p) AND p BETWEEN -9223372036854775808 AND 9223372036854775807 THEN p::bigint END
$$;

-- A product pallet of a pallet screen is complete ('C') while it holds its product's
-- full-pallet quantity of boxes still in stock, and incomplete ('I') below it.
CREATE OR REPLACE FUNCTION tarvo_pcp.fl_atualiza_situacao_pallet(p_pallet numeric) RETURNS void LANGUAGE plpgsql AS $$
DECLARE v_situacao varchar; v_minimo bigint; v_caixas bigint; v_nova varchar;
BEGIN
  SELECT p.situacao,
         CASE WHEN p.tipo = 'N' AND p.codigo_cliente IS NULL AND COALESCE(p.origem, 'E') = 'E'
              THEN COALESCE(pr.quantidade_caixa_pallet, 0) ELSE 0 END,
         (SELECT COUNT(*) FROM tarvo_pcp.lote_entrada l
           WHERE l.id_pallet = p.id_pallet AND COALESCE(l.cancelado, 0) = 0
             AND COALESCE(l.expedido, 0) = 0 AND l.id_item_pedido_lote IS NULL)
    INTO v_situacao, v_minimo, v_caixas
    FROM tarvo_pcp.pallet p LEFT JOIN tarvo_ven.produto pr ON pr.sequencial_produto = p.sequencial_produto
   WHERE p.id_pallet = tarvo_pcp.fl_chave(p_pallet);
  IF NOT FOUND OR v_minimo <= 0 THEN
    RETURN;
  END IF;
  v_nova := v_situacao;
  IF v_situacao = 'I' AND v_caixas >= v_minimo THEN
    v_nova := 'C';
  ELSIF v_situacao = 'C' AND v_caixas < v_minimo THEN
    v_nova := 'I';
  END IF;
  IF v_nova <> v_situacao THEN
    UPDATE tarvo_pcp.pallet SET situacao = v_nova WHERE id_pallet = tarvo_pcp.fl_chave(p_pallet);
  END IF;
END $$;

-- A box's storage movement: its open row ends now, and a new one starts at (camara, endereco)
-- unless both are NULL.
CREATE OR REPLACE FUNCTION tarvo_pcp.fl_movimenta_caixa(p_caixa numeric, p_camara numeric, p_endereco numeric)
RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  UPDATE tarvo_pcp.enderecamento_caixa SET data_saida = LOCALTIMESTAMP WHERE data_saida IS NULL AND id_lote_entrada = tarvo_pcp.fl_chave(p_caixa);
  IF p_camara IS NULL AND p_endereco IS NULL THEN
    RETURN;
  END IF;
  INSERT INTO tarvo_pcp.enderecamento_caixa (id_lote_entrada, id_camara, id_endereco_almoxarifado, data, usuario)
  VALUES (p_caixa, p_camara, p_endereco, LOCALTIMESTAMP, upper(session_user::text));
END $$;

-- tarvo_pcp.pkg_pallet.adiciona_caixa_pallet(id_pallet, id_camara, id_lote_entrada): the box
-- goes onto the pallet (leaving any other pallet); it takes the pallet's chamber and address.
-- A complete pallet ('C') takes no more boxes. The pallet's row is locked first, so attaches to
-- one pallet run one after the other and see each other's boxes (READ COMMITTED is enough).
CREATE OR REPLACE FUNCTION tarvo_pcp.pkg_pallet__adiciona_caixa_pallet(p_pallet numeric, p_camara numeric, p_caixa numeric)
RETURNS void LANGUAGE plpgsql AS $$
DECLARE p record; c record; v_destino numeric; v_endereco_anterior numeric;
BEGIN
  IF p_pallet IS NULL THEN
    RAISE EXCEPTION 'ORA-20101: Pallet não informado!';
  END IF;
  SELECT situacao, id_camara, id_endereco_almoxarifado INTO p FROM tarvo_pcp.pallet WHERE id_pallet = tarvo_pcp.fl_chave(p_pallet) FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'ORA-20101: Pallet % não cadastrado!', trim_scale(p_pallet);
  END IF;
  IF p.situacao = 'E' THEN
    RAISE EXCEPTION 'ORA-20102: Pallet % encerrado!', trim_scale(p_pallet);
  END IF;
  -- The box's refusals (none, unknown, cancelled, shipped, reversed) and its row lock.
  PERFORM floorline.caixa_disponivel(p_caixa);
  SELECT id_pallet INTO c FROM tarvo_pcp.lote_entrada WHERE id_lote_entrada = tarvo_pcp.fl_chave(p_caixa);
  IF c.id_pallet = p_pallet THEN
    RETURN;
  END IF;
  IF p.situacao = 'C' THEN
    RAISE EXCEPTION 'ORA-20109: Pallet % completo!', trim_scale(p_pallet);
  END IF;
  v_destino := COALESCE(p_camara, p.id_camara);
  IF c.id_pallet IS NOT NULL THEN
    SELECT id_endereco_almoxarifado INTO v_endereco_anterior FROM tarvo_pcp.pallet WHERE id_pallet = c.id_pallet;
  END IF;
  UPDATE tarvo_pcp.lote_entrada
     SET id_pallet = p_pallet, id_camara = COALESCE(v_destino, id_camara),
         id_endereco_almoxarifado = CASE WHEN p.id_endereco_almoxarifado IS NOT NULL THEN p.id_endereco_almoxarifado
                                         WHEN id_endereco_almoxarifado IS NOT DISTINCT FROM v_endereco_anterior THEN NULL
                                         ELSE id_endereco_almoxarifado END
   WHERE id_lote_entrada = tarvo_pcp.fl_chave(p_caixa);
  IF p.id_endereco_almoxarifado IS NOT NULL THEN
    PERFORM tarvo_pcp.fl_movimenta_caixa(p_caixa, v_destino, p.id_endereco_almoxarifado);
  ELSIF v_endereco_anterior IS NOT NULL THEN
    PERFORM tarvo_pcp.fl_movimenta_caixa(p_caixa, NULL, NULL);
  END IF;
  PERFORM tarvo_pcp.fl_atualiza_situacao_pallet(p_pallet);
  IF c.id_pallet IS NOT NULL THEN
    PERFORM tarvo_pcp.fl_atualiza_situacao_pallet(c.id_pallet);
  END IF;
END $$;

-- tarvo_pcp.pkg_pallet.fechar_pallet(id_pallet): the pallet is closed (situation 'E').
CREATE OR REPLACE FUNCTION tarvo_pcp.pkg_pallet__fechar_pallet(p_pallet numeric) RETURNS void LANGUAGE plpgsql AS $$
DECLARE v_situacao varchar;
BEGIN
  IF p_pallet IS NULL THEN
    RAISE EXCEPTION 'ORA-20101: Pallet não informado!';
  END IF;
  SELECT situacao INTO v_situacao FROM tarvo_pcp.pallet WHERE id_pallet = tarvo_pcp.fl_chave(p_pallet) FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'ORA-20101: Pallet % não cadastrado!', trim_scale(p_pallet);
  END IF;
  IF v_situacao = 'E' THEN
    RAISE EXCEPTION 'ORA-20102: Pallet % já encerrado!', trim_scale(p_pallet);
  END IF;
  UPDATE tarvo_pcp.pallet SET situacao = 'E', data_encerramento = LOCALTIMESTAMP, usuario_encerramento = upper(session_user::text)
   WHERE id_pallet = tarvo_pcp.fl_chave(p_pallet);
END $$;

-- tarvo_pcp.pkg_pallet.retira_caixa_pallet(id_lote_entrada, id_camara): the box leaves its pallet
-- (and the pallet's address); it stays in the given chamber, or in its own.
CREATE OR REPLACE FUNCTION tarvo_pcp.pkg_pallet__retira_caixa_pallet(p_caixa numeric, p_camara numeric) RETURNS void LANGUAGE plpgsql AS $$
DECLARE c record; v_endereco numeric;
BEGIN
  IF p_caixa IS NULL THEN
    RAISE EXCEPTION 'ORA-20103: Caixa não informada!';
  END IF;
  SELECT numero_caixa, id_pallet,
         CASE WHEN COALESCE(expedido, 0) <> 0 OR id_item_pedido_lote IS NOT NULL THEN 1 ELSE 0 END AS expedido
    INTO c FROM tarvo_pcp.lote_entrada WHERE id_lote_entrada = tarvo_pcp.fl_chave(p_caixa) FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'ORA-20103: Caixa % não cadastrada!', trim_scale(p_caixa);
  END IF;
  IF c.id_pallet IS NULL THEN
    RAISE EXCEPTION 'ORA-20106: Caixa % não pertence a nenhum pallet!', c.numero_caixa;
  END IF;
  IF c.expedido <> 0 THEN
    RAISE EXCEPTION 'ORA-20105: Caixa % expedida!', c.numero_caixa;
  END IF;
  SELECT id_endereco_almoxarifado INTO v_endereco FROM tarvo_pcp.pallet WHERE id_pallet = c.id_pallet FOR UPDATE;
  IF v_endereco IS NOT NULL THEN
    PERFORM tarvo_pcp.fl_movimenta_caixa(p_caixa, NULL, NULL);
  END IF;
  UPDATE tarvo_pcp.lote_entrada
     SET id_pallet = NULL, id_camara = COALESCE(p_camara, id_camara),
         id_endereco_almoxarifado = CASE WHEN id_endereco_almoxarifado IS NOT DISTINCT FROM v_endereco THEN NULL
                                         ELSE id_endereco_almoxarifado END
   WHERE id_lote_entrada = tarvo_pcp.fl_chave(p_caixa);
  PERFORM tarvo_pcp.fl_atualiza_situacao_pallet(c.id_pallet);
END $$;
)SQL";

} // namespace

// Works by pattern replacement, not by parsing, so the order of the steps matters and a type word
// inside a comment or a string literal is replaced too. The keyword patterns are case-sensitive:
// the DDL must write its keywords in upper case, while the names lowered in the first step are out
// of their reach.
QString toPostgresDdl(const QString &sqliteDdl)
{
    QString s = sqliteDdl;
    // "TARVO_PCP.PALLET" -> tarvo_pcp.pallet (schemas are real schemas on the server).
    static const QRegularExpression qualified(QStringLiteral(R"re("([A-Za-z_]+)\.([A-Za-z_0-9$#]+)")re"));
    QString out;
    qsizetype last = 0;
    for (auto it = qualified.globalMatch(s); it.hasNext();) {
        const auto m = it.next();
        // Text between two matches goes over unchanged, so ON "TARVO_PCP.PALLET" (ID) becomes ON
        // tarvo_pcp.pallet (ID). The quotes have to go: inside them PostgreSQL would read the dot
        // as part of a single name.
        out += QStringView(s).mid(last, m.capturedStart() - last);
        out += m.captured(1).toLower() + QLatin1Char('.') + m.captured(2).toLower();
        last = m.capturedEnd();
    }
    // The rest after the last match; with no match at all, last is still 0 and this copies the
    // whole text.
    out += QStringView(s).mid(last);
    // Replaced only after the loop, because the match offsets count in the old text. The index
    // pattern that follows expects names already lower-case and without quotes.
    s = out;
    // An index takes its table's schema; its own name is unqualified.
    s.replace(QRegularExpression(QStringLiteral(R"((CREATE\s+(?:UNIQUE\s+)?INDEX\s+IF\s+NOT\s+EXISTS\s+)[a-z_]+\.)")), QStringLiteral("\\1"));
    // PostgreSQL has no IF NOT EXISTS for views. OR REPLACE also lets the script run again, but
    // the server refuses it when an existing view would lose or rename a column.
    s.replace(QRegularExpression(QStringLiteral(R"(CREATE\s+VIEW\s+IF\s+NOT\s+EXISTS)")), QStringLiteral("CREATE OR REPLACE VIEW"));
    // The conflict clause belongs at the end of the statement, so everything up to the semicolon
    // is captured and put back before it: INSERT OR IGNORE INTO t VALUES (1); becomes INSERT INTO
    // t VALUES (1) ON CONFLICT DO NOTHING;. A semicolon inside a string value would end the
    // capture too early.
    s.replace(QRegularExpression(QStringLiteral(R"(INSERT\s+OR\s+IGNORE\s+INTO([^;]*);)")), QStringLiteral("INSERT INTO\\1 ON CONFLICT DO NOTHING;"));
    // NOCASE is a collation of SQLite that PostgreSQL does not know; without the clause the text
    // compares by the collation in force on the server.
    s.remove(QRegularExpression(QStringLiteral(R"(\s+COLLATE\s+NOCASE)")));
    // A key SQLite fills by itself when a row comes without one.
    s.replace(QRegularExpression(QStringLiteral(R"(\bINTEGER\s+PRIMARY\s+KEY\b)")),
              QStringLiteral("bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"));
    // Has to follow the identity replacement: done first, it would leave a plain bigint PRIMARY
    // KEY that generates no value. The word boundaries keep names such as ID_INTEGER whole, since
    // an underscore counts as a word character.
    s.replace(QRegularExpression(QStringLiteral(R"(\bINTEGER\b)")), QStringLiteral("bigint"));
    // REAL is a valid type on PostgreSQL too, but a four-byte float there: 16777217 would come
    // back as 16777216. numeric keeps the decimal digits exactly.
    s.replace(QRegularExpression(QStringLiteral(R"(\bREAL\b)")), QStringLiteral("numeric"));
    s.replace(QRegularExpression(QStringLiteral(R"(\bTEXT\b)")), QStringLiteral("varchar"));
    s.replace(QRegularExpression(QStringLiteral(R"(\bBLOB\b)")), QStringLiteral("bytea"));
    // A PostgreSQL date has no time of day, hence the timestamp. The lookahead limits this to
    // places where a column type can end: DATA DATE NOT NULL becomes DATA timestamp(3) NOT NULL,
    // while a call such as DATE('now') stays as it is.
    s.replace(QRegularExpression(QStringLiteral(R"(\bDATE\b(?=\s*(,|\)|NOT|DEFAULT|--|\n)))")), QStringLiteral("timestamp(3)"));
    return s;
}

// Goes from support functions and search_path to schemas, tables and finally packages, each step
// needing the ones before it. The steps are separate PQexec calls, so unless the caller has opened
// a transaction, a failure leaves the earlier steps in place. The floorline schema is not in the
// list below, yet kPackages creates a table in it, so it must exist by that step.
void createPlantSchema(PGconn *conn)
{
    run(conn, fl::db::pg::oracleSupportSql(), QStringLiteral("orafce and the database layer's functions"));
    run(conn,
        QStringLiteral("DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET search_path = public, oracle, pg_catalog', "
                       "current_database()); END $$; SET search_path = public, oracle, pg_catalog;"),
        QStringLiteral("search_path"));
    QString schemas;
    // Spelled in lower case to agree with the names toPostgresDdl produces. A table in a schema
    // that is not listed here fails when its part runs.
    for (const char *s : {"tarvo", "tarvo_pcp", "tarvo_ven", "tarvo_mat", "tarvo_pec", "tarvo_fin", "tarvo_rh", "tarvo_fis", "tarvo_nfe"})
        schemas += QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1;\n").arg(QLatin1String(s));
    run(conn, schemas, QStringLiteral("schemas"));
    // Parts run in array order, which is file-name order, so a part can use what a lower-numbered
    // one created.
    for (int i = 0; i < detail::kSchemaPartCount; ++i) {
        const QString name = QString::fromLatin1(detail::kSchemaParts[i].name);
        // The file-name prefix alone decides this. Renumbering the file would send its trigger
        // bodies to the server, and toPostgresDdl has no rule for them.
        if (name.startsWith(QLatin1String("95_"))) // SQLite triggers: written for the server below
            continue;
        const QString sql = QString::fromUtf8(detail::kSchemaParts[i].sql);
        run(conn, toPostgresDdl(sql), name);
        // This part is used twice: translated and run above, then scanned in its original form for
        // sequence rows. At least one row must match, since run throws on an empty text.
        if (name.startsWith(QLatin1String("99_")))
            run(conn, sequencesOf(sql), name + QStringLiteral(" (sequences)"));
    }
    // Comes after the tables because CREATE TRIGGER needs tarvo_pcp.lote_entrada to exist.
    run(conn, QString::fromUtf8(kPackages), QStringLiteral("packages"));
    // Can come last although pkg_pallet__adiciona_caixa_pallet calls floorline.caixa_disponivel,
    // which kPackages does not define: PL/pgSQL looks up a called function when the body runs, so
    // it need only exist by the first call.
    installPackages(conn);
}

// Needs the role_password table and pgcrypto, both set up by createPlantSchema. A new password
// counts from the next floorline.set_role call; sessions that have already enabled the role keep
// it, as it is recorded in their own settings.
void setRolePassword(PGconn *conn, const QString &role, const QString &password)
{
    // The role is judged after trimming but the password as given, because spaces are part of it
    // and are hashed with it.
    if (role.trimmed().isEmpty() || password.isEmpty())
        throw Error("a role and its password are required");
    // Trimmed and upper-cased just as floorline.set_role does with its argument, so " planner " is
    // stored as PLANNER and found again under any spelling of case.
    const QByteArray r = role.trimmed().toUpper().toUtf8(), p = password.toUtf8();
    const char *values[] = {r.constData(), p.constData()};
    // The server computes the hash with a new salt on each call, so the same password set twice
    // gives two different hashes; set_role compares by hashing the offered password with the
    // stored value. The role is the primary key, so a repeated call replaces its hash instead of
    // adding a row.
    PGresult *res = PQexecParams(conn,
                                 "INSERT INTO floorline.role_password (role, hash) VALUES ($1, crypt($2, gen_salt('bf', 10))) "
                                 "ON CONFLICT (role) DO UPDATE SET hash = EXCLUDED.hash",
                                 2, nullptr, values, nullptr, nullptr, 0);
    // An INSERT without RETURNING reports PGRES_COMMAND_OK, unlike the SELECT in setUserPassword,
    // which reports PGRES_TUPLES_OK.
    const bool ok = PQresultStatus(res) == PGRES_COMMAND_OK;
    const QString message = QString::fromUtf8(PQresultErrorMessage(res)).trimmed();
    PQclear(res);
    if (!ok)
        throw Error(QStringLiteral("role password: %1").arg(message).toStdString());
}

} // namespace hostdb::pg
