/*
 * Checks thumbnail cells that draw themselves on a shared PictureBox, and the keyed collection
 * that holds them. The fixture renders two cells of different colours; a test then changes a mark,
 * a key or the collection and compares snapshots from before and after. Equal snapshots mean that
 * nothing was drawn or that the old pixels were put back, so the order of snapshot and change
 * matters.
 */
#include "controls/viewerpane/PictureBox.h"
#include "controls/viewerpane/clsThumbs.h"

#include "RaisedError.h"
#include "TallybookTest.h"

#include <gtest/gtest.h>

namespace {

// A surface of 200 x 100 with two cells of side 40 at (10, 10) and (60, 10),
// each with a picture of its own colour.
class ThumbCells : public TallybookTest {
protected:
    void SetUp() override {
        TallybookTest::SetUp();
        surface.SetBackColor(QColor(0xf0, 0xf0, 0xf0));
        surface.Place(QRect(0, 0, 200, 100));
        // Colour and size are set before the clearing, so it covers the final area in the final
        // colour.
        surface.Cls();
        // After the surface come side, left, top, row, column and key; the key must be new to the
        // collection.
        first = cells.Add(&surface, 40, 10, 10, 0, 0, QStringLiteral("0000000_"));
        second = cells.Add(&surface, 40, 60, 10, 0, 1, QStringLiteral("0000001_"));
        first->pic = picture(Qt::red);
        second->pic = picture(Qt::blue);
        // The pictures must be assigned before this, as Render paints what pic holds.
        first->Render();
        second->Render();
    }
    static std::shared_ptr<const QImage> picture(const QColor& colour) {
        // The picture is as large as the cell, so its colour reaches the square's corners, where
        // the tests look.
        auto image = std::make_shared<QImage>(40, 40, QImage::Format_RGB32);
        image->fill(colour);
        return image;
    }
    QImage shown() const { return surface.Snapshot(); }

    PictureBox surface;
    clsThumbs cells;
    ThumbPtr first;
    ThumbPtr second;
};

TEST_F(ThumbCells, ClickedTakesTheLeftAndTopEdgesButNotTheRightAndBottom) {
    // A side of 40 starting at 10 covers 10 to 49, so 49 is the last hit and 50 already lies
    // outside.
    struct Case {
        int x, y;
        bool inside;
    } const cases[] = {
        {10, 10, true},  {10, 30, true},  {30, 10, true}, {49, 49, true},
        {50, 30, false}, {30, 50, false}, {9, 30, false}, {30, 9, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(first->Clicked(c.x, c.y), c.inside) << c.x << "," << c.y;
}

TEST_F(ThumbCells, SelectedMarkDrawsOnlyWhenItChanges) {
    const QImage plain = shown();
    first->SetSelected(false); // not selected: nothing to take away
    EXPECT_EQ(shown(), plain);

    first->SetSelected(true);
    const QImage once = shown();
    EXPECT_NE(once, plain);
    EXPECT_NE(once.pixelColor(10, 10), QColor(Qt::red)) << "the edge lies on the square's rim";
    // The middle of the square keeps the picture's colour, so the mark is a frame and not a fill.
    EXPECT_EQ(once.pixelColor(30, 30), QColor(Qt::red));
    first->SetSelected(true);
    EXPECT_EQ(shown(), once) << "a second True draws the edge again";

    first->SetSelected(false);
    EXPECT_EQ(shown(), plain) << "taking the mark away paints the picture again";
}

TEST_F(ThumbCells, FocusRectangleGivesTheSurfaceBackWhenTakenAway) {
    const QImage plain = shown();
    first->SetHasFocus(false);
    EXPECT_EQ(shown(), plain);
    first->SetHasFocus(true);
    const QImage focused = shown();
    EXPECT_NE(focused, plain);
    // Inverting red (255, 0, 0) gives (0, 255, 255), and inverting again gives red back.
    EXPECT_EQ(focused.pixelColor(10, 10), QColor(0, 255, 255)) << "inverted red";
    EXPECT_EQ(focused.pixelColor(11, 10), QColor(Qt::red)) << "dotted";
    // Inverting a second time would wipe the rectangle out, so repeating True must draw nothing.
    first->SetHasFocus(true);
    EXPECT_EQ(shown(), focused);
    first->SetHasFocus(false);
    EXPECT_EQ(shown(), plain);
}

TEST_F(ThumbCells, FocusSurvivesTakingTheSelectionAway) {
    first->SetHasFocus(true);
    const QImage focused = shown();
    first->SetSelected(true);
    // Taking the mark away repaints the picture, which covers the focus rectangle too, so it has
    // to be drawn again. Otherwise the later SetHasFocus(false) would invert clean pixels and
    // leave dots behind.
    first->SetSelected(false);
    EXPECT_EQ(shown(), focused);
    first->SetHasFocus(false);
    EXPECT_EQ(shown().pixelColor(10, 10), QColor(Qt::red));
}

TEST_F(ThumbCells, CloningStoresTheMarksWithoutDrawing) {
    const QImage plain = shown();
    // While Cloning is set the marks are stored but the surface is left alone.
    first->Cloning = true;
    first->SetSelected(true);
    first->SetHasFocus(true);
    EXPECT_EQ(shown(), plain);
    first->Cloning = false;

    first->FileSize = 125952;
    first->Name = QStringLiteral("temp12.jpg");
    // The clone keeps its key, so it needs another collection; in cells the same key would raise
    // error 457.
    clsThumbs fresh;
    const ThumbPtr clone = fresh.AddThumb(first);
    EXPECT_EQ(shown(), plain);
    EXPECT_EQ(clone->FileSize, 125952);
    EXPECT_EQ(clone->key, first->key);
    EXPECT_EQ(clone->Name, first->Name);
    EXPECT_TRUE(clone->Selected());
    EXPECT_TRUE(clone->HasFocus());
    EXPECT_FALSE(clone->Cloning);
    EXPECT_EQ(clone->pic, first->pic) << "the picture is shared, not copied";
    EXPECT_EQ(clone->Bounds(), first->Bounds());
    EXPECT_EQ(fresh.Item(first->key), clone);
}

TEST_F(ThumbCells, RemoveErasesTheSquareAndLeavesTheOthers) {
    cells.Remove(QStringLiteral("0000000_"));
    const QImage after = shown();
    // (10, 10) and (49, 49) are the first and last pixels of the removed square.
    EXPECT_EQ(after.pixelColor(10, 10), surface.BackColor());
    EXPECT_EQ(after.pixelColor(49, 49), surface.BackColor());
    EXPECT_EQ(after.pixelColor(60, 10), QColor(Qt::blue));
    EXPECT_EQ(cells.Count(), 1);
    // Find answers a missing key with null, where Item raises an error.
    EXPECT_EQ(cells.Find(QStringLiteral("0000000_")), nullptr);
    EXPECT_EQ(cells.Item(QStringLiteral("0000001_")), second);
}

TEST_F(ThumbCells, DescriptionRoundsKilobytesWithoutLeadingZeros) {
    // Sizes are divided by 1024 and rounded: 125952 gives exactly 123, 1536 gives 1.5 and prints
    // 2. 400 rounds to 0, which prints no digit and leaves two spaces before Kb.
    struct Case {
        QString name;
        int64_t size;
        int width, height;
        QString text;
    } const cases[] = {
        {QStringLiteral("temp12.jpg"), 125952, 800, 600,
         QStringLiteral("temp12.jpg, 123 Kb., 800 Pixels x 600 Pixels")},
        {QStringLiteral("small.bmp"), 400, 10, 20,
         QStringLiteral("small.bmp,  Kb., 10 Pixels x 20 Pixels")},
        {QStringLiteral("half.gif"), 1536, 3, 4,
         QStringLiteral("half.gif, 2 Kb., 3 Pixels x 4 Pixels")},
    };
    for (const Case& c : cases) {
        first->Name = c.name;
        first->FileSize = c.size;
        first->Width = c.width;
        first->height = c.height;
        EXPECT_EQ(first->Description(), c.text);
    }
}

TEST_F(ThumbCells, SelectionCountsAndTotals) {
    EXPECT_EQ(cells.SelCount(), 0);
    EXPECT_EQ(cells.SelSize(), 0);
    first->FileSize = 1000;
    second->FileSize = 2500;
    first->SetSelected(true);
    // The second cell's 2500 bytes stay out of the total until it is marked.
    EXPECT_EQ(cells.SelCount(), 1);
    EXPECT_EQ(cells.SelSize(), 1000);
    second->SetSelected(true);
    EXPECT_EQ(cells.SelSize(), 3500);
}

TEST_F(ThumbCells, CollectionKeepsInsertionOrderAndClearsWithoutDrawing) {
    const ThumbPtr third = cells.Add(&surface, 40, 110, 10, 0, 2, QStringLiteral("0000002_"));
    std::vector<ThumbPtr> seen(cells.begin(), cells.end());
    EXPECT_EQ(seen, (std::vector<ThumbPtr>{first, second, third}));
    EXPECT_EQ(cells.ThumbRow(QStringLiteral("0000002_")), 0);
    EXPECT_EQ(cells.ThumbCol(QStringLiteral("0000002_")), 2);

    const QImage before = shown();
    // Unlike Remove, ClearAll leaves the squares on the surface, and calling it on an empty
    // collection is allowed.
    cells.ClearAll();
    EXPECT_EQ(cells.Count(), 0);
    EXPECT_EQ(shown(), before);
    cells.ClearAll();
    EXPECT_EQ(cells.Count(), 0);
}

TEST_F(ThumbCells, MissingAndDuplicateKeysRaiseTheCollectionsErrors) {
    const QString gone = QStringLiteral("0009009_");
    const QString taken = QStringLiteral("0000000_");
    struct Case {
        const char* what;
        std::function<void()> call;
        // A missing key gives 5, a key already in use 457.
        long number;
    } const cases[] = {
        {"Item", [&] { cells.Item(gone); }, 5},
        {"Remove", [&] { cells.Remove(gone); }, 5},
        {"ThumbRow", [&] { cells.ThumbRow(gone); }, 5},
        {"ThumbCol", [&] { cells.ThumbCol(gone); }, 5},
        {"Add", [&] { cells.Add(&surface, 40, 0, 0, 0, 0, taken); }, 457},
        {"AddThumb", [&] { cells.AddThumb(first); }, 457},
    };
    for (const Case& c : cases)
        EXPECT_EQ(raisedBy(c.call).number, c.number) << c.what;
    // The failed calls must leave both cells in place.
    EXPECT_EQ(cells.Count(), 2);
}

} // namespace
