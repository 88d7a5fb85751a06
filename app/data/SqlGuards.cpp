#include "SqlGuards.h"

#include "app/foundation/ValueConversions.h"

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

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Splits the text into the words outside quoted text and comments, and counts
// the semicolons there. False for an unterminated quote or comment.
bool scan(const QString& sql, QStringList* words, int* semicolons, bool* textAfterSemicolon) {
    *semicolons = 0;
    *textAfterSemicolon = false;
    const int n = static_cast<int>(sql.size());
    int i = 0;
    auto skipTo = [&](QChar close) {
        for (++i; i < n; ++i) {
            if (sql[i] == close) {
                if (close != QLatin1Char(']') && i + 1 < n && sql[i + 1] == close) {
                    ++i; // doubled quote inside the quoted text
                    continue;
                }
                ++i;
                return true;
            }
        }
        return false;
    };
    while (i < n) {
        const QChar c = sql[i];
        if (*semicolons > 0 && !c.isSpace())
            *textAfterSemicolon = true;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            if (!skipTo(c))
                return false;
        } else if (c == QLatin1Char('[')) {
            if (!skipTo(QLatin1Char(']')))
                return false;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int end = static_cast<int>(sql.indexOf(QLatin1String("*/"), i + 2));
            if (end < 0)
                return false;
            i = end + 2;
        } else if (c == QLatin1Char(';')) {
            ++*semicolons;
            ++i;
        } else if (isWordChar(c)) {
            const int start = i;
            while (i < n && isWordChar(sql[i]))
                ++i;
            words->append(sql.mid(start, i - start).toUpper());
        } else {
            ++i;
        }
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
    QStringList words;
    int semicolons = 0;
    bool textAfterSemicolon = false;
    if (!scan(sql, &words, &semicolons, &textAfterSemicolon))
        return false;
    if (words.isEmpty() || words.first() != QLatin1String("SELECT"))
        return false;
    // One trailing semicolon ends the statement; anything after it is a second one.
    if (semicolons > 1 || textAfterSemicolon)
        return false;
    for (const QString& w : words)
        for (const char* bad : kWritingWords)
            if (w == QLatin1String(bad))
                return false;
    return true;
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
