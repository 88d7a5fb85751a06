/*
 * Recognises TIFF files, counts their pages and decodes one page to a QImage. Each call opens the
 * file anew and TiffPtr closes it on every return path, so no state is kept between calls.
 * ReadTiffPage() has libtiff decode to 32-bit colour, then reduces the image to suit the stored
 * samples.
 */
#include "TiffReader.h"

#include "Page.h"

#include <QFile>

#include <tiffio.h>

#include <memory>

namespace twain {

namespace {
struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

TiffPtr openForReading(const QString& path) {
    // libtiff reports through its handlers; a failed open is answered here.
    TIFFSetWarningHandler(nullptr);
    return TiffPtr(TIFFOpen(QFile::encodeName(path).constData(), "r"));
}
} // namespace

bool IsTiffFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(4);
    // The length is given because the signature contains a zero byte; a file shorter than four
    // bytes compares unequal.
    return head == QByteArray("II*\0", 4) || head == QByteArray("MM\0*", 4);
}

int CountTiffPages(const QString& path) {
    TiffPtr tif = openForReading(path);
    return tif ? int(TIFFNumberOfDirectories(tif.get())) : 0;
}

QImage ReadTiffPage(const QString& path, int index, int* dpi, QString* error) {
    TiffPtr tif = openForReading(path);
    if (!tif) {
        *error = QStringLiteral("Cannot read \"%1\" as TIFF").arg(path);
        return {};
    }
    // Pages count from 0 here but from 1 in the messages: index 2 is reported as page 3.
    if (!TIFFSetDirectory(tif.get(), tdir_t(index))) {
        *error = QStringLiteral("No page %1 in \"%2\"").arg(index + 1).arg(path);
        return {};
    }
    uint32_t w = 0, h = 0;
    uint16_t spp = 1, bps = 1, unit = RESUNIT_INCH;
    float xres = 0;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_RESOLUTIONUNIT, &unit);
    // Without a stored resolution 72 is assumed. Values per centimetre are converted and rounded:
    // 118.11 * 2.54 + 0.5 gives 300.
    if (!TIFFGetField(tif.get(), TIFFTAG_XRESOLUTION, &xres))
        xres = 72;
    *dpi = int(unit == RESUNIT_CENTIMETER ? xres * 2.54f + 0.5f : xres + 0.5f);
    QImage rgba(int(w), int(h), QImage::Format_ARGB32);
    if (rgba.isNull() ||
        !TIFFReadRGBAImageOriented(tif.get(), w, h, reinterpret_cast<uint32_t*>(rgba.bits()),
                                   ORIENTATION_TOPLEFT, 0)) {
        *error = QStringLiteral("Cannot read page %1 of \"%2\"").arg(index + 1).arg(path);
        return {};
    }
    // libtiff gives ABGR words; Qt's ARGB32 wants the red and blue swapped.
    rgba = std::move(rgba).rgbSwapped();
    // The decoded image is 32-bit whatever the file holds, so the stored sample count and depth
    // decide the format returned.
    if (spp == 1 && bps == 1)
        return toBilevel(rgba);
    if (spp == 1)
        return rgba.convertToFormat(QImage::Format_Grayscale8);
    return rgba.convertToFormat(QImage::Format_RGB888);
}

} // namespace twain
