#pragma once

#include <QImage>

#include <atomic>
#include <memory>

namespace twain {

// One image as the library hands it out: the picture and its resolution.
// Bilevel pages are QImage::Format_Mono with index 0 white and 1 black.
class Page {
public:
    Page(QImage image, int dpi);
    Page(const Page& other);
    Page& operator=(const Page& other) = default;
    ~Page();

    // Pages alive in the process: a leak shows here.
    static int liveCount();

    const QImage& image() const { return m_image; }
    int dpi() const { return m_dpi; }
    bool isBilevel() const { return m_image.format() == QImage::Format_Mono; }

private:
    QImage m_image;
    int m_dpi;
};

// Owns a page; null stands for "no image".
using PageHandle = std::unique_ptr<Page>;

// A bilevel image in the page form (index 0 white, 1 black).
QImage toBilevel(const QImage& image);

} // namespace twain
