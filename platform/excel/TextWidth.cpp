/*
 * Estimates how wide a column must be to show a text, without measuring a font. Each character
 * gets a rough width in digits, the longest line counts, and the sum is scaled by font size and
 * weight.
 */
#include "TextWidth.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cmath>

namespace excel {

namespace {

// Widths relative to a digit of the default font.
double lookUpWidth(char32_t c) {
    static const QString narrow = QStringLiteral("iIlj.,;:'|!()[]{} ");
    static const QString slim = QStringLiteral("frstJ");
    static const QString broad = QStringLiteral("mw");
    static const QString widest = QStringLiteral("MW@%");
    // East Asian wide characters take two digits' room. The first comparison lets most Western
    // text skip the ranges.
    if (c >= 0x1100 && (c <= 0x115F || (c >= 0x2E80 && c <= 0xA4CF) ||
                        (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                        (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                        (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD)))
        return 2.0;
    if (c < 0x10000) {
        const QChar q(static_cast<char16_t>(c));
        // The lists come before the upper-case test, so that "I", "J", "M" and "W" get their own
        // widths instead of 1.2.
        if (narrow.contains(q))
            return 0.5;
        if (slim.contains(q))
            return 0.75;
        if (broad.contains(q))
            return 1.45;
        if (widest.contains(q))
            return 1.6;
        if (q.isUpper())
            return 1.2;
    }
    return 1.0;
}

// Column widths are fitted over every cell of long lists: the ASCII widths
// are looked up once.
double charWidth(char32_t c) {
    static const auto ascii = [] {
        std::array<double, 128> widths{};
        for (char32_t a = 0; a < 128; ++a)
            widths[a] = lookUpWidth(a);
        return widths;
    }();
    return c < 128 ? ascii[c] : lookUpWidth(c);
}

} // namespace

double estimateColumnWidth(const QString& text, const CellStyle& style) {
    double longest = 0;
    double w = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // A surrogate pair is joined and counted as one character; a lone half counts as the
        // replacement character.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        } else if (QChar::isSurrogate(c)) {
            c = QChar::ReplacementCharacter;
        }
        if (c == U'\n') {
            longest = std::max(longest, w);
            w = 0;
        } else {
            w += charWidth(c);
        }
    }
    longest = std::max(longest, w);
    // Text without visible width, such as only line breaks, gives 0 and no margin.
    if (longest == 0)
        return 0;
    const double size = style.size > 0 ? style.size : kDefaultFontSize;
    // "Mi" in bold at size 22 gives 1.6 + 0.5 = 2.1, doubled to 4.2, times 1.1 is 4.62, and about
    // 5.62 with the margin.
    longest *= size / kDefaultFontSize;
    if (style.bold)
        longest *= 1.1;
    // The cell's margins take about one character.
    return std::ceil((longest + 1.0) * 100) / 100;
}

} // namespace excel
