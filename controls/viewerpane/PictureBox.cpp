/*
 * Keeps the drawing in one memory block that m_image views, and paints the widget by copying from
 * it. The constructor, Place and resizeEvent call fitStore, which carries the shown rows over to
 * the present contents size, in place when the block is large enough and into a larger one when
 * not. Reserve and Trim change the room but not m_shownHeight, the number of rows that count as
 * content.
 */
#include "PictureBox.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>

PictureBox::PictureBox(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::NoFrame);
    setAttribute(Qt::WA_OpaquePaintEvent);
    fitStore();
}

QImage PictureBox::Snapshot() const {
    return m_image.copy(0, 0, ScaleWidth(), ScaleHeight());
}

void PictureBox::Cls() {
    m_image.fill(m_backColor);
    update();
}

// Qt holds back a hidden widget's resize event until it is shown, so the store is fitted here too.
// For a visible box this second fit finds the size unchanged and moves no rows.
void PictureBox::Place(const QRect& geometry) {
    setGeometry(geometry);
    fitStore();
}

void PictureBox::Reserve(int height) {
    const size_t bytes = size_t(std::max(0, ScaleWidth())) * 4 * size_t(std::max(0, height));
    if (bytes > m_capacity)
        reallocate(bytes);
}

void PictureBox::Trim() {
    // Up to an eighth of spare room is left alone: 40,000 shown bytes are reallocated only when
    // the capacity exceeds 45,000.
    const size_t bytes = size_t(m_image.width()) * 4 * size_t(m_shownHeight);
    if (m_capacity > bytes + bytes / 8)
        reallocate(bytes);
}

void PictureBox::fillRows(int from, int to) {
    const quint32 colour = m_backColor.rgb();
    for (int y = std::max(0, from); y < std::min(to, m_image.height()); ++y) {
        auto* line = reinterpret_cast<quint32*>(m_image.scanLine(y));
        std::fill_n(line, m_image.width(), colour);
    }
}

void PictureBox::reallocate(size_t bytes) {
    const int w = m_image.width();
    auto buffer = std::make_unique_for_overwrite<uchar[]>(std::max<size_t>(bytes, 4));
    const int rows = w > 0 ? int(bytes / (size_t(w) * 4)) : 0;
    const int kept = std::min(m_shownHeight, rows);
    // The rows are copied before m_buffer is replaced, since m_image may still view the old block.
    if (w > 0 && kept > 0)
        std::memcpy(buffer.get(), m_image.constBits(), size_t(kept) * size_t(w) * 4);
    m_buffer = std::move(buffer);
    m_capacity = bytes;
    m_image =
        w > 0 && rows > 0 ? QImage(m_buffer.get(), w, rows, w * 4, QImage::Format_RGB32) : QImage();
    fillRows(kept, rows);
}

void PictureBox::fitStore() {
    const int w = std::max(0, ScaleWidth());
    const int h = std::max(0, ScaleHeight());
    const int oldWidth = m_image.width();
    const int shown = std::min(m_shownHeight, m_image.height());
    // Painting on a copy someone kept made the image its own: take its rows back.
    if (!m_image.isNull() && m_image.constBits() != m_buffer.get())
        std::memcpy(m_buffer.get(), m_image.constBits(), size_t(shown) * size_t(oldWidth) * 4);
    const size_t need = size_t(w) * 4 * size_t(h);
    if (need > m_capacity) {
        size_t bytes = need;
        // At width 100, going from a full 100 rows to 101 needs 40,400 bytes but takes 50,000, so
        // the box can reach 125 rows without another allocation.
        if (m_growsInSteps)
            bytes = std::max(need, m_capacity + m_capacity / 4);
        auto buffer = std::make_unique_for_overwrite<uchar[]>(bytes);
        const QImage grown(buffer.get(), w, int(bytes / (size_t(w) * 4)), w * 4,
                           QImage::Format_RGB32);
        const quint32 colour = m_backColor.rgb();
        std::fill_n(reinterpret_cast<quint32*>(buffer.get()), bytes / 4, colour);
        for (int y = 0; y < std::min(shown, h); ++y)
            std::memcpy(buffer.get() + size_t(y) * w * 4, m_image.constScanLine(y),
                        size_t(std::min(w, oldWidth)) * 4);
        m_buffer = std::move(buffer);
        m_capacity = bytes;
        m_image = grown;
        m_shownHeight = h;
        return;
    }
    if (w == 0 || h == 0) {
        m_image = QImage();
        m_shownHeight = 0;
        return;
    }
    uchar* base = m_buffer.get();
    const int kept = std::min(shown, h);
    // Rows lie back to back, so a new width shifts them all. Widening from 100 to 120 pixels puts
    // row 1 at bytes 480 to 880, over the old start of row 2 at 800, so the last row moves first;
    // narrowing needs the opposite order.
    if (w > oldWidth) {
        for (int y = kept - 1; y >= 0; --y)
            std::memmove(base + size_t(y) * w * 4, base + size_t(y) * oldWidth * 4,
                         size_t(oldWidth) * 4);
    } else if (w < oldWidth) {
        for (int y = 0; y < kept; ++y)
            std::memmove(base + size_t(y) * w * 4, base + size_t(y) * oldWidth * 4, size_t(w) * 4);
    }
    m_image = QImage(base, w, int(m_capacity / (size_t(w) * 4)), w * 4, QImage::Format_RGB32);
    if (w > oldWidth) {
        const quint32 colour = m_backColor.rgb();
        for (int y = 0; y < kept; ++y)
            std::fill_n(reinterpret_cast<quint32*>(m_image.scanLine(y)) + oldWidth, w - oldWidth,
                        colour);
    }
    // Rows that show again after a shrink, or for the first time, start as background.
    fillRows(kept, h);
    m_shownHeight = h;
}

void PictureBox::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // The store is fitted before the signal, so that whoever handles Resized draws into an image
    // of the new size.
    fitStore();
    emit Resized();
}

void PictureBox::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect inner = contentsRect();
    const QRect area = event->rect() & inner;
    p.drawImage(area, m_image, area.translated(-inner.topLeft()));
    // QFrame's handler opens a painter of its own, and a widget takes only one at a time.
    p.end();
    QFrame::paintEvent(event);
}
