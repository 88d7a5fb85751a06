#include "StdPicture.h"

#include <cmath>

namespace {

// The surface draws at 96 pixels per inch: 15 twips per pixel.
constexpr double kTwipsPerPixel = 15.0;

QSize himetricOf(QSize pixels) {
    return {StdPicture::PixelsToHimetric(pixels.width()),
            StdPicture::PixelsToHimetric(pixels.height())};
}

} // namespace

int32_t StdPicture::PixelsToHimetric(int pixels) {
    return static_cast<int32_t>(std::lround(pixels * kTwipsPerPixel * 2540.0 / 1440.0));
}

int StdPicture::HimetricToPixels(int32_t himetric) {
    return static_cast<int>(std::lround(himetric * 1440.0 / 2540.0 / kTwipsPerPixel));
}

StdPicture StdPicture::pixels(Type type, const QImage& image, QImage::Format format) {
    StdPicture p;
    if (image.isNull())
        return p;
    p.m_type = type;
    p.m_image = image.convertToFormat(format);
    p.m_himetric = himetricOf(image.size());
    return p;
}

StdPicture StdPicture::Bitmap(const QImage& image) {
    return pixels(PICTYPE_BITMAP, image, QImage::Format_RGB32);
}

StdPicture StdPicture::Icon(const QImage& image) {
    return pixels(PICTYPE_ICON, image, QImage::Format_ARGB32_Premultiplied);
}

StdPicture StdPicture::Metafile(const QPicture& picture, QSize pixelSize, bool enhanced) {
    StdPicture p;
    p.m_type = enhanced ? PICTYPE_ENHMETAFILE : PICTYPE_METAFILE;
    p.m_picture = picture;
    p.m_himetric = himetricOf(pixelSize);
    return p;
}
