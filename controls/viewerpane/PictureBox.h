#pragma once

#include <QColor>
#include <QFrame>
#include <QImage>

#include <cstddef>
#include <memory>

// A picture box with persistent drawing: everything is painted into a QImage
// backing store, which survives being covered and is shown by paintEvent.
// A resize keeps what was drawn; new area shows the background colour.
class PictureBox : public QFrame {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    // The backing store. It may be taller than the box (see SetGrowsInSteps);
    // ScaleWidth and ScaleHeight give the part that shows.
    QImage& Image() { return m_image; }
    const QImage& Image() const { return m_image; }
    // The showing part, copied.
    QImage Snapshot() const;
    int ScaleWidth() const { return contentsRect().width(); }
    int ScaleHeight() const { return contentsRect().height(); }

    QColor BackColor() const { return m_backColor; }
    // Takes effect at the next Cls, as in a picture box.
    void SetBackColor(const QColor& colour) { m_backColor = colour; }
    QColor ForeColor() const { return m_foreColor; }
    void SetForeColor(const QColor& colour) { m_foreColor = colour; }

    // Fills the whole store with the background colour.
    void Cls();
    // Shows what was drawn.
    void Refresh() { update(); }
    // A box that grows a row at a time keeps spare height so that growing
    // does not copy the store every time; Trim gives the spare back.
    void SetGrowsInSteps(bool steps) { m_growsInSteps = steps; }
    // Makes room for a box of this height without showing it yet.
    void Reserve(int height);
    void Trim();
    // Moves and sizes the box and fits the store at once, shown or not.
    void Place(const QRect& geometry);

signals:
    void Resized();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void fitStore();
    // Gives the store room for at least `bytes`, keeping the shown rows.
    void reallocate(size_t bytes);
    void fillRows(int from, int to);
    // The store is one block of memory that the image views: a new width or
    // height within it moves rows instead of allocating, so that a surface
    // laid out again touches no fresh pages.
    std::unique_ptr<uchar[]> m_buffer;
    size_t m_capacity = 0;
    QImage m_image;
    QColor m_backColor = Qt::white;
    QColor m_foreColor = Qt::black;
    int m_shownHeight = 0;
    bool m_growsInSteps = false;
};
