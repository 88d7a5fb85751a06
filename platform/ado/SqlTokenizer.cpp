#include "SqlTokenizer.h"

#include "AdoConstants.h"
#include "AdoError.h"

namespace ado {

bool Token::is(const char* word) const {
    return (kind == TokenKind::Word || kind == TokenKind::Symbol) &&
           text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

namespace {

bool isNameStart(QChar c) {
    return c.isLetter() || c == u'_' || c == u'@' || c == u'$';
}
bool isNamePart(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'$';
}

[[noreturn]] void unclosed(const QString& what) {
    raise(errCommandSyntax,
          QStringLiteral("Syntax error: unclosed %1 in the SQL statement.").arg(what));
}

// Reads a quoted run starting at pos (the opening quote); a doubled closing
// quote stands for one. Returns the unescaped content, pos after the close.
QString quoted(const QString& s, qsizetype& pos, QChar close, const QString& what) {
    QString value;
    ++pos;
    for (;;) {
        if (pos >= s.size())
            unclosed(what);
        const QChar c = s[pos];
        if (c == close) {
            if (pos + 1 < s.size() && s[pos + 1] == close) {
                value += close;
                pos += 2;
                continue;
            }
            ++pos;
            return value;
        }
        value += c;
        ++pos;
    }
}

} // namespace

std::vector<Token> tokenize(const QString& s, SqlDialect dialect) {
    std::vector<Token> out;
    qsizetype pos = 0;
    const qsizetype n = s.size();
    while (pos < n) {
        const qsizetype start = pos;
        const QChar c = s[pos];
        Token t{TokenKind::Symbol, {}, {}};
        if (c.isSpace()) {
            while (pos < n && s[pos].isSpace())
                ++pos;
            t.kind = TokenKind::Space;
        } else if (c == u'-' && pos + 1 < n && s[pos + 1] == u'-') {
            while (pos < n && s[pos] != u'\n')
                ++pos;
            t.kind = TokenKind::Space;
        } else if (c == u'/' && pos + 1 < n && s[pos + 1] == u'*') {
            const qsizetype end = s.indexOf(QStringLiteral("*/"), pos + 2);
            if (end < 0)
                unclosed(QStringLiteral("comment"));
            pos = end + 2;
            t.kind = TokenKind::Space;
        } else if (c == u'\'') {
            t.kind = TokenKind::String;
            t.value = quoted(s, pos, u'\'', QStringLiteral("text"));
        } else if ((c == u'N' || c == u'n') && pos + 1 < n && s[pos + 1] == u'\'') {
            ++pos;
            t.kind = TokenKind::String;
            t.value = quoted(s, pos, u'\'', QStringLiteral("text"));
        } else if (c == u'"') {
            t.kind = dialect == SqlDialect::Jet ? TokenKind::DoubleQuoted : TokenKind::QuotedName;
            t.value = quoted(s, pos, u'"', QStringLiteral("quote"));
        } else if (c == u'[') {
            t.kind = TokenKind::QuotedName;
            t.value = quoted(s, pos, u']', QStringLiteral("bracket"));
        } else if (c == u'`') {
            t.kind = TokenKind::QuotedName;
            t.value = quoted(s, pos, u'`', QStringLiteral("name quote"));
        } else if (c == u'#' && dialect == SqlDialect::Jet) {
            const qsizetype end = s.indexOf(u'#', pos + 1);
            if (end < 0)
                unclosed(QStringLiteral("date"));
            t.kind = TokenKind::Date;
            t.value = s.mid(pos + 1, end - pos - 1);
            pos = end + 1;
        } else if (c.isDigit() || (c == u'.' && pos + 1 < n && s[pos + 1].isDigit())) {
            t.kind = TokenKind::Number;
            while (pos < n && (s[pos].isDigit() || s[pos] == u'.'))
                ++pos;
            if (pos < n && (s[pos] == u'e' || s[pos] == u'E')) {
                qsizetype p = pos + 1;
                if (p < n && (s[p] == u'+' || s[p] == u'-'))
                    ++p;
                if (p < n && s[p].isDigit()) {
                    pos = p;
                    while (pos < n && s[pos].isDigit())
                        ++pos;
                }
            }
        } else if (isNameStart(c)) {
            t.kind = TokenKind::Word;
            while (pos < n && isNamePart(s[pos]))
                ++pos;
        } else if (c == u'?') {
            t.kind = TokenKind::Parameter;
            ++pos;
        } else {
            static const char* const kPairs[] = {"<>", "<=", ">=", "!=", "||", "==", "::"};
            t.kind = TokenKind::Symbol;
            qsizetype len = 1;
            for (const char* p : kPairs)
                if (pos + 1 < n && s[pos] == QLatin1Char(p[0]) && s[pos + 1] == QLatin1Char(p[1]))
                    len = 2;
            pos += len;
        }
        t.text = s.mid(start, pos - start);
        if (t.kind == TokenKind::Word)
            t.value = t.text;
        out.push_back(std::move(t));
    }
    return out;
}

} // namespace ado
