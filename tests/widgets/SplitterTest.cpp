/*
 * Checks the arithmetic and the events of a two-pane splitter: limits in percent, an edge worked
 * out in twips, and geometry rounded to pixels of 15 twips. The edge is (extent - bar thickness) /
 * 100 * position, so the default bar of 50 twips leaves 4690 of the fixture's 4740. Setters clamp
 * and lay out at once, while a drag moves only the bar until the button is released. Tests with a
 * table of cases call SetUp() again for each row, which replaces the splitter and both panes.
 */
#include "app/widgets/Splitter.h"
#include "platform/core/PropertyBag.h"

#include "platform/core/AppError.h"

#include <QCoreApplication>
#include <QFrame>
#include <QMouseEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A splitter 4740 twips (316 pixels) wide and 3000 twips high with a pane on
// each side, as the main window holds its folder tree and link list.
class SplitterTest : public ::testing::Test {
protected:
    // Also called by the tests themselves to get back to defaults. Assigning the new splitter
    // deletes the old one with its children, so pane pointers and spies from before the call must
    // not be used after it.
    void SetUp() override {
        splitter = std::make_unique<Splitter>();
        splitter->resize(316, 200);
        left = new QWidget(splitter.get());
        left->setObjectName("TV_FOLDERS");
        right = new QWidget(splitter.get());
        right->setObjectName("LV_LINKS");
    }

    // Looked up by object name on each call, because SetUp() replaces the splitter and its bar
    // with it.
    QFrame* bar() const { return splitter->findChild<QFrame*>("picSplit"); }

    // Sends a mouse event to the bar at a point given in splitter pixels.
    void mouse(QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons held) {
        // The bar moves during a drag, so its present place is taken off each time: with the bar
        // at 156, splitter pixel 150 becomes -6 in the bar. Only x is converted, which suits a bar
        // that divides the width.
        const QPointF inBar(x - bar()->x(), 5);
        QMouseEvent e(type, inBar, bar()->mapToGlobal(inBar), button, held, Qt::NoModifier);
        // Delivered synchronously, so the effects can be read on the next line without running the
        // event loop.
        QCoreApplication::sendEvent(bar(), &e);
    }

    std::unique_ptr<Splitter> splitter;
    QWidget* left = nullptr;
    QWidget* right = nullptr;
};

TEST_F(SplitterTest, LimitsClampAsTheyAreWritten) {
    struct Case {
        const char* what;
        std::function<void(Splitter&)> steps;
        int min, max, pos;
    };
    // The expected values build on the defaults 0, 100 and 50. In the first row the maximum
    // becomes 70, the minimum 80 is cut to 70, and the position 50 is then pushed up to 70. A
    // limit that is written never moves the other limit, only itself and the position.
    const Case cases[] = {
        {"minimum above maximum",
         [](Splitter& s) { s.SetSplitterPosMax(70), s.SetSplitterPosMin(80); }, 70, 70, 70},
        {"maximum above 100", [](Splitter& s) { s.SetSplitterPosMax(120); }, 0, 100, 50},
        {"maximum below the minimum", [](Splitter& s) { s.SetSplitterPosMax(-5); }, 0, 0, 0},
        {"minimum below 0", [](Splitter& s) { s.SetSplitterPosMin(-5); }, 0, 100, 50},
        {"maximum below the position", [](Splitter& s) { s.SetSplitterPosMax(40); }, 0, 40, 40},
        {"minimum above the position", [](Splitter& s) { s.SetSplitterPosMin(60); }, 60, 100, 60},
        {"position above the maximum", [](Splitter& s) { s.SetSplitterPos(150); }, 0, 100, 100},
        {"position below the minimum",
         [](Splitter& s) { s.SetSplitterPosMin(20), s.SetSplitterPos(5); }, 20, 100, 20},
    };
    for (const auto& c : cases) {
        SetUp();
        c.steps(*splitter);
        EXPECT_EQ(splitter->SplitterPosMin(), c.min) << c.what;
        EXPECT_EQ(splitter->SplitterPosMax(), c.max) << c.what;
        EXPECT_EQ(splitter->SplitterPos(), c.pos) << c.what;
    }
}

// The keys are written in mixed case on purpose: they are found whatever their case. The stored
// position 20 lies below the stored minimum and so comes back as 30.
TEST_F(SplitterTest, StoredLimitsLoadMaximumFirst) {
    PropertyBag bag;
    bag.WriteProperty("splitterposmin", 30);
    bag.WriteProperty("SPLITTERPOSMAX", 70);
    bag.WriteProperty("SplitterPos", 20);
    splitter->ReadProperties(bag);
    EXPECT_EQ(splitter->SplitterPosMin(), 30);
    EXPECT_EQ(splitter->SplitterPosMax(), 70);
    EXPECT_EQ(splitter->SplitterPos(), 30);
}

TEST_F(SplitterTest, PositionAtTheMaximumPutsTheBarAtTheFarEnd) {
    splitter->SetLeftOrTopCtl(left);
    splitter->SetRightOrBottomCtl(right);
    splitter->SetSplitterPos(150);
    EXPECT_EQ(splitter->SplitterPos(), 100);
    // At 100 percent the edge is the whole free extent, 4740 - 50 = 4690 twips or 312.67 pixels.
    // The bar goes to pixel 313 and its 3 pixels end exactly at 316, which leaves the second pane
    // no width.
    EXPECT_FLOAT_EQ(splitter->SplitEdge(), 4690.0f);
    EXPECT_EQ(bar()->geometry(), QRect(313, 0, 3, 200));
    EXPECT_EQ(left->width(), 313);
    EXPECT_EQ(right->width(), 0);
}

TEST_F(SplitterTest, PanesFollowTheBarInTwips) {
    splitter->SetSplitterPos(32);
    splitter->SetLeftOrTopCtl(left);
    splitter->SetRightOrBottomCtl(right);
    // (4740 - 50) / 100 * 32 = 1500.8 twips for the first pane; the second
    // starts after the bar at 1550.8 twips, about 103 pixels.
    EXPECT_FLOAT_EQ(splitter->SplitEdge(), 1500.8f);
    EXPECT_EQ(left->geometry(), QRect(0, 0, 100, 200));
    EXPECT_EQ(bar()->geometry(), QRect(100, 0, 3, 200));
    EXPECT_EQ(right->geometry(), QRect(103, 0, 213, 200)) << "reaches the right edge";

    // A horizontal bar divides the height the same way.
    splitter->resize(200, 316);
    // Qt holds back the resize event of a widget that is not shown, so it is this write that lays
    // the panes out for the new size.
    splitter->SetOrientation(1);
    EXPECT_FLOAT_EQ(splitter->SplitEdge(), 1500.8f);
    EXPECT_EQ(left->geometry(), QRect(0, 0, 200, 100));
    EXPECT_EQ(bar()->geometry(), QRect(0, 100, 200, 3));
    EXPECT_EQ(right->geometry(), QRect(0, 103, 200, 213));

    // A resize of the shown splitter keeps the percentage.
    splitter->show();
    // 632 pixels are 9480 twips, and (9480 - 50) / 100 * 32 = 3017.6 twips round to 201 pixels.
    splitter->resize(200, 632);
    QCoreApplication::processEvents();
    EXPECT_EQ(splitter->SplitterPos(), 32);
    EXPECT_EQ(left->height(), 201);
    // The second pane takes whatever is left after the bar, so rounding leaves no gap at the far
    // edge.
    EXPECT_EQ(right->y() + right->height(), 632);
}

TEST_F(SplitterTest, BarThicknessStaysWithinTheWidth) {
    struct Case {
        int32_t written;
        int32_t kept;
    };
    // The thickness is kept between 1 and one twip less than the width: 316 pixels are 4740 twips,
    // so 4739 is the most.
    const Case cases[] = {{0, 1}, {-20, 1}, {4740, 4739}, {9000, 4739}, {4739, 4739}, {150, 150}};
    for (const auto& c : cases) {
        SetUp();
        splitter->SetSplitterSize(c.written);
        EXPECT_EQ(splitter->SplitterSize(), c.kept) << c.written;
    }
    // The width bounds a horizontal bar too.
    SetUp();
    splitter->resize(20, 400);
    splitter->SetOrientation(1);
    splitter->SetSplitterSize(600);
    // 20 pixels of width are 300 twips, so 600 is cut to 299 although the height is 6000 twips.
    EXPECT_EQ(splitter->SplitterSize(), 299);
}

TEST_F(SplitterTest, APaneOutsideTheSplitterIsRefused) {
    splitter->SetLeftOrTopCtl(left);
    QWidget outsider;
    outsider.setObjectName("Elsewhere");
    outsider.setGeometry(5, 6, 7, 8);
    QSignalSpy changed(splitter.get(), &Splitter::PropertyChanged);
    try {
        splitter->SetRightOrBottomCtl(&outsider);
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.Number(), -2147220504L);
        // The number is 0x80040000 plus 1000 read as a signed 32-bit value. The cast through
        // int32_t keeps it negative where long has 64 bits.
        EXPECT_EQ(e.Number(), static_cast<long>(static_cast<int32_t>(0x800403E8u)));
        EXPECT_EQ(e.Source(), QStringLiteral("Splitter Control"));
        EXPECT_EQ(e.Description(), QStringLiteral("The control must be contained in the Splitter"));
    }
    // The reference stays; nothing was laid out or reported.
    EXPECT_EQ(splitter->RightOrBottomCtl(), &outsider);
    EXPECT_EQ(outsider.geometry(), QRect(5, 6, 7, 8));
    EXPECT_EQ(changed.count(), 0);
    // Any later pane write fails too while the outsider stays set.
    EXPECT_THROW(splitter->SetLeftOrTopCtl(left), AppError);
    // A contained pane clears it.
    splitter->SetRightOrBottomCtl(right);
    // One report in all: neither of the two writes that threw sent any.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(right->x() + right->width(), 316);
}

TEST_F(SplitterTest, OnlyTheSetPaneIsPlaced) {
    struct Case {
        bool first;
        bool second;
    };
    for (const auto& c : {Case{true, false}, Case{false, true}}) {
        SetUp();
        // An unlikely geometry serves as a marker: a pane that still has it was not laid out.
        left->setGeometry(1, 2, 3, 4);
        right->setGeometry(1, 2, 3, 4);
        if (c.first)
            splitter->SetLeftOrTopCtl(left);
        if (c.second)
            splitter->SetRightOrBottomCtl(right);
        EXPECT_EQ(left->geometry() == QRect(1, 2, 3, 4), !c.first);
        EXPECT_EQ(right->geometry() == QRect(1, 2, 3, 4), !c.second);
    }
}

TEST_F(SplitterTest, DragMovesTheBarWithinTheLimitsAndPanesFollowOnRelease) {
    splitter->SetSplitterPosMin(10);
    splitter->SetSplitterPosMax(90);
    splitter->SetLeftOrTopCtl(left);
    splitter->SetRightOrBottomCtl(right);
    const QRect leftBefore = left->geometry();
    QSignalSpy begin(splitter.get(), &Splitter::SplitBegin);
    QSignalSpy complete(splitter.get(), &Splitter::SplitComplete);

    // The bar starts at pixel 156, which is 50 percent or 2345 twips. Pressing one pixel inside it
    // leaves no offset in the drag, as the steps below put the bar's left edge at the pointer
    // itself.
    mouse(QEvent::MouseButtonPress, bar()->x() + 1, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(begin.count(), 1);
    EXPECT_EQ(bar()->palette().color(QPalette::Window),
              ui::TranslateColor(splitter->SplitterColor()));

    struct Step {
        int toX;     // pointer, splitter pixels
        int barX;    // where the bar stands
        int32_t pos; // the position read during the drag
    };
    // Free extent 4690 twips: the limits are edges 469 and 4221 twips.
    const Step steps[] = {{-100, 31, 10}, {400, 281, 90}, {150, 150, 48}, {20, 31, 10}};
    for (const auto& s : steps) {
        mouse(QEvent::MouseMove, s.toX, Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(bar()->x(), s.barX) << s.toX;
        EXPECT_EQ(splitter->SplitterPos(), s.pos) << s.toX;
        EXPECT_EQ(left->geometry(), leftBefore) << "panes wait for the release";
    }
    // The last step left the bar at its minimum; this brings it back so that the release ends at
    // 48.
    mouse(QEvent::MouseMove, 150, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(complete.count(), 0);
    mouse(QEvent::MouseButtonRelease, 150, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(complete.count(), 1);
    EXPECT_EQ(splitter->SplitterPos(), 48);
    // After the release the edge is computed from the whole percentage, 46.9 * 48 = 2251.2, and no
    // longer from the pointer's 2250 twips.
    EXPECT_FLOAT_EQ(splitter->SplitEdge(), 2251.2f);
    EXPECT_EQ(left->width(), 150);
    EXPECT_EQ(right->x(), 153);
    EXPECT_EQ(bar()->palette().color(QPalette::Window), ui::TranslateColor(splitter->BackColor()));
}

TEST_F(SplitterTest, OtherButtonsAndADisabledBarDoNothing) {
    struct Case {
        const char* what;
        Qt::MouseButton pressed;
        Qt::MouseButtons held;
        int16_t enabled;
    };
    // Enabled is -1 for true and 0 for false. A left press counts only when no other button is
    // held with it.
    const Case cases[] = {
        {"right button", Qt::RightButton, Qt::RightButton, -1},
        {"both buttons", Qt::LeftButton, Qt::LeftButton | Qt::RightButton, -1},
        {"disabled", Qt::LeftButton, Qt::LeftButton, 0},
    };
    for (const auto& c : cases) {
        SetUp();
        splitter->SetLeftOrTopCtl(left);
        splitter->SetEnabled(c.enabled);
        QSignalSpy begin(splitter.get(), &Splitter::SplitBegin);
        QSignalSpy complete(splitter.get(), &Splitter::SplitComplete);
        const int barX = bar()->x();
        mouse(QEvent::MouseButtonPress, barX + 1, c.pressed, c.held);
        mouse(QEvent::MouseMove, 40, Qt::NoButton, c.held);
        // On a release Qt reports the buttons still down, so the released one is taken out: with
        // both held, only the right one remains.
        mouse(QEvent::MouseButtonRelease, 40, c.pressed, c.held & ~c.pressed);
        EXPECT_EQ(begin.count() + complete.count(), 0) << c.what;
        EXPECT_EQ(bar()->x(), barX) << c.what;
        EXPECT_EQ(splitter->SplitterPos(), 50) << c.what;
    }
}

TEST_F(SplitterTest, PointerFollowsOrientationEnabledAndStyle) {
    struct Case {
        int32_t orientation;
        int16_t enabled;
        int32_t style;
        Qt::CursorShape shape;
    };
    // Style 0 gives the size pointers and style 1 the split pointers, each by orientation. A
    // disabled bar shows the arrow whatever the style.
    const Case cases[] = {
        {0, -1, 0, Qt::SizeHorCursor}, {1, -1, 0, Qt::SizeVerCursor}, {0, 0, 0, Qt::ArrowCursor},
        {1, 0, 1, Qt::ArrowCursor},    {0, -1, 1, Qt::SplitHCursor},  {1, -1, 1, Qt::SplitVCursor},
    };
    for (const auto& c : cases) {
        SetUp();
        splitter->SetCursorStyle(c.style);
        splitter->SetOrientation(c.orientation);
        splitter->SetEnabled(c.enabled);
        EXPECT_EQ(bar()->cursor().shape(), c.shape)
            << c.orientation << " " << c.enabled << " " << c.style;
    }
    splitter->SetEnabled(5);
    EXPECT_EQ(splitter->Enabled(), -1) << "any non-zero value reads as true";
}

TEST_F(SplitterTest, PropertiesRoundTripThroughTheStore) {
    PropertyBag bag;
    splitter->WriteProperties(bag);
    EXPECT_TRUE(bag.Keys().isEmpty()) << "defaults are not stored";

    splitter->SetSplitterPos(27);
    splitter->SetSplitterColor(16761024);
    splitter->SetEnabled(0);
    splitter->WriteProperties(bag);
    QStringList keys = bag.Keys();
    // Sorted, so that the test does not depend on the order in which the bag lists its keys.
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"Enabled", "SplitterColor", "SplitterPos"}));

    Splitter loaded;
    loaded.resize(316, 200);
    loaded.ReadProperties(bag);
    EXPECT_EQ(loaded.SplitterPos(), 27);
    EXPECT_EQ(loaded.SplitterColor(), 16761024u);
    EXPECT_EQ(loaded.Enabled(), 0);
    // Not in the bag, so this and the back colour fall back to their defaults on loading.
    EXPECT_EQ(loaded.SplitterSize(), 50);
    EXPECT_EQ(loaded.BackColor(), ui::kSysButtonFace);
}

TEST_F(SplitterTest, WritesReportOnlyWhatChanged) {
    QSignalSpy changed(splitter.get(), &Splitter::PropertyChanged);
    // These four writes repeat the values the properties already have, so none of them is
    // reported.
    splitter->SetSplitterPos(50);
    splitter->SetOrientation(0);
    splitter->SetSplitterSize(50);
    splitter->SetEnabled(-1);
    EXPECT_EQ(changed.count(), 0);
    splitter->SetCursorStyle(0);
    splitter->SetSplitterPos(60);
    // Asserted, because the lines below index into the spy's list.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed[0][0].toString(), QStringLiteral("CursorStyle"));
    EXPECT_EQ(changed[1][0].toString(), QStringLiteral("SplitterPos"));
}

} // namespace
