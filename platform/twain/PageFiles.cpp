/*
 * Keeps the save settings, the multipage file in progress and the last error text, and applies
 * them to the page reading and writing functions. Multipage output runs through
 * BeginMultipageFile, DibWritePage and EndMultipageFile, which share m_multipage. m_lastError
 * changes only on failure, so a later success does not clear it.
 */
#include "PageFiles.h"

#include "ImageFiles.h"
#include "TwainCodes.h"
#include "TwainLog.h"

namespace twain {

void PageFiles::SetSaveFormat(int format) {
    if (format == kFormatTiff || format == kFormatBmp || format == kFormatJpeg ||
        format == kFormatPdf)
        m_saveFormat = format;
    else
        qCWarning(lcTwain) << "unknown save format" << format << "ignored";
}

void PageFiles::SetJpegQuality(int quality) {
    // Out-of-range values move to the nearer end: 0 becomes 1 and 150 becomes 100.
    m_jpegQuality = std::clamp(quality, 1, 100);
}

int PageFiles::WriteFile(const Page* page, const QString& path) {
    if (!page) {
        m_lastError = QStringLiteral("No image");
        return kNoImage;
    }
    QString error;
    const int r = WriteImageFile(*page, m_saveFormat, path, m_jpegQuality, &error);
    if (r != kOk)
        m_lastError = error;
    return r;
}

int PageFiles::BeginMultipageFile(const QString& path) {
    // A file begun and never ended is dropped with its temporary name.
    m_multipage.reset();
    QString error;
    m_multipage = MultipageFile::begin(m_multipageKind, path, &error);
    // After a failed begin m_multipage is null, so DibWritePage and EndMultipageFile return
    // kNotReady.
    if (!m_multipage) {
        m_lastError = error;
        return kWriteFailed;
    }
    return kOk;
}

int PageFiles::DibWritePage(const Page* page) {
    if (!m_multipage) {
        m_lastError = QStringLiteral("No multipage file begun");
        return kNotReady;
    }
    if (!page) {
        m_lastError = QStringLiteral("No image");
        return kNoImage;
    }
    const int r = m_multipage->writePage(*page);
    if (r != kOk)
        m_lastError = m_multipage->error();
    return r;
}

int PageFiles::EndMultipageFile() {
    if (!m_multipage) {
        m_lastError = QStringLiteral("No multipage file begun");
        return kNotReady;
    }
    const int r = m_multipage->end();
    if (r != kOk)
        m_lastError = m_multipage->error();
    // Dropped after success and failure alike, so a failed end cannot be retried. The error text
    // must be copied before this, as it lives in the object.
    m_multipage.reset();
    return r;
}

QPixmap PageFiles::ToPicture(const Page* page) const {
    return page ? QPixmap::fromImage(page->image()) : QPixmap();
}

PageHandle PageFiles::Load(const QString& path, int index) {
    QString error;
    PageHandle page = LoadImageFile(path, index, &error);
    if (!page)
        m_lastError = error;
    return page;
}

int PageFiles::WriteToJpeg(const Page* page, const QString& path) {
    if (!page) {
        m_lastError = QStringLiteral("No image");
        return kNoImage;
    }
    QString error;
    // FitsFormat refuses bilevel pages for JPEG, so they are turned into 8-bit grey first. The
    // format is fixed to JPEG here, whatever m_saveFormat says.
    const Page grey =
        page->isBilevel()
            ? Page(page->image().convertToFormat(QImage::Format_Grayscale8), page->dpi())
            : Page(page->image(), page->dpi());
    const int r = WriteImageFile(grey, kFormatJpeg, path, m_jpegQuality, &error);
    if (r != kOk)
        m_lastError = error;
    return r;
}

} // namespace twain
