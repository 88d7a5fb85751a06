/*
 * Cuts one SQL statement into tokens by the quoting and comment rules of its dialect. A single
 * loop looks at the current character and the one after it, settles the token's form and advances
 * the position past it, often through a helper that takes the position by reference. Decoded
 * content goes into value, while text is cut from the source afterwards, prefix and quotes
 * included, so the texts joined in order give the statement back. The order of the tests matters:
 * N', E', U& and $tag$ begin with characters that would otherwise start a plain word. Malformed
 * input raises an error instead of returning a partial list.
 */
#include "SqlTokenizer.h"

#include "AdoConstants.h"
#include "AdoError.h"

#include <QStringDecoder>

namespace ado {

SqlDialect dialectOf(EngineKind engine) {
    return engine == EngineKind::Server ? SqlDialect::TSql : SqlDialect::Jet;
}

// Differs from dialectOf for the file engine alone: what it receives has already been rewritten,
// and reading that as Jet SQL would take its "name" for a text.
SqlDialect receivingDialectOf(EngineKind engine) {
    return engine == EngineKind::Server ? SqlDialect::TSql : SqlDialect::Sqlite;
}

// A quoted name never matches, so [Order] is not mistaken for the keyword ORDER.
bool Token::is(const char* word) const {
    return (kind == TokenKind::Word || kind == TokenKind::Symbol) &&
           text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool Token::isText() const {
    return kind == TokenKind::String || kind == TokenKind::EscapeString ||
           kind == TokenKind::DollarString || kind == TokenKind::DoubleQuoted ||
           kind == TokenKind::UnicodeString;
}

namespace {

bool isNameStart(QChar c) {
    return c.isLetter() || c == u'_' || c == u'@' || c == u'$';
}
// Digits may continue a name but not start one. A point is no part of it, so a.b comes out as a
// word, a symbol and a word.
bool isNamePart(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'$';
}

[[noreturn]] void unclosed(const QString& what) {
    raise(errCommandSyntax,
          QStringLiteral("Syntax error: unclosed %1 in the SQL statement.").arg(what));
}

[[noreturn]] void badEscape() {
    raise(errCommandSyntax, QStringLiteral("Syntax error: invalid escape in a text of the SQL "
                                           "statement."));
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
            // The character after a closing quote decides whether it closes: [a]]b] gives a]b, and
            // the single ] at the end stops the reading.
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

// Takes ASCII digits only, unlike QChar::isDigit, which accepts those of other scripts too. The -1
// lets callers test and convert in one call.
int hexDigit(QChar c) {
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

// Reads up to max digits of a base (8 or 16) at pos; -1 when there is none.
int number(const QString& s, qsizetype& pos, int base, int max) {
    int value = 0, digits = 0;
    // Stops quietly at the first character that is no digit of the base. A caller that needs an
    // exact width has to compare pos before and after.
    while (digits < max && pos < s.size()) {
        const int d = hexDigit(s[pos]);
        if (d < 0 || d >= base)
            break;
        value = value * base + d;
        ++pos;
        ++digits;
    }
    return digits == 0 ? -1 : value;
}

// E'...' starting at pos (the E): a backslash takes the next character
// literally or starts an escape, a doubled quote stands for one. Escapes
// that give bytes are read as UTF-8, as the server does.
QString escapeString(const QString& s, qsizetype& pos) {
    // Collected as bytes, not characters, because several escapes may make up one character:
    // \xC3\xA9 is two bytes that only together read as é.
    QByteArray bytes;
    pos += 2;
    for (;;) {
        if (pos >= s.size())
            unclosed(QStringLiteral("text"));
        const QChar c = s[pos];
        if (c == u'\'') {
            if (pos + 1 < s.size() && s[pos + 1] == u'\'') {
                bytes += '\'';
                pos += 2;
                continue;
            }
            ++pos;
            break;
        }
        if (c != u'\\') {
            // Both halves of a surrogate pair are converted together; one half alone has no valid
            // UTF-8 form.
            const qsizetype len = c.isHighSurrogate() && pos + 1 < s.size() ? 2 : 1;
            bytes += QStringView(s).mid(pos, len).toUtf8();
            pos += len;
            continue;
        }
        if (pos + 1 >= s.size())
            unclosed(QStringLiteral("text"));
        const QChar e = s[pos + 1];
        // From here pos stands after the escape letter e, and the branches below count from there.
        pos += 2;
        static const std::pair<char16_t, char> kSimple[] = {
            {u'b', '\b'}, {u'f', '\f'}, {u'n', '\n'}, {u'r', '\r'}, {u't', '\t'}};
        bool simple = false;
        for (const auto& [letter, byte] : kSimple)
            if (e == letter) {
                bytes += byte;
                simple = true;
            }
        if (simple)
            continue;
        if (e >= u'0' && e <= u'7') {
            // Steps back so that the digit already taken as e is read again with the others: \101
            // gives octal 101, which is 65 or "A". The mask keeps one byte, so \777 (511) becomes
            // 255.
            --pos;
            bytes += char(number(s, pos, 8, 3) & 0xff);
        } else if (e == u'x' && pos < s.size() && hexDigit(s[pos]) >= 0) {
            bytes += char(number(s, pos, 16, 2));
        } else if (e == u'u' || e == u'U') {
            const int width = e == u'u' ? 4 : 8;
            const qsizetype start = pos;
            const int code = number(s, pos, 16, width);
            const char32_t point = char32_t(code);
            // The width test also covers the -1 for no digits at all. Surrogate codes are refused,
            // so a character above FFFF has to be written with \U and eight digits.
            if (pos - start != width || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
                badEscape();
            bytes += QString::fromUcs4(&point, 1).toUtf8();
        } else {
            // Any other character stands for itself, which is how \' puts a quote into the text
            // without closing it. It lies at pos - 1, and pos moves on only for the second half of
            // a pair.
            const qsizetype len = e.isHighSurrogate() && pos < s.size() ? 2 : 1;
            bytes += QStringView(s).mid(pos - 1, len).toUtf8();
            pos += len - 1;
        }
    }
    // Stateless, so a sequence cut short at the end of the text counts as an error instead of
    // being held back for more input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString value = utf8(bytes);
    if (utf8.hasError() || value.contains(QChar(0)))
        badEscape();
    return value;
}

// A digit cannot come first, so $1$ opens no text.
bool isDollarTagChar(QChar c, bool first) {
    return c == u'_' || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
           c.unicode() >= 0x80 || (!first && c >= u'0' && c <= u'9');
}

// The length of the tag "$name$" or "$$" that starts at pos; 0 when none does.
qsizetype dollarTag(const QString& s, qsizetype pos) {
    qsizetype k = pos + 1;
    while (k < s.size() && isDollarTagChar(s[k], k == pos + 1))
        ++k;
    // Both signs count towards the length: "$$" gives 2 and "$fn$" gives 4.
    return k < s.size() && s[k] == u'$' ? k + 1 - pos : 0;
}

// Where a block comment that opens at pos ends (after its close); on the
// server comments nest.
qsizetype blockCommentEnd(const QString& s, qsizetype pos, SqlDialect dialect) {
    int depth = 0;
    qsizetype k = pos;
    while (k + 1 < s.size()) {
        if (s[k] == u'/' && s[k + 1] == u'*') {
            if (dialect == SqlDialect::TSql || depth == 0)
                ++depth;
            k += 2;
        } else if (s[k] == u'*' && s[k + 1] == u'/') {
            k += 2;
            if (--depth == 0)
                return k;
        } else {
            ++k;
        }
    }
    unclosed(QStringLiteral("comment"));
}

// The line end itself stays outside the comment and becomes part of the following blank token.
bool endsLineComment(QChar c, SqlDialect dialect) {
    return c == u'\n' || (dialect == SqlDialect::TSql && c == u'\r');
}

// Where the blanks and comments that start at pos end.
qsizetype skipBlanks(const QString& s, qsizetype pos, SqlDialect dialect) {
    while (pos < s.size()) {
        if (s[pos].isSpace()) {
            ++pos;
        } else if (s[pos] == u'-' && pos + 1 < s.size() && s[pos + 1] == u'-') {
            while (pos < s.size() && !endsLineComment(s[pos], dialect))
                ++pos;
        } else if (s[pos] == u'/' && pos + 1 < s.size() && s[pos + 1] == u'*') {
            pos = blockCommentEnd(s, pos, dialect);
        } else {
            break;
        }
    }
    return pos;
}

[[noreturn]] void badUnicodeEscape() {
    raise(errCommandSyntax, QStringLiteral("Syntax error: invalid Unicode escape in the SQL "
                                           "statement."));
}

// The escape character a UESCAPE clause at pos names (pos after the clause),
// or the backslash, pos unchanged, when none follows. The server takes any
// character but a hex digit, +, a quote or a blank.
QChar unicodeEscapeClause(const QString& s, qsizetype& pos) {
    const qsizetype at = skipBlanks(s, pos, SqlDialect::TSql);
    // A longer word such as UESCAPED is not the clause. Because pos is left alone here, the blanks
    // and comments just looked past still become tokens of their own.
    if (s.mid(at, 7).compare(QLatin1String("UESCAPE"), Qt::CaseInsensitive) != 0 ||
        (at + 7 < s.size() && isNamePart(s[at + 7])))
        return u'\\';
    qsizetype k = skipBlanks(s, at + 7, SqlDialect::TSql);
    if (k >= s.size() || s[k] != u'\'')
        badUnicodeEscape();
    const QString escape = quoted(s, k, u'\'', QStringLiteral("text"));
    if (escape.size() != 1 || hexDigit(escape[0]) >= 0 || escape[0] == u'+' || escape[0] == u'\'' ||
        escape[0] == u'"' || escape[0].isSpace())
        badUnicodeEscape();
    // Moving pos only now makes the whole clause part of the text or name token.
    pos = k;
    return escape[0];
}

// The text of U&'...' or U&"..." with its escapes read as the server reads
// them: escape+XXXX, escape++XXXXXX, a doubled escape for itself, and a
// surrogate pair written as two escapes.
QString unicodeUnescaped(const QString& raw, QChar escape) {
    QString out;
    // The first half of a surrogate pair waiting for its second, or 0. While it waits, anything
    // but an escape for a second half is an error.
    char32_t high = 0;
    for (qsizetype i = 0; i < raw.size();) {
        if (raw[i] != escape) {
            if (high)
                badUnicodeEscape();
            out += raw[i++];
            continue;
        }
        if (i + 1 < raw.size() && raw[i + 1] == escape) {
            if (high)
                badUnicodeEscape();
            out += escape;
            i += 2;
            continue;
        }
        qsizetype k = i + 1;
        const bool wide = k < raw.size() && raw[k] == u'+';
        const int width = wide ? 6 : 4;
        if (wide)
            ++k;
        const qsizetype start = k;
        // Reads no more than width digits, so with a backslash as the escape \00411 is "A"
        // followed by a literal 1.
        const int code = number(raw, k, 16, width);
        if (k - start != width)
            badUnicodeEscape();
        i = k;
        const char32_t point = char32_t(code);
        if (point >= 0xD800 && point <= 0xDBFF) {
            if (high)
                badUnicodeEscape();
            high = point;
            continue;
        }
        if (point >= 0xDC00 && point <= 0xDFFF) {
            if (!high)
                badUnicodeEscape();
            // For D83D and DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            const char32_t pair = 0x10000 + ((high - 0xD800) << 10) + (point - 0xDC00);
            high = 0;
            out += QString::fromUcs4(&pair, 1);
            continue;
        }
        // Six digits can name a code beyond the last Unicode one, and code 0 is refused here as
        // tokenize refuses it in the statement.
        if (high || point == 0 || point > 0x10FFFF)
            badUnicodeEscape();
        out += QString::fromUcs4(&point, 1);
    }
    // The text ended while a first half was still waiting.
    if (high)
        badUnicodeEscape();
    return out;
}

} // namespace

std::vector<Token> tokenize(const QString& s, SqlDialect dialect) {
    // Checked before anything else, so the null character that next holds at the end of the
    // statement cannot be confused with a real one.
    if (s.contains(QChar(0)))
        raise(errCommandSyntax,
              QStringLiteral("Syntax error: a character with code 0 in the SQL statement."));
    std::vector<Token> out;
    qsizetype pos = 0;
    const qsizetype n = s.size();
    const bool server = dialect == SqlDialect::TSql;
    while (pos < n) {
        const qsizetype start = pos;
        const QChar c = s[pos];
        const QChar next = pos + 1 < n ? s[pos + 1] : QChar();
        Token t{TokenKind::Symbol, {}, {}};
        if (c.isSpace()) {
            while (pos < n && s[pos].isSpace())
                ++pos;
            t.kind = TokenKind::Space;
        } else if (c == u'-' && next == u'-') {
            while (pos < n && !endsLineComment(s[pos], dialect))
                ++pos;
            t.kind = TokenKind::Comment;
        } else if (c == u'/' && next == u'*') {
            pos = blockCommentEnd(s, pos, dialect);
            t.kind = TokenKind::Comment;
        } else if (c == u'\'') {
            t.kind = TokenKind::String;
            t.value = quoted(s, pos, u'\'', QStringLiteral("text"));
        } else if ((c == u'N' || c == u'n') && next == u'\'') {
            // Passes the N, since quoted expects to start on the quote; the token's text still
            // begins at start and keeps the letter.
            ++pos;
            t.kind = TokenKind::String;
            t.value = quoted(s, pos, u'\'', QStringLiteral("text"));
        } else if (server && (c == u'E' || c == u'e') && next == u'\'') {
            t.kind = TokenKind::EscapeString;
            t.value = escapeString(s, pos);
        } else if (server && (c == u'U' || c == u'u') && next == u'&' && pos + 2 < n &&
                   (s[pos + 2] == u'\'' || s[pos + 2] == u'"')) {
            // The server decodes the escapes before it reads the name or text.
            const bool name = s[pos + 2] == u'"';
            pos += 2;
            const QString raw = quoted(s, pos, name ? u'"' : u'\'',
                                       name ? QStringLiteral("quote") : QStringLiteral("text"));
            t.kind = name ? TokenKind::QuotedName : TokenKind::UnicodeString;
            // The text has to be read before it can be decoded, because the clause naming its
            // escape character comes after it.
            t.value = unicodeUnescaped(raw, unicodeEscapeClause(s, pos));
            if (name && t.value.isEmpty())
                badUnicodeEscape();
        } else if (server && c == u'$' && dollarTag(s, pos) > 0) {
            const qsizetype tagLength = dollarTag(s, pos);
            const QString tag = s.mid(pos, tagLength);
            // Only the identical tag closes, letter case included, so $a$ x $b$ y $a$ is one text
            // holding $b$. Nothing inside is unescaped.
            const qsizetype end = s.indexOf(tag, pos + tagLength);
            if (end < 0)
                unclosed(QStringLiteral("text"));
            t.kind = TokenKind::DollarString;
            t.value = s.mid(pos + tagLength, end - pos - tagLength);
            pos = end + tagLength;
        } else if (c == u'"') {
            // The same characters are a text in Jet SQL and a name in the other two dialects.
            t.kind = dialect == SqlDialect::Jet ? TokenKind::DoubleQuoted : TokenKind::QuotedName;
            t.value = quoted(s, pos, u'"', QStringLiteral("quote"));
        } else if (c == u'[') {
            t.kind = TokenKind::QuotedName;
            t.value = quoted(s, pos, u']', QStringLiteral("bracket"));
        } else if (c == u'`') {
            t.kind = TokenKind::QuotedName;
            t.value = quoted(s, pos, u'`', QStringLiteral("name quote"));
        } else if (c == u'#' && dialect == SqlDialect::Jet) {
            // The next sign ends the date; there is no doubling as with quotes.
            const qsizetype end = s.indexOf(u'#', pos + 1);
            if (end < 0)
                unclosed(QStringLiteral("date"));
            t.kind = TokenKind::Date;
            t.value = s.mid(pos + 1, end - pos - 1);
            pos = end + 1;
        } else if (c.isDigit() || (c == u'.' && next.isDigit())) {
            t.kind = TokenKind::Number;
            while (pos < n && (s[pos].isDigit() || s[pos] == u'.'))
                ++pos;
            if (pos < n && (s[pos] == u'e' || s[pos] == u'E')) {
                qsizetype p = pos + 1;
                if (p < n && (s[p] == u'+' || s[p] == u'-'))
                    ++p;
                // The exponent is taken only when a digit follows it: 1e+5 is one number, while
                // 2else gives the number 2 and the word else.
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
            // Two-character operators have to stay whole for Token::is to match them. Any other
            // character becomes a symbol by itself, so the loop advances on every round.
            static const char* const kPairs[] = {"<>", "<=", ">=", "!=", "||", "==", "::"};
            t.kind = TokenKind::Symbol;
            qsizetype len = 1;
            for (const char* p : kPairs)
                if (pos + 1 < n && s[pos] == QLatin1Char(p[0]) && s[pos + 1] == QLatin1Char(p[1]))
                    len = 2;
            pos += len;
        }
        t.text = s.mid(start, pos - start);
        t.pos = start;
        // Gives bare words a value as quoted names have one, so a caller can read a name from
        // value however it was written.
        if (t.kind == TokenKind::Word)
            t.value = t.text;
        out.push_back(std::move(t));
    }
    return out;
}

} // namespace ado
