/*
 * Normalises bilevel images to one colour table and counts living pages. Both constructors add to
 * the counter and the destructor subtracts; assignment creates no page and leaves it alone.
 */
#include "Page.h"

namespace twain {

namespace {
std::atomic<int> g_live{0};
const QList<QRgb> kBilevelTable = {qRgb(255, 255, 255), qRgb(0, 0, 0)};
} // namespace

Page::Page(QImage image, int dpi) : m_image(std::move(image)), m_dpi(dpi > 0 ? dpi : 72) {
    ++g_live;
    // Other tables are converted: a black pixel stored as index 0 becomes index 1.
    if (m_image.format() == QImage::Format_Mono && m_image.colorTable() != kBilevelTable)
        m_image = toBilevel(m_image);
}

Page::Page(const Page& other) : m_image(other.m_image), m_dpi(other.m_dpi) {
    ++g_live;
}

Page::~Page() {
    --g_live;
}

int Page::liveCount() {
    return g_live.load();
}

QImage toBilevel(const QImage& image) {
    if (image.format() == QImage::Format_Mono && image.colorTable() == kBilevelTable)
        return image;
    // Through grey, so the black and white of any table land on our indexes.
    return image.convertToFormat(QImage::Format_Grayscale8)
        .convertToFormat(QImage::Format_Mono, kBilevelTable, Qt::ThresholdDither);
}

} // namespace twain
