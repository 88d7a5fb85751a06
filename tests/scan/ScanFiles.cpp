/*
 * Reads facts back from scanned TIFF and PDF files for tests to compare. Each TIFF function opens
 * the file with libtiff and closes it before it returns, while each PDF function runs pdfinfo anew
 * and picks one labelled line from its text. No state is kept between calls.
 */
#include "ScanFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <tiffio.h>

namespace scanfiles {

namespace {
QString pdfinfo(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    // A pdfinfo that is missing, takes over 30 seconds or exits with an error gives an empty text,
    // in which no field is found.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString field(const QString& info, const QString& name) {
    const QRegularExpression rx(QLatin1Char('^') + name + QStringLiteral(":\\s*(.*)$"),
                                QRegularExpression::MultilineOption);
    const auto m = rx.match(info);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}
} // namespace

int tiffPageCount(const QString& path) {
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!t)
        return -1;
    const int n = TIFFNumberOfDirectories(t);
    TIFFClose(t);
    return n;
}

TiffPage tiffPage(const QString& path, int index) {
    TiffPage page;
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!t)
        return page;
    if (TIFFSetDirectory(t, tdir_t(index))) {
        uint32_t w = 0, h = 0;
        uint16_t bps = 0, spp = 0, comp = 0;
        TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
        // The defaulted reads supply libtiff's default when a tag is absent; width and length have
        // none and stay 0.
        TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bps);
        TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &spp);
        TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &comp);
        page = {int(w), int(h), bps, spp, comp};
    }
    TIFFClose(t);
    return page;
}

int pdfPageCount(const QString& path) {
    const QString pages = field(pdfinfo(path), QStringLiteral("Pages"));
    // An empty field is no number, so a failed pdfinfo ends in -1, not in 0 pages.
    bool ok = false;
    const int n = pages.toInt(&ok);
    return ok ? n : -1;
}

QString pdfPageSize(const QString& path) {
    return field(pdfinfo(path), QStringLiteral("Page size"));
}

QStringList folderEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace scanfiles
