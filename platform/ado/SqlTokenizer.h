#pragma once

#include "ConnectionParams.h"

#include <QString>

#include <vector>

namespace ado {

// The source dialects. Jet SQL, as the file engine reads it, takes "..." as
// a text and #...# as a date, and a block comment ends at its first "*/".
// T-SQL, as the server reads it, takes "..." as a name, E'...' as a text
// with backslash escapes, $tag$...$tag$ as a text, U&'...' and U&"..." as a
// text and a name with Unicode escapes, and block comments nest. Sqlite is
// how the file engine reads its own SQL, which the rewrite makes of Jet SQL:
// "..." is a name and # no date sign; otherwise as Jet SQL.
enum class SqlDialect { Jet, TSql, Sqlite };

// The dialect in which statements reach an engine.
SqlDialect dialectOf(EngineKind engine);
// The dialect in which an engine reads the statements it receives.
SqlDialect receivingDialectOf(EngineKind engine);

enum class TokenKind {
    Space,        // blanks and line breaks
    Comment,      // -- to the end of the line, /* ... */
    Word,         // a bare name or keyword
    QuotedName,   // [name], `name`, or "name" and U&"name" in T-SQL (value decoded)
    String,       // 'text' (value unescaped); N'text' too
    EscapeString, // E'text' in T-SQL (value with its backslash escapes read)
    DollarString, // $tag$text$tag$ in T-SQL (value as written)
    DoubleQuoted, // "text" in Jet SQL (value unescaped)
    Number,
    Date,          // #...# (value is what stands between the signs)
    Parameter,     // ?
    Symbol,        // operators and punctuation, one token each
    UnicodeString, // U&'text' in T-SQL, with its UESCAPE clause (value decoded)
};

struct Token {
    TokenKind kind;
    QString text;                    // as written
    QString value;                   // names and texts without their quotes
    qsizetype pos = 0;               // where text starts in the statement
    bool is(const char* word) const; // a Word or Symbol equal to word, any case
    bool isBlank() const { return kind == TokenKind::Space || kind == TokenKind::Comment; }
    // Any of the text forms, whose value is a text.
    bool isText() const;
};

// Splits a statement into tokens that cover it without gap; an unclosed
// quote, bracket, comment or date sign, an invalid escape and a character
// with code 0 fail with the statement-syntax error.
std::vector<Token> tokenize(const QString& sql, SqlDialect dialect);

} // namespace ado
