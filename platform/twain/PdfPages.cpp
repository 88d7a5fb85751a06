/*
 * Writes page images into a PDF through one painter that stays active from the first page to
 * close(). The order is open(), writePage() per image, then close(), which ends the painter before
 * the writer and the writer before the file.
 */
#include "PdfPages.h"

#include <QPageSize>

namespace twain {

namespace {
// The writer's unit is the point, so a page is laid out in the PDF's own unit.
constexpr int kPointsPerInch = 72;

constexpr double kMillimetresPerInch = 25.4;

// The image's size at its resolution, in points.
QSizeF pointsOf(const Page& page) {
    // 2480 pixels at 300 dpi give 595.2 points.
    return QSizeF(page.image().width() * double(kPointsPerInch) / page.dpi(),
                  page.image().height() * double(kPointsPerInch) / page.dpi());
}

// Sizes in points are whole numbers; millimetres keep the fraction.
QPageSize pageSizeOf(const Page& page) {
    const QSizeF mm(page.image().width() * kMillimetresPerInch / page.dpi(),
                    page.image().height() * kMillimetresPerInch / page.dpi());
    // ExactMatch keeps the size from snapping to a near standard one.
    return QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}
} // namespace

PdfPages::~PdfPages() {
    if (m_painter.isActive())
        m_painter.end();
}

bool PdfPages::open(const QString& path) {
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_error = m_file.errorString();
        return false;
    }
    m_writer = std::make_unique<QPdfWriter>(&m_file);
    // One painter unit is now one point, so the rectangle from pointsOf() covers the page.
    m_writer->setResolution(kPointsPerInch);
    m_writer->setPageMargins(QMarginsF(0, 0, 0, 0));
    m_writer->setCreator(QStringLiteral("Tallybook"));
    return true;
}

bool PdfPages::writePage(const Page& page) {
    if (!m_writer)
        return false;
    // The size applies to the page started next, so it is set before begin() or newPage().
    m_writer->setPageSize(pageSizeOf(page));
    // begin() starts the first page itself; newPage() here as well would leave a blank one.
    if (m_pages == 0) {
        if (!m_painter.begin(m_writer.get())) {
            m_error = QStringLiteral("Cannot start the PDF file");
            return false;
        }
    } else if (!m_writer->newPage()) {
        m_error = QStringLiteral("Cannot add a PDF page");
        return false;
    }
    m_painter.drawImage(QRectF(QPointF(0, 0), pointsOf(page)), page.image());
    ++m_pages;
    return true;
}

bool PdfPages::close() {
    if (m_painter.isActive())
        m_painter.end();
    m_writer.reset();
    // Errors of earlier writes count first; the flush then pushes out what is still buffered,
    // where a full disk may first show.
    const bool ok = m_file.error() == QFileDevice::NoError && m_file.flush();
    m_file.close();
    if (!ok)
        m_error = m_file.errorString();
    return ok;
}

} // namespace twain
