/*
 * Writes pages into one TIFF file, using libtiff. The order is open(), writePage() for each page,
 * then close(), whose result tells whether the last data reached the file. layoutOf() picks the
 * tags and pixel format for a page, and writePage() converts the image to that format and sends it
 * line by line. A failing step returns false, and libtiff failures leave their text in m_error.
 */
#include "TiffWriter.h"

#include <QFile>

#include <tiffio.h>

#include <vector>

namespace twain {

namespace {

struct Layout {
    uint16_t samples;
    uint16_t bits;
    uint16_t photometric;
    uint16_t compression;
    QImage::Format format; // what the scan lines are taken from
};

// Chooses how a page is stored from its pixel format. Formats not named here are tested by
// content, so a 32-bit image whose pixels are all grey is stored with one 8-bit sample instead of
// three.
Layout layoutOf(const QImage& image) {
    switch (image.format()) {
    case QImage::Format_Mono:
        // The bits go out as they are; this photometric makes a 0 bit white.
        return {1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4, QImage::Format_Mono};
    case QImage::Format_Grayscale8:
        return {1, 8, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW, QImage::Format_Grayscale8};
    case QImage::Format_Grayscale16:
        return {1, 16, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW, QImage::Format_Grayscale16};
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
        return {3, 16, PHOTOMETRIC_RGB, COMPRESSION_LZW, QImage::Format_RGBX64};
    default:
        if (image.isGrayscale())
            return {1, 8, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW, QImage::Format_Grayscale8};
        return {3, 8, PHOTOMETRIC_RGB, COMPRESSION_LZW, QImage::Format_RGB888};
    }
}

} // namespace

// Closes a file that close() never reached; a failure at this point isn't reported.
TiffWriter::~TiffWriter() {
    if (m_tif)
        TIFFClose(m_tif);
}

bool TiffWriter::open(const QString& path) {
    // Mode "w" replaces an existing file.
    m_tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!m_tif)
        m_error = QStringLiteral("Cannot open the TIFF file");
    return m_tif != nullptr;
}

bool TiffWriter::writePage(const Page& page) {
    if (!m_tif)
        return false;
    const Layout l = layoutOf(page.image());
    const QImage image =
        page.image().format() == l.format ? page.image() : page.image().convertToFormat(l.format);
    const uint32_t width = static_cast<uint32_t>(image.width());
    const uint32_t height = static_cast<uint32_t>(image.height());
    TIFFSetField(m_tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(m_tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(m_tif, TIFFTAG_SAMPLESPERPIXEL, l.samples);
    TIFFSetField(m_tif, TIFFTAG_BITSPERSAMPLE, l.bits);
    TIFFSetField(m_tif, TIFFTAG_PHOTOMETRIC, l.photometric);
    TIFFSetField(m_tif, TIFFTAG_COMPRESSION, l.compression);
    TIFFSetField(m_tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(m_tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(m_tif, TIFFTAG_XRESOLUTION, float(page.dpi()));
    TIFFSetField(m_tif, TIFFTAG_YRESOLUTION, float(page.dpi()));
    TIFFSetField(m_tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(m_tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    // Storing differences between neighbouring pixels helps LZW. The tag belongs to that codec, so
    // the compression has to be set first.
    if (l.compression == COMPRESSION_LZW)
        TIFFSetField(m_tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    // libtiff derives the strip size from the line size, so width, samples and depth must already
    // be set.
    TIFFSetField(m_tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(m_tif, 0));
    // Rounds up to whole bytes: a bilevel line of 2481 pixels takes (2481 + 7) / 8 = 311 bytes.
    const size_t lineBytes = (size_t(width) * l.samples * l.bits + 7) / 8;
    // Encoding with the predictor alters the buffer it is given, so lines pass through this copy
    // and the page's image stays intact.
    std::vector<uint8_t> line(lineBytes);
    for (uint32_t y = 0; y < height; ++y) {
        const uchar* src = image.constScanLine(int(y));
        if (l.format == QImage::Format_RGBX64) {
            // Four 16-bit channels to three.
            auto* out = reinterpret_cast<uint16_t*>(line.data());
            const auto* in = reinterpret_cast<const uint16_t*>(src);
            for (uint32_t x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    out[x * 3 + c] = in[x * 4 + c];
        } else {
            // QImage pads its lines to 32 bits; only the bytes that hold pixels are copied.
            std::copy(src, src + lineBytes, line.begin());
        }
        if (TIFFWriteScanline(m_tif, line.data(), y, 0) < 0) {
            m_error = QStringLiteral("Cannot write the TIFF page");
            return false;
        }
    }
    // Ends this page's directory and starts an empty one, which is why every page sets all its
    // tags again. Only a page that gets this far is counted.
    if (!TIFFWriteDirectory(m_tif)) {
        m_error = QStringLiteral("Cannot write the TIFF page");
        return false;
    }
    ++m_pages;
    return true;
}

bool TiffWriter::close() {
    if (!m_tif)
        return false;
    // TIFFClose() returns nothing, so the flush is done separately to learn of a write failure.
    // Clearing m_tif afterwards keeps the destructor from closing twice and makes a second close()
    // return false.
    const bool flushed = TIFFFlush(m_tif) == 1;
    TIFFClose(m_tif);
    m_tif = nullptr;
    if (!flushed)
        m_error = QStringLiteral("Cannot complete the TIFF file");
    return flushed;
}

} // namespace twain
