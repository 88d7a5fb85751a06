#include "TextWidth.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace excel {

namespace {

// Widths relative to a digit of the default font.
double charWidth(char32_t c) {
    static const QString narrow = QStringLiteral("iIlj.,;:'|!()[]{} ");
    static const QString slim = QStringLiteral("frstJ");
    static const QString broad = QStringLiteral("mw");
    static const QString widest = QStringLiteral("MW@%");
    if (c >= 0x1100 && (c <= 0x115F || (c >= 0x2E80 && c <= 0xA4CF) ||
                        (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                        (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                        (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD)))
        return 2.0;
    if (c < 0x10000) {
        const QChar q(static_cast<char16_t>(c));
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

} // namespace

double estimateColumnWidth(const QString& text, const CellStyle& style) {
    double longest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        double w = 0;
        for (char32_t c : line.toUcs4())
            w += charWidth(c);
        longest = std::max(longest, w);
    }
    if (longest == 0)
        return 0;
    const double size = style.size > 0 ? style.size : kDefaultFontSize;
    longest *= size / kDefaultFontSize;
    if (style.bold)
        longest *= 1.1;
    // The cell's margins take about one character.
    return std::ceil((longest + 1.0) * 100) / 100;
}

} // namespace excel
