/*
 * Checks the sizes, the placement and the painted frame of skinned pop-ups without opening a
 * window. MeasureRule and pvPlacePopup are given plain numbers, while pvBuildPopupFrame turns a
 * FrameLook and a picture of the background into an image whose pixels are then compared. The
 * frame tests share the sizes set in look(), which give a frame of 115 by 87 pixels within an
 * image of 120 by 90; the shadow falls in the margin that is left.
 */
#include "TallybookTest.h"

#include "controls/menuskin/ctlMenuSkin.h"

#include <QImage>

namespace {

using namespace menuskin;

// A pop-up item is as wide as its text plus twice the item height plus 8: 60 + 46 + 8 = 114, or 40
// + 60 + 8 = 108 at height 30. A separator follows the same sum with no text, 54, but is 2 high. A
// bar item adds just 2 to its text.
TEST(MenuGeometryTest, MeasureRule) {
    const struct {
        int32_t textWidth, H;
        bool separator, bar;
        int32_t width, height;
    } cases[] = {
        {60, 23, false, false, 114, 23},
        {60, 23, false, true, 62, 23},
        {0, 23, true, false, 54, 2},
        {40, 30, false, false, 108, 30},
    };
    for (const auto& c : cases) {
        const auto [w, h] = ctlMenuSkin::MeasureRule(c.textWidth, c.H, c.separator, c.bar);
        EXPECT_EQ(w, c.width) << c.textWidth << " bar " << c.bar;
        EXPECT_EQ(h, c.height) << c.textWidth << " separator " << c.separator;
    }
}

TEST(MenuGeometryTest, PopupPlacement) {
    // A bar item at (100, 20)-(160, 42) on a screen 768 high; pop-ups 120 wide.
    const RECT barItem{100, 20, 160, 42};
    const RECT lowItem{100, 758, 260, 781};
    // From the bar downward, y is the item's bottom less 1, 42 - 1 = 41, so the frame covers the
    // item's last row. Upward, 4 rows of the height are not counted: 700 - 196 = 504, which puts
    // the bottom border, 196 rows down, on the item's first row and leaves the shadow's three rows
    // below it.
    const struct {
        const char* what;
        QPoint pos;
        int32_t height;
        RECT item;
        bool fromBar, rightJustified;
        QPoint placed;
    } cases[] = {
        {"down from the bar", {100, 43}, 200, barItem, true, false, {100, 41}},
        {"up from the bar",
         {100, 500},
         200,
         RECT{100, 700, 160, 722},
         true,
         false,
         {100, 700 - 196}},
        // Its right edge on the item's, wherever Qt put it.
        {"down, right-justified", {46, 43}, 200, barItem, true, true, {160 - 120, 41}},
        {"sub-menu", {262, 300}, 120, RECT{100, 310, 260, 333}, false, false, {262, 310}},
        {"sub-menu, right-justified",
         {-22, 300},
         120,
         RECT{100, 310, 260, 333},
         false,
         true,
         {-22, 310}},
        {"sub-menu at the bottom", {262, 700}, 300, lowItem, false, false, {262, 768 - 300}},
        {"up above the screen", {100, 10}, 400, barItem, true, false, {100, 0}},
    };
    // A sub-menu keeps the x it was given, even a negative one, and takes its item's top as y.
    // Results outside the 768 rows are moved back: 758 + 300 would end too low, so y becomes 468,
    // and 20 - 396 = -376 becomes 0.
    for (const auto& c : cases) {
        EXPECT_EQ(ctlMenuSkin::pvPlacePopup(c.pos, QSize(120, c.height), c.item, c.fromBar,
                                            c.rightJustified, 768),
                  c.placed)
            << c.what;
    }
}

// A frame over a background of one colour, so every pixel tells what was
// drawn on it.
class PopupFrameTest : public ::testing::Test {
protected:
    // Grey with 200 in each channel, so the red channel alone is enough to read how strong a
    // shadow is. None of the colours in look() equals it.
    static constexpr QRgb kBehind = 0xFFC8C8C8;

    // The colours all differ, so a pixel shows which part painted it. With barW at 60 the opening
    // covers columns 1 to 58, and the border remains at 0 and 59.
    FrameLook look(FrameOpening opening = FrameOpening::None) const {
        FrameLook l;
        l.W = 120;
        l.Wh = 90;
        l.F = 3;
        l.H = 23;
        l.border = RGB(0x80, 0x80, 0x80);
        l.gutter = RGB(0xE0, 0xE8, 0xF0);
        l.window = RGB(0xFF, 0xFF, 0xFF);
        l.btnShadow = RGB(0x40, 0x40, 0x40);
        l.opening = opening;
        l.barW = 60;
        return l;
    }
    static QImage behind(const FrameLook& l) {
        QImage image(l.W, l.Wh, QImage::Format_ARGB32);
        image.fill(kBehind);
        return image;
    }
    // OLE_COLOR keeps red in its lowest byte and QRgb keeps blue there, so the channels are
    // swapped over: 0x00F0E8E0 becomes 0xFFE0E8F0.
    static QRgb rgb(OLE_COLOR c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
    // The background darkened by w/255.
    static int shaded(int w) { return static_cast<int>(std::lround((255 - w) * 0xC8 / 255.0)); }
};

TEST_F(PopupFrameTest, OpeningTowardTheBarItem) {
    const FrameLook l = look(FrameOpening::Top);
    const QImage frame = ctlMenuSkin::pvBuildPopupFrame(l, behind(l));
    // Here fw is 120 - 6 + 1 = 115 and fh is 90 - 6 + 3 = 87, so the border's last column is 114
    // and its last row 86.
    const int fw = l.W - 2 * l.F + 1;
    const int fh = l.Wh - 2 * l.F + 3;
    EXPECT_EQ(frame.pixel(0, 0), rgb(l.border));
    for (int x = 1; x <= 58; ++x)
        ASSERT_EQ(frame.pixel(x, 0), rgb(l.gutter)) << x;
    EXPECT_EQ(frame.pixel(59, 0), rgb(l.border));
    EXPECT_EQ(frame.pixel(fw - 1, 0), rgb(l.border));
    EXPECT_EQ(frame.pixel(30, fh - 1), rgb(l.border));
    // The gutter runs from column 1 to H + 3 inside the frame.
    EXPECT_EQ(frame.pixel(1, 2), rgb(l.gutter));
    EXPECT_EQ(frame.pixel(l.H + 3, fh - 3), rgb(l.gutter));
    EXPECT_EQ(frame.pixel(l.H + 4, 10), rgb(l.window));
    // Row 1 is still window colour, between the opening in row 0 and the gutter that begins in row
    // 2.
    EXPECT_EQ(frame.pixel(1, 1), rgb(l.window));

    // Right to left, the frame, its opening and its shadow are mirrored:
    // the opening ends at the frame's right edge, the shadow falls left.
    for (const FrameOpening opening : {FrameOpening::Top, FrameOpening::Bottom}) {
        FrameLook left = look(opening);
        FrameLook right = left;
        right.rightJustified = true;
        const QImage drawn = ctlMenuSkin::pvBuildPopupFrame(left, behind(left));
        const QImage mirrored = ctlMenuSkin::pvBuildPopupFrame(right, behind(right));
        for (int y = 0; y < l.Wh; ++y)
            for (int x = 0; x < l.W; ++x)
                ASSERT_EQ(mirrored.pixel(l.W - 1 - x, y), drawn.pixel(x, y)) << x << "," << y;
    }
    FrameLook right = l;
    right.rightJustified = true;
    const QImage mirrored = ctlMenuSkin::pvBuildPopupFrame(right, behind(right));
    EXPECT_EQ(mirrored.pixel(l.W - 1, 0), rgb(l.border));
    EXPECT_EQ(mirrored.pixel(l.W - 2, 0), rgb(l.gutter));
    EXPECT_EQ(mirrored.pixel(l.W - 59, 0), rgb(l.gutter));
    EXPECT_EQ(mirrored.pixel(l.W - 60, 0), rgb(l.border));
    // Mirrored, the frame fills columns 5 to 119 and its shadow columns 4, 3 and 2. Column 4 is
    // thus darkened, while column 1, checked next, shows the bare background.
    EXPECT_NE(mirrored.pixel(l.W - fw - 1, 10), kBehind) << "the shadow on the left";
    EXPECT_EQ(mirrored.pixel(l.W - 1 - (fw + 2) - 1, 10), kBehind);

    // behind() uses just the sizes, which do not depend on the opening, so l can serve for the
    // closed look.
    const QImage closed = ctlMenuSkin::pvBuildPopupFrame(look(), behind(l));
    for (int x = 0; x < fw; ++x)
        ASSERT_EQ(closed.pixel(x, 0), rgb(l.border)) << x;
}

TEST_F(PopupFrameTest, UpwardOpeningShortensTheBottomShadow) {
    const FrameLook l = look(FrameOpening::Bottom);
    const QImage frame = ctlMenuSkin::pvBuildPopupFrame(l, behind(l));
    const int fh = l.Wh - 2 * l.F + 3;
    EXPECT_EQ(frame.pixel(1, fh - 1), rgb(l.gutter));
    EXPECT_EQ(frame.pixel(58, fh - 1), rgb(l.gutter));
    EXPECT_EQ(frame.pixel(59, fh - 1), rgb(l.border));
    EXPECT_EQ(frame.pixel(0, 0), rgb(l.border));
    EXPECT_EQ(frame.pixel(10, 0), rgb(l.border));
    // The bottom shadow starts at barW.
    EXPECT_EQ(frame.pixel(l.barW - 1, fh), kBehind);
    // The nearest row has weight 64: (255 - 64) * 200 / 255 is 149.8, rounded to 150.
    EXPECT_EQ(qRed(frame.pixel(l.barW, fh)), shaded(64));
}

TEST_F(PopupFrameTest, PlainShadowStrips) {
    FrameLook l = look();
    // With sysColors the shadow is two solid strips of btnShadow, two pixels thick and not blended
    // with the background. Both start 3 pixels in from the frame's corner, so column 2 below and
    // row 2 at the right stay untouched.
    l.sysColors = true;
    const QImage frame = ctlMenuSkin::pvBuildPopupFrame(l, behind(l));
    const int fw = l.W - 2 * l.F + 1;
    const int fh = l.Wh - 2 * l.F + 3;
    for (int x : {3, 50, fw + 1}) {
        EXPECT_EQ(frame.pixel(x, fh), rgb(l.btnShadow)) << x;
        EXPECT_EQ(frame.pixel(x, fh + 1), rgb(l.btnShadow)) << x;
        EXPECT_EQ(frame.pixel(x, fh + 2), kBehind) << x;
    }
    EXPECT_EQ(frame.pixel(2, fh), kBehind);
    EXPECT_EQ(frame.pixel(fw + 2, fh), kBehind);
    for (int y : {3, 40, fh - 1}) {
        EXPECT_EQ(frame.pixel(fw, y), rgb(l.btnShadow)) << y;
        EXPECT_EQ(frame.pixel(fw + 1, y), rgb(l.btnShadow)) << y;
        EXPECT_EQ(frame.pixel(fw + 2, y), kBehind) << y;
    }
    EXPECT_EQ(frame.pixel(fw, 2), kBehind);
}

TEST_F(PopupFrameTest, SoftShadowWeights) {
    const FrameLook l = look();
    const QImage frame = ctlMenuSkin::pvBuildPopupFrame(l, behind(l));
    const int fw = l.W - 2 * l.F + 1;
    const int fh = l.Wh - 2 * l.F + 3;
    // The weights fall by thirds going outward, 64, 43, 21, and the lighter ends have a quarter of
    // each, rounded: 16, 11, 5.
    const int full[] = {64, 43, 21};
    const int quarter[] = {16, 11, 5};
    for (int k = 0; k < 3; ++k) {
        // The corner column of the bottom shadow and the right shadow's
        // first row are at a quarter; the right shadow is full from row 6.
        EXPECT_EQ(qRed(frame.pixel(fw + 2, fh + k)), shaded(quarter[k])) << k;
        EXPECT_EQ(qRed(frame.pixel(fw + k, 3)), shaded(quarter[k])) << k;
        EXPECT_EQ(qRed(frame.pixel(fw + k, 6)), shaded(full[k])) << k;
        EXPECT_EQ(qRed(frame.pixel(fw + k, fh - 1)), shaded(full[k])) << k;
        EXPECT_EQ(qRed(frame.pixel(40, fh + k)), shaded(full[k])) << k;
    }
    EXPECT_EQ(frame.pixel(fw, 2), kBehind);
    EXPECT_EQ(frame.pixel(2, fh), kBehind);
}

TEST_F(PopupFrameTest, NothingBehindLeavesTheShadowTranslucent) {
    const FrameLook l = look();
    // With a null image there is nothing to blend with, so the shadow's weight becomes the alpha
    // of black pixels. Alpha 64 laid over the grey of the other tests would give the same 150.
    const QImage frame = ctlMenuSkin::pvBuildPopupFrame(l, QImage());
    const int fw = l.W - 2 * l.F + 1;
    const int fh = l.Wh - 2 * l.F + 3;
    EXPECT_EQ(frame.pixel(fw, 20), qRgba(0, 0, 0, 64));
    // Left of where the bottom shadow starts nothing is painted, so the pixel must be fully
    // transparent.
    EXPECT_EQ(qAlpha(frame.pixel(1, fh + 1)), 0);
    EXPECT_EQ(frame.pixel(0, 0), rgb(l.border));
}

} // namespace
