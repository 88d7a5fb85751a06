#pragma once

#include <QString>

#include <vector>

namespace ado {

// The source dialects: Jet SQL reads "..." as a text and #...# as a date;
// T-SQL reads "..." as a name.
enum class SqlDialect { Jet, TSql };

enum class TokenKind {
    Space,        // blanks, line breaks and comments
    Word,         // a bare name or keyword
    QuotedName,   // [name], `name`, or "name" in T-SQL
    String,       // 'text' (value unescaped); N'text' too
    DoubleQuoted, // "text" in Jet SQL (value unescaped)
    Number,
    Date,      // #...# (value is what stands between the signs)
    Parameter, // ?
    Symbol,    // operators and punctuation, one token each
};

struct Token {
    TokenKind kind;
    QString text;                    // as written
    QString value;                   // names and texts without their quotes
    bool is(const char* word) const; // a Word or Symbol equal to word, any case
};

// Splits a statement into tokens; an unclosed quote, bracket or date sign
// fails with the statement-syntax error.
std::vector<Token> tokenize(const QString& sql, SqlDialect dialect);

} // namespace ado
