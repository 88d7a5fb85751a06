/*
 * Checks text for characters that are unseen or break a line, and shortens file names to a number
 * of UTF-8 bytes. The checks walk whole code points, so a character stored as a surrogate pair is
 * judged as one. Fitting a name splits off a short extension, cuts only the stem and joins the
 * parts again.
 */
#include "FileNames.h"

#include <QByteArray>
#include <QChar>

namespace filenames {

namespace {

// An extension longer than this is taken as part of the name.
constexpr qsizetype kMaxSuffixBytes = 16;

// Cuts UTF-8 text to at most max bytes at the start of a character.
QByteArray cutUtf8(const QByteArray& text, qsizetype max) {
    if (text.size() <= max)
        return text;
    // join() can ask for a negative size when the number and extension fill the limit; nothing of
    // the stem is kept then.
    qsizetype end = max < 0 ? 0 : max;
    // Bytes of the form 10xxxxxx continue a character. Cutting "é" (C3 A9) to one byte would land
    // on A9, so the cut moves back to 0.
    while (end > 0 && (uchar(text.at(end)) & 0xC0) == 0x80)
        --end;
    return text.left(end);
}

struct Parts {
    QByteArray stem;
    QByteArray suffix;
};

Parts split(const QString& name) {
    const QByteArray bytes = name.toUtf8();
    const qsizetype dot = bytes.lastIndexOf('.');
    // A leading dot starts no extension, so ".profile" is all stem; "a.tar.gz" splits into "a.tar"
    // and ".gz".
    if (dot > 0 && bytes.size() - dot <= kMaxSuffixBytes)
        return {bytes.left(dot), bytes.mid(dot)};
    return {bytes, {}};
}

QString join(const Parts& parts, const QByteArray& middle, qsizetype maxBytes) {
    // With a limit of 20, " (2)" and ".pdf" leave 12 bytes for the stem.
    const qsizetype room = maxBytes - middle.size() - parts.suffix.size();
    return QString::fromUtf8(cutUtf8(parts.stem, room) + middle + parts.suffix);
}

} // namespace

bool IsFormatCharacter(char32_t codePoint) {
    return QChar::category(codePoint) == QChar::Other_Format;
}

namespace {

// Calls f with each code point of the text and the number of UTF-16 units it
// takes; stops when f returns false.
template <class F> void eachCodePoint(const QString& text, F f) {
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            if (!f(QChar::surrogateToUcs4(c, text.at(i + 1)), i, 2))
                return;
            i += 2;
        } else {
            // A surrogate without its partner is passed on alone, as its own value.
            if (!f(char32_t(c.unicode()), i, 1))
                return;
            ++i;
        }
    }
}

} // namespace

char32_t FirstFormatCharacter(const QString& text) {
    // 0 can stand for none because NUL is no format character; it is a control character, so
    // FirstControlCharacter returns an optional instead.
    char32_t found = 0;
    eachCodePoint(text, [&](char32_t c, qsizetype, qsizetype) {
        if (IsFormatCharacter(c))
            found = c;
        return found == 0;
    });
    return found;
}

bool IsControlCharacter(char32_t codePoint) {
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
}

std::optional<char32_t> FirstControlCharacter(const QString& text) {
    std::optional<char32_t> found;
    eachCodePoint(text, [&](char32_t c, qsizetype, qsizetype) {
        if (IsControlCharacter(c))
            found = c;
        return !found;
    });
    return found;
}

QString CodePointName(char32_t codePoint) {
    // Pads to at least four digits: a TAB gives U+0009, while 0xE0001 keeps its five.
    return QStringLiteral("U+") +
           QString::number(uint(codePoint), 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

QString DropFormatCharacters(const QString& text) {
    if (!FirstFormatCharacter(text))
        return text;
    QString kept;
    kept.reserve(text.size());
    eachCodePoint(text, [&](char32_t c, qsizetype at, qsizetype units) {
        // Copies the original units by position, so surrogate pairs stay intact.
        if (!IsFormatCharacter(c))
            kept += text.mid(at, units);
        return true;
    });
    return kept;
}

QString FitFileName(const QString& name, qsizetype maxBytes) {
    if (name.toUtf8().size() <= maxBytes)
        return name;
    return join(split(name), {}, maxBytes);
}

// The stem gives way to the number: "report.pdf" with 2 becomes "report (2).pdf".
QString NumberedFileName(const QString& name, int n, qsizetype maxBytes) {
    return join(split(name), QStringLiteral(" (%1)").arg(n).toUtf8(), maxBytes);
}

} // namespace filenames
