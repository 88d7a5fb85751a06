#pragma once

#include "Page.h"

#include <QString>

struct tiff;

namespace twain {

// A TIFF file written page by page: each page becomes one directory and
// leaves memory once written. Bilevel pages are CCITT G4, grey and colour
// LZW (lossless).
class TiffWriter {
public:
    TiffWriter() = default;
    ~TiffWriter();
    TiffWriter(const TiffWriter&) = delete;
    TiffWriter& operator=(const TiffWriter&) = delete;

    bool open(const QString& path);
    bool writePage(const Page& page);
    // Flushes and closes; false when the file could not be completed.
    bool close();
    int pages() const { return m_pages; }
    const QString& error() const { return m_error; }

private:
    tiff* m_tif = nullptr;
    int m_pages = 0;
    QString m_error;
};

} // namespace twain
