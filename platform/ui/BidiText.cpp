/*
 * Decides from the text alone whether to wrap it in a pair of invisible Unicode isolate marks; a
 * path is wrapped even when its first strong character reads right to left.
 */
#include "BidiText.h"

namespace ui {

namespace {
constexpr QChar kLeftToRightIsolate(0x2066);
constexpr QChar kPopDirectionalIsolate(0x2069);
// A local or network path, or a web address.
bool isPath(const QString& text) {
    // The size test guards text[2]: "C:/" counts as a drive, "C:" does not.
    const bool drive = text.size() > 2 && text[0].isLetter() && text[1] == QLatin1Char(':') &&
                       (text[2] == QLatin1Char('\\') || text[2] == QLatin1Char('/'));
    return drive || text.startsWith(QLatin1Char('/')) || text.startsWith(QLatin1String("\\\\")) ||
           text.startsWith(QLatin1String("~/")) || text.contains(QLatin1String("://"));
}

} // namespace

QString IsolateLeftToRight(const QString& text) {
    if (text.isEmpty() || (text.isRightToLeft() && !isPath(text)))
        return text;
    return kLeftToRightIsolate + text + kPopDirectionalIsolate;
}

} // namespace ui
