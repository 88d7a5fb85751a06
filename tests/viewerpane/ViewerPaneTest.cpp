/*
 * Drives a ViewerPane through folders of small made pictures and checks loading, layout, painting,
 * selection, scrolling, stored properties and the signals passed on to the host. A typical test
 * loads a folder with SetPath, clicks cells by position, and then reads the viewer's state and the
 * fixture's records. Loading is finished when SetPath returns, so counts and cells are read
 * directly after it. Three things are told apart throughout: the marked cells, the one current
 * item with the focus, and the anchor from which a Shift click selects.
 */
#include "ViewerFixture.h"

#include "platform/core/PropertyBag.h"
#include "tests/widgets/Screenshots.h"

#include "RaisedError.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class Viewer : public ViewerFixture {
protected:
    // The small folder: BMP, JPEG and GIF pictures, a wide and a tall one,
    // and a .jpg that holds no picture.
    QString mixedFolder() {
        const QString folder = makeFolder(QStringLiteral("mixed"));
        using namespace picturefiles;
        writeImage(folder + QStringLiteral("/a_square.bmp"), QSize(50, 50), Qt::red, "BMP");
        // The capital B tests the order: compared by character code it would come before
        // a_square.bmp, but the load test expects it second.
        writeImage(folder + QStringLiteral("/B_photo.jpg"), QSize(120, 90), Qt::green, "JPEG");
        writeGif(folder + QStringLiteral("/c_icon.gif"), QSize(12, 12), Qt::blue);
        writeBytes(folder + QStringLiteral("/d_broken.jpg"), QByteArray("no picture here"));
        writeImage(folder + QStringLiteral("/e_tall.bmp"), QSize(30, 120), Qt::magenta, "BMP");
        writeImage(folder + QStringLiteral("/f_wide.bmp"), QSize(200, 50), Qt::darkCyan, "BMP");
        writeBytes(folder + QStringLiteral("/notes.txt"), QByteArray("not a picture name"));
        // A folder whose name looks like a picture's; the load must pass it over.
        QDir().mkpath(folder + QStringLiteral("/sub.bmp"));
        return folder;
    }
};

TEST_F(Viewer, EmptyFolderAnswersOnlyMouseUpUntilACellIsAdded) {
    viewer->SetPath(makeFolder(QStringLiteral("empty")));
    // Change is raised with 0 even when the folder gives no cells.
    EXPECT_EQ(changes, std::vector<int>{0});
    EXPECT_EQ(viewer->StatusText(), QStringLiteral("No files found."));
    EXPECT_EQ(viewer->Count(), 0);
    click(QPoint(20, 20));
    EXPECT_EQ(mouseUps, 1);
    EXPECT_TRUE(selectionChanges.empty());

    // The file lies outside the loaded folder: AddThumb1 takes the name and the full path
    // separately, and the cell keeps that path.
    const QString elsewhere = makeFolder(QStringLiteral("scans")) + QStringLiteral("/temp1.bmp");
    picturefiles::writeImage(elsewhere, QSize(20, 20), Qt::red, "BMP");
    const ThumbPtr added = viewer->AddThumb1(QStringLiteral("temp1.bmp"), elsewhere);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->path, elsewhere);
    EXPECT_EQ(viewer->Count(), 1);
    click(centreOf(added));
    EXPECT_EQ(selectionChanges, (std::vector<bool>{false, true}));
    EXPECT_TRUE(viewer->Selected());
    EXPECT_EQ(viewer->SelectedItemPath(), elsewhere);
}

TEST_F(Viewer, LoadSkipsWhatIsNoPictureAndEndsIdle) {
    const QString folder = mixedFolder();
    viewer->SetPath(folder);
    QStringList names;
    for (const ThumbPtr& c : viewer->Thumbs())
        names << c->Name;
    // d_broken.jpg has a picture's name but cannot be decoded, so it leaves no cell and no gap in
    // the count. That is why e_tall.bmp has position 3 in the tests that use this folder.
    EXPECT_EQ(names, (QStringList{QStringLiteral("a_square.bmp"), QStringLiteral("B_photo.jpg"),
                                  QStringLiteral("c_icon.gif"), QStringLiteral("e_tall.bmp"),
                                  QStringLiteral("f_wide.bmp")}));
    EXPECT_FALSE(viewer->Busy());
    EXPECT_EQ(busyStates, (std::vector<bool>{true, false}));
    EXPECT_TRUE(viewer->Container()->isEnabled());
    EXPECT_EQ(viewer->StatusText(), QStringLiteral("5 images loaded."));
    // The count is raised once at 0 and once more after each loaded cell, with no step for a
    // skipped file.
    EXPECT_EQ(changes, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    const ThumbPtr gif = cell(2);
    EXPECT_EQ(gif->Width, 12);
    EXPECT_EQ(gif->FileSize, QFileInfo(folder + QStringLiteral("/c_icon.gif")).size());
    EXPECT_EQ(gif->path, folder + QStringLiteral("/c_icon.gif"));
    // A key is the row in four digits, the column in three and an underscore: row 0 and column 2
    // give 0000 002 _.
    EXPECT_EQ(gif->key, QStringLiteral("0000002_"));
}

TEST_F(Viewer, SizeReloadsOnlyWhenItChangesAndPatternNever) {
    viewer->SetPath(mixedFolder());
    clearRecords();
    // The fixture has already set size 1, so this is no change and must not load the folder again.
    viewer->SetSize(1);
    EXPECT_TRUE(changes.empty());

    viewer->SetPattern(QStringLiteral("*.gif"));
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(viewer->Count(), 5);

    viewer->SetSize(2);
    EXPECT_EQ(viewer->CellSide(), 128);
    // Of the five pictures just c_icon.gif matches the pattern set above, so the reload counts 0
    // and then 1.
    EXPECT_EQ(changes, (std::vector<int>{0, 1}));
    ASSERT_EQ(viewer->Count(), 1) << "the new patterns apply to the reload";
    EXPECT_EQ(cell(0)->Size(), 128);
    // The cell's picture has the full cell size although the file is 12 x 12 pixels.
    EXPECT_EQ(cell(0)->pic->size(), QSize(128, 128));

    EXPECT_EQ(raisedBy([&] { viewer->SetSize(-1); }).number, 380);
    // The refused value must not replace the one in force.
    EXPECT_EQ(viewer->Size(), 2);
}

TEST_F(Viewer, CellsStandInColumnsAndRows) {
    const QString folder = gridFolder(12);
    // At side 96 the lefts step by 98, a gap of 2, and five columns fit in 500 pixels, so 12 cells
    // make three rows. At side 128 they step by 156, a gap of 28, and three columns make four
    // rows. Down the page the gap is SpaceY + 1: with SpaceY 10 the first top is 11 and the next
    // is 11 + 96 + 11 = 118.
    struct Case {
        const char* what;
        int size, spaceY;
        std::vector<int> lefts; // of the first row
        std::vector<int> tops;  // of the first column
    } const cases[] = {
        {"W 500, side 96", 1, 0, {2, 100, 198, 296, 394}, {1, 98, 195}},
        {"SpaceY 10", 1, 10, {2, 100, 198, 296, 394}, {11, 118, 225}},
        {"side 128", 2, 0, {28, 184, 340}, {1, 130, 259, 388}},
    };
    for (const Case& c : cases) {
        viewer->SetSpaceY(c.spaceY);
        viewer->SetSize(c.size);
        viewer->SetPath(folder);
        viewer->Refresh();
        std::vector<int> lefts;
        std::vector<int> tops;
        for (const ThumbPtr& t : viewer->Thumbs()) {
            if (t->row == 0)
                lefts.push_back(t->Left());
            if (t->col == 0)
                tops.push_back(t->Top());
        }
        EXPECT_EQ(lefts, c.lefts) << c.what;
        EXPECT_EQ(tops, c.tops) << c.what;
        // Setting the current size again does nothing, so each case leaves another size behind.
        // The first two cases both use size 1, and without this the second SetSize(1) would have
        // no effect.
        viewer->SetSize(0);
    }
}

TEST_F(Viewer, ReducedPicturesAreCentredInTheirCells) {
    viewer->SetPath(mixedFolder());
    const QImage surface = viewer->Container()->Snapshot();
    // The longer side is fitted to 96 and the shorter one is centred. 30 x 120 is scaled by 0.8 to
    // 24 x 96, which leaves (96 - 24) / 2 = 36 on the left; 200 x 50 becomes 96 x 24 with 36
    // above. The 50 x 50 square is enlarged to fill the cell. These three are BMP files because
    // the colours are compared exactly, which JPEG would not keep.
    struct Case {
        int index;
        QColor colour;
        QRect picture; // within the 96-pixel square
    } const cases[] = {
        {0, Qt::red, QRect(0, 0, 96, 96)},       // square
        {3, Qt::magenta, QRect(36, 0, 24, 96)},  // tall: 30 x 120
        {4, Qt::darkCyan, QRect(0, 36, 96, 24)}, // wide: 200 x 50
    };
    for (const Case& c : cases) {
        const ThumbPtr t = cell(c.index);
        // Starts as a null rectangle, and uniting that with a pixel gives the pixel, so ink grows
        // to the bounds of the coloured pixels. A pixel of a colour other than the picture's or
        // white fails at once.
        QRect ink;
        for (int y = 0; y < t->Size(); ++y)
            for (int x = 0; x < t->Size(); ++x) {
                const QColor seen = surface.pixelColor(t->Left() + x, t->Top() + y);
                if (seen == c.colour)
                    ink |= QRect(x, y, 1, 1);
                else
                    EXPECT_EQ(seen, QColor(Qt::white)) << t->Name.toStdString() << x << "," << y;
            }
        EXPECT_EQ(ink, c.picture) << t->Name.toStdString();
    }
}

TEST_F(Viewer, LargePhotographsAreReducedWhileDecoded) {
    const QString folder = makeFolder(QStringLiteral("photos"));
    // 1600 x 1200 fits as 96 x 72 with 12 pixels above. 600 x 1000 gives a width of 57.6, drawn as
    // 58 with 19 on the left. 2000 x 100 gives a height of 4.8, drawn as 5.
    struct Case {
        QString name;
        QSize size;
        QRect picture; // within the 96-pixel square
    } const cases[] = {
        {QStringLiteral("landscape.jpg"), QSize(1600, 1200), QRect(0, 12, 96, 72)},
        {QStringLiteral("portrait.jpg"), QSize(600, 1000), QRect(19, 0, 58, 96)},
        {QStringLiteral("strip.jpg"), QSize(2000, 100), QRect(0, 46, 96, 5)},
    };
    for (const Case& c : cases)
        ASSERT_TRUE(picturefiles::writeImage(folder + QLatin1Char('/') + c.name, c.size,
                                             QColor(40, 60, 90), "JPEG"));
    viewer->SetPath(folder);
    ASSERT_EQ(viewer->Count(), 3);
    const QImage surface = viewer->Container()->Snapshot();
    for (const ThumbPtr& t : viewer->Thumbs()) {
        // Matched by name, so the test does not rest on the load order; every loaded file must
        // have its entry in cases.
        const Case& c = *std::find_if(std::begin(cases), std::end(cases),
                                      [&](const Case& k) { return k.name == t->Name; });
        // The cell reports the size of the stored picture, not the reduced one.
        EXPECT_EQ(QSize(t->Width, t->height), c.size) << t->Name.toStdString();
        // JPEG and the reduction shift the colours, so ink is told from the white ground by
        // lightness: the written colour has 65, white has 255.
        QRect ink;
        for (int y = 0; y < t->Size(); ++y)
            for (int x = 0; x < t->Size(); ++x)
                if (surface.pixelColor(t->Left() + x, t->Top() + y).lightness() < 200)
                    ink |= QRect(x, y, 1, 1);
        EXPECT_EQ(ink, c.picture) << t->Name.toStdString();
    }
}

// Eight cells fill two rows that end above y = 200, so (300, 300) hits none. The Ctrl click moved
// the anchor from cell 1 to cell 3, and it stays there although cell 3 loses its mark and the
// focus.
TEST_F(Viewer, ClickOutsideEveryCellClearsAllButTheAnchor) {
    viewer->SetPath(gridFolder(8));
    click(1);
    click(3, Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(viewer->AnchorKey(), cell(3)->key);
    click(QPoint(300, 300));
    EXPECT_FALSE(viewer->Selected());
    EXPECT_EQ(viewer->FocusedKey(), QString());
    EXPECT_TRUE(selectedIndexes().empty());
    EXPECT_EQ(viewer->StatusText(), QString());
    EXPECT_EQ(viewer->AnchorKey(), cell(3)->key);
    EXPECT_FALSE(cell(3)->HasFocus());
}

// Rows hold five cells, so from 3 to 6 the range runs to the end of row 0 and on into row 1,
// giving 3, 4, 5 and 6, not a block of columns. The range is the same whichever end the anchor is
// at, and the focus goes to the clicked end.
TEST_F(Viewer, ShiftClickSelectsFromTheAnchorInReadingOrder) {
    viewer->SetPath(gridFolder(12));
    struct Case {
        const char* what;
        int anchor, target;
        std::vector<int> selected;
    } const cases[] = {
        {"left of the anchor in one row", 3, 1, {1, 2, 3}},
        {"across rows", 3, 6, {3, 4, 5, 6}},
        {"back across rows", 11, 4, {4, 5, 6, 7, 8, 9, 10, 11}},
    };
    for (const Case& c : cases) {
        // Below the last row, so it clears the marks of the case before. A plain click on a marked
        // cell keeps the selection, and cell 3, the anchor of the second case, is still marked
        // from the first.
        click(QPoint(400, 390)); // nothing
        click(c.anchor);
        click(c.target, Qt::LeftButton, Qt::ShiftModifier);
        EXPECT_EQ(selectedIndexes(), c.selected) << c.what;
        EXPECT_EQ(viewer->FocusedKey(), cell(c.target)->key) << c.what;
        EXPECT_TRUE(cell(c.target)->HasFocus()) << c.what;
    }
}

// No cell has been clicked since the load, so there is no range to select: cell 4 gets the focus
// but no mark.
TEST_F(Viewer, ShiftWithoutAnAnchorOnlyMovesTheFocus) {
    viewer->SetPath(gridFolder(6));
    click(4, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(selectedIndexes().empty());
    EXPECT_TRUE(cell(4)->HasFocus());
    EXPECT_EQ(viewer->SelCount(), 0);
}

TEST_F(Viewer, VanishedAnchorCountsAsNone) {
    viewer->SetPath(gridFolder(6));
    click(1);
    // Takes away the cell that is the anchor. The Shift click that follows must act as if there
    // were none and not select from the place left empty.
    viewer->RemoveSelectedThumb();
    click(3, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(selectedIndexes().empty());
    EXPECT_TRUE(cell(3)->HasFocus());
}

// Ctrl adds cells and does not toggle them. A plain click on a marked cell moves the focus and
// keeps the marks; on an unmarked cell it clears them and makes that cell the current item without
// marking it. So selectedIndexes() can be empty while SelectedItemKey() names a cell.
TEST_F(Viewer, CtrlAndPlainClicksOnTheSelection) {
    viewer->SetPath(gridFolder(6));
    click(1, Qt::LeftButton, Qt::ControlModifier);
    click(2, Qt::LeftButton, Qt::ControlModifier);
    click(2, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(selectedIndexes(), (std::vector<int>{1, 2})) << "Ctrl on a selected cell keeps it";

    click(1);
    EXPECT_EQ(selectedIndexes(), (std::vector<int>{1, 2})) << "a plain click inside keeps it";
    EXPECT_TRUE(cell(1)->HasFocus());
    EXPECT_FALSE(cell(2)->HasFocus());
    EXPECT_EQ(viewer->StatusText(), cell(1)->Description());

    click(4);
    EXPECT_TRUE(selectedIndexes().empty()) << "a plain click outside clears it";
    EXPECT_TRUE(cell(4)->HasFocus());
    EXPECT_EQ(viewer->SelectedItemKey(), cell(4)->key);
}

// Goes further than a left click on blank ground, which keeps the anchor: here the marks, the
// current item, the focus, the anchor and the status text are all cleared.
TEST_F(Viewer, RightClickOnAnUnmarkedCellShowsNoMenuAndClearsEverything) {
    viewer->SetPath(gridFolder(6));
    click(1, Qt::LeftButton, Qt::ControlModifier);
    click(2, Qt::RightButton);
    EXPECT_TRUE(menusShown.empty());
    EXPECT_TRUE(selectedIndexes().empty());
    EXPECT_FALSE(viewer->Selected());
    EXPECT_EQ(viewer->FocusedKey(), QString());
    EXPECT_EQ(viewer->AnchorKey(), QString());
    EXPECT_EQ(viewer->StatusText(), QString());
}

TEST_F(Viewer, ClickTakesTheFocusAwayThenGivesIt) {
    viewer->SetPath(gridFolder(3));
    clearRecords();
    click(0);
    // The false comes first even though nothing was selected before, so a host sees two signals
    // for one click.
    EXPECT_EQ(selectionChanges, (std::vector<bool>{false, true}));
    EXPECT_EQ(mouseUps, 1);
}

TEST_F(Viewer, SelectionStatusCountsAndTotals) {
    const QString folder = gridFolder(3);
    // The sum is 1,000,000 bytes, and 1,000,000 / 1024 = 976.5625, shown as 976.56.
    const qint64 sizes[] = {300000, 300000, 400000};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(picturefiles::padTo(
            QStringLiteral("%1/p%2.bmp").arg(folder).arg(i + 1, 2, 10, QLatin1Char('0')),
            sizes[i]));
    viewer->SetPath(folder);
    click(0);
    click(2, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(viewer->SelCount(), 3);
    EXPECT_EQ(viewer->StatusText(), QStringLiteral("3 images selected., 976.56 Kb. total"));
}

// Removing p03 leaves the other cells and their keys in place until the next layout. Then p07
// moves from 0001001_ to 0001000_ and p08 takes over 0001001_, so the current and focused keys
// must be changed along with the cells; an old key would now name p08.
TEST_F(Viewer, ResizeAfterARemovalClosesTheHole) {
    viewer->SetPath(gridFolder(8));
    const QString gone = cell(2)->Name;
    click(2);
    viewer->RemoveSelectedThumb();
    click(6); // p08 after the removal
    click(5, Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(cell(6)->Name, QStringLiteral("p08.bmp"));
    EXPECT_EQ(cell(6)->key, QStringLiteral("0001002_")) << "the hole stays until a new layout";
    EXPECT_EQ(cell(2)->key, QStringLiteral("0000003_"));

    // The width stays the same, so the cells move just because the hole is closed, not because the
    // number of columns changes.
    showColumns(500, 400);
    QStringList keys;
    for (const ThumbPtr& c : viewer->Thumbs()) {
        keys << c->key;
        EXPECT_NE(c->Name, gone);
    }
    EXPECT_EQ(keys, (QStringList{QStringLiteral("0000000_"), QStringLiteral("0000001_"),
                                 QStringLiteral("0000002_"), QStringLiteral("0000003_"),
                                 QStringLiteral("0000004_"), QStringLiteral("0001000_"),
                                 QStringLiteral("0001001_")}));
    EXPECT_EQ(cell(2)->Left(), 198);
    EXPECT_EQ(viewer->SelectedItemKey(), QStringLiteral("0001000_"));
    EXPECT_EQ(viewer->FocusedKey(), QStringLiteral("0001000_"));
    EXPECT_EQ(viewer->Thumbs().Item(QStringLiteral("0001000_"))->Name, QStringLiteral("p07.bmp"));
    EXPECT_TRUE(viewer->Thumbs().Item(QStringLiteral("0001000_"))->HasFocus());
    EXPECT_EQ(selectedIndexes(), std::vector<int>{5});
}

TEST_F(Viewer, RemoveSelectedThumbLeavesNoCurrentItem) {
    viewer->SetPath(gridFolder(4));
    click(1);
    const QImage before = viewer->Container()->Snapshot();
    // Held here so that its place can still be read after the viewer has dropped the cell.
    const ThumbPtr removed = cell(1);
    viewer->RemoveSelectedThumb();
    EXPECT_FALSE(viewer->Selected());
    EXPECT_EQ(viewer->SelectedItemPath(), QString());
    EXPECT_EQ(viewer->Count(), 3);
    const QImage after = viewer->Container()->Snapshot();
    EXPECT_EQ(after.pixelColor(centreOf(removed)), QColor(Qt::white));
    // Both calls to cell(1) come after the removal and mean p03, which has not moved, so its pixel
    // must be the same in both pictures.
    EXPECT_EQ(after.pixelColor(centreOf(cell(1))), before.pixelColor(centreOf(cell(1))));
    viewer->RemoveSelectedThumb(); // no current item: nothing to remove
    EXPECT_EQ(viewer->Count(), 3);
}

// A path that does not exist is replaced by the scan buffer under TALLYBOOK_HOME, which is made on
// demand. The check that it is absent beforehand shows that SetPath created it.
TEST_F(Viewer, MissingFolderShowsTheScanBuffer) {
    const QString buffer = qEnvironmentVariable("TALLYBOOK_HOME") + QStringLiteral("/scanbuffer");
    ASSERT_FALSE(QFileInfo::exists(buffer));
    viewer->SetPath(home().path(QStringLiteral("no/such/folder")));
    EXPECT_EQ(viewer->path(), buffer);
    EXPECT_TRUE(QFileInfo(buffer).isDir());
    EXPECT_EQ(viewer->StatusText(), QStringLiteral("No files found."));

    viewer->SetPath(QString()); // ignored
    EXPECT_EQ(viewer->path(), buffer);
    EXPECT_FALSE(ViewerPane::FolderExists(QString()));
    EXPECT_FALSE(ViewerPane::FolderExists(buffer + QStringLiteral("/x")));
    EXPECT_TRUE(ViewerPane::FolderExists(buffer));
}

TEST_F(Viewer, JoinFolderFileRefusesAnEmptyPart) {
    const std::pair<QString, QString> refused[] = {
        {QString(), QStringLiteral("a.jpg")},
        {QStringLiteral("/tmp"), QString()},
        {QString(), QString()},
    };
    for (const auto& [folder, name] : refused) {
        const RaisedError e = raisedBy([&] { ViewerPane::JoinFolderFile(folder, name); });
        EXPECT_EQ(e.number, 513);
        EXPECT_EQ(e.description, QStringLiteral("invalid file name in scan buffer"));
    }
    EXPECT_EQ(ViewerPane::JoinFolderFile(QStringLiteral("/a"), QStringLiteral("b.jpg")),
              QStringLiteral("/a/b.jpg"));
    // A folder that already ends in a slash gets no second one.
    EXPECT_EQ(ViewerPane::JoinFolderFile(QStringLiteral("/a/"), QStringLiteral("b.jpg")),
              QStringLiteral("/a/b.jpg"));
    EXPECT_EQ(ViewerPane::CellKey(2, 5), QStringLiteral("0002005_"));
    // Four digits is the least width of the row, not a limit: row 12345 is written in full,
    // followed by 000 for column 0.
    EXPECT_EQ(ViewerPane::CellKey(12345, 0), QStringLiteral("12345000_"));
}

TEST_F(Viewer, SavedPropertiesLeaveDefaultsOutAndLoadNothingBeforeAPath) {
    PropertyBag defaults;
    ViewerPane fresh;
    // Size 1 is the value that is left out when saving, so it is set here to make the bag stay
    // empty.
    fresh.SetSize(1);
    fresh.WriteProperties(defaults);
    EXPECT_TRUE(defaults.Keys().isEmpty()) << defaults.Keys().join(QLatin1Char(',')).toStdString();

    const QString folder = gridFolder(3);
    viewer->SetPath(folder);
    viewer->SetBackColor(0x00FFFF);
    viewer->SetSpaceY(4);
    viewer->SetBorderStyle(1);
    viewer->SetSize(2);
    viewer->SetPattern(QStringLiteral("*.bmp"));
    viewer->SetWallPaperName(QStringLiteral("Desk"));
    viewer->SetAllowCopy(true);
    viewer->SetAllowShellView(true);
    PropertyBag bag;
    viewer->WriteProperties(bag);
    QStringList keys = bag.Keys();
    // Sorted so that the comparison does not rest on the order in which the bag lists its keys.
    keys.sort();
    EXPECT_EQ(keys, (QStringList{QStringLiteral("AllowCopy"), QStringLiteral("AllowShellView"),
                                 QStringLiteral("BackColor"), QStringLiteral("BorderStyle"),
                                 QStringLiteral("PaperName"), QStringLiteral("Path"),
                                 QStringLiteral("Pattern"), QStringLiteral("Size"),
                                 QStringLiteral("SpaceY")}));

    ViewerPane restored;
    int restoredChanges = 0;
    // Connected before ReadProperties, so that a load set off by the restored Size would be
    // counted.
    QObject::connect(&restored, &ViewerPane::Change, [&](int32_t) { ++restoredChanges; });
    restored.ReadProperties(bag);
    EXPECT_EQ(restored.Size(), 2);
    EXPECT_EQ(restored.BackColor(), 0x00FFFFu);
    EXPECT_EQ(restored.BorderStyle(), 1);
    EXPECT_EQ(restored.Pattern(), QStringLiteral("*.bmp"));
    EXPECT_EQ(restored.WallPaperName(), QStringLiteral("Desk"));
    EXPECT_TRUE(restored.AllowCopy());
    EXPECT_TRUE(restored.AllowShellView());
    EXPECT_FALSE(restored.AllowMove());
    // SpaceY and Path are written to the bag, yet reading it back leaves both at their starting
    // values. Setting the path by hand then loads the folder with the restored size and pattern.
    EXPECT_EQ(restored.SpaceY(), 0) << "the host sets it at run time";
    EXPECT_EQ(restored.path(), QString()) << "the host sets it at run time";
    EXPECT_EQ(restored.Count(), 0);
    EXPECT_EQ(restoredChanges, 0) << "a restored Size loads nothing before a path";
    restored.SetPath(folder);
    EXPECT_EQ(restored.Count(), 3);
}

// A signed 16-bit value ends at 32767. The 220 cells must take more than 35000 pixels, over 159
// for each, so that the scroll bar has to pass that limit. The same file may be added again and
// again, and each call makes a cell.
TEST_F(Viewer, ScrollRangeIsNotLimitedToSixteenBits) {
    const QString file = makeFolder(QStringLiteral("one")) + QStringLiteral("/dot.bmp");
    picturefiles::writeImage(file, QSize(4, 4), Qt::red, "BMP");
    showColumns(170, 300);
    viewer->SetSize(3);
    for (int i = 0; i < 220; ++i)
        viewer->AddThumb1(QStringLiteral("dot.bmp"), file);
    EXPECT_GT(viewer->Container()->height(), 35000);
    EXPECT_GT(viewer->vs1()->maximum(), 32767);
    EXPECT_TRUE(viewer->vs1()->isEnabled());
    viewer->vs1()->setValue(viewer->vs1()->maximum());
    EXPECT_EQ(viewer->Container()->y(), -viewer->vs1()->maximum());
    const ThumbPtr last = cell(219);
    // Scrolling moves the container up inside the frame, so adding its position turns container
    // coordinates into frame coordinates. The last cell must then be in view.
    const QPoint inFrame = centreOf(last) + viewer->Container()->pos();
    EXPECT_GT(inFrame.y(), 0);
    EXPECT_LT(inFrame.y(), viewer->Frame()->height());
}

TEST_F(Viewer, DoubleClickReportsTheCellUnderTheLastRelease) {
    viewer->SetPath(gridFolder(3));
    QStringList reported;
    QObject::connect(viewer, &ViewerPane::DblClick, [&](QString* path) { reported << *path; });
    click(1);
    QTest::mouseDClick(viewer->Container(), Qt::LeftButton, Qt::NoModifier, centreOf(cell(1)));
    // Moves the last release to blank ground, so that the second double click reports an empty
    // path and not the cell reported before.
    click(QPoint(300, 300));
    QTest::mouseDClick(viewer->Container(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    EXPECT_EQ(reported, (QStringList{cell(1)->path, QString()}));
}

// QTest presses and releases Ctrl as a key of its own around A, hence the two KeyDown lines. The
// second number is the modifier mask: 2 while Ctrl is held, 0 at its own release. Ctrl+A arrives
// as KeyPress 1. The mouse line gives the right button as 2, the same mask, and the place in
// pixels.
TEST_F(Viewer, KeysAndMousePressesArePassedOn) {
    viewer->SetPath(gridFolder(2));
    QStringList seen;
    QObject::connect(viewer, &ViewerPane::KeyDown, [&](int16_t* code, int16_t* shift) {
        seen << QStringLiteral("KeyDown %1 %2").arg(*code).arg(*shift);
    });
    QObject::connect(viewer, &ViewerPane::KeyPress,
                     [&](int16_t* ascii) { seen << QStringLiteral("KeyPress %1").arg(*ascii); });
    QObject::connect(viewer, &ViewerPane::KeyUp, [&](int16_t* code, int16_t* shift) {
        seen << QStringLiteral("KeyUp %1 %2").arg(*code).arg(*shift);
    });
    QObject::connect(viewer, &ViewerPane::MouseDown,
                     [&](int16_t* button, int16_t* shift, float* x, float* y) {
                         seen << QStringLiteral("MouseDown %1 %2 %3 %4")
                                     .arg(*button)
                                     .arg(*shift)
                                     .arg(double(*x))
                                     .arg(double(*y));
                     });
    QTest::keyClick(viewer->Container(), Qt::Key_A, Qt::ControlModifier);
    QTest::mousePress(viewer->Container(), Qt::RightButton, Qt::ControlModifier, QPoint(7, 9));
    QTest::mouseRelease(viewer->Container(), Qt::RightButton, Qt::ControlModifier, QPoint(7, 9));
    EXPECT_EQ(seen,
              (QStringList{QStringLiteral("KeyDown 17 2"), QStringLiteral("KeyDown 65 2"),
                           QStringLiteral("KeyPress 1"), QStringLiteral("KeyUp 65 2"),
                           QStringLiteral("KeyUp 17 0"), QStringLiteral("MouseDown 2 2 7 9")}));
    // The right click falls on cell 0, which is not marked, so it must not end with a selection.
    EXPECT_TRUE(selectionChanges.empty() || selectionChanges.back() == false);
}

TEST_F(Viewer, GridPictureIsKept) {
    viewer->SetPath(gridFolder(12));
    // Sets the anchor without marking the cell; the Shift click then marks 1 to 3, and the Ctrl
    // click adds 7.
    click(1);
    click(3, Qt::LeftButton, Qt::ShiftModifier);
    click(7, Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(selectedIndexes(), (std::vector<int>{1, 2, 3, 7}));
    const QImage picture = viewer->grab().toImage();
    EXPECT_TRUE(screenshots::save(picture, QStringLiteral("viewerpane_grid")));
    // The text itself cannot be read back from the picture, so one pixel that is not white is
    // taken as proof that the status was painted.
    const QImage strip = viewer->StatusPane()->Snapshot();
    bool written = false;
    for (int x = 0; x < strip.width() && !written; ++x)
        for (int y = 0; y < strip.height() && !written; ++y)
            written = strip.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_TRUE(written) << "the selection status shows";
    EXPECT_TRUE(viewer->StatusText().startsWith(QStringLiteral("4 images selected., ")));
}

} // namespace
