/*
 * Draws a progress bar with optional text into a picture box that it refers to but does not own.
 * SetValue does all the drawing; the other setters store settings, clear the box or change its
 * colours. Changing either end of the range clears the box and puts the value back to the minimum,
 * so the range has to be set before the value. The box is held by a QPointer, so once it is
 * deleted the drawing calls do nothing.
 */
#include "clsFloodFill.h"

#include "PictureBox.h"
#include "ViewerFormat.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>

#include <cmath>

clsFloodFill::clsFloodFill() = default;

clsFloodFill::~clsFloodFill() = default;

void clsFloodFill::Clear() {
    if (m_panel)
        m_panel->Cls();
}

void clsFloodFill::SetPanel(PictureBox* panel) {
    m_panel = panel;
    if (!panel)
        return;
    panel->SetBackColor(Qt::white);
    panel->SetForeColor(ui::TranslateColor(m_color));
    panel->Cls();
}

void clsFloodFill::rangeChanged() {
    Clear();
    // Keeps the range from running backwards: on a new object, with both ends 0, SetMin(10) moves
    // the maximum to 11 until SetMax is called.
    if (m_max < m_min)
        m_max = m_min + 1;
    m_value = m_min;
}

void clsFloodFill::SetMin(float value) {
    m_min = value;
    rangeChanged();
}

void clsFloodFill::SetMax(float value) {
    m_max = value;
    rangeChanged();
}

void clsFloodFill::SetMode(int32_t value) {
    m_mode = value;
    // Centring is set once, here; a SetAlignment made afterwards still takes effect.
    if (value == 1)
        m_alignment = 1;
}

void clsFloodFill::SetColor(ui::OleColor value) {
    m_color = value;
    if (m_panel)
        m_panel->SetForeColor(ui::TranslateColor(value));
}

void clsFloodFill::SetValue(float value) {
    m_value = value;
    // A value above the maximum is stored, but the box keeps its last drawing.
    if (!m_panel || value > m_max)
        return;
    if (value < m_min) {
        m_value = m_min;
        Clear();
        m_printed.clear();
        return;
    }
    // Modes 1 and 3 build their text in m_caption itself. Without putting the caller's text back
    // at the end, mode 3 would add one more percentage at each call.
    const QString callersCaption = m_caption;
    m_panel->Cls();
    // A range without width draws no bar.
    m_fraction = m_max > m_min ? (m_value - m_min) / (m_max - m_min) : 0.0f;

    QFont font = m_panel->font();
    // Whole pixels only, so that the bar turns covered text exactly white.
    font.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics metrics(font);
    bool place = true;
    switch (m_mode) {
    case 1:
        m_caption = viewerformat::Percent(m_fraction);
        break;
    case 2:
        break;
    case 3:
        m_caption += QStringLiteral("   ") + viewerformat::Percent(m_fraction);
        break;
    default:
        place = false;
    }
    const int boxWidth = m_panel->ScaleWidth();
    const int boxHeight = m_panel->ScaleHeight();
    QPoint at(0, 0);
    if (place) {
        const int textWidth = metrics.horizontalAdvance(m_caption);
        // A box 20 high and text 14 high give a top of 3.
        const int top = (boxHeight - metrics.height()) / 2;
        switch (m_alignment) {
        case 0:
            at = {2, top};
            break;
        case 1:
            at = {(boxWidth - textWidth) / 2, top};
            break;
        case 2:
            at = {boxWidth - textWidth - 3, top};
            break;
        default:
            break;
        }
    }

    const QColor fore = m_panel->ForeColor();
    QPainter p(&m_panel->Image());
    m_printed.clear();
    if (m_mode != 0) {
        p.setFont(font);
        p.setPen(fore);
        // drawText wants the baseline, so the ascent is added to the top. The text must be in the
        // image before the bar, which inverts what it finds there.
        p.drawText(at.x(), at.y() + metrics.ascent(), m_caption);
        m_printed = m_caption;
    }
    // Not-XOR: the bar's colour over white, white over text of that colour.
    p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    // With a range of 0 to 200, the value 50 gives a fraction of 0.25; in a box 101 wide that is
    // 25.25, rounded to 25 pixels.
    const int barWidth = static_cast<int>(std::lround(boxWidth * double(m_fraction)));
    if (barWidth > 0)
        p.fillRect(0, 0, barWidth, boxHeight, fore);
    // The painter must let go of the image before the refresh and the event loop below can use it.
    p.end();
    m_panel->Refresh();
    // Lets the bar appear while the caller is still in its loop. Other waiting events are
    // delivered too, so handlers can run inside this call.
    QCoreApplication::processEvents();
    m_caption = callersCaption;
}

PictureBox* clsFloodFill::Panel() const {
    return m_panel;
}
