/*
 * Stores one page in a file of a chosen format and loads one page back from a file. Writing checks
 * the format before touching the disk, then sends TIFF and PDF through MultipageFile as one-page
 * documents, and BMP and JPEG through QImageWriter into a PartialFile that is committed last.
 * Loading uses the TIFF reader for TIFF files and QImageReader for the rest. Failures come back as
 * a result code or a null handle, with the text in *error.
 */
#include "ImageFiles.h"

#include "MultipageFile.h"
#include "PartialFile.h"
#include "TiffReader.h"
#include "TwainCodes.h"

#include <QFile>
#include <QImageReader>
#include <QImageWriter>

#include <cmath>

namespace twain {

namespace {
constexpr double kInchesPerMetre = 39.3700787;

// Rounding matters, since dots per metre are whole numbers: 300 dpi is stored as 11811, which
// divides back to 299.9994 and would truncate to 299. Only the horizontal resolution is read.
int dpiOf(const QImage& image) {
    return int(std::lround(image.dotsPerMeterX() / kInchesPerMetre));
}

// Works on its own copy, so the page's image keeps its resolution fields.
QImage withResolution(QImage image, int dpi) {
    const int dpm = int(std::lround(dpi * kInchesPerMetre));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    return image;
}
} // namespace

bool FitsFormat(const Page& page, int saveFormat) {
    return !(saveFormat == kFormatJpeg && page.isBilevel());
}

int WriteImageFile(const Page& page, int saveFormat, const QString& path, int jpegQuality,
                   QString* error) {
    if (saveFormat != kFormatTiff && saveFormat != kFormatBmp && saveFormat != kFormatJpeg &&
        saveFormat != kFormatPdf) {
        *error = QStringLiteral("Unknown save format %1").arg(saveFormat);
        return kBadFormat;
    }
    // Must follow the format check: FitsFormat also returns true for an unknown format.
    if (!FitsFormat(page, saveFormat)) {
        *error = QStringLiteral("The image does not fit the save format");
        return kIncompatible;
    }
    if (saveFormat == kFormatTiff || saveFormat == kFormatPdf) {
        std::unique_ptr<MultipageFile> file = MultipageFile::begin(
            saveFormat == kFormatTiff ? kMultipageTiff : kMultipagePdf, path, error);
        if (!file)
            return kWriteFailed;
        int r = file->writePage(page);
        // end() is what gives the file its final name, so it runs only after the page was written.
        if (r == kOk)
            r = file->end();
        if (r != kOk)
            *error = file->error();
        return r;
    }
    PartialFile file(path);
    if (!file.create()) {
        *error = file.error();
        return kWriteFailed;
    }
    QFile out(file.tempPath());
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = out.errorString();
        return kWriteFailed;
    }
    QImageWriter writer(&out, saveFormat == kFormatJpeg ? "jpg" : "bmp");
    if (saveFormat == kFormatJpeg)
        writer.setQuality(jpegQuality);
    // BMP keeps 1-bit pages as they are; JPEG takes grey or colour.
    QImage image = withResolution(page.image(), page.dpi());
    // JPEG stores 8 bits per channel here, so 16-bit grey is reduced first.
    if (saveFormat == kFormatJpeg && image.format() == QImage::Format_Grayscale16)
        image = image.convertToFormat(QImage::Format_Grayscale8);
    // The device error is preferred because it names the cause, such as a full disk, where the
    // writer may only report a general failure.
    if (!writer.write(image)) {
        *error = out.error() != QFileDevice::NoError ? out.errorString() : writer.errorString();
        return kWriteFailed;
    }
    // The writer does not look at what its last bytes did: a full disk
    // shows only here.
    if (!out.flush() || out.error() != QFileDevice::NoError) {
        *error = out.errorString();
        return kWriteFailed;
    }
    // Closed before commit, so the file is complete when it gets its final name.
    out.close();
    if (!file.commit()) {
        *error = file.error();
        return kWriteFailed;
    }
    return kOk;
}

PageHandle LoadImageFile(const QString& path, int index, QString* error) {
    if (IsTiffFile(path)) {
        int dpi = 0;
        QImage image = ReadTiffPage(path, index, &dpi, error);
        if (image.isNull())
            return nullptr;
        // A dpi left at 0 becomes 72 in the Page constructor.
        return std::make_unique<Page>(std::move(image), dpi);
    }
    QImageReader reader(path);
    // Index 0 is read without a jump, because image handlers without random access refuse any
    // jump. The message counts from 1: index 2 reports page 3.
    if (index > 0 && !reader.jumpToImage(index)) {
        *error = QStringLiteral("No page %1 in \"%2\"").arg(index + 1).arg(path);
        return nullptr;
    }
    QImage image = reader.read();
    if (image.isNull()) {
        *error = QStringLiteral("Cannot read \"%1\": %2").arg(path, reader.errorString());
        return nullptr;
    }
    const int dpi = dpiOf(image);
    return std::make_unique<Page>(std::move(image), dpi);
}

} // namespace twain
