#include "PgDialectFunctions.h"

namespace ado {

namespace {

// Each mirrors the file engine's function of the same name (SqliteFunctions):
// Null in gives Null out where it does there, counts and places are cut to
// whole numbers towards zero, and a text, a number or a date comes in through
// the overload the server picks for it. Bodies in SQL, so that the planner
// inlines them.
const char* const kStatements[] = {
    // Helpers of an older layout: IIf's condition now comes as a truth, and
    // the mathematical functions take what tb_dbl gives.
    "DROP FUNCTION IF EXISTS tb_iif(double precision, anycompatible, anycompatible)",
    "DROP FUNCTION IF EXISTS tb_math(text)",
    "DROP FUNCTION IF EXISTS tb_math(double precision)",
    // Days since 1899-12-30, the time as a fraction.
    "CREATE OR REPLACE FUNCTION tb_daynum(d timestamp) RETURNS double precision LANGUAGE sql "
    "IMMUTABLE PARALLEL SAFE AS $$ SELECT extract(epoch FROM d - timestamp "
    "'1899-12-30')::double precision / 86400 $$",
    // A whole number below 1e15 without places, else the shortest text that
    // reads back as the value: the server's own text of a double.
    // A date, or a text in the form a stored date has on the file, as
    // "2024/02/29 23:59:59".
    "CREATE OR REPLACE FUNCTION tb_cstr(v text) RETURNS text LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT CASE WHEN v ~ '^[0-9]{4}-[0-9]{2}-[0-9]{2} "
    "[0-9]{2}:[0-9]{2}:[0-9]{2}$' THEN translate(v, '-', '/') ELSE v END $$",
    // Zero has no sign.
    "CREATE OR REPLACE FUNCTION tb_cstr(v double precision) RETURNS text LANGUAGE sql "
    "IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN v = 0 THEN '0' ELSE v::text END $$",
    "CREATE OR REPLACE FUNCTION tb_cstr(v bigint) RETURNS text LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT v::text $$",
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
    "IMMUTABLE PARALLEL SAFE AS $$ SELECT tb_cstr(v) $$",
    "CREATE OR REPLACE FUNCTION tb_str(v numeric) RETURNS text LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT trim_scale(v)::text $$",
    // A whole number with all its digits, beyond 1e15 too.
    "CREATE OR REPLACE FUNCTION tb_str(v bigint) RETURNS text LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT v::text $$",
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
    // Dates run from the year 1 to 9999; Null beyond.
    "CREATE OR REPLACE FUNCTION tb_indates(d timestamp) RETURNS timestamp LANGUAGE sql "
    "IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN d >= timestamp '0001-01-01' AND d < "
    "timestamp '10000-01-01' THEN d END $$",
    // Days as whole seconds, halves away from zero.
    "CREATE OR REPLACE FUNCTION tb_daysecs(n double precision) RETURNS double precision "
    "LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT sign(n * 86400) * floor(abs(n * 86400) + "
    "0.5) $$",
    "CREATE OR REPLACE FUNCTION tb_todate(n double precision) RETURNS timestamp LANGUAGE sql "
    "IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN n > -693594 AND n < 2958466 THEN "
    "tb_indates(timestamp '1899-12-30' + make_interval(secs => tb_daysecs(n))) END $$",

    "CREATE OR REPLACE FUNCTION tb_iif(c boolean, a anycompatible, b anycompatible) RETURNS "
    "anycompatible LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN c THEN a ELSE b "
    "END $$",
    // The leading number of a text (sign, digits and points), 0 when there
    // is none or it does not read as one.
    "CREATE OR REPLACE FUNCTION tb_val(s text) RETURNS double precision LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT CASE WHEN m ~ '^[-+]?([0-9]+[.]?[0-9]*|[.][0-9]+)$' THEN "
    "m::double precision ELSE 0 END FROM (SELECT substring(regexp_replace(coalesce(s, ''), "
    "'^\\s+|\\s+$', '', 'g') FROM '^[-+]?[0-9.]*') AS m) x $$",
    "CREATE OR REPLACE FUNCTION tb_val(v double precision) RETURNS double precision LANGUAGE "
    "sql IMMUTABLE PARALLEL SAFE AS $$ SELECT coalesce(v, 0) $$",
    "CREATE OR REPLACE FUNCTION tb_val(d timestamp) RETURNS double precision LANGUAGE sql "
    "IMMUTABLE PARALLEL SAFE AS $$ SELECT tb_val(tb_str(d)) $$",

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
    // So many units from any date leave the years 1 to 9999: Null.
    "CREATE OR REPLACE FUNCTION tb_unitlimit(unit text) RETURNS double precision LANGUAGE sql "
    "IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE unit WHEN 'year' THEN 10000 WHEN 'quarter' THEN "
    "40000 WHEN 'month' THEN 120000 WHEN 'week' THEN 530000 WHEN 'day' THEN 3700000 WHEN 'hour' "
    "THEN 88000000 WHEN 'minute' THEN 5300000000 ELSE 320000000000 END $$",
    "CREATE OR REPLACE FUNCTION tb_dateadd(unit text, n double precision, d timestamp) RETURNS "
    "timestamp LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN abs(trunc(n)) < "
    "tb_unitlimit(tb_unit(unit)) AND CASE tb_unit(unit) "
    "WHEN 'year' THEN extract(year FROM d) + trunc(n) BETWEEN 0 AND 10000 "
    "WHEN 'quarter' THEN extract(year FROM d) + trunc(n) / 4 BETWEEN -1 AND 10001 "
    "WHEN 'month' THEN extract(year FROM d) + trunc(n) / 12 BETWEEN -1 AND 10001 "
    "ELSE tb_daynum(d) + trunc(n) * CASE tb_unit(unit) WHEN 'week' THEN 7 WHEN 'hour' THEN "
    "1.0 / 24 WHEN 'minute' THEN 1.0 / 1440 WHEN 'second' THEN 1.0 / 86400 ELSE 1 END "
    "BETWEEN -693594 AND 2958466 END THEN tb_indates(d + CASE tb_unit(unit) "
    "WHEN 'year' THEN make_interval(years => trunc(n)::integer) "
    "WHEN 'quarter' THEN make_interval(months => 3 * trunc(n)::integer) "
    "WHEN 'month' THEN make_interval(months => trunc(n)::integer) "
    "WHEN 'day' THEN make_interval(days => trunc(n)::integer) "
    "WHEN 'week' THEN make_interval(days => 7 * trunc(n)::integer) "
    "WHEN 'hour' THEN make_interval(secs => 3600 * trunc(n)) "
    "WHEN 'minute' THEN make_interval(secs => 60 * trunc(n)) "
    "WHEN 'second' THEN make_interval(secs => trunc(n)) END) END $$",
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
    // From a start (Null gives Null); an empty text is found at the start
    // while the start is within the text and one past it.
    "CREATE OR REPLACE FUNCTION tb_instr(start double precision, a text, b text) RETURNS integer "
    "LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT CASE WHEN b = '' THEN CASE WHEN "
    "s - 1 <= char_length(a) THEN s ELSE 0 END WHEN p = 0 THEN 0 ELSE p + s - 1 END "
    "FROM (SELECT s, strpos(lower(substr(a, s)), lower(b)) AS p FROM (SELECT "
    "greatest(1, least(trunc(start), 2147483647))::integer AS s) x) y $$",

    // Halves to even, as the program's own conversion to a whole number.
    "CREATE OR REPLACE FUNCTION tb_clng(v double precision) RETURNS bigint LANGUAGE sql "
    "IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN abs(v) < 9.2e18 THEN v::bigint END $$",
    "CREATE OR REPLACE FUNCTION tb_cdbl(v double precision) RETURNS double precision LANGUAGE "
    "sql IMMUTABLE PARALLEL SAFE AS $$ SELECT v $$",
    // Halves away from zero, in decimal: 2.675 to two places is 2.68 (the
    // shortest text of the value is what is rounded).
    "CREATE OR REPLACE FUNCTION tb_round(v double precision, places double precision DEFAULT 0) "
    "RETURNS double precision LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT "
    "round(v::text::numeric, greatest(-300, least(300, trunc(places)))::integer)::double "
    "precision $$",

    // Characters, not bytes; blanks at the end count.
    "CREATE OR REPLACE FUNCTION tb_len(s text) RETURNS integer LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT char_length(s) $$",
    // A start before the first character is the first; a negative count is
    // none; a Null start or count gives Null.
    "CREATE OR REPLACE FUNCTION tb_mid(s text, start double precision) RETURNS text LANGUAGE "
    "sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT substr(s, greatest(1, least(trunc(start), "
    "2147483647))::integer) $$",
    "CREATE OR REPLACE FUNCTION tb_mid(s text, start double precision, n double precision) "
    "RETURNS text LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT substr(s, greatest(1, "
    "least(trunc(start), 2147483647))::integer, greatest(0, least(trunc(n), "
    "2147483647))::integer) $$",
    "CREATE OR REPLACE FUNCTION tb_left(s text, n double precision) RETURNS text LANGUAGE sql "
    "IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT left(s, greatest(0, least(trunc(n), "
    "2147483647))::integer) $$",
    "CREATE OR REPLACE FUNCTION tb_right(s text, n double precision) RETURNS text LANGUAGE sql "
    "IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT right(s, greatest(0, least(trunc(n), "
    "2147483647))::integer) $$",

    // Nz(x) is the empty text for Null; IsNull(x) tells whether x is Null.
    "CREATE OR REPLACE FUNCTION tb_nz(v text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL "
    "SAFE AS $$ SELECT coalesce(v, '') $$",
    "CREATE OR REPLACE FUNCTION tb_nz(v double precision) RETURNS text LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT coalesce(tb_cstr(v), '') $$",
    "CREATE OR REPLACE FUNCTION tb_nz(v bigint) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL "
    "SAFE AS $$ SELECT coalesce(v::text, '') $$",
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

    // A text where a number is needed is the number it is, blanks around it
    // allowed; Null when it is none.
    // (A number too large for a double is none, one too small is 0.)
    "CREATE OR REPLACE FUNCTION tb_num(s text) RETURNS double precision LANGUAGE sql IMMUTABLE "
    "STRICT PARALLEL SAFE AS $$ SELECT CASE WHEN abs(n) < 1e-307 THEN 0 WHEN abs(n) <= "
    "1.7976931348623157e308 THEN n::double precision END FROM (SELECT CASE WHEN s ~ "
    "'^\\s*[-+]?([0-9]+[.]?[0-9]*|[.][0-9]+)([eE][-+]?0*[0-9]{1,4})?\\s*$' THEN "
    "btrim(s, E' \\t\\n\\r\\f\\v')::numeric WHEN s ~ "
    "'^\\s*[-+]?([0-9]+[.]?[0-9]*|[.][0-9]+)[eE]-0*[1-9][0-9]{4,}\\s*$' THEN 0 END AS n) x "
    "$$",
    // A value as a number: a text that is one, a date (or a text in a date's
    // stored form) as its day number.
    "CREATE OR REPLACE FUNCTION tb_dbl(s text) RETURNS double precision LANGUAGE sql "
    "IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN s ~ '^[0-9]{4}-[0-9]{2}-[0-9]{2} "
    "[0-9]{2}:[0-9]{2}:[0-9]{2}$' THEN tb_daynum(tb_todate(s)) ELSE tb_num(s) END $$",
    "CREATE OR REPLACE FUNCTION tb_dbl(v double precision) RETURNS double precision LANGUAGE "
    "sql IMMUTABLE PARALLEL SAFE AS $$ SELECT v $$",
    // Whole numbers stay whole, and overflow where they would on the file.
    "CREATE OR REPLACE FUNCTION tb_dbl(v integer) RETURNS integer LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT v $$",
    "CREATE OR REPLACE FUNCTION tb_dbl(v bigint) RETURNS bigint LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT v $$",
    "CREATE OR REPLACE FUNCTION tb_dbl(d timestamp) RETURNS double precision LANGUAGE sql "
    "IMMUTABLE PARALLEL SAFE AS $$ SELECT tb_daynum(d) $$",
    // A truth as the dialect's: -1 or 0.
    "CREATE OR REPLACE FUNCTION tb_dbl(b boolean) RETURNS integer LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT CASE WHEN b THEN -1 WHEN NOT b THEN 0 END $$",
    // A side of + or -, as one of the types their operators take: a decimal
    // as a double, as the file holds it.
    "CREATE OR REPLACE FUNCTION tb_arg(v integer) RETURNS integer LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT v $$",
    "CREATE OR REPLACE FUNCTION tb_arg(v bigint) RETURNS bigint LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT v $$",
    "CREATE OR REPLACE FUNCTION tb_arg(v double precision) RETURNS double precision LANGUAGE "
    "sql IMMUTABLE PARALLEL SAFE AS $$ SELECT v $$",
    "CREATE OR REPLACE FUNCTION tb_arg(s text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL "
    "SAFE AS $$ SELECT s $$",
    "CREATE OR REPLACE FUNCTION tb_arg(d timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT d $$",
    "CREATE OR REPLACE FUNCTION tb_arg(b boolean) RETURNS integer LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT tb_dbl(b) $$",
    // A value where a truth is needed: a number other than 0 (a text that
    // is one, a date's day number); Null where no number is.
    "CREATE OR REPLACE FUNCTION tb_truth(b boolean) RETURNS boolean LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT b $$",
    "CREATE OR REPLACE FUNCTION tb_truth(v double precision) RETURNS boolean LANGUAGE sql "
    "IMMUTABLE PARALLEL SAFE AS $$ SELECT v <> 0 $$",
    "CREATE OR REPLACE FUNCTION tb_truth(s text) RETURNS boolean LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT tb_dbl(s) <> 0 $$",
    "CREATE OR REPLACE FUNCTION tb_truth(d timestamp) RETURNS boolean LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT tb_dbl(d) <> 0 $$",

    // a & b of texts: a Null one is an empty text; Null only when both are.
    // This and the join of two texts below are volatile, so that the server
    // computes a derived table's joins once per row instead of copying them
    // into every place that names the column, which grows tenfold a level.
    "CREATE OR REPLACE FUNCTION tb_cat(a text, b text) RETURNS text LANGUAGE sql VOLATILE "
    "PARALLEL SAFE AS $$ SELECT CASE WHEN a IS NULL AND b IS NULL THEN NULL ELSE "
    "coalesce(a, '') || coalesce(b, '') END $$",
    // a Mod b and a \ b: each side rounded to a whole number, halves to even;
    // the remainder takes the sign of a, the quotient is cut towards zero; a
    // division by zero gives Null.
    "CREATE OR REPLACE FUNCTION tb_mod(a double precision, b double precision) RETURNS bigint "
    "LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN abs(a) < 9.2e18 AND abs(b) < "
    "9.2e18 AND b::bigint <> 0 THEN a::bigint % b::bigint END $$",
    "CREATE OR REPLACE FUNCTION tb_idiv(a double precision, b double precision) RETURNS bigint "
    "LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN abs(a) < 9.2e18 AND abs(b) < "
    "9.2e18 AND b::bigint <> 0 THEN a::bigint / b::bigint END $$",
    // a / b divides exactly; a % b and Mod(a, b) keep the fraction, with the
    // sign of a; by zero each gives Null.
    "CREATE OR REPLACE FUNCTION tb_div(a double precision, b double precision) RETURNS double "
    "precision LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN b <> 0 THEN a / b "
    "END $$",
    "CREATE OR REPLACE FUNCTION tb_rem(a double precision, b double precision) RETURNS double "
    "precision LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN b <> 0 THEN a - b * "
    "trunc(a / b) END $$",
    "CREATE OR REPLACE FUNCTION tb_rem(a integer, b integer) RETURNS integer LANGUAGE sql "
    "IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN b <> 0 THEN a % b END $$",
    "CREATE OR REPLACE FUNCTION tb_rem(a bigint, b bigint) RETURNS bigint LANGUAGE sql "
    "IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN b <> 0 THEN a % b END $$",
    // a ^ b; Null where no real number is the power.
    "CREATE OR REPLACE FUNCTION tb_pow(a double precision, b double precision) RETURNS double "
    "precision LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN a = 0 AND b < 0 "
    "THEN NULL WHEN a < 0 AND b <> trunc(b) THEN NULL WHEN a <> 0 AND b * ln(abs(a)) > 709.78 "
    "THEN NULL WHEN a <> 0 AND b * ln(abs(a)) < -745 THEN 0 ELSE power(a, b) END $$",
    "CREATE OR REPLACE FUNCTION tb_sqrt(v double precision) RETURNS double precision LANGUAGE "
    "sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN v >= 0 THEN sqrt(v) END $$",
    // Two texts added are joined; a date and a number of days make a date.
    "CREATE OR REPLACE FUNCTION tb_join(a text, b text) RETURNS text LANGUAGE sql "
    "VOLATILE STRICT PARALLEL SAFE AS $$ SELECT a || b $$",
    "CREATE OR REPLACE FUNCTION tb_adddays(d timestamp, n double precision) RETURNS timestamp "
    "LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT CASE WHEN abs(n) < 3700000 AND "
    "tb_daynum(d) + n BETWEEN -693594 AND 2958466 THEN tb_indates(d + make_interval(secs => "
    "tb_daysecs(n))) END $$",
    "CREATE OR REPLACE FUNCTION tb_adddays(n double precision, d timestamp) RETURNS timestamp "
    "LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT tb_adddays(d, n) $$",
    // Two texts, or a text and a date, added are joined.
    "CREATE OR REPLACE FUNCTION tb_datejoin(a timestamp, b text) RETURNS text LANGUAGE sql "
    "VOLATILE STRICT PARALLEL SAFE AS $$ SELECT tb_str(a) || b $$",
    "CREATE OR REPLACE FUNCTION tb_datejoin(a text, b timestamp) RETURNS text LANGUAGE sql "
    "VOLATILE STRICT PARALLEL SAFE AS $$ SELECT a || tb_str(b) $$",
    "CREATE OR REPLACE FUNCTION tb_datejoin(a timestamp, b timestamp) RETURNS text LANGUAGE sql "
    "VOLATILE STRICT PARALLEL SAFE AS $$ SELECT tb_str(a) || tb_str(b) $$",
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
    "END IF; "
    "IF to_regoperator('+(timestamp without time zone,text)') IS NULL THEN "
    "CREATE OPERATOR + (LEFTARG = timestamp, RIGHTARG = text, FUNCTION = tb_datejoin); END IF; "
    "IF to_regoperator('+(text,timestamp without time zone)') IS NULL THEN "
    "CREATE OPERATOR + (LEFTARG = text, RIGHTARG = timestamp, FUNCTION = tb_datejoin); END IF; "
    "IF to_regoperator('+(timestamp without time zone,timestamp without time zone)') IS NULL "
    "THEN CREATE OPERATOR + (LEFTARG = timestamp, RIGHTARG = timestamp, FUNCTION = tb_datejoin); "
    "END IF; END $$",

    // -x: the number x is, negated; a date's day number too.
    "CREATE OR REPLACE FUNCTION tb_neg(v integer) RETURNS integer LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT -v $$",
    "CREATE OR REPLACE FUNCTION tb_neg(v bigint) RETURNS bigint LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT -v $$",
    "CREATE OR REPLACE FUNCTION tb_neg(v double precision) RETURNS double precision LANGUAGE "
    "sql IMMUTABLE PARALLEL SAFE AS $$ SELECT -v $$",
    "CREATE OR REPLACE FUNCTION tb_neg(s text) RETURNS double precision LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT -tb_dbl(s) $$",
    "CREATE OR REPLACE FUNCTION tb_neg(d timestamp) RETURNS double precision LANGUAGE sql "
    "IMMUTABLE PARALLEL SAFE AS $$ SELECT -tb_daynum(d) $$",
    "CREATE OR REPLACE FUNCTION tb_neg(b boolean) RETURNS integer LANGUAGE sql IMMUTABLE "
    "PARALLEL SAFE AS $$ SELECT -tb_dbl(b) $$",
    // A text as LIKE compares it, without regard to case.
    "CREATE OR REPLACE FUNCTION tb_fold(s text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL "
    "SAFE AS $$ SELECT lower(s) $$",
    // a - b: a date less days is a date, less a date the days between them;
    // anything else is subtracted, a date counting as its day number.
    "CREATE OR REPLACE FUNCTION tb_sub(a integer, b integer) RETURNS integer LANGUAGE sql "
    "IMMUTABLE PARALLEL SAFE AS $$ SELECT a - b $$",
    "CREATE OR REPLACE FUNCTION tb_sub(a bigint, b bigint) RETURNS bigint LANGUAGE sql "
    "IMMUTABLE PARALLEL SAFE AS $$ SELECT a - b $$",
    "CREATE OR REPLACE FUNCTION tb_sub(a double precision, b double precision) RETURNS double "
    "precision LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT a - b $$",
    "CREATE OR REPLACE FUNCTION tb_sub(a text, b text) RETURNS double precision LANGUAGE sql "
    "IMMUTABLE PARALLEL SAFE AS $$ SELECT tb_dbl(a) - tb_dbl(b) $$",
    "CREATE OR REPLACE FUNCTION tb_sub(a text, b double precision) RETURNS double precision "
    "LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT tb_dbl(a) - b $$",
    "CREATE OR REPLACE FUNCTION tb_sub(a double precision, b text) RETURNS double precision "
    "LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT a - tb_dbl(b) $$",
    "CREATE OR REPLACE FUNCTION tb_sub(a timestamp, b double precision) RETURNS timestamp "
    "LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT tb_adddays(a, -b) $$",
    "CREATE OR REPLACE FUNCTION tb_sub(a timestamp, b text) RETURNS timestamp LANGUAGE sql "
    "IMMUTABLE PARALLEL SAFE AS $$ SELECT tb_adddays(a, -tb_num(b)) $$",
    "CREATE OR REPLACE FUNCTION tb_sub(a timestamp, b timestamp) RETURNS double precision "
    "LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT extract(epoch FROM a - "
    "b)::double precision / 86400 $$",
    "CREATE OR REPLACE FUNCTION tb_sub(a double precision, b timestamp) RETURNS double "
    "precision LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT a - tb_daynum(b) $$",
    "CREATE OR REPLACE FUNCTION tb_sub(a text, b timestamp) RETURNS double precision LANGUAGE "
    "sql IMMUTABLE PARALLEL SAFE AS $$ SELECT tb_dbl(a) - tb_daynum(b) $$",

    // Avg as the file's: the sum over the count, in doubles (the server's own
    // also sums the squares, which overflow first).
    "CREATE OR REPLACE FUNCTION tb_avg_step(s double precision[], v double precision) RETURNS "
    "double precision[] LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN v IS NULL "
    "THEN s ELSE ARRAY[s[1] + v, s[2] + 1] END $$",
    "CREATE OR REPLACE FUNCTION tb_avg_end(s double precision[]) RETURNS double precision "
    "LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN s[2] > 0 THEN s[1] / s[2] END "
    "$$",
    "DO $$ BEGIN IF to_regprocedure('tb_avg(double precision)') IS NULL THEN CREATE AGGREGATE "
    "tb_avg(double precision) (SFUNC = tb_avg_step, STYPE = double precision[], FINALFUNC = "
    "tb_avg_end, INITCOND = '{0,0}'); END IF; END $$",
    // Today at midnight, and the time of day on the day dates count from.
    "CREATE OR REPLACE FUNCTION tb_date() RETURNS timestamp LANGUAGE sql STABLE PARALLEL SAFE "
    "AS $$ SELECT date_trunc('day', localtimestamp(0)) $$",
    "CREATE OR REPLACE FUNCTION tb_time() RETURNS timestamp LANGUAGE sql STABLE PARALLEL SAFE "
    "AS $$ SELECT timestamp '1899-12-30' + localtime(0) $$",

};

// A text compared with a number: one that is a number compares as that
// number, any other comes after every number (as a text column's does on
// the file). For each comparison, what a text that is no number gives when
// it stands on the left.
struct Comparison {
    const char* op;
    const char* name;
    const char* textLeft;
};
const Comparison kComparisons[] = {
    {"=", "eq", "false"}, {"<>", "ne", "true"},  {"<", "lt", "false"},
    {">", "gt", "true"},  {"<=", "le", "false"}, {">=", "ge", "true"},
};

QStringList comparisonStatements() {
    QStringList out;
    QString operators = QStringLiteral("DO $$ BEGIN ");
    for (const Comparison& c : kComparisons) {
        const QString op = QString::fromLatin1(c.op);
        const QString name = QString::fromLatin1(c.name);
        const bool textLeft = QLatin1String(c.textLeft) == QLatin1String("true");
        // With the text on the right, what the number on the left gets.
        const bool textRight =
            op == QLatin1String("=") || op == QLatin1String("<>") ? textLeft : !textLeft;
        out << QStringLiteral("CREATE OR REPLACE FUNCTION tb_%1_tn(a text, b double precision) "
                              "RETURNS boolean LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ "
                              "SELECT coalesce(tb_num(a) %2 b, %3) $$")
                   .arg(name, op, textLeft ? QStringLiteral("true") : QStringLiteral("false"))
            << QStringLiteral("CREATE OR REPLACE FUNCTION tb_%1_nt(a double precision, b text) "
                              "RETURNS boolean LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ "
                              "SELECT coalesce(a %2 tb_num(b), %3) $$")
                   .arg(name, op, textRight ? QStringLiteral("true") : QStringLiteral("false"));
        operators +=
            QStringLiteral("IF to_regoperator('%1(text,double precision)') IS NULL THEN CREATE "
                           "OPERATOR %1 (LEFTARG = text, RIGHTARG = double precision, FUNCTION = "
                           "tb_%2_tn); END IF; IF to_regoperator('%1(double precision,text)') IS "
                           "NULL THEN CREATE OPERATOR %1 (LEFTARG = double precision, RIGHTARG = "
                           "text, FUNCTION = tb_%2_nt); END IF; ")
                .arg(op, name);
    }
    // A date comes after every number, as a date's text does on the file.
    for (const Comparison& c : kComparisons) {
        const QString op = QString::fromLatin1(c.op);
        const QString name = QString::fromLatin1(c.name);
        const bool dateLeft = QLatin1String(c.textLeft) == QLatin1String("true");
        const bool dateRight =
            op == QLatin1String("=") || op == QLatin1String("<>") ? dateLeft : !dateLeft;
        out << QStringLiteral("CREATE OR REPLACE FUNCTION tb_%1_dn(a timestamp, b double "
                              "precision) RETURNS boolean LANGUAGE sql IMMUTABLE STRICT PARALLEL "
                              "SAFE AS $$ SELECT %2 $$")
                   .arg(name, dateLeft ? QStringLiteral("true") : QStringLiteral("false"))
            << QStringLiteral("CREATE OR REPLACE FUNCTION tb_%1_nd(a double precision, b "
                              "timestamp) RETURNS boolean LANGUAGE sql IMMUTABLE STRICT PARALLEL "
                              "SAFE AS $$ SELECT %2 $$")
                   .arg(name, dateRight ? QStringLiteral("true") : QStringLiteral("false"));
        operators += QStringLiteral(
                         "IF to_regoperator('%1(timestamp without time zone,double precision)') "
                         "IS NULL THEN CREATE OPERATOR %1 (LEFTARG = timestamp, RIGHTARG = "
                         "double precision, FUNCTION = tb_%2_dn); END IF; IF to_regoperator('%1("
                         "double precision,timestamp without time zone)') IS NULL THEN CREATE "
                         "OPERATOR %1 (LEFTARG = double precision, RIGHTARG = timestamp, FUNCTION "
                         "= tb_%2_nd); END IF; ")
                         .arg(op, name);
    }
    // A text column compared with another text, as on the file: without
    // regard to case.
    for (const Comparison& c : kComparisons) {
        const QString op = QString::fromLatin1(c.op);
        const QString name = QString::fromLatin1(c.name);
        out << QStringLiteral("CREATE OR REPLACE FUNCTION tb_%1_ct(a citext, b text) RETURNS "
                              "boolean LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT a "
                              "%2 b::citext $$")
                   .arg(name, op)
            << QStringLiteral("CREATE OR REPLACE FUNCTION tb_%1_tc(a text, b citext) RETURNS "
                              "boolean LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT "
                              "a::citext %2 b $$")
                   .arg(name, op);
        operators +=
            QStringLiteral("IF to_regoperator('%1(citext,text)') IS NULL THEN CREATE OPERATOR %1 "
                           "(LEFTARG = citext, RIGHTARG = text, FUNCTION = tb_%2_ct); END IF; IF "
                           "to_regoperator('%1(text,citext)') IS NULL THEN CREATE OPERATOR %1 "
                           "(LEFTARG = text, RIGHTARG = citext, FUNCTION = tb_%2_tc); END IF; ")
                .arg(op, name);
    }
    out << operators + QStringLiteral("END $$");
    return out;
}

// A choice (Nz, IsNull, Coalesce, IIf) between values of two kinds gives
// texts, a date in its stored form, which reads as the date. Two texts give
// a text, so that a Null written out beside a text column finds one choice.
// NullIf of values of two kinds gives the first: they are never the same.
QStringList mixedChoiceStatements() {
    static const char* const kKinds[] = {"text", "double precision", "timestamp"};
    QStringList out{
        QStringLiteral("CREATE OR REPLACE FUNCTION tb_nullif(v anycompatible, d anycompatible) "
                       "RETURNS anycompatible LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT "
                       "nullif(v, d) $$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION tb_nullif(v citext, d citext) RETURNS citext "
                       "LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT nullif(v, d) $$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION tb_nullif(v text, d text) RETURNS text "
                       "LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT nullif(v, d) $$"),
        // A text column beside another text compares without regard to case.
        QStringLiteral("CREATE OR REPLACE FUNCTION tb_nullif(v citext, d text) RETURNS citext "
                       "LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT nullif(v, d::citext) "
                       "$$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION tb_nullif(v text, d citext) RETURNS text "
                       "LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN v::citext = d "
                       "THEN NULL ELSE v END $$"),
        // A date and a text that reads as that date are the same.
        QStringLiteral("CREATE OR REPLACE FUNCTION tb_nullif(v text, d timestamp) RETURNS text "
                       "LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN tb_todate(v) "
                       "= d THEN NULL ELSE v END $$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION tb_nullif(v timestamp, d text) RETURNS "
                       "timestamp LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN v = "
                       "tb_todate(d) THEN NULL ELSE v END $$"),
    };
    for (const char* a : kKinds)
        for (const char* b : kKinds) {
            const bool same = a == b;
            if (same && QLatin1String(a) != QLatin1String("text"))
                continue;
            if (!same &&
                !(QLatin1String(a) == QLatin1String("text") &&
                  QLatin1String(b) == QLatin1String("timestamp")) &&
                !(QLatin1String(a) == QLatin1String("timestamp") &&
                  QLatin1String(b) == QLatin1String("text")))
                out << QStringLiteral("CREATE OR REPLACE FUNCTION tb_nullif(v %1, d %2) RETURNS "
                                      "%1 LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT v $$")
                           .arg(QLatin1String(a), QLatin1String(b));
            const QString args = QStringLiteral("%1, d %2").arg(QLatin1String(a), QLatin1String(b));
            for (const char* f : {"tb_nz", "tb_isnull"})
                out << QStringLiteral("CREATE OR REPLACE FUNCTION %1(v %2) RETURNS text LANGUAGE "
                                      "sql IMMUTABLE PARALLEL SAFE AS $$ SELECT "
                                      "coalesce(tb_str(v), tb_str(d)) $$")
                           .arg(QLatin1String(f), args);
            out << QStringLiteral("CREATE OR REPLACE FUNCTION tb_iif(c boolean, v %1) RETURNS text "
                                  "LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN c "
                                  "THEN tb_str(v) ELSE tb_str(d) END $$")
                       .arg(args);
        }
    return out;
}

} // namespace

const QStringList& pgDialectFunctions() {
    static const QStringList statements = [] {
        QStringList out;
        for (const char* s : kStatements)
            out << QString::fromUtf8(s);
        return out + comparisonStatements() + mixedChoiceStatements();
    }();
    return statements;
}

} // namespace ado
