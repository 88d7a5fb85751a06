#include "SlideCalendar.h"

#include "platform/ui/Twips.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTimer>

SlideCalendar::SlideCalendar(QWidget* parent) : QCalendarWidget(parent) {
    setObjectName(QStringLiteral("Calendar1"));
    setGridVisible(true);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setSelectedDate(QDate::currentDate());
    setGeometry(ui::RectFromTwips(0, kUpTopTwips, kWidthTwips, kHeightTwips));
    hide();
    connect(this, &QCalendarWidget::clicked, this, &SlideCalendar::DayClick);
    connect(this, &QCalendarWidget::activated, this, &SlideCalendar::DayDblClick);
}

void SlideCalendar::BindBox(const QString& tag, QLineEdit* box, int leftTwips) {
    m_boxes.insert(tag, box);
    m_lefts.insert(tag, leftTwips);
}

void SlideCalendar::setBoxLeft(const QString& tag, int leftTwips) {
    m_lefts.insert(tag, leftTwips);
}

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
    move(ui::PixelsFromTwips(m_lefts.value(tag)), y());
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
    m_tag.clear();
    QPointer<SlideCalendar> self(this);
    QTimer::singleShot(kPauseAfterChoiceMs, this, [self] {
        if (!self)
            return;
        self->SlideCalendarUp();
        emit self->DayChosen();
    });
}
