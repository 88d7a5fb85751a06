#include "PictureBox.h"

#include <QPaintEvent>
#include <QPainter>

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

void PictureBox::Trim() {
    if (m_image.height() > ScaleHeight())
        m_image = m_image.copy(0, 0, ScaleWidth(), ScaleHeight());
}

void PictureBox::Reserve(int height) {
    if (height <= m_image.height() || m_image.width() != ScaleWidth())
        return;
    QImage store(m_image.width(), height, QImage::Format_RGB32);
    store.fill(m_backColor);
    QPainter p(&store);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, m_image, 0, 0, m_image.width(), m_shownHeight);
    p.end();
    m_image = std::move(store);
}

void PictureBox::Place(const QRect& geometry) {
    setGeometry(geometry);
    fitStore();
}

void PictureBox::fitStore() {
    const int w = std::max(0, ScaleWidth());
    const int h = std::max(0, ScaleHeight());
    if (w == m_image.width() && h <= m_image.height()) {
        // Area that shows again after a shrink starts as background.
        if (h > m_shownHeight) {
            QPainter p(&m_image);
            p.fillRect(0, m_shownHeight, w, h - m_shownHeight, m_backColor);
        }
        m_shownHeight = h;
        return;
    }
    int storeHeight = h;
    if (m_growsInSteps && w == m_image.width())
        storeHeight = std::max(h, m_image.height() + m_image.height() / 4);
    QImage store(w, storeHeight, QImage::Format_RGB32);
    store.fill(m_backColor);
    if (!m_image.isNull()) {
        QPainter p(&store);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, m_image, 0, 0, std::min(w, m_image.width()),
                    std::min(m_shownHeight, m_image.height()));
    }
    m_image = std::move(store);
    m_shownHeight = h;
}

void PictureBox::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    fitStore();
    emit Resized();
}

void PictureBox::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect inner = contentsRect();
    const QRect area = event->rect() & inner;
    p.drawImage(area, m_image, area.translated(-inner.topLeft()));
    p.end();
    QFrame::paintEvent(event);
}
