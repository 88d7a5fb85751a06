/*
 * Builds a TIFF or PDF under a temporary name and releases it under the real one in end(). begin()
 * fills exactly one of m_tiff and m_pdf, and the other methods pick the writer by testing m_tiff,
 * so an object from begin() always has a writer to call.
 */
#include "MultipageFile.h"

#include "TwainCodes.h"

namespace twain {

std::unique_ptr<MultipageFile> MultipageFile::begin(int kind, const QString& path, QString* error) {
    if (kind != kMultipageTiff && kind != kMultipagePdf) {
        *error = QStringLiteral("Unknown multipage kind %1").arg(kind);
        return nullptr;
    }
    std::unique_ptr<MultipageFile> f(new MultipageFile(kind, path));
    if (!f->m_file.create()) {
        *error = f->m_file.error();
        return nullptr;
    }
    const bool opened = kind == kMultipageTiff ? f->m_tiff.emplace().open(f->m_file.tempPath())
                                               : f->m_pdf.emplace().open(f->m_file.tempPath());
    if (!opened) {
        *error = kind == kMultipageTiff ? f->m_tiff->error() : f->m_pdf->error();
        // Returning destroys f, and with it the PartialFile and the writer that failed to open.
        return nullptr;
    }
    return f;
}

int MultipageFile::writePage(const Page& page) {
    const bool ok = m_tiff ? m_tiff->writePage(page) : m_pdf->writePage(page);
    if (!ok) {
        m_error = m_tiff ? m_tiff->error() : m_pdf->error();
        return kWriteFailed;
    }
    return kOk;
}

int MultipageFile::pages() const {
    return m_tiff ? m_tiff->pages() : m_pdf->pages();
}

int MultipageFile::end() {
    // A TIFF or PDF without a page is no document: the name stays free.
    if (pages() == 0) {
        m_error = QStringLiteral("The file holds no page");
        return kEmptyFile;
    }
    // The writer closes before the commit, so whatever it reports at closing still keeps the file
    // from getting its name.
    const bool closed = m_tiff ? m_tiff->close() : m_pdf->close();
    if (!closed) {
        m_error = m_tiff ? m_tiff->error() : m_pdf->error();
        return kWriteFailed;
    }
    if (!m_file.commit()) {
        m_error = m_file.error();
        return kWriteFailed;
    }
    return kOk;
}

} // namespace twain
