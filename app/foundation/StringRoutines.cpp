/*
 * Plain text helpers that work on copies, so the caller's string is left as it was. Scans move a
 * position forward through the text, and list helpers keep the order of their input.
 */
#include "StringRoutines.h"

QString MakeLikePattern(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c == QLatin1Char('"') || c == QLatin1Char('*'))
            c = QLatin1Char('%');
    return out;
}

QString RemoveNulChars(const QString& text) {
    QString out = text;
    out.remove(QChar(0));
    return out;
}

// "ab", NUL, "cd" gives "ab" here, while RemoveNulChars gives "abcd".
QString CopyUntilNul(const QString& text) {
    const qsizetype i = text.indexOf(QChar(0));
    return i < 0 ? text : text.left(i);
}

QString TruncateAtNul(const QString& text) {
    return CopyUntilNul(text);
}

Variant ReplaceAllText(const QString& text, const QString& find, const QString& replacement) {
    // An empty search text matches at every position, so the loop below would never end.
    if (find.isEmpty())
        return Variant(text);
    QString out = text;
    qsizetype pos = 0;
    while ((pos = out.indexOf(find, pos)) >= 0) {
        out.replace(pos, find.size(), replacement);
        // Stepping past the inserted text lets a replacement contain the search text: "a" to "aa"
        // turns "aba" into "aabaa" and stops.
        pos += replacement.size();
    }
    return Variant(out);
}

// With "[" and "]", "a[b]c" gives "a", "b", "c". A pair at the very start yields an empty first
// part, but one at the very end adds no empty last part.
QStringList SplitByDelimiterPair(const QString& text, QChar open, QChar close) {
    QStringList parts;
    qsizetype start = 0; // first character after the previous pair
    qsizetype openAt = text.indexOf(open);
    if (openAt < 0)
        return {text};
    while (openAt >= 0) {
        const qsizetype closeAt = text.indexOf(close, openAt + 1);
        // An opening mark without its closing one is ordinary text: "a[b]c[d" ends with the part
        // "c[d".
        if (closeAt < 0) {
            parts << text.mid(start);
            return parts;
        }
        parts << text.mid(start, openAt - start);
        parts << text.mid(openAt + 1, closeAt - openAt - 1);
        start = closeAt + 1;
        openAt = text.indexOf(open, start);
    }
    if (start < text.size())
        parts << text.mid(start);
    return parts;
}

// The comparison is case-sensitive. An empty text is contained in every string, so it filters out
// all items.
QStringList FilterCollectionByText(const QStringList& items, const QString& text) {
    QStringList out;
    for (const QString& item : items)
        if (!item.contains(text))
            out << item;
    return out;
}

QString JoinCollection(const QStringList& items) {
    return items.join(QString());
}
