/*
 * Drives one calendar shared by several date boxes and checks where it drops, which box a chosen
 * day goes to and when it goes up again. Boxes are bound under tags; a button drops the calendar
 * for its tag, and the day signals the tests emit then fill that tag's box. Positions are given in
 * twips but stand on whole pixels of 15 twips, so they read back rounded. Activation finishes
 * later in the event loop, so a test must wait for it.
 */
#include "CutCalendar.h"

#include "app/widgets/SlideCalendar.h"

#include "platform/ui/Twips.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A window with two date boxes under a bar 450 twips high, the calendar
// serving the From box at 80 twips and the To box at 2800.
class SlideCalendarTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->resize(800, 400);
        from = new QLineEdit(window.get());
        to = new QLineEdit(window.get());
        calendar = new SlideCalendar(window.get());
        calendar->BindBox(QStringLiteral("DateFr"), from, 80);
        calendar->BindBox(QStringLiteral("DateTo"), to, 2800);
        window->show();
    }

    // "up", or "down:<tag>@<left in twips>".
    QString state() const {
        // A tag left over while the calendar is hidden reads as "up?", so each comparison with
        // "up" also checks that the tag was cleared.
        if (calendar->isHidden())
            return QStringLiteral("up") +
                   (calendar->Tag().isEmpty() ? QString() : QStringLiteral("?"));
        return QStringLiteral("down:%1@%2")
            .arg(calendar->Tag())
            .arg(ui::TwipsFromPixels(calendar->x()));
    }

    // Owns the widgets below as their Qt parent; after a reset those pointers must not be used.
    std::unique_ptr<QWidget> window;
    QLineEdit* from = nullptr;
    QLineEdit* to = nullptr;
    SlideCalendar* calendar = nullptr;
};

TEST_F(SlideCalendarTest, ABoxButtonDropsLiftsOrMovesTheCalendarOver) {
    EXPECT_EQ(state(), "up");
    calendar->ButtonClick(QStringLiteral("DateFr"));
    // 80 twips are 5.33 pixels, placed at pixel 5 and read back as 75; likewise 2800 twips go to
    // pixel 187 and read back as 2805.
    EXPECT_EQ(state(), "down:DateFr@75");
    EXPECT_EQ(calendar->y(), ui::PixelsFromTwips(calendar->downTop()));
    calendar->ButtonClick(QStringLiteral("DateFr"));
    EXPECT_EQ(state(), "up") << "the button closes its own calendar";

    calendar->ButtonClick(QStringLiteral("DateFr"));
    calendar->ButtonClick(QStringLiteral("DateTo"));
    EXPECT_EQ(state(), "down:DateTo@2805") << "moved over to the other box";
    emit calendar->clicked(QDate(2024, 3, 9));
    EXPECT_EQ(to->text(), "09-03-2024");
    EXPECT_TRUE(from->text().isEmpty());

    calendar->ButtonClick(QStringLiteral("Unknown"));
    EXPECT_EQ(state(), "down:DateTo@2805") << "a box it does not know changes nothing";
}

TEST_F(SlideCalendarTest, AClickFillsTheBoxADoubleClickAlsoClosesAfterAPause) {
    QSignalSpy chosen(calendar, &SlideCalendar::DayChosen);
    emit calendar->clicked(QDate(2024, 1, 2));
    EXPECT_TRUE(from->text().isEmpty()) << "nothing is served while it is up";

    calendar->ButtonClick(QStringLiteral("DateFr"));
    emit calendar->clicked(QDate(2024, 1, 2));
    EXPECT_EQ(from->text(), "02-01-2024");
    EXPECT_EQ(state(), "down:DateFr@75") << "a click leaves it down";

    emit calendar->clicked(QDate(2024, 12, 31));
    // A double click drops the tag at once, while hiding and DayChosen wait for the pause.
    emit calendar->activated(QDate(2024, 12, 31));
    EXPECT_EQ(from->text(), "31-12-2024");
    EXPECT_TRUE(calendar->Tag().isEmpty());
    EXPECT_FALSE(calendar->isHidden()) << "it stays for the pause";
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_TRUE(chosen.wait(5000));
    EXPECT_EQ(state(), "up");
    EXPECT_EQ(chosen.size(), 1);
}

// Dropped in either reading direction and with a larger font, the month
// shows whole: seven day columns and every week, inside its window, also
// when its box's place would put it past the window's edge.
TEST_F(SlideCalendarTest, TheMonthShowsWholeInBothDirectionsAndAnyFont) {
    // 11800 twips are about pixel 787 of a window 800 wide, so the calendar has to be moved to
    // fit.
    calendar->BindBox(QStringLiteral("Edge"), to, 11800);
    const struct {
        Qt::LayoutDirection direction;
        int pointSize;
        const char* box;
    } cases[] = {
        {Qt::LeftToRight, 0, "DateFr"},  {Qt::RightToLeft, 0, "DateFr"},
        {Qt::LeftToRight, 0, "Edge"},    {Qt::RightToLeft, 0, "Edge"},
        {Qt::LeftToRight, 14, "DateTo"}, {Qt::RightToLeft, 14, "DateTo"},
    };
    // Each case starts from this font, so the 14 points of one do not carry over; size 0 keeps it
    // as it is.
    const QFont usual = window->font();
    for (const auto& c : cases) {
        const QString what =
            QStringLiteral("%1, font %2, box %3")
                .arg(c.direction == Qt::RightToLeft ? "right to left" : "left to right")
                .arg(c.pointSize)
                .arg(c.box);
        window->setLayoutDirection(c.direction);
        QFont font = usual;
        if (c.pointSize > 0)
            font.setPointSize(c.pointSize);
        window->setFont(font);
        calendar->ButtonClick(QString::fromLatin1(c.box));
        ASSERT_TRUE(calendar->isDown()) << what.toStdString();
        QTest::qWait(50);
        const QStringList cut = CutCalendar(calendar);
        EXPECT_TRUE(cut.isEmpty()) << what.toStdString() << ": " << cut.join("; ").toStdString();
        // The first two cases press the same button, which would close a calendar still down
        // instead of dropping it.
        calendar->SlideCalendarUp();
    }
}

TEST_F(SlideCalendarTest, AClosedWindowEndsAPendingDoubleClickQuietly) {
    calendar->ButtonClick(QStringLiteral("DateTo"));
    emit calendar->activated(QDate(2024, 6, 1));
    EXPECT_EQ(to->text(), "01-06-2024");
    window.reset();
    // Waits past the pause, so that a timer still pending would fire here, after the widgets are
    // gone.
    QTest::qWait(SlideCalendar::kPauseAfterChoiceMs * 2);
}

} // namespace
