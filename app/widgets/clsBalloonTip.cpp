/*
 * Shows a tip window once the pointer rests on a control, driven by an event filter and two
 * single-shot timers. Create builds the window from the stored settings and installs the filter.
 * Pointer moves restart the delay timer, its timeout shows the tip and starts the auto-pop timer,
 * and that one's timeout hides the tip. m_poppedThisVisit holds the tip to one showing until the
 * pointer leaves.
 */
#include "clsBalloonTip.h"

#include "BalloonTipWindow.h"

#include <QEvent>
#include <QMouseEvent>

namespace {

QColor colourOf(ui::OleColor color) {
    return ui::TranslateColor(color);
}

} // namespace

clsBalloonTip::clsBalloonTip() {
    m_delay.setSingleShot(true);
    m_autoPop.setSingleShot(true);
    connect(&m_delay, &QTimer::timeout, this, &clsBalloonTip::popUp);
    connect(&m_autoPop, &QTimer::timeout, this, &clsBalloonTip::hideTip);
}

clsBalloonTip::~clsBalloonTip() {
    destroyTip();
}

void clsBalloonTip::destroyTip() {
    m_delay.stop();
    m_autoPop.stop();
    // m_tool and m_tip are QPointers: a control or window already destroyed elsewhere reads as
    // null, so there is no filter to remove and the delete does nothing.
    if (m_tool)
        m_tool->removeEventFilter(this);
    m_tool = nullptr;
    delete m_tip.data();
    m_tip = nullptr;
}

void clsBalloonTip::Create() {
    destroyTip();
    QWidget* control = m_parentControl;
    // The old tip is gone by now, so Create without a control simply removes it.
    if (!control)
        return;
    m_tip = new BalloonTipWindow(control, m_style == 1);
    m_tool = control;
    m_toolRect = control->rect();
    m_poppedThisVisit = false;
    // Without tracking, Qt sends moves only while a button is held, and hovering would never start
    // the delay.
    control->setMouseTracking(true);
    control->installEventFilter(this);
    m_tip->SetText(m_tipText);
    if (!m_title.isEmpty() || m_icon != 0)
        m_tip->SetTitle(m_icon, m_title);
    if (m_foreColor != 0)
        m_tip->SetTextColor(colourOf(m_foreColor));
    if (m_backColor != 0)
        m_tip->SetBackgroundColor(colourOf(m_backColor));
    connect(m_tip, &BalloonTipWindow::Closed, this, [this] { m_autoPop.stop(); });
}

void clsBalloonTip::sendTitle() {
    if (m_tip && m_icon != 0 && !m_title.isEmpty())
        m_tip->SetTitle(m_icon, m_title);
}

void clsBalloonTip::SetIcon(int32_t icon) {
    m_icon = icon;
    sendTitle();
}

void clsBalloonTip::SetTitle(const QString& title) {
    m_title = title;
    sendTitle();
}

void clsBalloonTip::SetForeColor(ui::OleColor color) {
    m_foreColor = color;
    if (m_tip)
        m_tip->SetTextColor(colourOf(color));
}

void clsBalloonTip::SetBackColor(ui::OleColor color) {
    m_backColor = color;
    if (m_tip)
        m_tip->SetBackgroundColor(colourOf(color));
}

void clsBalloonTip::SetTipText(const QString& text) {
    m_tipText = text;
    if (m_tip)
        m_tip->SetText(text);
}

bool clsBalloonTip::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_tool || !m_tip)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove:
        pointerAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        break;
    case QEvent::Leave:
    case QEvent::Hide:
        m_poppedThisVisit = false;
        hideTip();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        // A click on the control ends the tip until the pointer comes back.
        m_poppedThisVisit = true;
        hideTip();
        break;
    default:
        break;
    }
    // The filter only watches; returning false lets the control still receive the event.
    return false;
}

void clsBalloonTip::pointerAt(QPoint pos) {
    // With a button held, moves keep coming after the pointer is dragged off the control; they
    // count as leaving.
    if (!m_toolRect.contains(pos)) {
        m_poppedThisVisit = false;
        hideTip();
        return;
    }
    m_lastPointer = pos;
    if (m_tip->isVisible() || m_poppedThisVisit)
        return;
    // Starting a running timer restarts it, so the delay counts from the last move: with 500 ms,
    // moves at 0 and 300 show the tip at 800. Negative times are taken as 0.
    m_delay.start(std::max(0, m_delayTime));
}

void clsBalloonTip::popUp() {
    if (!m_tip || !m_tool)
        return;
    // Stays set after the auto-pop timer hides the tip, so further moves inside the control do not
    // bring it back.
    m_poppedThisVisit = true;
    if (m_centered) {
        const QPoint below =
            m_tool->mapToGlobal(QPoint(m_toolRect.center().x(), m_toolRect.bottom() + 1));
        m_tip->ShowAt(below);
        // Shifts the shown window left by half its width: an anchor at x 400 and a width of 120
        // put the left edge at 340.
        m_tip->move(below.x() - m_tip->width() / 2, below.y());
    } else {
        m_tip->ShowAt(m_tool->mapToGlobal(m_lastPointer) + QPoint(0, 2));
    }
    m_autoPop.start(std::max(0, m_visibleTime));
}

void clsBalloonTip::hideTip() {
    // A delay still running is cancelled too, so a click before the tip appears keeps it from
    // showing.
    m_delay.stop();
    m_autoPop.stop();
    if (m_tip)
        m_tip->hide();
}

BalloonTipWindow* clsBalloonTip::TipWindow() const {
    return m_tip;
}
