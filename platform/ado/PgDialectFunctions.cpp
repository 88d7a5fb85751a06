#include "PgDialectFunctions.h"

namespace ado {

namespace {

// Each mirrors the file engine's function of the same name (SqliteFunctions):
// Null in gives Null out where it does there, counts and places are cut to
// whole numbers towards zero, and a text, a number or a date comes in through
// the overload the server picks for it. Bodies in SQL, so that the planner
// inlines them.
const char* const kStatements[] = {
    // A whole number below 1e15 without places, else the shortest text that
    // reads back as the value: the server's own text of a double.
    // A date, or a text in the form a stored date has on the file, as
    // "2024/02/29 23:59:59".
    "CREATE OR REPLACE FUNCTION tb_cstr(v text) RETURNS text LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT CASE WHEN v ~ '^[0-9]{4}-[0-9]{2}-[0-9]{2} "
    "[0-9]{2}:[0-9]{2}:[0-9]{2}$' THEN translate(v, '-', '/') ELSE v END $$",
    "CREATE OR REPLACE FUNCTION tb_cstr(v double precision) RETURNS text LANGUAGE sql "
    "IMMUTABLE PARALLEL SAFE AS $$ SELECT v::text $$",
    // A decimal column's value without the zeros its scale pads it with.
    "CREATE OR REPLACE FUNCTION tb_cstr(v numeric) RETURNS text LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT trim_scale(v)::text $$",
    "CREATE OR REPLACE FUNCTION tb_cstr(v timestamp) RETURNS text LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT to_char(v, 'YYYY/MM/DD HH24:MI:SS') $$",

    // A value of any type as the file's functions read it: a number as the
    // server writes it, a decimal without padding zeros, a date in its stored
    // form. A text column keeps its type, and so its comparison without
    // regard to case.
    "CREATE OR REPLACE FUNCTION tb_str(v text) RETURNS text LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT v $$",
    "CREATE OR REPLACE FUNCTION tb_str(v citext) RETURNS citext LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT v $$",
    "CREATE OR REPLACE FUNCTION tb_str(v double precision) RETURNS text LANGUAGE sql "
    "IMMUTABLE PARALLEL SAFE AS $$ SELECT v::text $$",
    "CREATE OR REPLACE FUNCTION tb_str(v numeric) RETURNS text LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT trim_scale(v)::text $$",
    "CREATE OR REPLACE FUNCTION tb_str(v timestamp) RETURNS text LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT to_char(v, 'YYYY-MM-DD HH24:MI:SS') $$",

    // A text as a date the way the file reads one: year first ("2024-01-31",
    // "2024/1/31") or month first ("01/31/2024", "1-31-24", a two-digit year
    // before 30 in this century), with an optional time ("23:59", "11:59:59
    // PM", "T23:59:59"); Null for anything else. A number counts days from
    // 1899-12-30.
    "CREATE OR REPLACE FUNCTION tb_todate(s text) RETURNS timestamp LANGUAGE plpgsql "
    "IMMUTABLE PARALLEL SAFE AS $$ DECLARE m text[]; y integer; mo integer; d integer; "
    "h integer := 0; mi integer := 0; sec integer := 0; rest text; BEGIN "
    "s := btrim(s, E' \\t\\n\\r\\f\\v'); "
    "m := regexp_match(s, '^([0-9]{4})([-/.])([0-9]{1,2})\\2([0-9]{1,2})(.*)$'); "
    "IF m IS NOT NULL THEN y := m[1]; mo := m[3]; d := m[4]; rest := m[5]; ELSE "
    "m := regexp_match(s, '^([0-9]{1,2})([-/.])([0-9]{1,2})\\2([0-9]{4}|[0-9]{2})(.*)$'); "
    "IF m IS NULL THEN RETURN NULL; END IF; "
    "mo := m[1]; d := m[3]; y := m[4]; rest := m[5]; "
    "IF length(m[4]) = 2 THEN y := y + CASE WHEN y < 30 THEN 2000 ELSE 1900 END; END IF; "
    "END IF; "
    "IF rest !~ '^ *T?$' THEN "
    "m := regexp_match(rest, '^ *T?([0-9]{1,2}):([0-9]{1,2})(:([0-9]{1,2})([.][0-9]*)?)? *"
    "([AaPp][Mm])?$'); "
    "IF m IS NULL THEN RETURN NULL; END IF; "
    "h := m[1]; mi := m[2]; sec := coalesce(m[4], '0'); "
    "IF upper(m[6]) = 'PM' AND h < 12 THEN h := h + 12; "
    "ELSIF upper(m[6]) = 'AM' AND h = 12 THEN h := 0; END IF; "
    "END IF; "
    // Checked here rather than caught: a caught error costs a subtransaction a row.
    "IF y < 1 OR mo NOT BETWEEN 1 AND 12 OR d < 1 OR h > 23 OR mi > 59 OR sec > 59 OR d > "
    "extract(day FROM make_date(y, mo, 1) + interval '1 month' - interval '1 day') THEN "
    "RETURN NULL; END IF; "
    "RETURN make_timestamp(y, mo, d, h, mi, sec); END $$",
    "CREATE OR REPLACE FUNCTION tb_todate(d timestamp) RETURNS timestamp LANGUAGE sql "
    "IMMUTABLE PARALLEL SAFE AS $$ SELECT d $$",
    "CREATE OR REPLACE FUNCTION tb_todate(n double precision) RETURNS timestamp LANGUAGE sql "
    "IMMUTABLE PARALLEL SAFE AS $$ SELECT timestamp '1899-12-30' + make_interval(secs => "
    "round((n * 86400)::numeric)::double precision) $$",

    "CREATE OR REPLACE FUNCTION tb_iif(c boolean, a anycompatible, b anycompatible) RETURNS "
    "anycompatible LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN c THEN a ELSE b "
    "END $$",
    // A number stands for a truth: anything but 0 is true.
    "CREATE OR REPLACE FUNCTION tb_iif(c double precision, a anycompatible, b anycompatible) "
    "RETURNS anycompatible LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN c <> 0 "
    "THEN a ELSE b END $$",

    // The leading number of a text (sign, digits and points), 0 when there
    // is none or it does not read as one.
    "CREATE OR REPLACE FUNCTION tb_val(s text) RETURNS double precision LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT CASE WHEN m ~ '^[-+]?([0-9]+[.]?[0-9]*|[.][0-9]+)$' THEN "
    "m::double precision ELSE 0 END FROM (SELECT substring(regexp_replace(coalesce(s, ''), "
    "'^\\s+|\\s+$', '', 'g') FROM '^[-+]?[0-9.]*') AS m) x $$",
    "CREATE OR REPLACE FUNCTION tb_val(v double precision) RETURNS double precision LANGUAGE "
    "sql IMMUTABLE PARALLEL SAFE AS $$ SELECT coalesce(v, 0) $$",

    "CREATE OR REPLACE FUNCTION tb_year(d timestamp) RETURNS integer LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT extract(year FROM d)::integer $$",
    "CREATE OR REPLACE FUNCTION tb_month(d timestamp) RETURNS integer LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT extract(month FROM d)::integer $$",
    "CREATE OR REPLACE FUNCTION tb_day(d timestamp) RETURNS integer LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT extract(day FROM d)::integer $$",
    "CREATE OR REPLACE FUNCTION tb_hour(d timestamp) RETURNS integer LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT extract(hour FROM d)::integer $$",
    "CREATE OR REPLACE FUNCTION tb_minute(d timestamp) RETURNS integer LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT extract(minute FROM d)::integer $$",
    "CREATE OR REPLACE FUNCTION tb_second(d timestamp) RETURNS integer LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT floor(extract(second FROM d))::integer $$",

    // A text that is no date gives Null rather than an error.
    "CREATE OR REPLACE FUNCTION tb_cdate(s text) RETURNS timestamp LANGUAGE plpgsql IMMUTABLE "
    "PARALLEL SAFE AS $$ BEGIN RETURN s::timestamp(0); EXCEPTION WHEN others THEN RETURN NULL; "
    "END $$",
    "CREATE OR REPLACE FUNCTION tb_cdate(d timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT d::timestamp(0) $$",
    "CREATE OR REPLACE FUNCTION tb_datevalue(s text) RETURNS timestamp LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT date_trunc('day', tb_cdate(s)) $$",
    "CREATE OR REPLACE FUNCTION tb_datevalue(d timestamp) RETURNS timestamp LANGUAGE sql "
    "IMMUTABLE PARALLEL SAFE AS $$ SELECT date_trunc('day', d) $$",

    // A unit's names of both dialects as one word; Null for any other.
    "CREATE OR REPLACE FUNCTION tb_unit(unit text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL "
    "SAFE AS $$ SELECT CASE lower(btrim(unit, E' \\t\\n\\r')) "
    "WHEN 'yyyy' THEN 'year' WHEN 'yy' THEN 'year' WHEN 'year' THEN 'year' "
    "WHEN 'q' THEN 'quarter' WHEN 'qq' THEN 'quarter' WHEN 'quarter' THEN 'quarter' "
    "WHEN 'm' THEN 'month' WHEN 'mm' THEN 'month' WHEN 'month' THEN 'month' "
    "WHEN 'd' THEN 'day' WHEN 'dd' THEN 'day' WHEN 'day' THEN 'day' WHEN 'y' THEN 'day' "
    "WHEN 'w' THEN 'day' WHEN 'ww' THEN 'week' WHEN 'week' THEN 'week' "
    "WHEN 'h' THEN 'hour' WHEN 'hh' THEN 'hour' WHEN 'hour' THEN 'hour' "
    "WHEN 'n' THEN 'minute' WHEN 'mi' THEN 'minute' WHEN 'minute' THEN 'minute' "
    "WHEN 's' THEN 'second' WHEN 'ss' THEN 'second' WHEN 'second' THEN 'second' END $$",
    "CREATE OR REPLACE FUNCTION tb_dateadd(unit text, n double precision, d timestamp) RETURNS "
    "timestamp LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT d + CASE tb_unit(unit) "
    "WHEN 'year' THEN make_interval(years => trunc(n)::integer) "
    "WHEN 'quarter' THEN make_interval(months => 3 * trunc(n)::integer) "
    "WHEN 'month' THEN make_interval(months => trunc(n)::integer) "
    "WHEN 'day' THEN make_interval(days => trunc(n)::integer) "
    "WHEN 'week' THEN make_interval(days => 7 * trunc(n)::integer) "
    "WHEN 'hour' THEN make_interval(hours => trunc(n)::integer) "
    "WHEN 'minute' THEN make_interval(mins => trunc(n)::integer) "
    "WHEN 'second' THEN make_interval(secs => trunc(n)) END $$",
    // The unit boundaries crossed from a to b.
    "CREATE OR REPLACE FUNCTION tb_datediff(unit text, a timestamp, b timestamp) RETURNS "
    "bigint LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE tb_unit(unit) "
    "WHEN 'year' THEN (extract(year FROM b) - extract(year FROM a))::bigint "
    "WHEN 'quarter' THEN ((extract(year FROM b) - extract(year FROM a)) * 4 + "
    "floor((extract(month FROM b) - 1) / 3) - floor((extract(month FROM a) - 1) / 3))::bigint "
    "WHEN 'month' THEN ((extract(year FROM b) - extract(year FROM a)) * 12 + "
    "extract(month FROM b) - extract(month FROM a))::bigint "
    "WHEN 'day' THEN (b::date - a::date)::bigint "
    "WHEN 'week' THEN floor(((b::date - a::date) + extract(dow FROM a)) / 7)::bigint "
    "WHEN 'hour' THEN (floor(extract(epoch FROM b) / 3600) - "
    "floor(extract(epoch FROM a) / 3600))::bigint "
    "WHEN 'minute' THEN (floor(extract(epoch FROM b) / 60) - "
    "floor(extract(epoch FROM a) / 60))::bigint "
    "WHEN 'second' THEN (extract(epoch FROM b) - extract(epoch FROM a))::bigint END $$",

    // Found without regard to case; 0 when not found.
    "CREATE OR REPLACE FUNCTION tb_instr(a text, b text) RETURNS integer LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT strpos(lower(a), lower(b)) $$",
    "CREATE OR REPLACE FUNCTION tb_instr(start double precision, a text, b text) RETURNS integer "
    "LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN p = 0 THEN 0 ELSE p + s - 1 END "
    "FROM (SELECT s, strpos(lower(substr(a, s)), lower(b)) AS p FROM (SELECT "
    "greatest(1, coalesce(trunc(start), 0))::integer AS s) x) y $$",

    // Halves to even, as the program's own conversion to a whole number.
    "CREATE OR REPLACE FUNCTION tb_clng(v double precision) RETURNS bigint LANGUAGE sql "
    "IMMUTABLE PARALLEL SAFE AS $$ SELECT v::bigint $$",
    "CREATE OR REPLACE FUNCTION tb_cdbl(v double precision) RETURNS double precision LANGUAGE "
    "sql IMMUTABLE PARALLEL SAFE AS $$ SELECT v $$",
    // Halves away from zero, in decimal: 2.675 to two places is 2.68.
    "CREATE OR REPLACE FUNCTION tb_round(v double precision, places double precision DEFAULT 0) "
    "RETURNS double precision LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT "
    "round(v::numeric, trunc(places)::integer)::double precision $$",

    // Characters, not bytes; blanks at the end count.
    "CREATE OR REPLACE FUNCTION tb_len(s text) RETURNS integer LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT char_length(s) $$",
    // A start before the first character is the first; a negative count is none.
    "CREATE OR REPLACE FUNCTION tb_mid(s text, start double precision) RETURNS text LANGUAGE "
    "sql IMMUTABLE PARALLEL SAFE AS $$ SELECT substr(s, greatest(1, trunc(start))::integer) $$",
    "CREATE OR REPLACE FUNCTION tb_mid(s text, start double precision, n double precision) "
    "RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT substr(s, greatest(1, "
    "trunc(start))::integer, greatest(0, trunc(n))::integer) $$",
    "CREATE OR REPLACE FUNCTION tb_left(s text, n double precision) RETURNS text LANGUAGE sql "
    "IMMUTABLE PARALLEL SAFE AS $$ SELECT left(s, greatest(0, trunc(n))::integer) $$",
    "CREATE OR REPLACE FUNCTION tb_right(s text, n double precision) RETURNS text LANGUAGE sql "
    "IMMUTABLE PARALLEL SAFE AS $$ SELECT right(s, greatest(0, trunc(n))::integer) $$",

    // Nz(x) is the empty text for Null; IsNull(x) tells whether x is Null.
    "CREATE OR REPLACE FUNCTION tb_nz(v text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL "
    "SAFE AS $$ SELECT coalesce(v, '') $$",
    "CREATE OR REPLACE FUNCTION tb_nz(v double precision) RETURNS text LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT coalesce(v::text, '') $$",
    // A date's stored form, which reads back as the date; the empty text for Null.
    "CREATE OR REPLACE FUNCTION tb_nz(v timestamp) RETURNS text LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT coalesce(tb_str(v), '') $$",
    "CREATE OR REPLACE FUNCTION tb_nz(v anycompatible, d anycompatible) RETURNS anycompatible "
    "LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT coalesce(v, d) $$",
    "CREATE OR REPLACE FUNCTION tb_isnull(v text) RETURNS integer LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT CASE WHEN v IS NULL THEN -1 ELSE 0 END $$",
    "CREATE OR REPLACE FUNCTION tb_isnull(v double precision) RETURNS integer LANGUAGE sql "
    "IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN v IS NULL THEN -1 ELSE 0 END $$",
    "CREATE OR REPLACE FUNCTION tb_isnull(v timestamp) RETURNS integer LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT CASE WHEN v IS NULL THEN -1 ELSE 0 END $$",
    "CREATE OR REPLACE FUNCTION tb_isnull(v anycompatible, d anycompatible) RETURNS "
    "anycompatible LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT coalesce(v, d) $$",

    // A text in arithmetic counts as the number it starts with, 0 when none,
    // as it does on the file.
    "CREATE OR REPLACE FUNCTION tb_num(s text) RETURNS double precision LANGUAGE sql IMMUTABLE "
    "STRICT PARALLEL SAFE AS $$ SELECT coalesce(substring(s FROM "
    "'^\\s*([-+]?([0-9]+[.]?[0-9]*|[.][0-9]+)([eE][-+]?[0-9]+)?)')::double precision, 0) $$",
    // A text as a number: the one it starts with, 0 when none.
    "CREATE OR REPLACE FUNCTION tb_dbl(s text) RETURNS double precision LANGUAGE sql "
    "IMMUTABLE PARALLEL SAFE AS $$ SELECT tb_num(s) $$",
    "CREATE OR REPLACE FUNCTION tb_dbl(v double precision) RETURNS double precision LANGUAGE "
    "sql IMMUTABLE PARALLEL SAFE AS $$ SELECT v $$",
    // Whole numbers stay whole, and overflow where they would on the file.
    "CREATE OR REPLACE FUNCTION tb_dbl(v integer) RETURNS integer LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT v $$",
    "CREATE OR REPLACE FUNCTION tb_dbl(v bigint) RETURNS bigint LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT v $$",

    // A text that is a number, blanks around it allowed, as that number;
    // Null for any other.
    "CREATE OR REPLACE FUNCTION tb_math(s text) RETURNS double precision LANGUAGE sql "
    "IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN s ~ "
    "'^\\s*[-+]?([0-9]+[.]?[0-9]*|[.][0-9]+)([eE][-+]?[0-9]+)?\\s*$' THEN tb_num(s) END $$",
    "CREATE OR REPLACE FUNCTION tb_math(v double precision) RETURNS double precision LANGUAGE "
    "sql IMMUTABLE PARALLEL SAFE AS $$ SELECT v $$",

    // a & b of texts: a Null one is an empty text; Null only when both are.
    // This and the join of two texts below are volatile, so that the server
    // computes a derived table's joins once per row instead of copying them
    // into every place that names the column, which grows tenfold a level.
    "CREATE OR REPLACE FUNCTION tb_cat(a text, b text) RETURNS text LANGUAGE sql VOLATILE "
    "PARALLEL SAFE AS $$ SELECT CASE WHEN a IS NULL AND b IS NULL THEN NULL ELSE "
    "coalesce(a, '') || coalesce(b, '') END $$",
    // a Mod b and a \ b: each side rounded to a whole number, halves to even;
    // the remainder takes the sign of a, the quotient is cut towards zero.
    "CREATE OR REPLACE FUNCTION tb_mod(a double precision, b double precision) RETURNS bigint "
    "LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT a::bigint % b::bigint $$",
    "CREATE OR REPLACE FUNCTION tb_idiv(a double precision, b double precision) RETURNS bigint "
    "LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT a::bigint / b::bigint $$",

    // Two texts added are joined; a date and a number of days make a date.
    "CREATE OR REPLACE FUNCTION tb_join(a text, b text) RETURNS text LANGUAGE sql "
    "VOLATILE STRICT PARALLEL SAFE AS $$ SELECT a || b $$",
    "CREATE OR REPLACE FUNCTION tb_adddays(d timestamp, n double precision) RETURNS timestamp "
    "LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT d + make_interval(secs => "
    "round((n * 86400)::numeric)::double precision) $$",
    "CREATE OR REPLACE FUNCTION tb_adddays(n double precision, d timestamp) RETURNS timestamp "
    "LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT tb_adddays(d, n) $$",
    "CREATE OR REPLACE FUNCTION tb_plus(a text, b double precision) RETURNS double precision "
    "LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT tb_num(a) + b $$",
    "CREATE OR REPLACE FUNCTION tb_plus(a double precision, b text) RETURNS double precision "
    "LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT a + tb_num(b) $$",
    // Databases made before texts were joined add them: their operator goes.
    "DO $$ BEGIN "
    "IF (SELECT oprcode FROM pg_operator WHERE oid = to_regoperator('+(text,text)')) <> "
    "'tb_join'::regproc THEN DROP OPERATOR + (text, text); END IF; "
    "IF to_regoperator('+(text,text)') IS NULL THEN "
    "CREATE OPERATOR + (LEFTARG = text, RIGHTARG = text, FUNCTION = tb_join); END IF; "
    "IF to_regoperator('+(timestamp without time zone,double precision)') IS NULL THEN "
    "CREATE OPERATOR + (LEFTARG = timestamp, RIGHTARG = double precision, "
    "FUNCTION = tb_adddays); END IF; "
    "IF to_regoperator('+(double precision,timestamp without time zone)') IS NULL THEN "
    "CREATE OPERATOR + (LEFTARG = double precision, RIGHTARG = timestamp, "
    "FUNCTION = tb_adddays); END IF; "
    "IF to_regoperator('+(text,double precision)') IS NULL THEN "
    "CREATE OPERATOR + (LEFTARG = text, RIGHTARG = double precision, FUNCTION = tb_plus); "
    "END IF; "
    "IF to_regoperator('+(double precision,text)') IS NULL THEN "
    "CREATE OPERATOR + (LEFTARG = double precision, RIGHTARG = text, FUNCTION = tb_plus); "
    "END IF; END $$",

    // Today at midnight, and the time of day on the day dates count from.
    "CREATE OR REPLACE FUNCTION tb_date() RETURNS timestamp LANGUAGE sql STABLE PARALLEL SAFE "
    "AS $$ SELECT date_trunc('day', localtimestamp(0)) $$",
    "CREATE OR REPLACE FUNCTION tb_time() RETURNS timestamp LANGUAGE sql STABLE PARALLEL SAFE "
    "AS $$ SELECT timestamp '1899-12-30' + localtime(0) $$",

};

} // namespace

const QStringList& pgDialectFunctions() {
    static const QStringList statements = [] {
        QStringList out;
        for (const char* s : kStatements)
            out << QString::fromUtf8(s);
        return out;
    }();
    return statements;
}

} // namespace ado
