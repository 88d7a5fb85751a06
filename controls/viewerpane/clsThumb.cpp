#include "clsThumb.h"

#include "ViewerFormat.h"

#include <QPainter>

bool clsThumb::Clicked(int X, int Y) const {
    return X >= m_rect.left && X < m_rect.right && Y >= m_rect.top && Y < m_rect.bottom;
}

QString clsThumb::Description() const {
    return Name + QStringLiteral(", ") + viewerformat::Whole(double(FileSize) / 1024.0) +
           QStringLiteral(" Kb., ") + QString::number(Width) + QStringLiteral(" Pixels x ") +
           QString::number(height) + QStringLiteral(" Pixels");
}

void clsThumb::EraseThumb() {
    if (!Target)
        return;
    QPainter p(&Target->Image());
    p.fillRect(Bounds(), Target->BackColor());
    p.end();
    Target->Refresh();
}

void clsThumb::Render() {
    if (!Target)
        return;
    if (pic) {
        QPainter p(&Target->Image());
        p.setCompositionMode(QPainter::CompositionMode_Source);
        // A picture narrower or lower than the square stands on the background.
        if (pic->size() != QSize(m_size, m_size))
            p.fillRect(Bounds(), Target->BackColor());
        p.drawImage(QPoint(m_left, m_top) + pic->offset(), *pic);
    }
    if (m_selected)
        DrawSunkenEdge();
    if (m_hasFocus)
        DrawFocusRect();
    Target->Refresh();
}

void clsThumb::SetLeft(int32_t V) {
    m_left = V;
    SetThumbRect();
}

void clsThumb::SetSize(int32_t V) {
    m_size = V;
    SetThumbRect();
}

void clsThumb::SetTop(int32_t V) {
    m_top = V;
    SetThumbRect();
}

void clsThumb::SetThumbRect() {
    m_rect = {m_left, m_top, m_left + m_size, m_top + m_size};
}

void clsThumb::SetHasFocus(bool b) {
    if (!Cloning && b != m_hasFocus)
        DrawFocusRect(); // drawn twice it is gone
    m_hasFocus = b;
}

void clsThumb::SetSelected(bool b) {
    const bool was = m_selected;
    m_selected = b;
    if (Cloning || b == was)
        return;
    if (b) {
        DrawSunkenEdge();
        if (Target)
            Target->Refresh();
    } else {
        // Painting the picture again removes the edge; the mark is stored
        // first so that the new drawing leaves it out.
        Render();
    }
}

// A soft sunken edge: two lines on each side, dark above and left, light
// below and right.
void clsThumb::DrawSunkenEdge() {
    if (!Target || m_size < 4)
        return;
    struct Ring {
        int inset;
        QColor upperLeft;
        QColor lowerRight;
    };
    static const Ring kRings[] = {{0, QColor(0x80, 0x80, 0x80), QColor(0xff, 0xff, 0xff)},
                                  {1, QColor(0x40, 0x40, 0x40), QColor(0xd4, 0xd0, 0xc8)}};
    QPainter p(&Target->Image());
    for (const Ring& ring : kRings) {
        const int l = m_rect.left + ring.inset;
        const int t = m_rect.top + ring.inset;
        const int r = m_rect.right - 1 - ring.inset;
        const int b = m_rect.bottom - 1 - ring.inset;
        p.fillRect(QRect(QPoint(l, b), QPoint(r, b)), ring.lowerRight);
        p.fillRect(QRect(QPoint(r, t), QPoint(r, b)), ring.lowerRight);
        p.fillRect(QRect(QPoint(l, t), QPoint(r - 1, t)), ring.upperLeft);
        p.fillRect(QRect(QPoint(l, t), QPoint(l, b - 1)), ring.upperLeft);
    }
}

// Dotted and inverting: every other pixel of the border is turned to its
// complement, so a second drawing gives the surface back exactly.
void clsThumb::DrawFocusRect() {
    if (!Target || m_size < 1)
        return;
    QPainter p(&Target->Image());
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(QColor(0xff, 0xff, 0xff));
    const int l = m_rect.left;
    const int t = m_rect.top;
    const int r = m_rect.right - 1;
    const int b = m_rect.bottom - 1;
    auto dot = [&](int x, int y) {
        if (((x + y) & 1) == 0)
            p.drawPoint(x, y);
    };
    for (int x = l; x <= r; ++x) {
        dot(x, t);
        if (b != t)
            dot(x, b);
    }
    for (int y = t + 1; y < b; ++y) {
        dot(l, y);
        if (r != l)
            dot(r, y);
    }
}
