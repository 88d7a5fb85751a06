/*
 * Divides a widget into two panes with a bar between them that the user can drag. The bar's place
 * is kept as a percentage, from which Refresh() works out an edge in twips and places the bar and
 * the panes. A drag arrives through the event filter on the bar: moves shift the bar and update
 * the percentage, and the release lays out the panes. Outside user mode two placeholder frames are
 * laid out instead of the panes. A table at the end drives both loading and saving of the
 * properties.
 */
#include "Splitter.h"

#include "platform/core/PropertyBag.h"

#include "platform/core/AppError.h"
#include "platform/ui/Twips.h"

#include <QFrame>
#include <QMetaObject>
#include <QMouseEvent>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace {

// Whole numbers as the runtime makes them: nearest, halves to even.
int32_t whole(double value) {
    return static_cast<int32_t>(std::nearbyint(value));
}

QFrame* makeFrame(QWidget* parent, const char* name, QFrame::Shape shape) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameShape(shape);
    frame->setAutoFillBackground(true);
    return frame;
}

void fill(QWidget* w, ui::OleColor color) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, ui::TranslateColor(color));
    w->setPalette(p);
}

} // namespace

Splitter::Splitter(QWidget* parent)
    : QWidget(parent), m_picSplit(makeFrame(this, "picSplit", QFrame::NoFrame)),
      m_picFrame1(makeFrame(this, "picFrame1", QFrame::Box)),
      m_picFrame2(makeFrame(this, "picFrame2", QFrame::Box)) {
    setAutoFillBackground(true);
    m_picSplit->installEventFilter(this);
    m_picFrame1->hide();
    m_picFrame2->hide();
    paintSurface();
    applyCursor();
}

void Splitter::SetLeftOrTopCtl(QWidget* pane) {
    setPane(m_first, pane, "LeftOrTopCtl");
}

void Splitter::SetRightOrBottomCtl(QWidget* pane) {
    setPane(m_second, pane, "RightOrBottomCtl");
}

// Null empties the slot. Both panes are checked each time, so one that was moved to another parent
// since it was set is found here too.
void Splitter::setPane(QPointer<QWidget>& slot, QWidget* pane, const char* name) {
    slot = pane;
    for (const QWidget* p : {m_first.data(), m_second.data()})
        if (p && !contains(p))
            throw AppError(kErrPaneOutside, QString::fromLatin1(kErrPaneOutsideText),
                           QString::fromLatin1(kErrSource));
    Refresh();
    emit PropertyChanged(QString::fromLatin1(name));
}

// Only a direct child counts, because place() sets coordinates relative to the splitter; its own
// bar and frames are refused as panes.
bool Splitter::contains(const QWidget* pane) const {
    return pane->parentWidget() == this && pane != m_picSplit && pane != m_picFrame1 &&
           pane != m_picFrame2;
}

// 0 puts the panes side by side with an upright bar; any other value stacks them.
void Splitter::SetOrientation(int32_t value) {
    if (value == m_orientation)
        return;
    m_orientation = value;
    applyCursor();
    Refresh();
    emit PropertyChanged(QStringLiteral("Orientation"));
}

void Splitter::SetBackColor(ui::OleColor value) {
    if (value == m_backColor)
        return;
    m_backColor = value;
    paintSurface();
    emit PropertyChanged(QStringLiteral("BackColor"));
}

// Nothing is repainted here: the colour is read when a drag starts.
void Splitter::SetSplitterColor(ui::OleColor value) {
    if (value == m_splitterColor)
        return;
    m_splitterColor = value;
    emit PropertyChanged(QStringLiteral("SplitterColor"));
}

void Splitter::SetSplitterSize(int32_t value) {
    if (value == m_splitterSize)
        return;
    const int32_t widthTwips = whole(ui::TwipsFromPixels(width()));
    m_splitterSize = value;
    if (m_splitterSize < 1)
        m_splitterSize = 1;
    if (m_splitterSize >= widthTwips)
        m_splitterSize = widthTwips - 1;
    // A splitter narrower than two twips would give the bar no thickness.
    if (m_splitterSize < 1)
        m_splitterSize = 1;
    Refresh();
    emit PropertyChanged(QStringLiteral("SplitterSize"));
}

// The value is a percentage and is stored as given; Refresh() brings it within the limits, so 90
// under a maximum of 80 ends as 80 and raises PropertyChanged there as well.
void Splitter::SetSplitterPos(int32_t value) {
    if (value == m_splitterPos)
        return;
    m_splitterPos = value;
    Refresh();
    emit PropertyChanged(QStringLiteral("SplitterPos"));
}

void Splitter::SetSplitterPosMin(int32_t value) {
    if (value == m_splitterPosMin)
        return;
    m_splitterPosMin = value;
    // A minimum above the maximum stops at it: 80 against a maximum of 60 becomes 60. Refresh()
    // then moves the bar if its position falls below the new minimum.
    if (m_splitterPosMin > m_splitterPosMax)
        m_splitterPosMin = m_splitterPosMax;
    m_splitterPosMin = std::clamp(m_splitterPosMin, 0, 100);
    Refresh();
    emit PropertyChanged(QStringLiteral("SplitterPosMin"));
}

void Splitter::SetSplitterPosMax(int32_t value) {
    if (value == m_splitterPosMax)
        return;
    m_splitterPosMax = value;
    // The minimum wins here: 30 against a minimum of 40 becomes 40. To lower both limits set the
    // minimum first, to raise both the maximum first.
    if (m_splitterPosMax < m_splitterPosMin)
        m_splitterPosMax = m_splitterPosMin;
    m_splitterPosMax = std::clamp(m_splitterPosMax, 0, 100);
    Refresh();
    emit PropertyChanged(QStringLiteral("SplitterPosMax"));
}

void Splitter::SetCursorStyle(int32_t value) {
    m_cursorStyle = value;
    applyCursor();
    emit PropertyChanged(QStringLiteral("CursorStyle"));
}

void Splitter::SetEnabled(int16_t value) {
    if (value == m_enabled)
        return;
    m_enabled = value;
    applyCursor();
    emit PropertyChanged(QStringLiteral("Enabled"));
}

// The frames stand in for the panes while user mode is off, and Refresh() then leaves the panes
// themselves where they are.
void Splitter::SetUserMode(bool userMode) {
    m_userMode = userMode;
    m_picFrame1->setVisible(!userMode);
    m_picFrame2->setVisible(!userMode);
    Refresh();
}

void Splitter::applyCursor() {
    const bool vertical = m_orientation == 0;
    if (Enabled() != -1)
        m_picSplit->setCursor(Qt::ArrowCursor);
    else if (m_cursorStyle == 0)
        m_picSplit->setCursor(vertical ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    else // the custom pointers carry no picture of their own
        m_picSplit->setCursor(vertical ? Qt::SplitHCursor : Qt::SplitVCursor);
}

void Splitter::paintBar(ui::OleColor color) {
    fill(m_picSplit, color);
}

void Splitter::paintSurface() {
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(m_picSplit),
                       static_cast<QWidget*>(m_picFrame1), static_cast<QWidget*>(m_picFrame2)})
        fill(w, m_backColor);
}

// Sizes are held at zero, since the edge turns negative when the bar is wider than the splitter:
// an extent of 30 twips, a bar of 50 and position 50 give -10.
void Splitter::place(QWidget* w, double left, double top, double width, double height) {
    w->setGeometry(ui::PixelsFromTwips(left), ui::PixelsFromTwips(top),
                   std::max(0, ui::PixelsFromTwips(width)),
                   std::max(0, ui::PixelsFromTwips(height)));
}

int Splitter::extentTwips() const {
    return whole(ui::TwipsFromPixels(m_orientation == 0 ? width() : height()));
}

// The position is clamped by direct assignment, because SetSplitterPos() calls back into this
// method.
void Splitter::Refresh() {
    if (m_splitterPos < m_splitterPosMin) {
        m_splitterPos = m_splitterPosMin;
        emit PropertyChanged(QStringLiteral("SplitterPos"));
    } else if (m_splitterPos > m_splitterPosMax) {
        m_splitterPos = m_splitterPosMax;
        emit PropertyChanged(QStringLiteral("SplitterPos"));
    }
    const double w = ui::TwipsFromPixels(width());
    const double h = ui::TwipsFromPixels(height());
    const auto bar = static_cast<float>(m_splitterSize);
    // The percentage is of the space the bar leaves free: an extent of 6050 twips, a bar of 50 and
    // position 50 give (6050 - 50) / 100 * 50 = 3000.
    m_edge = (static_cast<float>(extentTwips()) - bar) / 100.0f * static_cast<float>(m_splitterPos);
    if (m_orientation == 0)
        place(m_picSplit, m_edge, 0, bar, h);
    else
        place(m_picSplit, 0, m_edge, w, bar);
    if (m_userMode)
        placePanes(m_first, m_second);
    else
        placePanes(m_picFrame1, m_picFrame2);
}

void Splitter::placePanes(QWidget* first, QWidget* second) {
    const double w = ui::TwipsFromPixels(width());
    const double h = ui::TwipsFromPixels(height());
    const double after = static_cast<double>(m_edge) + m_splitterSize;
    // indexOfMethod() finds a Refresh only if the pane declares it to Qt's meta-object system,
    // without parameters.
    auto refresh = [](QWidget* pane) {
        // A pane's own Refresh, when it has one, else a repaint.
        if (pane->metaObject()->indexOfMethod("Refresh()") >= 0)
            QMetaObject::invokeMethod(pane, "Refresh");
        else
            pane->update();
    };
    if (first) {
        if (m_orientation == 0)
            place(first, 0, 0, m_edge, h);
        else
            place(first, 0, 0, w, m_edge);
        refresh(first);
    }
    if (!second)
        return;
    // The second pane reaches to the far edge from where it really stands.
    if (m_orientation == 0) {
        place(second, after, 0, 0, h);
        // The width is what is left in whole pixels, as converting start and width separately
        // could round to a gap of a pixel: 400 wide with the pane at 203 gives 197.
        second->resize(std::max(0, width() - second->x()), second->height());
    } else {
        place(second, 0, after, w, 0);
        second->resize(second->width(), std::max(0, height() - second->y()));
    }
    refresh(second);
}

void Splitter::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Refresh();
}

bool Splitter::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_picSplit)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton || e->buttons() != Qt::LeftButton || m_enabled == 0)
            return true;
        m_dragging = true;
        paintBar(m_splitterColor);
        m_picSplit->raise();
        emit SplitBegin();
        return true;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        // Qt sends the moves to the bar until the button is released, even with the pointer
        // outside it. A second button held down pauses the drag.
        if (m_dragging && e->buttons() == Qt::LeftButton && m_enabled != 0)
            dragMove(
                ui::TwipsFromPixels(m_orientation == 0 ? e->position().x() : e->position().y()));
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!m_dragging || e->button() != Qt::LeftButton)
            return true;
        // Cleared before the check of m_enabled, so that a splitter disabled in mid-drag does not
        // stay in the drag.
        m_dragging = false;
        if (m_enabled == 0)
            return true;
        paintBar(m_backColor);
        // The panes follow only now. The bar may shift a little too, as its place is taken from
        // the whole percentage: with 6000 twips free, 3020 becomes 50 percent and so 3000.
        Refresh();
        emit SplitComplete();
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void Splitter::dragMove(double offsetInBar) {
    const int32_t free = extentTwips() - m_splitterSize;
    if (free <= 0)
        return; // no percentage to be had
    // The product is rounded and the division then truncates: 5999 free twips and a minimum of 90
    // give 539910 / 100 = 5399.
    const int32_t lo = whole(static_cast<double>(free) * m_splitterPosMin) / 100;
    const int32_t hi = whole(static_cast<double>(free) * m_splitterPosMax) / 100;
    const double barLeading =
        ui::TwipsFromPixels(m_orientation == 0 ? m_picSplit->x() : m_picSplit->y());
    // The mouse position is relative to the bar, so the bar's own place is added: 3000 plus 200 is
    // 3200. The bar's leading edge goes to the pointer, wherever the bar was gripped.
    const int32_t wanted = whole(barLeading + offsetInBar);
    const int32_t edge = wanted < lo ? lo : (wanted > hi ? hi : wanted);
    if (m_orientation == 0)
        m_picSplit->move(ui::PixelsFromTwips(edge), m_picSplit->y());
    else
        m_picSplit->move(m_picSplit->x(), ui::PixelsFromTwips(edge));
    // Assigned directly, since SetSplitterPos() would lay out the panes at each move. Edge 4110 of
    // 6000 free twips is 68.5 percent, which rounds to the even 68.
    m_splitterPos = whole(static_cast<double>(edge) * 100 / free);
}

namespace {

// One row per stored property, shared by reading and writing so that key and default stay the same
// in both. The accessors are plain function pointers, to which lambdas without captures convert.
struct PersistedProperty {
    const char* key;
    qint64 defaultValue;
    void (*write)(Splitter&, qint64);
    qint64 (*read)(const Splitter&);
};

// Read back in this order: the maximum before the minimum, so a stored
// minimum is held against the stored maximum; Enabled after CursorStyle.
const PersistedProperty kPersisted[] = {
    {"Orientation", 0, [](Splitter& s, qint64 v) { s.SetOrientation(static_cast<int32_t>(v)); },
     [](const Splitter& s) -> qint64 { return s.Orientation(); }},
    {"SplitterSize", 50, [](Splitter& s, qint64 v) { s.SetSplitterSize(static_cast<int32_t>(v)); },
     [](const Splitter& s) -> qint64 { return s.SplitterSize(); }},
    {"SplitterPosMax", 100,
     [](Splitter& s, qint64 v) { s.SetSplitterPosMax(static_cast<int32_t>(v)); },
     [](const Splitter& s) -> qint64 { return s.SplitterPosMax(); }},
    {"SplitterPosMin", 0,
     [](Splitter& s, qint64 v) { s.SetSplitterPosMin(static_cast<int32_t>(v)); },
     [](const Splitter& s) -> qint64 { return s.SplitterPosMin(); }},
    {"SplitterPos", 50, [](Splitter& s, qint64 v) { s.SetSplitterPos(static_cast<int32_t>(v)); },
     [](const Splitter& s) -> qint64 { return s.SplitterPos(); }},
    {"SplitterColor", ui::kSysButtonShadow,
     [](Splitter& s, qint64 v) { s.SetSplitterColor(static_cast<ui::OleColor>(v)); },
     [](const Splitter& s) -> qint64 { return s.SplitterColor(); }},
    {"BackColor", ui::kSysButtonFace,
     [](Splitter& s, qint64 v) { s.SetBackColor(static_cast<ui::OleColor>(v)); },
     [](const Splitter& s) -> qint64 { return s.BackColor(); }},
    {"CursorStyle", 0, [](Splitter& s, qint64 v) { s.SetCursorStyle(static_cast<int32_t>(v)); },
     [](const Splitter& s) -> qint64 { return s.CursorStyle(); }},
    {"Enabled", -1, [](Splitter& s, qint64 v) { s.SetEnabled(v != 0 ? -1 : 0); },
     [](const Splitter& s) -> qint64 { return s.Enabled(); }},
};

} // namespace

void Splitter::ReadProperties(const PropertyBag& bag) {
    if (m_userMode) {
        m_picFrame1->hide();
        m_picFrame2->hide();
    }
    // Values go through the setters, so the limits apply to stored ones too. SplitterPos comes
    // after both limits: read before them, a stored 90 would be cut by an old maximum of 80.
    for (const auto& p : kPersisted)
        p.write(*this, bag.ReadProperty(QString::fromLatin1(p.key), p.defaultValue).toLongLong());
    // Most setters return early on an unchanged value, so this gives a layout even when nothing
    // differed.
    Refresh();
}

void Splitter::WriteProperties(PropertyBag& bag) const {
    for (const auto& p : kPersisted)
        bag.WriteProperty(QString::fromLatin1(p.key), p.read(*this), p.defaultValue);
}
