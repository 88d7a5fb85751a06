#pragma once

#include "Page.h"
#include "PartialFile.h"
#include "PdfPages.h"
#include "TiffWriter.h"

#include <QString>

#include <memory>
#include <optional>

namespace twain {

// A multipage TIFF or PDF file begun, filled and ended page by page. It
// carries its name only once ended with at least one page.
class MultipageFile {
public:
    // Null (with *error) when the file cannot be started.
    static std::unique_ptr<MultipageFile> begin(int kind, const QString& path, QString* error);

    // 0, or a non-zero result code (TwainCodes.h).
    int writePage(const Page& page);
    int end();
    int pages() const;
    const QString& error() const { return m_error; }

private:
    MultipageFile(int kind, const QString& path) : m_kind(kind), m_file(path) {}
    int m_kind;
    PartialFile m_file;
    std::optional<TiffWriter> m_tiff;
    std::optional<PdfPages> m_pdf;
    QString m_error;
};

} // namespace twain
