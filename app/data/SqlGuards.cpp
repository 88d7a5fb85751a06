#include "SqlGuards.h"

#include "DataLog.h"
#include "app/foundation/ValueConversions.h"
#include "platform/ado/DecimalRound.h"
#include "platform/ado/Engine.h"
#include "platform/ado/SecretColumns.h"
#include "platform/ado/SqlKeywords.h"
#include "platform/ado/SqlTokenizer.h"
#include "platform/core/AppError.h"
#include "platform/core/SwallowedError.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

namespace SqlGuards {

namespace {

const char* const kMetadataTypes[] = {"nvarchar", "int", "datetime", "bit", "decimal", "tinyint"};

// Words that make a statement change something; a read-only SELECT has none.
const char* const kWritingWords[] = {
    "INTO",     "INSERT",  "UPDATE", "DELETE", "DROP",   "ALTER",   "CREATE",
    "EXEC",     "EXECUTE", "ATTACH", "DETACH", "PRAGMA", "GRANT",   "REVOKE",
    "TRUNCATE", "MERGE",   "COPY",   "CALL",   "VACUUM", "REINDEX", "DO",
};

// The functions a value list or a report needs, as the program's SQL names
// them on either engine: aggregates and rankings, texts, numbers, dates,
// conversions, nulls and choices. Each gives the same result on both engines
// (the server's side of the file engine's names are functions of the
// database's own schema). Any other call is refused: the server has too many
// that act beyond the statement (signals, sleeps, locks, settings, files) or
// run SQL given as a text, and new ones come with every version.
const char* const kAllowedFunctions[] = {
    "COUNT",      "SUM",      "AVG",    "MIN",   "MAX",    "STRING_AGG", "ROW_NUMBER", "RANK",
    "DENSE_RANK", "UPPER",    "LOWER",  "UCASE", "LCASE",  "LEN",        "LENGTH",     "MID",
    "SUBSTRING",  "SUBSTR",   "LEFT",   "RIGHT", "TRIM",   "LTRIM",      "RTRIM",      "REPLACE",
    "CONCAT",     "INSTR",    "ABS",    "ROUND", "FLOOR",  "CEILING",    "CEIL",       "SIGN",
    "MOD",        "TRUNC",    "POWER",  "SQRT",  "NOW",    "GETDATE",    "DATE",       "TIME",
    "YEAR",       "MONTH",    "DAY",    "HOUR",  "MINUTE", "SECOND",     "DATEDIFF",   "DATEADD",
    "DATEVALUE",  "CDATE",    "CAST",   "CSTR",  "CLNG",   "CINT",       "CDBL",       "CSNG",
    "VAL",        "COALESCE", "NULLIF", "NZ",    "ISNULL", "IFNULL",     "IIF",
};

// Types a CAST may name with a size ("AS VARCHAR(20)"); called as a function
// they mean different things to the two engines.
const char* const kSizedTypes[] = {"VARCHAR", "NVARCHAR", "CHAR", "NCHAR", "DECIMAL", "NUMERIC"};

// Words that stand before a parenthesis without calling a function.
const char* const kWordsBeforeParenthesis[] = {
    "SELECT", "FROM",      "WHERE", "AND",   "OR",      "NOT",      "IN",   "EXISTS", "AS",
    "ON",     "JOIN",      "USING", "OVER",  "FILTER",  "GROUP",    "BY",   "HAVING", "UNION",
    "EXCEPT", "INTERSECT", "ALL",   "ANY",   "SOME",    "DISTINCT", "WHEN", "THEN",   "ELSE",
    "CASE",   "IS",        "LIKE",  "ILIKE", "BETWEEN", "ARRAY",    "ROW",  "VALUES", "LATERAL",
};

bool isIn(const QString& upper, const char* const* begin, const char* const* end) {
    return std::any_of(begin, end, [&upper](const char* w) { return upper == QLatin1String(w); });
}

// Whether the call of a name token is refused: a quoted or qualified name
// may reach a function of any schema, and only listed functions are called.
bool refusedCall(const ado::Token& name, const ado::Token* before) {
    if (name.kind == ado::TokenKind::QuotedName || (before && before->is(".")))
        return true;
    if (name.kind != ado::TokenKind::Word)
        return false;
    const QString upper = name.value.toUpper();
    if (isIn(upper, std::begin(kSizedTypes), std::end(kSizedTypes)))
        return !(before && before->is("AS"));
    return !isIn(upper, std::begin(kWordsBeforeParenthesis), std::end(kWordsBeforeParenthesis)) &&
           !isIn(upper, std::begin(kAllowedFunctions), std::end(kAllowedFunctions));
}

// The statement's tokens as an engine of the dialect reads them; none when
// it does not read (the engine then refuses it with its own message).
std::optional<std::vector<ado::Token>> tokensOf(const QString& sql, ado::SqlDialect dialect) {
    try {
        return ado::tokenize(sql, dialect);
    } catch (const AppError&) {
        noteSwallowed(lcData);
        return std::nullopt;
    }
}

// The first name the statement calls that is not listed, as written.
QString firstRefusedCall(const QString& sql, ado::SqlDialect dialect) {
    const auto read = tokensOf(sql, dialect);
    if (!read)
        return QString();
    const std::vector<ado::Token>& tokens = *read;
    const ado::Token* before = nullptr;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const ado::Token& t = tokens[i];
        if (t.isBlank())
            continue;
        size_t next = i + 1;
        while (next < tokens.size() && tokens[next].isBlank())
            ++next;
        if (next < tokens.size() && tokens[next].is("(") && t.kind == ado::TokenKind::Word &&
            refusedCall(t, before))
            return t.value;
        before = &t;
    }
    return QString();
}

bool isWritingWord(const QString& upper) {
    return isIn(upper, std::begin(kWritingWords), std::end(kWritingWords));
}

// The engines' own catalogues (server sessions, roles, settings, the file's
// schema) bear these names; no table or column of the program's does.
bool namesACatalogue(const ado::Token& t) {
    if (t.kind != ado::TokenKind::Word && t.kind != ado::TokenKind::QuotedName)
        return false;
    const QString upper = t.value.toUpper();
    return upper.startsWith(QLatin1String("PG_")) || upper.startsWith(QLatin1String("SQLITE_")) ||
           upper == QLatin1String("INFORMATION_SCHEMA");
}

// A name or text with Unicode escapes (U&"...", U&'...'), or what the
// rewrite could make one of (U&[...], U&`...`, U&"..." in Jet SQL): lists
// and reports need none, and escapes hide a name from the checks here.
bool unicodeEscapeForm(const ado::Token& t, const ado::Token* next) {
    if (t.text.startsWith(QLatin1String("U&"), Qt::CaseInsensitive))
        return true;
    return t.kind == ado::TokenKind::Word &&
           t.value.compare(QLatin1String("U"), Qt::CaseInsensitive) == 0 && next && next->is("&") &&
           next->pos == t.pos + t.text.size();
}

// The engine's names of the listed functions, as the rewrite sends them.
const QSet<QString>& sentFunctionNames(ado::EngineKind engine) {
    static const auto namesFor = [](ado::EngineKind kind) {
        QSet<QString> names;
        QStringList samples;
        for (const char* f : kAllowedFunctions)
            samples << QStringLiteral("SELECT %1(1)").arg(QLatin1String(f));
        // A difference of dates against a fixed one becomes a comparison of
        // the date itself, with functions of its own.
        samples << QStringLiteral("SELECT 1 WHERE DATEDIFF('d', a, '2000-01-01') > 0");
        // The dialect's operators, signs, truths, and choices between a text
        // and a number, are calls of the engine's own functions.
        samples << QStringLiteral("SELECT a & a + a - a * a / a Mod a \\ a % a ^ a, -a, a = 1, "
                                  "IIf(a, 'a', a), Nz(a, 'a'), '2024-01-31 00:00:00' + a "
                                  "WHERE Not a AND a = 1 AND Trim(a) LIKE 'b'");
        for (const QString& sample : samples) {
            const QString sent = ado::sentText(sample, kind);
            const std::vector<ado::Token> tokens =
                ado::tokenize(sent, ado::receivingDialectOf(kind));
            for (size_t i = 0; i + 1 < tokens.size(); ++i)
                if (tokens[i].kind == ado::TokenKind::Word && tokens[i + 1].is("("))
                    names.insert(tokens[i].value.toUpper());
        }
        return names;
    };
    static const QSet<QString> file = namesFor(ado::EngineKind::File);
    static const QSet<QString> server = namesFor(ado::EngineKind::Server);
    return engine == ado::EngineKind::Server ? server : file;
}

// The statement as one engine reads it: a single SELECT (a trailing ";"
// allowed) without a writing word, a catalogue's name or a Unicode escape,
// calling listed functions only, outside its texts and comments. A text the
// rewrite made (sent) has no comment either: the rewrite leaves them out.
// False when it does not read at all.
bool readsOnlyIn(const QString& sql, ado::SqlDialect dialect, const QSet<QString>* sentNames) {
    const auto read = tokensOf(sql, dialect);
    if (!read)
        return false;
    const std::vector<ado::Token>& tokens = *read;
    std::vector<const ado::Token*> code;
    for (const ado::Token& t : tokens) {
        if (sentNames && t.kind == ado::TokenKind::Comment)
            return false;
        if (!t.isBlank())
            code.push_back(&t);
    }
    if (!code.empty() && code.back()->is(";"))
        code.pop_back();
    if (code.empty() || !code.front()->is("SELECT"))
        return false;
    for (size_t i = 0; i < code.size(); ++i) {
        const ado::Token* t = code[i];
        if (t->is(";"))
            return false;
        const ado::Token* next = i + 1 < code.size() ? code[i + 1] : nullptr;
        if ((t->kind == ado::TokenKind::Word && isWritingWord(t->value.toUpper())) ||
            namesACatalogue(*t) || unicodeEscapeForm(*t, next))
            return false;
        if (next && next->is("(") && refusedCall(*t, i > 0 ? code[i - 1] : nullptr) &&
            !(sentNames && t->kind == ado::TokenKind::Word &&
              sentNames->contains(t->value.toUpper()) && !(i > 0 && code[i - 1]->is("."))))
            return false;
    }
    return true;
}

// The statement as written in the engine's dialect, and as the engine
// receives it after the rewrite.
bool readsOnlyOn(const QString& sql, ado::EngineKind engine) {
    if (!readsOnlyIn(sql, ado::dialectOf(engine), nullptr))
        return false;
    QString sent;
    try {
        sent = ado::sentText(sql, engine);
    } catch (const AppError&) {
        noteSwallowed(lcData);
        return false;
    }
    return readsOnlyIn(sent, ado::receivingDialectOf(engine), &sentFunctionNames(engine));
}

} // namespace

bool IsIdentifier(const QString& name) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

bool IsIdentifierList(const QString& names) {
    const QStringList parts = names.split(QLatin1Char(','));
    for (const QString& part : parts)
        if (!IsIdentifier(part.trimmed()))
            return false;
    return true;
}

bool IsMetadataTypeName(const QString& typeName) {
    for (const char* t : kMetadataTypes)
        if (typeName.compare(QLatin1String(t), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool IsSingleReadOnlySelect(const QString& sql) {
    // The statement is checked as either engine would read it: a text or a
    // comment of one engine's own form is code to the other.
    return readsOnlyOn(sql, ado::EngineKind::File) && readsOnlyOn(sql, ado::EngineKind::Server);
}

bool IsSingleReadOnlySelect(const QString& sql, ado::SqlDialect dialect) {
    return readsOnlyOn(sql, dialect == ado::SqlDialect::TSql ? ado::EngineKind::Server
                                                             : ado::EngineKind::File);
}

QString OneEngineFormRefusal(const QString& sql, ado::SqlDialect dialect) {
    const auto tokens = tokensOf(sql, dialect);
    if (!tokens)
        return QString();
    const bool server = dialect == ado::SqlDialect::TSql;
    for (const ado::Token& t : *tokens) {
        const bool oneEngines =
            server ? t.kind == ado::TokenKind::EscapeString ||
                         t.kind == ado::TokenKind::DollarString || t.is("::") ||
                         (t.kind == ado::TokenKind::QuotedName && t.text.startsWith(u'"'))
                   : t.kind == ado::TokenKind::Date || t.kind == ado::TokenKind::DoubleQuoted;
        if (!oneEngines)
            continue;
        if (server)
            return QStringLiteral("%1 is read only on a server: the database file reads it "
                                  "otherwise. Write texts between single quotes ('text') and "
                                  "names between brackets ([name]).")
                .arg(t.text);
        return QStringLiteral("%1 is read only on the database file: a server reads it "
                              "otherwise. Write dates and texts between single quotes "
                              "('2024/03/01', 'text').")
            .arg(t.text);
    }
    return QString();
}

QString SecretColumnRefusal(const QString& sql) {
    for (const ado::SqlDialect dialect : {ado::SqlDialect::Jet, ado::SqlDialect::TSql}) {
        const auto tokens = tokensOf(sql, dialect);
        if (!tokens)
            continue;
        for (const ado::Token& t : *tokens) {
            if (t.kind != ado::TokenKind::Word && t.kind != ado::TokenKind::QuotedName)
                continue;
            for (const ado::SecretColumn& secret : ado::secretColumns())
                if (t.value.compare(QLatin1String(secret.column), Qt::CaseInsensitive) == 0)
                    return QStringLiteral("The statement reads the column %1 of %2, which holds "
                                          "passwords; no list, field or report may read it.")
                        .arg(QLatin1String(secret.column), QLatin1String(secret.table));
        }
    }
    return QString();
}

QString RefusedCallNote(const QString& sql) {
    QString name = firstRefusedCall(sql, ado::SqlDialect::Jet);
    if (name.isEmpty())
        name = firstRefusedCall(sql, ado::SqlDialect::TSql);
    if (name.isEmpty())
        return QString();
    return QStringLiteral(" The function %1 is not one of those a list or report may call: they "
                          "are the ones that give the same results on the database file and on "
                          "a database server (see the program's README).")
        .arg(name);
}

bool IsNewName(const QString& name) {
    return IsIdentifier(name) && !ado::isKeyword(name);
}

QString KeywordRefusal(const QString& what, const QString& name) {
    return QStringLiteral("The %1 name \"%2\" is a word of the SQL language; please choose "
                          "another name.")
        .arg(what, name);
}

bool DefaultLiteral(const QString& typeName, const Variant& value, QString* literal, int scale) {
    const QString type = typeName.toLower();
    const QString text = value.toString();
    if (type == QLatin1String("nvarchar")) {
        QString escaped = text;
        escaped.replace(QLatin1Char('\''), QLatin1String("''"));
        *literal = QLatin1Char('\'') + escaped + QLatin1Char('\'');
        return true;
    }
    if (type == QLatin1String("datetime")) {
        if (!value.isDate())
            return false;
        *literal = SqlValueLiteral(value, sqlDate);
        return true;
    }
    double number = 0;
    const bool isNumber = value.isNumber() ? (number = value.toDouble(), true)
                                           : Variant::parseNumber(text.trimmed(), &number);
    if (type == QLatin1String("bit")) {
        if (isNumber) {
            *literal = number != 0 ? QStringLiteral("1") : QStringLiteral("0");
            return true;
        }
        const QString t = text.trimmed().toLower();
        if (t == QLatin1String("true") || t == QLatin1String("false")) {
            *literal = t == QLatin1String("true") ? QStringLiteral("1") : QStringLiteral("0");
            return true;
        }
        return false;
    }
    if (!isNumber || !std::isfinite(number))
        return false;
    if (type == QLatin1String("decimal")) {
        // The value the column keeps, in the fewest digits that read back as
        // it: rows already there take it as written, which a server rounds
        // to the scale and the file would not.
        if (scale >= 0)
            number = ado::roundToScale(number, scale);
        *literal = QString::number(number, 'g', QLocale::FloatingPointShortest);
        return true;
    }
    if (type == QLatin1String("int") || type == QLatin1String("tinyint")) {
        if (number != std::floor(number))
            return false;
        if (type == QLatin1String("tinyint") && (number < 0 || number > 255))
            return false;
        if (std::fabs(number) > 2147483647.0)
            return false;
        *literal = QString::number(static_cast<qlonglong>(number));
        return true;
    }
    return false;
}

} // namespace SqlGuards
