#pragma once

#include "Page.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

#include <memory>

namespace twain {

// A PDF file written page by page: one image a page, the page as large as
// the image at its resolution.
class PdfPages {
public:
    PdfPages() = default;
    ~PdfPages();
    PdfPages(const PdfPages&) = delete;
    PdfPages& operator=(const PdfPages&) = delete;

    bool open(const QString& path);
    bool writePage(const Page& page);
    bool close();
    int pages() const { return m_pages; }
    const QString& error() const { return m_error; }

private:
    QFile m_file;
    std::unique_ptr<QPdfWriter> m_writer;
    QPainter m_painter;
    int m_pages = 0;
    QString m_error;
};

} // namespace twain
