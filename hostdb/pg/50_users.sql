-- Database users: FL_USERS keeps the stand-in's salted PBKDF2-HMAC-SHA256 hashes, so one user
-- table serves both backends. fl_auth.verify_password answers 1 or 0 and never shows a hash;
-- the table itself is for the plant's administrators only.
CREATE EXTENSION IF NOT EXISTS pgcrypto;
CREATE SCHEMA IF NOT EXISTS fl_auth;
REVOKE ALL ON TABLE fl_users FROM PUBLIC;

-- PBKDF2 with HMAC-SHA256, one block of 32 bytes (RFC 8018).
CREATE OR REPLACE FUNCTION floorline.pbkdf2_sha256(p_password bytea, p_salt bytea, p_iterations integer)
RETURNS bytea LANGUAGE plpgsql IMMUTABLE STRICT SET search_path = public, pg_catalog AS $$
DECLARE u bytea; acc bit(256); h text := '';
BEGIN
  u := hmac(p_salt || '\x00000001'::bytea, p_password, 'sha256');
  acc := ('x' || encode(u, 'hex'))::bit(256);
  FOR i IN 2..p_iterations LOOP
    u := hmac(u, p_password, 'sha256');
    acc := acc # ('x' || encode(u, 'hex'))::bit(256);
  END LOOP;
  FOR k IN 0..3 LOOP
    h := h || lpad(to_hex(substring(acc FROM k * 64 + 1 FOR 64)::bigint), 16, '0');
  END LOOP;
  RETURN decode(h, 'hex');
END $$;

-- Creates the user or replaces its password (hostdb::pg::setUserPassword).
CREATE OR REPLACE FUNCTION floorline.set_user_password(p_user text, p_password text, p_iterations integer)
RETURNS void LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_catalog AS $$
DECLARE v_salt bytea := gen_random_bytes(16); v_user text := upper(btrim(COALESCE(p_user, '')));
BEGIN
  IF v_user = '' OR btrim(COALESCE(p_password, '')) = '' THEN
    RAISE EXCEPTION 'a user name and a password are required';
  END IF;
  INSERT INTO fl_users (username, user_id, salt, hash, iterations, locked, created)
  VALUES (v_user, (SELECT COALESCE(MAX(user_id), 100) + 1 FROM fl_users), v_salt,
          floorline.pbkdf2_sha256(convert_to(p_password, 'UTF8'), v_salt, p_iterations), p_iterations, 0, LOCALTIMESTAMP)
  ON CONFLICT (username) DO UPDATE SET salt = EXCLUDED.salt, hash = EXCLUDED.hash, iterations = EXCLUDED.iterations;
END $$;
REVOKE ALL ON FUNCTION floorline.set_user_password(text, text, integer) FROM PUBLIC;

-- fl_auth.verify_password(user, password): 1 when the user exists, is not locked and the
-- password is its password, else 0. An unknown user costs the same work as a wrong password,
-- and the hashes are compared without stopping at the first difference.
CREATE OR REPLACE FUNCTION fl_auth.verify_password(p_user text, p_password text) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_catalog AS $$
DECLARE u record; v_hash bytea;
BEGIN
  SELECT salt, hash, iterations, locked INTO u FROM fl_users WHERE username = upper(btrim(COALESCE(p_user, '')));
  IF NOT FOUND THEN
    PERFORM floorline.pbkdf2_sha256(convert_to(COALESCE(p_password, ''), 'UTF8'), gen_random_bytes(16), 120000);
    RETURN 0;
  END IF;
  v_hash := floorline.pbkdf2_sha256(convert_to(COALESCE(p_password, ''), 'UTF8'), u.salt, u.iterations::integer);
  IF length(u.hash) <> 32 OR p_password IS NULL OR u.locked <> 0 THEN
    RETURN 0;
  END IF;
  RETURN CASE WHEN bit_count(('x' || encode(v_hash, 'hex'))::bit(256) # ('x' || encode(u.hash, 'hex'))::bit(256)) = 0
              THEN 1 ELSE 0 END;
END $$;
