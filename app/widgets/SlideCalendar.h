#pragma once

#include <QCalendarWidget>
#include <QHash>
#include <QPointer>
#include <QString>

class QLineEdit;

// A month calendar that hangs hidden above a window's top and slides down
// below its filter bar to fill one of the window's date boxes. Tag names the
// box it serves ("" while it is up). The button of a box drops the calendar
// for that box, lifts it when it serves that box already and moves it over
// when it serves another box. A click on a day writes the day ("dd-mm-yyyy")
// into the served box and leaves the calendar down; a double-click writes the
// day, lifts the calendar after a short pause and then reports DayChosen.
// It is the design's size, or larger where its font needs more to show all
// seven day columns and every week of the month.
class SlideCalendar : public QCalendarWidget {
    Q_OBJECT
public:
    static constexpr int kWidthTwips = 2385;
    static constexpr int kHeightTwips = 2370;
    static constexpr int kUpTopTwips = -2000;
    static constexpr int kPauseAfterChoiceMs = 300;
    static constexpr const char* kDayFormat = "dd-MM-yyyy";

    explicit SlideCalendar(QWidget* parent);

    // The box a tag names, and the calendar's left edge (twips) while it
    // serves that box.
    void BindBox(const QString& tag, QLineEdit* box, int leftTwips);
    void setBoxLeft(const QString& tag, int leftTwips);
    // The top (twips) of the calendar when it is down.
    void setDownTop(int twips) { m_downTop = twips; }
    int downTop() const { return m_downTop; }

    // The width it takes, in twips, for the places that hang it from a box.
    int widthTwips() const;

    QString Tag() const { return m_tag; }
    void setTag(const QString& tag) { m_tag = tag; }
    QLineEdit* servedBox() const;
    // Down and serving a box.
    bool isDown() const { return !isHidden() && !m_tag.isEmpty(); }

    // The click of the button of the box that tag names.
    void ButtonClick(const QString& tag);
    void SlideCalendarDown();
    // Lifts the calendar, letting pending work other than the user's input
    // run between the steps; hidden and serving nothing afterwards.
    void SlideCalendarUp();

    // A click and a double-click on a day, as the user gives them.
    void DayClick(const QDate& day);
    void DayDblClick(const QDate& day);

signals:
    // A double-click chose a day and the calendar went up.
    void DayChosen();

protected:
    void changeEvent(QEvent* event) override;

private:
    // Grows to what the month needs in the current font and style.
    void fitMonth();
    void moveToTop(int twips);
    void writeDay(const QDate& day);

    QHash<QString, QPointer<QLineEdit>> m_boxes;
    QHash<QString, int> m_lefts;
    QString m_tag;
    int m_downTop = 450;
    bool m_sliding = false;
};
