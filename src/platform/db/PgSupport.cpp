#include "platform/db/PgBackend.h"

namespace fl::db::pg {

// The adapter writes Oracle's operators as calls (rewriteExpressions): these give them Oracle's
// meanings on PostgreSQL. Numbers are NUMBER (numeric): integers divide as decimals and an
// integral quotient has no trailing zeros; a date plus or minus a number moves by days; two
// dates subtract to days; || treats NULL as empty text and an empty result is NULL.
// Text in arithmetic converts to a number (an error when it is none), as Oracle does.
QString oracleSupportSql()
{
    return QStringLiteral(R"SQL(
CREATE EXTENSION IF NOT EXISTS orafce;
CREATE SCHEMA IF NOT EXISTS floorline;

CREATE OR REPLACE FUNCTION floorline.ora_add(a numeric, b numeric) RETURNS numeric
    LANGUAGE sql IMMUTABLE PARALLEL SAFE AS 'SELECT a + b';
CREATE OR REPLACE FUNCTION floorline.ora_add(a text, b text) RETURNS numeric
    LANGUAGE sql IMMUTABLE PARALLEL SAFE AS 'SELECT a::numeric + b::numeric';
CREATE OR REPLACE FUNCTION floorline.ora_add(a timestamp, b numeric) RETURNS timestamp
    LANGUAGE sql IMMUTABLE PARALLEL SAFE AS 'SELECT a + b * interval ''1 day''';
CREATE OR REPLACE FUNCTION floorline.ora_add(a numeric, b timestamp) RETURNS timestamp
    LANGUAGE sql IMMUTABLE PARALLEL SAFE AS 'SELECT b + a * interval ''1 day''';

CREATE OR REPLACE FUNCTION floorline.ora_sub(a numeric, b numeric) RETURNS numeric
    LANGUAGE sql IMMUTABLE PARALLEL SAFE AS 'SELECT a - b';
CREATE OR REPLACE FUNCTION floorline.ora_sub(a text, b text) RETURNS numeric
    LANGUAGE sql IMMUTABLE PARALLEL SAFE AS 'SELECT a::numeric - b::numeric';
CREATE OR REPLACE FUNCTION floorline.ora_sub(a timestamp, b numeric) RETURNS timestamp
    LANGUAGE sql IMMUTABLE PARALLEL SAFE AS 'SELECT a - b * interval ''1 day''';
CREATE OR REPLACE FUNCTION floorline.ora_sub(a timestamp, b timestamp) RETURNS numeric
    LANGUAGE sql IMMUTABLE PARALLEL SAFE AS 'SELECT trim_scale(round(extract(epoch FROM a - b) / 86400, 15))';

CREATE OR REPLACE FUNCTION floorline.ora_mul(a numeric, b numeric) RETURNS numeric
    LANGUAGE sql IMMUTABLE PARALLEL SAFE AS 'SELECT a * b';
CREATE OR REPLACE FUNCTION floorline.ora_mul(a text, b text) RETURNS numeric
    LANGUAGE sql IMMUTABLE PARALLEL SAFE AS 'SELECT a::numeric * b::numeric';

CREATE OR REPLACE FUNCTION floorline.ora_div(a numeric, b numeric) RETURNS numeric
    LANGUAGE sql IMMUTABLE PARALLEL SAFE AS 'SELECT trim_scale(a / b)';
CREATE OR REPLACE FUNCTION floorline.ora_div(a text, b text) RETURNS numeric
    LANGUAGE sql IMMUTABLE PARALLEL SAFE AS 'SELECT trim_scale(a::numeric / b::numeric)';

CREATE OR REPLACE FUNCTION floorline.ora_concat(a text, b text) RETURNS text
    LANGUAGE sql IMMUTABLE PARALLEL SAFE AS 'SELECT NULLIF(COALESCE(a, '''') || COALESCE(b, ''''), '''')';
CREATE OR REPLACE FUNCTION floorline.ora_concat(a numeric, b text) RETURNS text
    LANGUAGE sql IMMUTABLE PARALLEL SAFE AS 'SELECT floorline.ora_concat(trim_scale(a)::text, b)';
CREATE OR REPLACE FUNCTION floorline.ora_concat(a text, b numeric) RETURNS text
    LANGUAGE sql IMMUTABLE PARALLEL SAFE AS 'SELECT floorline.ora_concat(a, trim_scale(b)::text)';
CREATE OR REPLACE FUNCTION floorline.ora_concat(a numeric, b numeric) RETURNS text
    LANGUAGE sql IMMUTABLE PARALLEL SAFE AS 'SELECT floorline.ora_concat(trim_scale(a)::text, trim_scale(b)::text)';

CREATE OR REPLACE FUNCTION floorline.ora_trim(s text, c text) RETURNS text
    LANGUAGE sql IMMUTABLE PARALLEL SAFE AS 'SELECT NULLIF(btrim(s, c), '''')';
CREATE OR REPLACE FUNCTION floorline.ora_ltrim(s text, c text) RETURNS text
    LANGUAGE sql IMMUTABLE PARALLEL SAFE AS 'SELECT NULLIF(ltrim(s, c), '''')';
CREATE OR REPLACE FUNCTION floorline.ora_rtrim(s text, c text) RETURNS text
    LANGUAGE sql IMMUTABLE PARALLEL SAFE AS 'SELECT NULLIF(rtrim(s, c), '''')';
)SQL");
}

} // namespace fl::db::pg
