#pragma once

#include <QImage>
#include <QString>

namespace twain {

// True when the file starts like a TIFF.
bool IsTiffFile(const QString& path);
// Page `index` (from 0) of a TIFF file: bilevel, grey or colour as stored;
// null (with *error) when it cannot be read. *dpi gets the page's resolution.
QImage ReadTiffPage(const QString& path, int index, int* dpi, QString* error);
// The number of pages (directories); 0 when the file cannot be read.
int CountTiffPages(const QString& path);

} // namespace twain
