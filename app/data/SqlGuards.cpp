#include "SqlGuards.h"

#include "DataLog.h"
#include "app/foundation/ValueConversions.h"
#include "platform/ado/SqlKeywords.h"
#include "platform/ado/SqlTokenizer.h"
#include "platform/core/AppError.h"
#include "platform/core/SwallowedError.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace SqlGuards {

namespace {

const char* const kMetadataTypes[] = {"nvarchar", "int", "datetime", "bit", "decimal", "tinyint"};

// Words that make a statement change something; a read-only SELECT has none.
const char* const kWritingWords[] = {
    "INTO",     "INSERT",  "UPDATE", "DELETE", "DROP",   "ALTER",   "CREATE",
    "EXEC",     "EXECUTE", "ATTACH", "DETACH", "PRAGMA", "GRANT",   "REVOKE",
    "TRUNCATE", "MERGE",   "COPY",   "CALL",   "VACUUM", "REINDEX", "DO",
};

// Names of the server's functions whose effects outlast the read-only
// transaction a statement runs in (signals to other sessions, session
// locks, server files) or that run SQL given as a text; a name that starts
// with one is refused.
const char* const kServerOnlyPrefixes[] = {
    "PG_",           "LO_",          "DBLINK",        "TS_STAT",         "QUERY_TO_XML",
    "CURSOR_TO_XML", "TABLE_TO_XML", "SCHEMA_TO_XML", "DATABASE_TO_XML",
};

bool isWritingWord(const QString& upper) {
    for (const char* w : kWritingWords)
        if (upper == QLatin1String(w))
            return true;
    return false;
}

bool isServerOnlyFunction(const QString& upper) {
    for (const char* p : kServerOnlyPrefixes)
        if (upper.startsWith(QLatin1String(p)))
            return true;
    return false;
}

// The statement as one engine reads it: a single SELECT (a trailing ";"
// allowed) without a writing word or a refused function outside its texts
// and comments. False when it does not read at all.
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
    for (const ado::Token* t : code) {
        if (t->is(";"))
            return false;
        const QString upper = t->value.toUpper();
        if (t->kind == ado::TokenKind::Word && isWritingWord(upper))
            return false;
        // A quoted name calls a function as well as a bare one.
        if ((t->kind == ado::TokenKind::Word || t->kind == ado::TokenKind::QuotedName) &&
            isServerOnlyFunction(upper))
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
