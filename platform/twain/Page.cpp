#include "Page.h"

namespace twain {

namespace {
const QList<QRgb> kBilevelTable = {qRgb(255, 255, 255), qRgb(0, 0, 0)};
}

Page::Page(QImage image, int dpi) : m_image(std::move(image)), m_dpi(dpi > 0 ? dpi : 72) {
    if (m_image.format() == QImage::Format_Mono && m_image.colorTable() != kBilevelTable)
        m_image = toBilevel(m_image);
}

QImage toBilevel(const QImage& image) {
    if (image.format() == QImage::Format_Mono && image.colorTable() == kBilevelTable)
        return image;
    // Through grey, so the black and white of any table land on our indexes.
    return image.convertToFormat(QImage::Format_Grayscale8)
        .convertToFormat(QImage::Format_Mono, kBilevelTable, Qt::ThresholdDither);
}

} // namespace twain
