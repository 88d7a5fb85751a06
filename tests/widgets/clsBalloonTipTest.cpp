/*
 * Tests clsBalloonTip through the BalloonTipWindow it creates, covering the window's lifetime,
 * timing, tool area, colours and right-to-left layout. The fixture puts an icon label on a dialog
 * and configures a tip, but leaves attaching it to the tests. A test sets the parent control,
 * calls Create, shows the form, sends a synthetic move to the icon and polls until the tip appears
 * or hides. Create takes a snapshot of several settings, so many checks compare the state before
 * and after another Create.
 */
#include "Screenshots.h"

#include "app/widgets/BalloonTipWindow.h"
#include "app/widgets/clsBalloonTip.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A row icon on a form, as the row lists place them, with its tip.
class BalloonTipTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<QDialog>();
        form->move(200, 200);
        form->resize(400, 300);
        icon = new QLabel(form.get());
        icon->setGeometry(40, 40, 32, 32);
        tip = std::make_unique<clsBalloonTip>();
        tip->SetStyle(1);
        tip->SetBackColor(0x00FFFFC0);
        tip->SetForeColor(0);
        tip->SetVisibleTime(10000);
        // With no delay a tip is due almost at once after a hover, which keeps the short waits in
        // the tests meaningful.
        tip->SetDelayTime(0);
    }

    void TearDown() override {
        // The tip goes first because it may still refer to the icon, which the form owns and
        // deletes.
        tip.reset();
        form.reset();
    }

    void show() {
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    // Sends the move directly to the icon, with pos in the icon's coordinates. The real cursor
    // stays where it is.
    void hover(QPoint pos) {
        QMouseEvent e(QEvent::MouseMove, QPointF(pos), QPointF(icon->mapToGlobal(pos)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(icon, &e);
    }

    // Runs the event loop until the condition holds or a generous wait ends.
    static bool eventually(const std::function<bool()>& condition) {
        // Up to 500 waits of 10 ms give about five seconds. The condition is tested once more
        // afterwards, so a change during the last wait still counts.
        for (int i = 0; i < 500 && !condition(); ++i)
            QTest::qWait(10);
        return condition();
    }

    bool tipShown() const { return tip->TipWindow() && tip->TipWindow()->isVisible(); }

    // Counts hidden windows too. The tests call it without running the event loop, so a window
    // merely queued for deletion would still be counted.
    static int tipWindows() {
        int count = 0;
        for (QWidget* w : QApplication::allWidgets())
            count += qobject_cast<BalloonTipWindow*>(w) != nullptr;
        return count;
    }

    std::unique_ptr<QDialog> form;
    QLabel* icon = nullptr;
    std::unique_ptr<clsBalloonTip> tip;
};

TEST_F(BalloonTipTest, OneWindowPerObjectAndNoneWithoutAControl) {
    tip->SetTipText(QStringLiteral("before"));
    EXPECT_EQ(tip->DelayTime(), 0);
    clsBalloonTip fresh;
    EXPECT_EQ(fresh.DelayTime(), 500);
    EXPECT_EQ(fresh.VisibleTime(), 5000);
    fresh.Create();
    EXPECT_EQ(fresh.TipWindow(), nullptr);

    tip->SetParentControl(icon);
    tip->Create();
    // The second Create must leave one window, not add another.
    tip->Create();
    EXPECT_EQ(tipWindows(), 1);
    EXPECT_EQ(tip->TipWindow()->Text(), QStringLiteral("before"));
    // The area is in the icon's own coordinates, so it starts at 0,0 although the icon sits at
    // 40,40 on the form.
    EXPECT_EQ(tip->ToolRect(), QRect(0, 0, 32, 32));

    tip->SetParentControl(nullptr);
    // Create without a control still removes the window from the earlier call.
    tip->Create();
    EXPECT_EQ(tipWindows(), 0);
    // Later assignments have nothing to reach and keep their values.
    tip->SetTipText(QStringLiteral("after"));
    tip->SetTitle(QStringLiteral("Row"));
    tip->SetIcon(clsBalloonTip::IconWarning);
    tip->SetForeColor(255);
    EXPECT_EQ(tip->TipText(), QStringLiteral("after"));
    EXPECT_EQ(tip->TipWindow(), nullptr);

    tip->SetParentControl(icon);
    tip->Create();
    tip.reset(); // the object's end takes its window along
    EXPECT_EQ(tipWindows(), 0);
}

TEST_F(BalloonTipTest, ShowsOverTheControlTimesOutAndClosesOnClick) {
    tip->SetTipText(QStringLiteral("Scanned 3 pages"));
    tip->SetVisibleTime(150);
    tip->SetParentControl(icon);
    tip->Create();
    show();
    EXPECT_FALSE(tipShown());
    hover({10, 10});
    ASSERT_TRUE(eventually([&] { return tipShown(); }));
    // It hides again by itself, and stays hidden while the pointer stays.
    ASSERT_TRUE(eventually([&] { return !tipShown(); }));
    // A one-pixel move inside the same control must not bring back a tip that has timed out. The
    // 30 ms wait gives a wrong one time to appear.
    hover({11, 10});
    QTest::qWait(30);
    EXPECT_FALSE(tipShown());

    // Back over the control it shows again; a click on the balloon closes it.
    tip->SetVisibleTime(60000);
    tip->Create();
    hover({10, 10});
    ASSERT_TRUE(eventually([&] { return tipShown(); }));
    QTest::mouseClick(tip->TipWindow(), Qt::LeftButton, {}, QPoint(30, 20));
    EXPECT_FALSE(tipShown());
    // A press on the control itself closes it as well.
    QEvent leave(QEvent::Leave);
    // The leave ends the current hover, so the next move counts as a fresh entry.
    QApplication::sendEvent(icon, &leave);
    hover({10, 10});
    ASSERT_TRUE(eventually([&] { return tipShown(); }));
    QTest::mousePress(icon, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(tipShown());
}

TEST_F(BalloonTipTest, TheToolAreaIsTheControlAsItWasAtCreate) {
    tip->SetParentControl(icon);
    tip->Create();
    show();
    icon->resize(120, 32);
    // x = 100 lies inside the resized icon, 120 wide, but outside the 32 pixels recorded by
    // Create.
    hover({100, 10});
    QTest::qWait(30);
    EXPECT_FALSE(tipShown()) << "outside the old area";
    tip->Create();
    hover({100, 10});
    EXPECT_TRUE(eventually([&] { return tipShown(); }));
}

TEST_F(BalloonTipTest, ColoursTitleAndTextFollowTheirRules) {
    const QColor systemBack = QApplication::palette().color(QPalette::ToolTipBase);
    tip->SetBackColor(0);
    tip->SetParentControl(icon);
    tip->Create();
    BalloonTipWindow* window = tip->TipWindow();
    EXPECT_EQ(window->BackgroundColor(), systemBack) << "0 is not applied by Create";
    tip->SetBackColor(0);
    EXPECT_EQ(window->BackgroundColor(), QColor(Qt::black)) << "a live tip takes 0 too";
    tip->SetBackColor(0x00FFFFC0);
    // The colour value holds red in its lowest byte: 0x00FFFFC0 gives red C0, green FF and blue
    // FF.
    EXPECT_EQ(window->BackgroundColor(), QColor(0xC0, 0xFF, 0xFF));

    // A title without an icon (or an icon without a title) waits for Create.
    tip->SetTitle(QStringLiteral("Page 2"));
    EXPECT_TRUE(window->Title().isEmpty());
    tip->Create();
    // Fetched again because Create can replace the window, leaving the old pointer dangling.
    window = tip->TipWindow();
    EXPECT_EQ(window->Title(), QStringLiteral("Page 2"));
    EXPECT_EQ(window->TitleIcon(), 0);
    // The window already has a title, so the icon reaches it without another Create.
    tip->SetIcon(clsBalloonTip::IconInfo);
    EXPECT_EQ(window->TitleIcon(), clsBalloonTip::IconInfo);
    // Clearing the title leaves half of the title and icon pair, so the live window keeps the old
    // one.
    tip->SetTitle(QString());
    EXPECT_EQ(window->Title(), QStringLiteral("Page 2"));

    tip->SetTipText(QStringLiteral("Invoice, Grüße & ∑ 12"));
    EXPECT_EQ(window->Text(), QStringLiteral("Invoice, Grüße & ∑ 12"));
    EXPECT_EQ(tip->TipText(), window->Text());
    // Style only shows after the next Create.
    tip->SetStyle(0);
    EXPECT_TRUE(window->IsBalloon());
    tip->Create();
    EXPECT_FALSE(tip->TipWindow()->IsBalloon());
}

TEST_F(BalloonTipTest, RightToLeftMirrorsTheBalloon) {
    tip->SetTitle(QStringLiteral("Scan"));
    tip->SetIcon(clsBalloonTip::IconInfo);
    tip->SetTipText(QStringLiteral("Three pages filed in the watch folder"));
    tip->SetParentControl(icon);
    show();
    for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        const bool rtl = direction == Qt::RightToLeft;
        // Set before Create, so that the new window is built for this direction.
        icon->setLayoutDirection(direction);
        tip->Create();
        hover({16, 16});
        ASSERT_TRUE(eventually([&] { return tipShown(); }));
        BalloonTipWindow* window = tip->TipWindow();
        const int middle = window->width() / 2;
        EXPECT_EQ(window->IconRect().center().x() > middle, rtl);
        EXPECT_EQ(window->TailPoint().x() > middle, rtl);
        const QRect text = window->TextRect();
        // QRect::right() is the last column inside the rectangle, hence the extra 1. In a window
        // 200 wide, text ending at column 191 leaves 200 - 1 - 191 = 8 pixels.
        EXPECT_EQ(rtl ? window->width() - 1 - text.right() : text.left(), 8) << "the near side";
        // The tail's tip points at the pointer.
        EXPECT_EQ(window->mapToGlobal(window->TailPoint()), icon->mapToGlobal(QPoint(16, 18)));
        const QImage shot = window->grab().toImage();
        // A quarter of the window's height below the body's centre, sampled two pixels in from the
        // left edge, to hit plain background.
        const QPoint inside = window->BodyRect().center() + QPoint(0, window->height() / 4);
        EXPECT_EQ(shot.pixelColor(window->BodyRect().left() + 2, inside.y()),
                  QColor(0xC0, 0xFF, 0xFF));
        // Seven pixels below the tip of the tail and four towards the middle of the window, so the
        // sample mirrors with the direction.
        EXPECT_EQ(shot.pixelColor(window->TailPoint() + QPoint(rtl ? -4 : 4, 7)),
                  QColor(0xC0, 0xFF, 0xFF))
            << "the tail is filled";
        EXPECT_TRUE(screenshots::save(shot, rtl ? QStringLiteral("BalloonTip-rtl")
                                                : QStringLiteral("BalloonTip-ltr")));
    }
    // The icon is still right-to-left from the last pass of the loop, so this captures the plain
    // rectangle in that direction.
    tip->SetStyle(0);
    tip->Create();
    hover({16, 16});
    ASSERT_TRUE(eventually([&] { return tipShown(); }));
    EXPECT_TRUE(screenshots::save(tip->TipWindow()->grab().toImage(),
                                  QStringLiteral("BalloonTip-rectangle-rtl")));
}

} // namespace
