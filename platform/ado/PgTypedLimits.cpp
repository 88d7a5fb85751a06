#include "PgTypedLimits.h"

#include "Engine.h"

namespace ado {

namespace {

// A LIKE with a '%' compares, at worst, each place of the text with the
// whole pattern, in one call that looks at no cancel: the product of their
// lengths is kept to about a quarter of a second of comparing.
constexpr qint64 kLikeComparisons = 200'000'000;

// The operator `name` of two texts made in the schema by `function`, where
// it is not there yet; `more` names the planner's estimates of it.
QString textOperator(const QString& name, const QString& function, const QString& more = {}) {
    return QStringLiteral(
               "DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_operator WHERE oprname = "
               "'%1' AND oprnamespace = current_schema()::regnamespace AND oprleft = "
               "'text'::regtype AND oprright = 'text'::regtype) THEN CREATE OPERATOR %1 "
               "(LEFTARG = text, RIGHTARG = text, FUNCTION = %2%3); END IF; END $$")
        .arg(name, function, more);
}

} // namespace

const QStringList& pgTypedLimitFunctions() {
    static const QStringList statements = [] {
        const QString limit = QString::number(kTypedValueBytes);
        QStringList out{
            QStringLiteral(
                "CREATE OR REPLACE FUNCTION tb_too_long() RETURNS text LANGUAGE plpgsql VOLATILE "
                "AS $$ BEGIN RAISE EXCEPTION USING ERRCODE = '54000', MESSAGE = '%1'; END $$")
                .arg(typedValueTooLongText()),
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
                "CREATE OR REPLACE FUNCTION tb_too_costly() RETURNS boolean LANGUAGE plpgsql "
                "VOLATILE AS $$ BEGIN RAISE EXCEPTION USING ERRCODE = '54000', MESSAGE = 'The "
                "statement matches a text against a LIKE pattern too long for it: the length "
                "of the text times that of the pattern may be at most %1, in a statement typed "
                "for a list or report.'; END $$")
                .arg(kLikeComparisons),
            // The pattern comes with the server's escape already applied.
            QStringLiteral("CREATE OR REPLACE FUNCTION tb_like(s text, p text) RETURNS boolean "
                           "LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT CASE WHEN "
                           "pg_catalog.octet_length(s)::bigint * pg_catalog.octet_length(p) > %1 "
                           "AND pg_catalog.strpos(p, '%') > 0 THEN tb_too_costly() ELSE s "
                           "OPERATOR(pg_catalog.~~) p END $$")
                .arg(kLikeComparisons),
            QStringLiteral("CREATE OR REPLACE FUNCTION tb_notlike(s text, p text) RETURNS "
                           "boolean LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT NOT "
                           "tb_like(s, p) $$"),
            textOperator(QStringLiteral("~~"), QStringLiteral("tb_like"),
                         QStringLiteral(", RESTRICT = likesel, JOIN = likejoinsel")),
            textOperator(QStringLiteral("!~~"), QStringLiteral("tb_notlike"),
                         QStringLiteral(", RESTRICT = nlikesel, JOIN = nlikejoinsel")),
            textOperator(QStringLiteral("||"), QStringLiteral("tb_textcat")),
        };
        return out;
    }();
    return statements;
}

} // namespace ado
