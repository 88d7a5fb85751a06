#include "FontFallbackWarmUp.h"

#include <QFont>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QTimer>

#include <iterator>

namespace {

// Latin with marks, Cyrillic, Greek, Hebrew, Arabic, Chinese, Japanese kana,
// Korean, Devanagari and Thai.
constexpr const char16_t* kSamples[] = {
    u"Übersicht résumé", u"заметки",  u"σημειώσεις", u"הערות", u"ملاحظات",
    u"会议记录",         u"かなカナ", u"회의",       u"बैठक",   u"ประชุม"};

void warmFrom(size_t next, const QFont& font, QObject* context) {
    if (next >= std::size(kSamples))
        return;
    // Painted, not only measured: the glyphs of the fallback font are then
    // made as well.
    QImage canvas(160, 24, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    painter.setFont(font);
    painter.drawText(2, 18, QString::fromUtf16(kSamples[next]));
    painter.end();
    QTimer::singleShot(0, context, [next, font, context] { warmFrom(next + 1, font, context); });
}

} // namespace

void WarmUpFontFallbacks(const QFont& font, QObject* context) {
    warmFrom(0, font, context);
}
