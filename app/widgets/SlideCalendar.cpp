/*
 * Drops a month calendar over its window for one bound date box at a time and writes the picked
 * day there as text. Boxes are bound by tag first, since a click for an unbound tag is ignored;
 * from then on m_tag decides which box a day goes to and whether the next button click lifts,
 * moves or drops the calendar. Lifting runs the event loop between its steps, so m_sliding keeps a
 * second slide from starting inside the first.
 */
#include "SlideCalendar.h"

#include "platform/ui/Twips.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>

SlideCalendar::SlideCalendar(QWidget* parent) : QCalendarWidget(parent) {
    setObjectName(QStringLiteral("Calendar1"));
    setGridVisible(true);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setSelectedDate(QDate::currentDate());
    setGeometry(ui::RectFromTwips(0, kUpTopTwips, kWidthTwips, kHeightTwips));
    fitMonth();
    hide();
    connect(this, &QCalendarWidget::clicked, this, &SlideCalendar::DayClick);
    connect(this, &QCalendarWidget::activated, this, &SlideCalendar::DayDblClick);
}

// Polishing comes first so that the size hint is taken from the final font and style. The widget
// only grows: going back to a smaller font leaves it at its larger size.
void SlideCalendar::fitMonth() {
    ensurePolished();
    // The month's own need: a smaller place cuts columns and weeks off.
    const QSize month = minimumSizeHint();
    setMinimumSize(month);
    resize(size().expandedTo(month));
}

void SlideCalendar::changeEvent(QEvent* event) {
    QCalendarWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
        fitMonth();
        break;
    default:
        break;
    }
}

int SlideCalendar::widthTwips() const {
    return static_cast<int>(ui::TwipsFromPixels(width()));
}

void SlideCalendar::BindBox(const QString& tag, QLineEdit* box, int leftTwips) {
    m_boxes.insert(tag, box);
    m_lefts.insert(tag, leftTwips);
}

void SlideCalendar::setBoxLeft(const QString& tag, int leftTwips) {
    m_lefts.insert(tag, leftTwips);
}

// Null for a tag with no box, and also after the box is deleted, since QPointer clears itself.
QLineEdit* SlideCalendar::servedBox() const {
    return m_boxes.value(m_tag);
}

void SlideCalendar::moveToTop(int twips) {
    move(x(), ui::PixelsFromTwips(twips));
}

void SlideCalendar::ButtonClick(const QString& tag) {
    // A click while the calendar moves would start a second slide inside it.
    if (m_sliding || !m_boxes.contains(tag))
        return;
    if (m_tag == tag) {
        m_tag.clear();
        SlideCalendarUp();
        return;
    }
    if (!m_tag.isEmpty())
        SlideCalendarUp();
    // Wider than designed, it may reach past its window's edge: it stays in.
    int left = ui::PixelsFromTwips(m_lefts.value(tag));
    // With a window 300 pixels wide and a calendar of 200, a left of 150 becomes 100; a window
    // narrower than the calendar gives 0.
    if (const QWidget* window = parentWidget())
        left = std::max(0, std::min(left, window->width() - width()));
    move(left, y());
    // Set only now, because SlideCalendarUp() above clears the tag.
    m_tag = tag;
    SlideCalendarDown();
}

void SlideCalendar::SlideCalendarDown() {
    moveToTop(kUpTopTwips);
    show();
    raise();
    moveToTop(m_downTop);
}

void SlideCalendar::SlideCalendarUp() {
    if (m_sliding)
        return;
    m_sliding = true;
    if (isVisible()) {
        const int down = ui::PixelsFromTwips(m_downTop);
        const int up = ui::PixelsFromTwips(kUpTopTwips);
        // An event run between two steps may hide the calendar, which ends the loop early.
        for (int top = down; top > up && !isHidden(); top -= 2) {
            move(x(), top);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }
    hide();
    moveToTop(kUpTopTwips);
    m_tag.clear();
    m_sliding = false;
}

void SlideCalendar::writeDay(const QDate& day) {
    if (QLineEdit* box = servedBox())
        box->setText(day.toString(QString::fromLatin1(kDayFormat)));
}

void SlideCalendar::DayClick(const QDate& day) {
    writeDay(day);
}

void SlideCalendar::DayDblClick(const QDate& day) {
    if (!servedBox())
        return;
    writeDay(day);
    // Cleared before the pause, so that a further click on a day no longer reaches the box.
    m_tag.clear();
    QPointer<SlideCalendar> self(this);
    QTimer::singleShot(kPauseAfterChoiceMs, this, [self] {
        if (!self)
            return;
        self->SlideCalendarUp();
        emit self->DayChosen();
    });
}
