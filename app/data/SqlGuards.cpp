#include "SqlGuards.h"

#include "DataLog.h"
#include "app/foundation/ValueConversions.h"
#include "platform/ado/SqlKeywords.h"
#include "platform/ado/SqlTokenizer.h"
#include "platform/core/AppError.h"
#include "platform/core/SwallowedError.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <iterator>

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
// conversions (and types written with a size), nulls and choices. Any other
// call is refused: the server has too many that act beyond the statement
// (signals, sleeps, locks, settings, files) or run SQL given as a text, and
// new ones come with every version.
const char* const kAllowedFunctions[] = {
    "COUNT",      "SUM",          "AVG",          "MIN",       "MAX",        "TOTAL",
    "STRING_AGG", "GROUP_CONCAT", "ROW_NUMBER",   "RANK",      "DENSE_RANK", "UPPER",
    "LOWER",      "UCASE",        "LCASE",        "LEN",       "LENGTH",     "CHAR_LENGTH",
    "MID",        "SUBSTRING",    "SUBSTR",       "LEFT",      "RIGHT",      "TRIM",
    "LTRIM",      "RTRIM",        "REPLACE",      "CONCAT",    "INSTR",      "POSITION",
    "STRPOS",     "CHR",          "ASCII",        "INITCAP",   "SPLIT_PART", "ABS",
    "ROUND",      "FLOOR",        "CEILING",      "CEIL",      "SIGN",       "MOD",
    "TRUNC",      "POWER",        "SQRT",         "NOW",       "GETDATE",    "DATE",
    "TIME",       "YEAR",         "MONTH",        "DAY",       "HOUR",       "MINUTE",
    "SECOND",     "DATEDIFF",     "DATEADD",      "DATEVALUE", "CDATE",      "DATE_PART",
    "DATE_TRUNC", "EXTRACT",      "AGE",          "MAKE_DATE", "CAST",       "CSTR",
    "CLNG",       "CINT",         "CDBL",         "CSNG",      "VAL",        "TO_CHAR",
    "TO_DATE",    "TO_NUMBER",    "TO_TIMESTAMP", "VARCHAR",   "NVARCHAR",   "CHAR",
    "NCHAR",      "DECIMAL",      "NUMERIC",      "COALESCE",  "NULLIF",     "NZ",
    "ISNULL",     "IFNULL",       "IIF",          "GREATEST",  "LEAST",
};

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
    return !isIn(upper, std::begin(kWordsBeforeParenthesis), std::end(kWordsBeforeParenthesis)) &&
           !isIn(upper, std::begin(kAllowedFunctions), std::end(kAllowedFunctions));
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

// The statement as one engine reads it: a single SELECT (a trailing ";"
// allowed) without a writing word and calling listed functions only,
// outside its texts and comments. False when it does not read at all.
bool readsOnlyIn(const QString& sql, ado::SqlDialect dialect) {
    std::vector<ado::Token> tokens;
    try {
        tokens = ado::tokenize(sql, dialect);
    } catch (const AppError&) {
        noteSwallowed(lcData);
        return false;
    }
    std::vector<const ado::Token*> code;
    for (const ado::Token& t : tokens)
        if (!t.isBlank())
            code.push_back(&t);
    if (!code.empty() && code.back()->is(";"))
        code.pop_back();
    if (code.empty() || !code.front()->is("SELECT"))
        return false;
    for (size_t i = 0; i < code.size(); ++i) {
        const ado::Token* t = code[i];
        if (t->is(";"))
            return false;
        if ((t->kind == ado::TokenKind::Word && isWritingWord(t->value.toUpper())) ||
            namesACatalogue(*t))
            return false;
        if (i + 1 < code.size() && code[i + 1]->is("(") &&
            refusedCall(*t, i > 0 ? code[i - 1] : nullptr))
            return false;
    }
    return true;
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
    return readsOnlyIn(sql, ado::SqlDialect::Jet) && readsOnlyIn(sql, ado::SqlDialect::TSql);
}

bool IsSingleReadOnlySelect(const QString& sql, ado::SqlDialect dialect) {
    return readsOnlyIn(sql, dialect);
}

bool IsNewName(const QString& name) {
    return IsIdentifier(name) && !ado::isKeyword(name);
}

QString KeywordRefusal(const QString& what, const QString& name) {
    return QStringLiteral("The %1 name \"%2\" is a word of the SQL language; please choose "
                          "another name.")
        .arg(what, name);
}

bool DefaultLiteral(const QString& typeName, const Variant& value, QString* literal) {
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
        *literal = QString::number(number, 'g', 17);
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
