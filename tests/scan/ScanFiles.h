#pragma once

#include <QString>

// What a test reads back from scanned files, with tools other than the
// program's own: libtiff and poppler's pdfinfo.
namespace scanfiles {

struct TiffPage {
    int width = 0;
    int height = 0;
    int bitsPerSample = 0;
    int samplesPerPixel = 0;
    int compression = 0;
};

// The number of directories; -1 when the file is no TIFF.
int tiffPageCount(const QString& path);
TiffPage tiffPage(const QString& path, int index = 0);
// The page count pdfinfo reports; -1 when it cannot read the file.
int pdfPageCount(const QString& path);
// pdfinfo's "Page size" line of the first page ("157.44 x 196.56 pts").
QString pdfPageSize(const QString& path);
// The names in a folder other than "." and "..", hidden ones included.
QStringList folderEntries(const QString& folder);

} // namespace scanfiles
