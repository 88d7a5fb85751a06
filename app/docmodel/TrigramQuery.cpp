#include "TrigramQuery.h"

#include "platform/ado/TextIndex.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace {

// Case-folded letters that the program's LIKE equates with a letter the
// trigram index keeps apart (folds added to Unicode after the index's
// tables). A stretch is cut at them, so the index never misses a row the
// LIKE finds.
constexpr std::array<std::pair<char32_t, char32_t>, 56> kUnevenFolds{{
    {0x025C, 0x025C},   {0x0261, 0x0261},   {0x026A, 0x026A},   {0x026C, 0x026C},
    {0x0282, 0x0282},   {0x0287, 0x0287},   {0x029D, 0x029E},   {0x03F3, 0x03F3},
    {0x0432, 0x0432},   {0x0434, 0x0434},   {0x043E, 0x043E},   {0x0441, 0x0442},
    {0x044A, 0x044A},   {0x0463, 0x0463},   {0x0529, 0x0529},   {0x052B, 0x052B},
    {0x052D, 0x052D},   {0x052F, 0x052F},   {0x10D0, 0x10FA},   {0x10FD, 0x10FF},
    {0x13A0, 0x13F5},   {0x1D8E, 0x1D8E},   {0x2C5F, 0x2C5F},   {0xA64B, 0xA64B},
    {0xA699, 0xA699},   {0xA69B, 0xA69B},   {0xA794, 0xA794},   {0xA797, 0xA797},
    {0xA799, 0xA799},   {0xA79B, 0xA79B},   {0xA79D, 0xA79D},   {0xA79F, 0xA79F},
    {0xA7B5, 0xA7B5},   {0xA7B7, 0xA7B7},   {0xA7B9, 0xA7B9},   {0xA7BB, 0xA7BB},
    {0xA7BD, 0xA7BD},   {0xA7BF, 0xA7BF},   {0xA7C1, 0xA7C1},   {0xA7C3, 0xA7C3},
    {0xA7C8, 0xA7C8},   {0xA7CA, 0xA7CA},   {0xA7D1, 0xA7D1},   {0xA7D7, 0xA7D7},
    {0xA7D9, 0xA7D9},   {0xA7F6, 0xA7F6},   {0xAB53, 0xAB53},   {0x104D8, 0x104FB},
    {0x10597, 0x105A1}, {0x105A3, 0x105B1}, {0x105B3, 0x105B9}, {0x105BB, 0x105BC},
    {0x10CC0, 0x10CF2}, {0x118C0, 0x118DF}, {0x16E60, 0x16E7F}, {0x1E922, 0x1E943},
}};

bool foldsUnevenly(char32_t c) {
    const char32_t folded = QChar::toCaseFolded(c);
    return std::any_of(kUnevenFolds.begin(), kUnevenFolds.end(),
                       [folded](const auto& r) { return folded >= r.first && folded <= r.second; });
}

bool isWildcard(char32_t c) {
    return c == U'*' || c == U'"';
}

constexpr qsizetype kTrigram = 3;

// The literal stretches of the typed text, cut also where cut(c) holds.
template <typename Cut> QList<QString> stretches(const QString& typed, Cut cut) {
    QList<QString> out;
    QString current;
    qsizetype length = 0; // in characters, as the index counts them
    const auto close = [&] {
        if (length >= kTrigram)
            out << current;
        current.clear();
        length = 0;
    };
    for (const char32_t c : typed.toUcs4()) {
        if (isWildcard(c) || cut(c)) {
            close();
            continue;
        }
        current += QString::fromUcs4(&c, 1);
        ++length;
    }
    close();
    return out;
}

// The trigrams of a LIKE pattern over the columns' own texts, where the
// index knows only ASCII letters and digits as a word's: a word gets two
// blanks before it when another character (no wildcard) precedes it, one
// blank after it when another follows; so padded, three characters make a
// trigram ("e 1" looks up "  1").
bool hasPaddedAsciiTrigram(const QString& typed) {
    qsizetype word = 0;
    qsizetype before = 0;
    for (const char32_t c : typed.toUcs4()) {
        if (c < 0x80 && QChar::isLetterOrNumber(c)) {
            ++word;
            continue;
        }
        const bool literal = !isWildcard(c);
        if (word > 0 && word + before + (literal ? 1 : 0) >= kTrigram)
            return true;
        word = 0;
        before = literal ? 2 : 0;
    }
    return word > 0 && word + before >= kTrigram;
}

} // namespace

QString TrigramMatch(const QString& typed, const QStringList& columns) {
    const QList<QString> phrases = stretches(typed, foldsUnevenly);
    if (phrases.isEmpty())
        return QString();
    // A stretch holds no '"': the quote is a wildcard of the typed text.
    QStringList quoted;
    for (const QString& p : phrases)
        quoted << u'"' + p + u'"';
    return u'{' + columns.join(u' ') + QStringLiteral("} : (") + quoted.join(u' ') + u')';
}

bool HasTrigramStretch(const QString& typed, ado::TextIndexKind kind) {
    if (kind != ado::TextIndexKind::Folded)
        return hasPaddedAsciiTrigram(typed);
    const std::string_view folded(ado::kTextFoldPunctuation);
    // Any other character splits words there.
    return !stretches(typed, [folded](char32_t c) {
                if (c >= 0x80)
                    return !QChar::isLetter(c) && !QChar::isDigit(c);
                return !QChar::isLetterOrNumber(c) &&
                       (c == 0 || folded.find(char(c)) == std::string_view::npos);
            }).isEmpty();
}
