/*
 * Wraps an image or a recorded drawing together with its size in himetric units, and streams it.
 * Images pass through one shared builder that fixes their pixel format and derives the size;
 * drawings take the size their caller gives. Reading builds a separate picture first and hands it
 * over once the stream has proved good.
 */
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
    // An inch is 2540 himetric or 1440 twips. 16 pixels are 240 twips, or 423.33 himetric, kept as
    // 423; converting back gives 15.99, which rounds to 16 again.
    return static_cast<int32_t>(std::lround(pixels * kTwipsPerPixel * 2540.0 / 1440.0));
}

int StdPicture::HimetricToPixels(int32_t himetric) {
    return static_cast<int>(std::lround(himetric * 1440.0 / 2540.0 / kTwipsPerPixel));
}

StdPicture StdPicture::pixels(Type type, const QImage& image, QImage::Format format) {
    StdPicture p;
    // A null image gives a default-made picture, whatever type was asked for.
    if (image.isNull())
        return p;
    p.m_type = type;
    p.m_image = image.convertToFormat(format);
    p.m_himetric = himetricOf(image.size());
    return p;
}

StdPicture StdPicture::Bitmap(const QImage& image) {
    // RGB32 carries no alpha, so transparency is dropped here, while Icon keeps it.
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

void StdPicture::RegisterType() {
    qRegisterMetaType<StdPicture>("StdPicture");
}

QDataStream& operator<<(QDataStream& out, const StdPicture& picture) {
    // Type and size precede the body for every type; the reader relies on this order.
    out << qint16(picture.m_type) << picture.m_himetric;
    switch (picture.m_type) {
    case StdPicture::PICTYPE_BITMAP:
    case StdPicture::PICTYPE_ICON:
        out << picture.m_image;
        break;
    case StdPicture::PICTYPE_METAFILE:
    case StdPicture::PICTYPE_ENHMETAFILE:
        out << picture.m_picture;
        break;
    case StdPicture::PICTYPE_NONE:
        break;
    }
    return out;
}

QDataStream& operator>>(QDataStream& in, StdPicture& picture) {
    qint16 type = 0;
    QSize himetric;
    in >> type >> himetric;
    StdPicture read;
    switch (type) {
    case StdPicture::PICTYPE_NONE:
        break;
    case StdPicture::PICTYPE_BITMAP:
    case StdPicture::PICTYPE_ICON: {
        QImage image;
        in >> image;
        // The size read from the stream is not used for images: the builder works it out again
        // from the pixels.
        read =
            type == StdPicture::PICTYPE_ICON ? StdPicture::Icon(image) : StdPicture::Bitmap(image);
        break;
    }
    case StdPicture::PICTYPE_METAFILE:
    case StdPicture::PICTYPE_ENHMETAFILE: {
        QPicture drawing;
        in >> drawing;
        read.m_type = static_cast<StdPicture::Type>(type);
        read.m_picture = drawing;
        read.m_himetric = himetric;
        break;
    }
    default:
        // The length of an unknown body can't be known, so reading stops here with the caller's
        // picture unchanged.
        in.setStatus(QDataStream::ReadCorruptData);
        return in;
    }
    // A stream that ended early leaves the caller's picture as it was.
    if (in.status() == QDataStream::Ok)
        picture = read;
    return in;
}
