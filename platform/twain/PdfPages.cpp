#include "PdfPages.h"

#include <QPageSize>

namespace twain {

namespace {
// The writer's unit is the point, so a page is laid out in the PDF's own unit.
constexpr int kPointsPerInch = 72;

QPageSize pageSizeOf(const Page& page) {
    const double w = page.image().width() * double(kPointsPerInch) / page.dpi();
    const double h = page.image().height() * double(kPointsPerInch) / page.dpi();
    return QPageSize(QSizeF(w, h), QPageSize::Point, QString(), QPageSize::ExactMatch);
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
    m_writer->setResolution(kPointsPerInch);
    m_writer->setPageMargins(QMarginsF(0, 0, 0, 0));
    m_writer->setCreator(QStringLiteral("Tallybook"));
    return true;
}

bool PdfPages::writePage(const Page& page) {
    if (!m_writer)
        return false;
    const QPageSize size = pageSizeOf(page);
    m_writer->setPageSize(size);
    if (m_pages == 0) {
        if (!m_painter.begin(m_writer.get())) {
            m_error = QStringLiteral("Cannot start the PDF file");
            return false;
        }
    } else if (!m_writer->newPage()) {
        m_error = QStringLiteral("Cannot add a PDF page");
        return false;
    }
    m_painter.drawImage(QRectF(QPointF(0, 0), size.size(QPageSize::Point)), page.image());
    ++m_pages;
    return true;
}

bool PdfPages::close() {
    if (m_painter.isActive())
        m_painter.end();
    m_writer.reset();
    const bool ok = m_file.error() == QFileDevice::NoError && m_file.flush();
    m_file.close();
    if (!ok)
        m_error = m_file.errorString();
    return ok;
}

} // namespace twain
