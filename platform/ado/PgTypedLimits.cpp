#include "PgTypedLimits.h"

#include "Engine.h"

namespace ado {

const QStringList& pgTypedLimitFunctions() {
    static const QStringList statements = [] {
        const QString limit = QString::number(kTypedValueBytes);
        QStringList out{
            QStringLiteral(
                "CREATE OR REPLACE FUNCTION tb_too_long() RETURNS text LANGUAGE plpgsql VOLATILE "
                "AS $$ BEGIN RAISE EXCEPTION USING ERRCODE = '54000', MESSAGE = 'The statement "
                "makes a value longer than %1 MB, the most a statement typed for a list or report "
                "may make.'; END $$")
                .arg(kTypedValueBytes / (1024 * 1024)),
            // Volatile, so that the server computes a derived table that calls
            // it once per row, rather than copying its expression into each
            // place that names the column: ten names a level, a few levels
            // deep, would take the server's memory before any value grew.
            QStringLiteral("CREATE OR REPLACE FUNCTION tb_fit(s text) RETURNS text LANGUAGE "
                           "plpgsql VOLATILE STRICT PARALLEL SAFE AS $$ BEGIN IF "
                           "pg_catalog.octet_length(s) > %1 THEN PERFORM tb_too_long(); END IF; "
                           "RETURN s; END $$")
                .arg(limit),
            QStringLiteral("CREATE OR REPLACE FUNCTION tb_textcat(a text, b text) RETURNS text "
                           "LANGUAGE sql VOLATILE PARALLEL SAFE AS $$ SELECT tb_fit(a "
                           "OPERATOR(pg_catalog.||) b) $$"),
            // The server's own Concat of texts: Null ones left out.
            QStringLiteral("CREATE OR REPLACE FUNCTION concat(VARIADIC v text[]) RETURNS text "
                           "LANGUAGE sql VOLATILE PARALLEL SAFE AS $$ SELECT "
                           "tb_fit(pg_catalog.array_to_string(v, '')) $$"),
            // One call of Replace may grow a text a thousandfold: the length
            // is known, from the places found, before the text is made.
            QStringLiteral(
                "CREATE OR REPLACE FUNCTION tb_replace(s text, a text, b text) RETURNS text "
                "LANGUAGE sql VOLATILE PARALLEL SAFE AS $$ SELECT CASE WHEN "
                "pg_catalog.octet_length(b) > pg_catalog.octet_length(a) AND "
                "pg_catalog.octet_length(a) > 0 AND pg_catalog.octet_length(s) + "
                "(pg_catalog.octet_length(s) - pg_catalog.octet_length(pg_catalog.replace(s, a, "
                "'')))::bigint / pg_catalog.octet_length(a) * (pg_catalog.octet_length(b) - "
                "pg_catalog.octet_length(a)) > %1 THEN tb_too_long() ELSE pg_catalog.replace(s, "
                "a, b) END $$")
                .arg(limit),
            QStringLiteral(
                "DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_operator WHERE oprname = "
                "'||' AND oprnamespace = current_schema()::regnamespace AND oprleft = "
                "'text'::regtype AND oprright = 'text'::regtype) THEN CREATE OPERATOR || "
                "(LEFTARG = text, RIGHTARG = text, FUNCTION = tb_textcat); END IF; END $$"),
        };
        return out;
    }();
    return statements;
}

} // namespace ado
