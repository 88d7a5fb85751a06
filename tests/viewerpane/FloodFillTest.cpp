/*
 * Checks a progress bar that paints a fill and a text into a PictureBox, by looking at the pixels
 * of the box. Each test makes its own bar, sets range, mode, caption or alignment and then writes
 * a value, since it is writing the value that draws. The helpers reduce a snapshot to the columns
 * that hold ink or to a count of one colour, so the checks do not depend on the exact shapes of
 * the font.
 */
#include "controls/viewerpane/PictureBox.h"
#include "controls/viewerpane/clsFloodFill.h"

#include "TallybookTest.h"

#include <QFontMetrics>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

const QColor kWhite(255, 255, 255);
const QColor kNavy(0, 0, 127); // &H7F0000

// Columns where anything but white stands.
struct Ink {
    // Both stay -1 when the whole image is white, which is what allWhite asks for.
    int left = -1;
    int right = -1;
};

class FloodFill : public TallybookTest {
protected:
    void SetUp() override {
        TallybookTest::SetUp();
        // The height follows the font, so a line of text fits with 8 pixels to spare on any
        // machine.
        box.Place(QRect(0, 0, 240, QFontMetrics(box.font()).height() + 8));
    }
    // A bar as the viewer makes it, range 0 to 10.
    void prepare(clsFloodFill& bar) {
        bar.SetMin(0);
        bar.SetMax(10);
        bar.SetPanel(&box);
    }
    Ink inkOf(const QImage& image) const {
        Ink ink;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (image.pixelColor(x, y) != kWhite) {
                    // Columns run from left to right: the first hit fixes left, each later one
                    // moves right. One pixel decides a column, so the break leaves the inner loop.
                    if (ink.left < 0)
                        ink.left = x;
                    ink.right = x;
                    break;
                }
        return ink;
    }
    bool columnIs(const QImage& image, int x, const QColor& colour) const {
        for (int y = 0; y < image.height(); ++y)
            if (image.pixelColor(x, y) != colour)
                return false;
        return true;
    }
    int count(const QImage& image, const QRect& area, const QColor& colour) const {
        int n = 0;
        // QRect's right and bottom are the last column and row inside it, hence the <= in both
        // loops.
        for (int x = area.left(); x <= area.right(); ++x)
            for (int y = area.top(); y <= area.bottom(); ++y)
                n += image.pixelColor(x, y) == colour;
        return n;
    }
    bool allWhite(const QImage& image) const { return inkOf(image).left < 0; }

    PictureBox box;
};

TEST_F(FloodFill, NewBarHasItsDefaults) {
    clsFloodFill bar;
    // Red is the lowest byte of these numbers, so 0x7F0000 is blue 127, the same colour as kNavy.
    EXPECT_EQ(bar.Color(), 0x7F0000u);
    EXPECT_EQ(bar.Mode(), 1);
    EXPECT_EQ(bar.Alignment(), 0);
    EXPECT_EQ(bar.Panel(), nullptr);
    bar.SetValue(3); // no box: stored only
    EXPECT_EQ(bar.Value(), 3);
    // Writing Mode 1 sets the alignment to 1 as well, so another alignment has to be written after
    // the mode.
    bar.SetMode(1);
    EXPECT_EQ(bar.Alignment(), 1);
    bar.SetAlignment(2);
    bar.SetMode(2);
    EXPECT_EQ(bar.Alignment(), 2) << "only Mode 1 centres";
}

TEST_F(FloodFill, ValueOutsideTheRange) {
    clsFloodFill bar;
    prepare(bar);
    bar.SetValue(5);
    const QImage half = box.Snapshot();
    // The two ends differ: 11 is stored while the old picture stays, but -1 is stored as Min and
    // empties the box.
    bar.SetValue(11);
    EXPECT_EQ(bar.Value(), 11);
    EXPECT_EQ(box.Snapshot(), half) << "above the range nothing is drawn";
    bar.SetValue(-1);
    EXPECT_EQ(bar.Value(), 0);
    EXPECT_TRUE(allWhite(box.Snapshot())) << "below the range the box is empty";
}

TEST_F(FloodFill, PercentageAtTheEndsOfTheRange) {
    clsFloodFill bar;
    prepare(bar);
    bar.SetMode(1);
    bar.SetValue(0);
    // Zero percent prints no digit, leaving the sign alone.
    EXPECT_EQ(bar.PrintedText(), QStringLiteral("%"));
    const QImage atMin = box.Snapshot();
    const Ink ink = inkOf(atMin);
    ASSERT_GE(ink.left, 0);
    const int width = QFontMetrics(box.font()).horizontalAdvance(QStringLiteral("%"));
    // A glyph's ink starts a little inside its advance width, so a few pixels of difference are
    // allowed.
    EXPECT_NEAR(ink.left, (box.ScaleWidth() - width) / 2, 3) << "centred";
    EXPECT_TRUE(columnIs(atMin, 0, kWhite)) << "no bar";

    bar.SetValue(10);
    EXPECT_EQ(bar.PrintedText(), QStringLiteral("100%"));
    const QImage atMax = box.Snapshot();
    EXPECT_TRUE(columnIs(atMax, 0, kNavy));
    EXPECT_TRUE(columnIs(atMax, box.ScaleWidth() - 1, kNavy));
    const int textWidth = QFontMetrics(box.font()).horizontalAdvance(QStringLiteral("100%"));
    const QRect textArea((box.ScaleWidth() - textWidth) / 2, 0, textWidth, box.ScaleHeight());
    EXPECT_GT(count(atMax, textArea, kWhite), 0) << "the text turns white under the bar";
    // White and navy together must fill the image, so a blended pixel at the edge of a letter
    // would fail here.
    EXPECT_EQ(count(atMax, atMax.rect(), kWhite) + count(atMax, atMax.rect(), kNavy),
              atMax.width() * atMax.height())
        << "nothing but the bar and white text";
}

TEST_F(FloodFill, CaptionAndPercentageInModeThree) {
    clsFloodFill bar;
    prepare(bar);
    bar.SetMode(3);
    bar.SetCaption(QStringLiteral("photo.jpg"));
    bar.SetValue(5);
    // 5 in a range of 0 to 10 is 50%, joined to the caption by three spaces.
    EXPECT_EQ(bar.PrintedText(), QStringLiteral("photo.jpg   50%"));
    EXPECT_EQ(bar.Caption(), QStringLiteral("photo.jpg")) << "the caller's text comes back";
    const QImage half = box.Snapshot();
    EXPECT_EQ(half.pixelColor(0, 0), kNavy);
    // The bar ends at the middle; that column itself is not checked, so rounding by one pixel does
    // no harm.
    EXPECT_EQ(half.pixelColor(box.ScaleWidth() / 2 - 1, 0), kNavy);
    EXPECT_EQ(half.pixelColor(box.ScaleWidth() / 2 + 1, 0), kWhite);

    // Mode 2 prints the caption alone and Mode 0 nothing, yet the stored caption outlives both.
    bar.SetMode(2);
    bar.SetValue(6);
    EXPECT_EQ(bar.PrintedText(), QStringLiteral("photo.jpg"));
    bar.SetMode(0);
    bar.SetValue(7);
    EXPECT_EQ(bar.PrintedText(), QString());
    EXPECT_EQ(bar.Caption(), QStringLiteral("photo.jpg"));
}

// The range stays at least 1 wide when one bound is written past the other: max -5 with Min 0
// becomes 1, and Min 12 with max 10 moves max to 13.
TEST_F(FloodFill, WritingTheRangeClearsAndResetsTheValue) {
    struct Case {
        const char* what;
        std::function<void(clsFloodFill&)> write;
        float min, max;
    } const cases[] = {
        {"Min", [](clsFloodFill& b) { b.SetMin(2); }, 2, 10},
        {"max", [](clsFloodFill& b) { b.SetMax(20); }, 0, 20},
        {"max below Min", [](clsFloodFill& b) { b.SetMax(-5); }, 0, 1},
        {"Min above max", [](clsFloodFill& b) { b.SetMin(12); }, 12, 13},
    };
    for (const Case& c : cases) {
        clsFloodFill bar;
        prepare(bar);
        bar.SetValue(8);
        // Something must be drawn first, or the empty box below would prove nothing.
        ASSERT_FALSE(allWhite(box.Snapshot()));
        c.write(bar);
        EXPECT_TRUE(allWhite(box.Snapshot())) << c.what;
        EXPECT_EQ(bar.Min(), c.min) << c.what;
        EXPECT_EQ(bar.max(), c.max) << c.what;
        EXPECT_EQ(bar.Value(), c.min) << c.what;
    }
}

// A new bar reports Mode 1 but alignment 0. Writing Mode 1 again therefore has an effect, although
// the mode does not change.
TEST_F(FloodFill, NewBarWritesAtTheLeftUntilModeOneIsWritten) {
    clsFloodFill bar;
    prepare(bar);
    bar.SetValue(0);
    EXPECT_EQ(bar.PrintedText(), QStringLiteral("%"));
    const Ink left = inkOf(box.Snapshot());
    EXPECT_GE(left.left, 2);
    EXPECT_LE(left.left, 4);
    bar.SetMode(1);
    bar.SetValue(0);
    EXPECT_GT(inkOf(box.Snapshot()).left, box.ScaleWidth() / 3);
}

TEST_F(FloodFill, RightAlignedTextEndsThreePixelsFromTheEdge) {
    clsFloodFill bar;
    prepare(bar);
    bar.SetMode(2);
    bar.SetAlignment(2);
    bar.SetCaption(QStringLiteral("X"));
    bar.SetValue(0);
    // With an inner width of 240 the columns 237 to 239 stay free and the text ends at 236, give
    // or take the margin inside the glyph.
    EXPECT_NEAR(inkOf(box.Snapshot()).right, box.ScaleWidth() - 4, 3);
}

TEST_F(FloodFill, NewColourShowsInTheNextBarOnly) {
    clsFloodFill bar;
    prepare(bar);
    bar.SetMode(0);
    bar.SetValue(5);
    const QImage before = box.Snapshot();
    bar.SetColor(0x0000FF); // red
    EXPECT_EQ(box.Snapshot(), before);
    bar.SetValue(6);
    EXPECT_EQ(box.Snapshot().pixelColor(0, 0), QColor(255, 0, 0));
}

// With Min equal to max there is no span to divide by, so the value counts as 0% and prints the
// bare sign.
TEST_F(FloodFill, RangeWithoutWidthDrawsNoBar) {
    clsFloodFill bar;
    bar.SetMin(4);
    bar.SetMax(4);
    bar.SetPanel(&box);
    bar.SetMode(1);
    bar.SetValue(4);
    EXPECT_EQ(bar.PrintedText(), QStringLiteral("%"));
    EXPECT_TRUE(columnIs(box.Snapshot(), 0, kWhite));
}

TEST_F(FloodFill, PanelIsPreparedAndClear) {
    // The green is painted before the box is attached, so a white box shows that SetPanel cleared
    // it. The temporary painter ends with this statement, before the image is used again.
    QPainter(&box.Image()).fillRect(0, 0, 10, 10, Qt::green);
    clsFloodFill bar;
    bar.SetPanel(&box);
    EXPECT_TRUE(allWhite(box.Snapshot()));
    EXPECT_EQ(box.ForeColor(), kNavy);
    bar.SetPanel(nullptr);
    bar.SetValue(1);
    EXPECT_TRUE(allWhite(box.Snapshot()));
}

} // namespace
