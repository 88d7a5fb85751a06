#pragma once

#include "PictureBox.h"

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>

// One square of the thumbnail viewer: the identity of one image file, its
// reduced picture, its grid place and its marks. It draws itself onto the
// viewer's drawing surface.
class clsThumb {
public:
    QString Name;
    QString path;
    QString key;
    int64_t FileSize = 0;
    int32_t row = 0;
    int32_t col = 0;
    int32_t Width = 0;
    int32_t height = 0;
    // While true, the marks are stored without drawing.
    bool Cloning = false;
    // The reduced image, placed in the square by its offset; clones share it.
    std::shared_ptr<const QImage> pic;
    QPointer<PictureBox> Target;

    // The left and top edges belong to the cell, the right and bottom do not.
    bool Clicked(int X, int Y) const;
    // "name, #### Kb., W Pixels x H Pixels".
    QString Description() const;
    // Paints the square in the surface's background colour.
    void EraseThumb();
    void Render();

    bool Selected() const { return m_selected; }
    int32_t Left() const { return m_left; }
    int32_t Size() const { return m_size; }
    int32_t Top() const { return m_top; }
    void SetLeft(int32_t V);
    void SetSize(int32_t V);
    void SetTop(int32_t V);
    bool HasFocus() const { return m_hasFocus; }
    // Draw only on a change of the mark, and never while Cloning.
    void SetHasFocus(bool b);
    void SetSelected(bool b);

    // The bounds: right and bottom lie just outside the square.
    QRect Bounds() const { return QRect(QPoint(m_rect.left, m_rect.top), QSize(m_size, m_size)); }

private:
    struct RECT {
        int32_t left = 0;
        int32_t top = 0;
        int32_t right = 0;
        int32_t bottom = 0;
    };
    void SetThumbRect();
    void DrawSunkenEdge();
    void DrawFocusRect();

    RECT m_rect;
    int32_t m_left = 0;
    int32_t m_top = 0;
    int32_t m_size = 0;
    bool m_selected = false;
    bool m_hasFocus = false;
};
