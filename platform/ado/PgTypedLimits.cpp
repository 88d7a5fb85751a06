#include "PgTypedLimits.h"

#include "AdoError.h"
#include "Engine.h"
#include "SqlTokenizer.h"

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
            // The bytes String_Agg(s, sep) has made so far (Null before its
            // first value), counted as it goes.
            QStringLiteral("CREATE OR REPLACE FUNCTION tb_agg_step(n bigint, s text, sep text) "
                           "RETURNS bigint LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$ BEGIN "
                           "IF s IS NULL THEN RETURN n; END IF; n := coalesce(n + "
                           "coalesce(pg_catalog.octet_length(sep), 0), 0) + "
                           "pg_catalog.octet_length(s); IF n > %1 THEN PERFORM tb_too_long(); "
                           "END IF; RETURN n; END $$")
                .arg(limit),
            QStringLiteral("DO $$ BEGIN IF to_regprocedure('tb_agg_bytes(text,text)') IS NULL "
                           "THEN CREATE AGGREGATE tb_agg_bytes(text, text) (SFUNC = tb_agg_step, "
                           "STYPE = bigint); END IF; END $$"),
            // The aggregate's value, with the count beside it: PL/pgSQL, so
            // that the planner keeps both aggregates rather than inlining
            // the count away.
            QStringLiteral("CREATE OR REPLACE FUNCTION tb_agg_fit(v text, n bigint) RETURNS text "
                           "LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$ BEGIN RETURN v; END $$"),
        };
        return out;
    }();
    return statements;
}

namespace {

// Writes tokens [begin, end) of a statement the server receives, each
// String_Agg call among them (its FILTER and OVER too) with its count.
class AggregateCounts {
public:
    explicit AggregateCounts(const std::vector<Token>& tokens) : m_t(tokens) {}

    // Each String_Agg writes its arguments twice (the value and its count),
    // so one nested in another's arguments doubles the text: a few levels
    // are allowed, not a statement that grows past the memory.
    static constexpr int kMostNested = 4;

    QString written(size_t begin, size_t end, int nested = 0) const {
        QString out;
        for (size_t i = begin; i < end; ++i) {
            const Token& t = m_t[i];
            if (t.kind == TokenKind::Word && t.is("RECURSIVE"))
                raise(errCommandSyntax, typedRecursionRefusalText());
            const size_t open = callOpen(i, end);
            if (open >= end) {
                out += t.text;
                continue;
            }
            // The name as written (pg_catalog. before it too), then the
            // arguments and what follows them, with the calls among them
            // written the same way.
            if (nested == kMostNested)
                raise(errCommandSyntax,
                      QStringLiteral("The statement has String_Agg within String_Agg more than "
                                     "%1 deep, which %2 may not have.")
                          .arg(kMostNested)
                          .arg(QLatin1String(kTypedLimitWords)));
            QString name;
            for (size_t k = i; k < open; ++k)
                name += m_t[k].text;
            const size_t last = modifiersEnd(closing(open, end), end);
            const QString rest = written(open, last + 1, nested + 1);
            out += QStringLiteral("tb_agg_fit(") + name + rest + QStringLiteral(", tb_agg_bytes") +
                   rest + QStringLiteral(")");
            i = last;
        }
        return out;
    }

private:
    static bool isAggregate(const Token& t) {
        return isName(t) && t.value.compare(QLatin1String("string_agg"), Qt::CaseInsensitive) == 0;
    }
    // The "(" of a String_Agg call whose name (or schema) starts at i; end
    // when none starts there.
    size_t callOpen(size_t i, size_t end) const {
        size_t name = i;
        if (!isAggregate(m_t[i])) {
            const size_t dot = nextCode(i + 1, end);
            if (!isName(m_t[i]) || dot >= end || !m_t[dot].is("."))
                return end;
            name = nextCode(dot + 1, end);
            if (name >= end || !isAggregate(m_t[name]))
                return end;
        }
        const size_t open = nextCode(name + 1, end);
        return open < end && m_t[open].is("(") ? open : end;
    }
    static bool isName(const Token& t) {
        return t.kind == TokenKind::Word || t.kind == TokenKind::QuotedName;
    }
    // The first token at or after i that is neither blank nor a comment.
    size_t nextCode(size_t i, size_t end) const {
        while (i < end && m_t[i].isBlank())
            ++i;
        return i;
    }
    // The ")" that closes the "(" at open; end - 1 when none does.
    size_t closing(size_t open, size_t end) const {
        int depth = 0;
        for (size_t i = open; i < end; ++i) {
            if (m_t[i].is("("))
                ++depth;
            else if (m_t[i].is(")") && --depth == 0)
                return i;
        }
        return end - 1;
    }
    // The last token of the call's FILTER (...) and OVER (...) or OVER
    // name, if any, after its ")".
    size_t modifiersEnd(size_t close, size_t end) const {
        size_t last = close;
        size_t at = nextCode(last + 1, end);
        if (at < end && m_t[at].is("FILTER")) {
            const size_t open = nextCode(at + 1, end);
            if (open < end && m_t[open].is("(")) {
                last = closing(open, end);
                at = nextCode(last + 1, end);
            }
        }
        if (at < end && m_t[at].is("OVER")) {
            const size_t what = nextCode(at + 1, end);
            if (what < end)
                last = m_t[what].is("(") ? closing(what, end) : what;
        }
        return last;
    }

    const std::vector<Token>& m_t;
};

} // namespace

QString pgTypedStatement(const QString& sent) {
    const std::vector<Token> tokens = tokenize(sent, receivingDialectOf(EngineKind::Server));
    return AggregateCounts(tokens).written(0, tokens.size());
}

} // namespace ado
