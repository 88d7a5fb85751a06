/*
 * Checks at chosen pixels what ctlMenuSkin draws for menu items, bar items and icons. SetUp adds
 * items to the fixture form, lets the skin convert the three menus with pvInitMenu, and reads the
 * item height H and bitmap size B from which the expected positions are worked out. paint() fills
 * a DRAWITEMSTRUCT as an owner-draw request would, hands it to pvDrawItem and returns the image;
 * is() and ink() then read colours and extents from it. Menus must be converted before they are
 * painted, since pvDrawItem refuses items it does not know.
 */
#include "MenuFixtureForm.h"
#include "SchemeFixture.h"
#include "TallybookTest.h"

#include "controls/menuskin/cMemoryDC.h"
#include "controls/menuskin/ctlMenuSkin.h"
#include "controls/msghook/Windows.h"

#include <QApplication>
#include <QPainter>

#include <memory>

namespace {

using namespace menuskin;

// Fills the image before painting, so a pixel that still has this colour was not touched by the
// skin.
constexpr QRgb kCanvas = 0xFFC8C8C8;

// A 16 x 16 picture: a dark left half and a white right half.
StdPicture testPicture() {
    QImage image(16, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, x < 8 ? qRgb(0x20, 0x30, 0x40) : qRgb(0xFF, 0xFF, 0xFF));
    return StdPicture::Bitmap(image);
}

// Items of the fixture form painted on an image with the classic palette,
// their colours checked at chosen pixels.
class MenuPaintTest : public SchemedTest<MenuFixtureForm> {
protected:
    void SetUp() override {
        SchemedTest::SetUp();
        form = std::make_unique<MenuFixtureForm>();
        // Gives the right-to-left item a shortcut, so that the mirrored layout has text at both
        // ends to measure.
        mnuAbout()->setShortcut(QKeySequence(QStringLiteral("Ctrl+H")));
        // The order of these additions matters. twinA comes before twinB, as the icon of the first
        // item with a caption is the one used, and "Last" must stay at the end because the bottom
        // row of a menu's last item is drawn differently. They also come before pvInitMenu, which
        // has to find them to convert them.
        twinA = form->mnuFile->addAction(QStringLiteral("Twin"));
        twinA->setObjectName(QStringLiteral("twinA"));
        twinB = form->mnuFile->addAction(QStringLiteral("Twin"));
        twinB->setObjectName(QStringLiteral("twinB"));
        blank = form->mnuFile->addAction(QString());
        blank->setObjectName(QStringLiteral("blank"));
        tabs = form->mnuFile->addAction(QStringLiteral("Tabs\tone\ttwo"));
        tabs->setObjectName(QStringLiteral("tabs"));
        oneTab = form->mnuFile->addAction(QStringLiteral("Tabs\tone"));
        oneTab->setObjectName(QStringLiteral("oneTab"));
        last = form->mnuFile->addAction(QStringLiteral("Last"));
        last->setObjectName(QStringLiteral("last"));
        skin = new ctlMenuSkin(form.get());
        for (QMenu* m : {form->mnuFile, form->mnuView, form->mnuHebrew})
            skin->pvInitMenu(m, false);
        // H and B are read from the skin and not written as numbers, so the expected positions
        // follow the scheme and font in use.
        H = skin->Scheme().m_lItemHeight;
        B = skin->BitmapSize();
    }
    QAction* mnuAbout() const { return form->mnuHebrew->actions().first(); }

    // The item painted at (0, 0) with the given width and height.
    QImage paint(QAction* action, QWidget* menu, int state, int width = 200, int height = 0,
                 int left = 0) {
        // The image has 10 spare pixels right of and below the item, where a bar item's shadow or
        // a stray pixel would show. A height of 0 means H, and left makes room for drawing on the
        // other side.
        QImage image(left + width + 10, (height ? height : H) + 10, QImage::Format_ARGB32);
        image.fill(kCanvas);
        QPainter p(&image);
        DRAWITEMSTRUCT dis;
        dis.itemID = action->property("menuskin.id").toInt();
        dis.itemState = state;
        dis.hwndItem = msghook::HandleOf(menu);
        dis.hDC = &p;
        // Left, top, right and bottom, the last two exclusive: a width of 200 at left 0 covers
        // columns 0 to 199.
        dis.rcItem = {left, 0, left + width, height ? height : H};
        dis.itemData = ctlMenuSkin::ItemData(action);
        // A refusal is reported with the item's name, but the image is still returned, so later
        // pixel checks will fail as well.
        EXPECT_TRUE(skin->pvDrawItem(&dis)) << action->objectName().toStdString();
        return image;
    }
    QRgb colour(OLE_COLOR c) const {
        const OLE_COLOR rgb = cMemoryDC().TranslateColor(c);
        // An OLE_COLOR has red in its low byte and a QRgb has it in the third, so the channels are
        // taken apart and put together again: 0x0000FF becomes qRgb(255, 0, 0).
        return qRgb(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
    }
    // The menu bar's colour under a shadow of the weight (0 to 255).
    QRgb darkenedBar(int weight) const {
        const QRgb bar = colour(s().m_clrBarBack);
        auto keep = [weight](int c) {
            // Black laid over the bar with this weight: at weight 64 a channel of 200 becomes 191
            // * 200 / 255 = 149.8, rounded to 150.
            return static_cast<int>(std::lround((255 - weight) * c / 255.0));
        };
        return qRgb(keep(qRed(bar)), keep(qGreen(bar)), keep(qBlue(bar)));
    }
    // The pixel is the colour, each channel within 1.
    ::testing::AssertionResult is(const QImage& image, int x, int y, OLE_COLOR c) const {
        const QRgb want = colour(c);
        const QRgb got = image.pixel(x, y);
        if (std::abs(qRed(got) - qRed(want)) <= 1 && std::abs(qGreen(got) - qGreen(want)) <= 1 &&
            std::abs(qBlue(got) - qBlue(want)) <= 1)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "(" << x << ", " << y << ") is " << std::hex << got << ", not " << want;
    }
    // Columns inside [x1, x2) of rows [y1, y2) whose pixel is not the
    // background colour: the first and the last.
    std::pair<int, int> ink(const QImage& image, int x1, int x2, int y1, int y2,
                            OLE_COLOR background) const {
        const QRgb bg = colour(background);
        // Both stay -1 if the area is pure background, which the tests use to show that nothing
        // was drawn. The comparison is exact, without the tolerance of is(), so the area must
        // leave out borders and rows of another colour.
        int first = -1, lastX = -1;
        for (int x = x1; x < x2; ++x)
            for (int y = y1; y < y2; ++y)
                if (image.pixel(x, y) != bg) {
                    if (first < 0)
                        first = x;
                    lastX = x;
                }
        return {first, lastX};
    }
    const MenuScheme& s() const { return skin->Scheme(); }

    ctlMenuSkin* skin = nullptr;
    QAction* twinA = nullptr;
    QAction* twinB = nullptr;
    QAction* blank = nullptr;
    QAction* tabs = nullptr;
    QAction* oneTab = nullptr;
    QAction* last = nullptr;
    int H = 0;
    int B = 0;
};

TEST_F(MenuPaintTest, NormalSelectedAndGrayedItems) {
    const QImage normal = paint(form->mnuOpen, form->mnuFile, 0);
    // The gutter takes H + 3 columns, 0 to H + 2, and the menu's background starts at H + 3. The
    // last column, 199, is the border.
    EXPECT_TRUE(is(normal, 0, 1, s().m_clrGutter));
    EXPECT_TRUE(is(normal, H + 2, 1, s().m_clrGutter));
    EXPECT_TRUE(is(normal, H + 3, 1, s().m_clrMenuBack));
    EXPECT_TRUE(is(normal, 198, 1, s().m_clrMenuBack));
    EXPECT_TRUE(is(normal, 199, 1, s().m_clrBorder));
    // Not the last item: its bottom row keeps the gutter.
    EXPECT_TRUE(is(normal, 1, H - 1, s().m_clrGutter));
    // Nothing beyond the item.
    EXPECT_EQ(normal.pixel(200, 5), kCanvas);

    const QImage selected = paint(form->mnuOpen, form->mnuFile, ODS_SELECTED);
    // The selection frame spans columns 1 to 197 and rows 0 to H - 2. Column 0, column 198 and the
    // bottom row keep their normal colours.
    EXPECT_TRUE(is(selected, 0, 1, s().m_clrGutter));
    EXPECT_TRUE(is(selected, 1, 0, s().m_clrSelBorder));
    EXPECT_TRUE(is(selected, 197, H - 2, s().m_clrSelBorder));
    EXPECT_TRUE(is(selected, 3, 3, s().m_clrSelFill));
    EXPECT_TRUE(is(selected, H + 5, 1, s().m_clrSelFill));
    EXPECT_TRUE(is(selected, 198, 1, s().m_clrMenuBack));
    EXPECT_TRUE(is(selected, 1, H - 1, s().m_clrGutter));

    // The state passed to paint() stays ODS_SELECTED; the disabled look comes from the action
    // itself.
    form->mnuOpen->setEnabled(false);
    const QImage grayed = paint(form->mnuOpen, form->mnuFile, ODS_SELECTED);
    EXPECT_TRUE(is(grayed, 1, 0, s().m_clrDisabledBorder));
    EXPECT_TRUE(is(grayed, 3, 3, s().m_clrDisabledFill));
    skin->SetSelectDisabled(false);
    const QImage plain = paint(form->mnuOpen, form->mnuFile, ODS_SELECTED);
    EXPECT_TRUE(is(plain, 1, 0, s().m_clrGutter));
    EXPECT_TRUE(is(plain, H + 5, 1, s().m_clrMenuBack));
    // The text is grey.
    const QRgb gray = colour(s().m_clrGrayText);
    // One pixel of the exact grey is enough, since smoothed glyph edges have mixed colours.
    bool grayInk = false;
    for (int x = H + 10; x < 120 && !grayInk; ++x)
        for (int y = 0; y < H; ++y)
            grayInk = grayInk || plain.pixel(x, y) == gray;
    EXPECT_TRUE(grayInk);
}

TEST_F(MenuPaintTest, CheckedItems) {
    form->mnuIcons->setChecked(true);
    const QImage mark = paint(form->mnuIcons, form->mnuView, 0);
    // Left and top of the check frame, which is B + 4 pixels wide and high. With H = 22 and B =
    // 16, for example, a is 2 and c is 0, and the frame covers columns 2 to 21 and rows 0 to 19.
    const int a = (H - B - 1) / 2;
    const int c = (H - B - 5) / 2;
    EXPECT_TRUE(is(mark, a, c, s().m_clrSelBorder));
    EXPECT_TRUE(is(mark, a + B + 3, c + B + 3, s().m_clrSelBorder));
    EXPECT_TRUE(is(mark, a + 1, c + 1, s().m_clrCheckFill));
    // The mark: 14 pixels inside the 7 x 6 box around (H \ 2, H \ 2).
    const int cx = H / 2;
    const int my = H / 2;
    const QRgb markColour = colour(s().m_clrCheckMark);
    // Counting over the whole gutter shows two things: the mark has its full number of pixels, and
    // nothing outside its box has the mark's colour.
    int inside = 0, outside = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < H + 3; ++x)
            if (mark.pixel(x, y) == markColour) {
                const bool in = x >= cx - 2 && x <= cx + 4 && y >= my - 3 && y <= my + 2;
                (in ? inside : outside)++;
            }
    EXPECT_EQ(inside, 14);
    EXPECT_EQ(outside, 0);
    for (const QPoint p : {QPoint(cx - 2, my - 1), QPoint(cx, my + 2), QPoint(cx + 4, my - 3)})
        EXPECT_EQ(mark.pixel(p), markColour) << p.x() << ", " << p.y();

    const QImage selected = paint(form->mnuIcons, form->mnuView, ODS_SELECTED);
    EXPECT_TRUE(is(selected, a + 1, c + 1, s().m_clrCheckFillSel));

    // With an icon: the picture sits in the frame, a pixel of fill around.
    skin->SetBitmap(form->mnuIcons, testPicture());
    const QImage icon = paint(form->mnuIcons, form->mnuView, 0);
    EXPECT_TRUE(is(icon, a + 1, c + 1, s().m_clrCheckFill));
    EXPECT_EQ(icon.pixel(a + 2, c + 2), qRgb(0x20, 0x30, 0x40));
    // Last pixel of the picture: it starts 2 inside the frame and is B wide, so it ends at a + B +
    // 1. The checked look does not blend, hence the exact colours.
    EXPECT_EQ(icon.pixel(a + B + 1, c + B + 1), qRgb(0xFF, 0xFF, 0xFF));
    EXPECT_NE(icon.pixel(cx - 2, my - 1), markColour);

    // Checked and disabled: the silhouette in the disabled frame.
    form->mnuIcons->setEnabled(false);
    const QImage disabled = paint(form->mnuIcons, form->mnuView, 0);
    EXPECT_TRUE(is(disabled, a, c, s().m_clrDisabledBorder));
    // Drawn a pixel up and left: its dark half from the frame's inside
    // corner, its light half left out.
    EXPECT_TRUE(is(disabled, a + 1, c + 1, SysColor(COLOR_BTNSHADOW)));
    EXPECT_TRUE(is(disabled, a + 8, c + 6, SysColor(COLOR_BTNSHADOW)));
    // The light half of the picture is not darker than the gutter, so it is left out and the
    // frame's fill shows through.
    EXPECT_TRUE(is(disabled, a + B, c + 6, s().m_clrDisabledFill));
    EXPECT_TRUE(is(disabled, a + B + 2, c + B + 2, s().m_clrDisabledFill));
}

TEST_F(MenuPaintTest, SeparatorLine) {
    const QImage sep = paint(form->mnuSep, form->mnuFile, 0, 200, 2);
    // (t + b) \ 2 - 1 = 0, from l + H + 10 to the right edge.
    EXPECT_TRUE(is(sep, H + 10, 0, s().m_clrBorder));
    EXPECT_TRUE(is(sep, 199, 0, s().m_clrBorder));
    EXPECT_TRUE(is(sep, H + 9, 0, s().m_clrMenuBack));
    EXPECT_TRUE(is(sep, H + 10, 1, s().m_clrMenuBack));
    EXPECT_TRUE(is(sep, 1, 0, s().m_clrGutter));
    // For a taller item the same formula gives (0 + 10) / 2 - 1 = 4, so the line is in row 4 and
    // row 5 is bare.
    const QImage tall = paint(form->mnuSep, form->mnuFile, 0, 200, 10);
    EXPECT_TRUE(is(tall, H + 10, 4, s().m_clrBorder));
    EXPECT_TRUE(is(tall, H + 10, 5, s().m_clrMenuBack));
}

TEST_F(MenuPaintTest, TextAndShortcutPlaces) {
    const int r = 200;
    const QImage item = paint(form->mnuOpen, form->mnuFile, 0, r);
    // The scanned area leaves out the gutter, the border at r - 1 and the bottom row. What remains
    // is the caption, starting near H + 10, and the shortcut, ending near r - H.
    const auto [first, lastInk] = ink(item, H + 3, r - 1, 0, H - 1, s().m_clrMenuBack);
    // The range of a few pixels allows for the blank space that fonts leave beside a glyph. With H
    // = 22 the caption starts in columns 32 to 35 and the shortcut ends in 173 to 177.
    EXPECT_GE(first, H + 10);
    EXPECT_LE(first, H + 13);
    EXPECT_LE(lastInk, r - H - 1);
    EXPECT_GE(lastInk, r - H - 5);

    // Mirrored: the gutter at the right up to the item's edge, the frame's
    // border at the left, the text ending at r - H - 11, the shortcut
    // starting at l + H.
    const QImage mirrored = paint(mnuAbout(), form->mnuHebrew, 0, r);
    EXPECT_TRUE(is(mirrored, r - H - 3, 1, s().m_clrGutter));
    EXPECT_TRUE(is(mirrored, r - 1, 1, s().m_clrGutter));
    EXPECT_TRUE(is(mirrored, 0, 1, s().m_clrBorder));
    EXPECT_TRUE(is(mirrored, r - H - 4, 1, s().m_clrMenuBack));
    // The scan starts at 1 because the border is now in column 0, and stops where the mirrored
    // gutter begins.
    const auto [mFirst, mLast] = ink(mirrored, 1, r - H - 3, 0, H - 1, s().m_clrMenuBack);
    EXPECT_GE(mFirst, H);
    EXPECT_LE(mFirst, H + 3);
    EXPECT_LE(mLast, r - H - 12);
    EXPECT_GE(mLast, r - H - 16);

    // A second tab's part is not drawn; an empty caption draws nothing.
    EXPECT_EQ(paint(tabs, form->mnuFile, 0), paint(oneTab, form->mnuFile, 0));
    skin->SetBitmapByCaption(QStringLiteral("blank"), testPicture());
    const QImage empty = paint(blank, form->mnuFile, 0);
    EXPECT_EQ(ink(empty, H + 3, r - 1, 0, H, s().m_clrMenuBack).first, -1);
    EXPECT_EQ(ink(empty, 0, H + 3, 0, H, s().m_clrGutter).first, -1);
}

TEST_F(MenuPaintTest, LastItemBottomRow) {
    // In the items above, row H - 1 keeps the gutter colour. Here the menu's background runs
    // across it, the gutter stops at H - 2, and the right border goes on to the bottom.
    const QImage item = paint(last, form->mnuFile, 0);
    EXPECT_TRUE(is(item, 1, H - 1, s().m_clrMenuBack));
    EXPECT_TRUE(is(item, H + 5, H - 1, s().m_clrMenuBack));
    EXPECT_TRUE(is(item, 1, H - 2, s().m_clrGutter));
    EXPECT_TRUE(is(item, 199, H - 1, s().m_clrBorder));
}

TEST_F(MenuPaintTest, FourIconLooks) {
    const StdPicture pic = testPicture();
    const OLE_COLOR gutter = cMemoryDC().TranslateColor(s().m_clrGutter);
    const OLE_COLOR dark = RGB(0x20, 0x30, 0x40);
    constexpr OLE_COLOR magenta = 0xFF00FF;

    // The icon bitmaps are B + 2 square, and magenta fills what the picture does not cover. In the
    // normal look the picture lies in 1 to B with a margin of one pixel, its colours blended with
    // the gutter.
    auto normal = skin->pvGetNormalIcon(pic, ctlMenuSkin::kDefaultMask);
    EXPECT_EQ(normal->Width(), B + 2);
    EXPECT_EQ(normal->GetPixel(1, 1), ctlMenuSkin::pvBlendColor(gutter, dark, 70));
    EXPECT_EQ(normal->GetPixel(0, 0), magenta);
    EXPECT_EQ(normal->GetPixel(B + 1, B + 1), magenta);

    // Same place as in the normal look, but the picture keeps its own colours.
    auto checked = skin->pvGetCheckedIcon(pic, ctlMenuSkin::kDefaultMask);
    EXPECT_EQ(checked->GetPixel(1, 1), dark);
    EXPECT_EQ(checked->GetPixel(B, B), RGB(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(checked->GetPixel(0, 1), magenta);

    // Raised one pixel up and left, with a shadow 2 right and down.
    auto hot = skin->pvGetHotIcon(pic, ctlMenuSkin::kDefaultMask);
    const OLE_COLOR shadow =
        ctlMenuSkin::pvBlendColor(cMemoryDC().TranslateColor(s().m_clrSelFill),
                                  cMemoryDC().TranslateColor(SysColor(COLOR_BTNSHADOW)), 70);
    // With B = 16 the picture covers 0 to 15 and its shadow 2 to 17. Column 1 of the bottom row is
    // left of the shadow and row 1 of the last column is above it, so both stay magenta.
    EXPECT_EQ(hot->GetPixel(0, 0), dark);
    EXPECT_EQ(hot->GetPixel(B + 1, B + 1), shadow);
    EXPECT_EQ(hot->GetPixel(2, B + 1), shadow);
    EXPECT_EQ(hot->GetPixel(1, B + 1), magenta);
    EXPECT_EQ(hot->GetPixel(B + 1, 1), magenta);

    // The parts darker than the gutter as a one-colour silhouette.
    auto disabled = skin->pvGetDisabledIcon(pic, ctlMenuSkin::kDefaultMask,
                                            ctlMenuSkin::pvGetLuminance(s().m_clrGutter));
    EXPECT_EQ(disabled->GetPixel(0, 0), cMemoryDC().TranslateColor(SysColor(COLOR_BTNSHADOW)));
    // White is lighter than the gutter's luminance passed above, so the right half of the picture
    // becomes magenta like the empty ground.
    EXPECT_EQ(disabled->GetPixel(B - 1, 0), magenta);
    EXPECT_EQ(disabled->GetPixel(B + 1, B + 1), magenta);
}

TEST_F(MenuPaintTest, PushedBarItemShadow) {
    // The second argument is true for the menu bar, whereas SetUp passes false for the drop-down
    // menus.
    skin->pvInitMenu(form->menuBar(), true);
    QAction* file = form->menuBar()->actions().first();
    const QRgb bar = colour(s().m_clrBarBack);
    auto darkened = [this](int weight) { return darkenedBar(weight); };
    const QImage pushed = paint(file, form->menuBar(), ODS_SELECTED, 60, 20);
    EXPECT_TRUE(is(pushed, 0, 0, s().m_clrBorder));
    EXPECT_TRUE(is(pushed, 2, 2, s().m_clrGutter));
    // Weights of the shadow's three columns, the strongest next to the item. A bar channel of 200
    // becomes 150, 166 and 184. The shadow starts at row 3; above it the strip has the plain bar
    // colour.
    const int weights[] = {64, 43, 21};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pushed.pixel(60 + i, 2), bar) << i;
        EXPECT_EQ(pushed.pixel(60 + i, 3), darkened(weights[i])) << i;
        EXPECT_EQ(pushed.pixel(60 + i, 19), darkened(weights[i])) << i;
    }
    // Column 63 and row 20 are just past the shadow and the item, so the canvas must still be
    // there.
    EXPECT_EQ(pushed.pixel(63, 10), kCanvas);
    EXPECT_EQ(pushed.pixel(60, 20), kCanvas);

    const QImage hot = paint(file, form->menuBar(), ODS_HOTLIGHT, 60, 20);
    EXPECT_TRUE(is(hot, 0, 0, s().m_clrSelBorder));
    EXPECT_TRUE(is(hot, 2, 2, s().m_clrSelFill));
    // A hot item has no shadow, yet the strip beside it is painted in the bar's colour and not
    // left as canvas. That clears the shadow of an item that was pushed before.
    EXPECT_EQ(hot.pixel(60, 10), bar);

    // At a depth of 8 bits the scheme falls back to system colours once it is refreshed. The
    // shadow is then one solid colour, two columns wide instead of three, and still starts at row
    // 3.
    display->depth = 8;
    skin->pvRefreshScheme();
    ASSERT_TRUE(s().m_bSysColors);
    const QImage plain = paint(file, form->menuBar(), ODS_SELECTED, 60, 20);
    EXPECT_TRUE(is(plain, 60, 3, SysColor(COLOR_BTNSHADOW)));
    EXPECT_TRUE(is(plain, 61, 19, SysColor(COLOR_BTNSHADOW)));
    EXPECT_EQ(plain.pixel(62, 10), colour(s().m_clrBarBack));
    EXPECT_EQ(plain.pixel(60, 2), colour(s().m_clrBarBack));
}

// On a right-to-left bar the pushed item's shadow falls to its left, inside
// the bar, darkest next to the item; nothing is drawn right of it.
TEST_F(MenuPaintTest, PushedBarItemShadowFallsLeftOnARightToLeftBar) {
    form->menuBar()->setLayoutDirection(Qt::RightToLeft);
    skin->pvInitMenu(form->menuBar(), true);
    QAction* file = form->menuBar()->actions().first();
    const QRgb bar = colour(s().m_clrBarBack);
    auto darkened = [this](int weight) { return darkenedBar(weight); };
    // With left = 10 the item covers columns 10 to 69, and the shadow falls on 9, 8 and 7. Columns
    // 6 and 70 have to remain canvas.
    const QImage pushed = paint(file, form->menuBar(), ODS_SELECTED, 60, 20, 10);
    EXPECT_TRUE(is(pushed, 10, 0, s().m_clrBorder));
    EXPECT_TRUE(is(pushed, 69, 0, s().m_clrBorder));
    EXPECT_TRUE(is(pushed, 12, 2, s().m_clrGutter));
    const int weights[] = {64, 43, 21};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pushed.pixel(9 - i, 2), bar) << i;
        EXPECT_EQ(pushed.pixel(9 - i, 3), darkened(weights[i])) << i;
        EXPECT_EQ(pushed.pixel(9 - i, 19), darkened(weights[i])) << i;
    }
    EXPECT_EQ(pushed.pixel(6, 10), kCanvas);
    EXPECT_EQ(pushed.pixel(70, 10), kCanvas);
}

TEST_F(MenuPaintTest, TwoItemsWithOneCaptionTakeTheFirstOnesIcon) {
    // An icon set on the second twin does not appear even on that item, because the first item
    // with the caption decides and twinA has none yet.
    skin->SetBitmap(twinB, testPicture());
    const QImage none = paint(twinB, form->mnuFile, 0);
    EXPECT_EQ(ink(none, 0, H + 3, 0, H - 1, s().m_clrGutter).first, -1);

    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(qRgb(0xFF, 0, 0));
    skin->SetBitmap(twinA, StdPicture::Bitmap(red));
    // Painted as selected because the hot look keeps the picture's own colours, so pure red can be
    // compared exactly.
    const QImage first = paint(twinB, form->mnuFile, ODS_SELECTED);
    // With H = 22 and B = 16, d is 5 / 2 - 1 = 1, and the picture's first pixel is at (3, 1).
    const int d = (H - B - 1) / 2 - 1;
    // The hot look raises the picture to (d + 2, d) of the item.
    EXPECT_EQ(first.pixel(d + 2, d), qRgb(0xFF, 0, 0));
}

TEST_F(MenuPaintTest, DeclinesWhatItDidNotConvert) {
    QImage image(100, 30, QImage::Format_ARGB32);
    QPainter p(&image);
    DRAWITEMSTRUCT dis;
    dis.hDC = &p;
    dis.itemID = form->mnuOpen->property("menuskin.id").toInt();
    dis.itemData = ctlMenuSkin::ItemData(form->mnuOpen);
    // mnuOpen belongs to mnuFile, so its own id and data are refused under the handle of mnuView.
    dis.hwndItem = msghook::HandleOf(form->mnuView);
    EXPECT_FALSE(skin->pvDrawItem(&dis));
    dis.hwndItem = msghook::HandleOf(form->mnuFile);
    // The handle is right again, but no converted item has this id.
    dis.itemID += 1000;
    EXPECT_FALSE(skin->pvDrawItem(&dis));
    dis.CtlType = 4;
    EXPECT_FALSE(skin->pvDrawItem(&dis));

    MEASUREITEMSTRUCT mis;
    // The item data is valid, but the id does not belong to it, so measuring is refused just as
    // drawing is.
    mis.itemID = 999;
    mis.itemData = ctlMenuSkin::ItemData(form->mnuOpen);
    EXPECT_FALSE(skin->pvMeasureItem(&mis));
    EXPECT_EQ(mis.itemWidth, 50);
    mis.itemID = form->mnuSep->property("menuskin.id").toInt();
    mis.itemData = ctlMenuSkin::ItemData(form->mnuSep);
    EXPECT_TRUE(skin->pvMeasureItem(&mis));
    // A separator is 2 pixels high, the height with which the separator test paints it first.
    EXPECT_EQ(mis.itemHeight, 2);
}

} // namespace
