#pragma once

#include <QDataStream>
#include <QImage>
#include <QMetaType>
#include <QPicture>
#include <QSize>

#include <cstdint>

// A picture as the menu skin stores and paints it: nothing, a bitmap, an
// icon (which carries its own transparency) or a recorded vector drawing.
// Sizes are in HIMETRIC (hundredths of a millimetre), at 96 pixels per inch.
class StdPicture {
public:
    enum Type : int16_t {
        PICTYPE_NONE = 0,
        PICTYPE_BITMAP = 1,
        PICTYPE_METAFILE = 2,
        PICTYPE_ICON = 3,
        PICTYPE_ENHMETAFILE = 4,
    };

    StdPicture() = default;
    static StdPicture Bitmap(const QImage& image);
    static StdPicture Icon(const QImage& image);
    // A recorded drawing shown at pixelSize; enhanced picks the second kind.
    static StdPicture Metafile(const QPicture& picture, QSize pixelSize, bool enhanced = true);

    Type type() const { return m_type; }
    bool isNothing() const { return m_type == PICTYPE_NONE; }
    int32_t Width() const { return m_himetric.width(); }
    int32_t Height() const { return m_himetric.height(); }
    // The pixels of a bitmap or icon; null for the other kinds.
    const QImage& image() const { return m_image; }
    const QPicture& picture() const { return m_picture; }

    static int32_t PixelsToHimetric(int pixels);
    static int HimetricToPixels(int32_t himetric);
    // Registers the type so that a property bag read from bytes gives
    // pictures back; call before reading one.
    static void RegisterType();

private:
    friend QDataStream& operator<<(QDataStream& out, const StdPicture& picture);
    friend QDataStream& operator>>(QDataStream& in, StdPicture& picture);

    static StdPicture pixels(Type type, const QImage& image, QImage::Format format);

    Type m_type = PICTYPE_NONE;
    QSize m_himetric;
    QImage m_image;
    QPicture m_picture;
};

// A picture saves itself whole: its kind, its size and its pixels or drawing.
QDataStream& operator<<(QDataStream& out, const StdPicture& picture);
QDataStream& operator>>(QDataStream& in, StdPicture& picture);

Q_DECLARE_METATYPE(StdPicture)
