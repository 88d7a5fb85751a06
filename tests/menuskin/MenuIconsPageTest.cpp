/*
 * Drives the icon page of a menu skin through its own widgets and click handlers, then compares
 * what the page shows with what the skin holds. The fixture builds a form, a skin on it with one
 * blue icon for mnuOpen, and a page that learns of the skin through SelectionChanged. Edits go
 * into the page's working list and reach the skin when ApplyChanges or the Apply button hands them
 * over. Pictures enter through a replaced file dialog that returns the path of an image the test
 * has just written.
 */
#include "MenuFixtureForm.h"
#include "TallybookTest.h"

#include "controls/menuskin/ctlMenuSkin.h"
#include "controls/menuskin/pagBitmaps.h"
#include "platform/core/PropertyBag.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

QImage solid(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

class MenuIconsPageTest : public TallybookTest {
protected:
    void SetUp() override {
        TallybookTest::SetUp();
        form = std::make_unique<MenuFixtureForm>();
        form->mnuOpen->setText(QStringLiteral("&Open\tCtrl+O"));
        skin = new ctlMenuSkin(form.get());
        // The icon is set before the page is told of the skin, so the page starts with one entry.
        // The counts in the tests build on that: one more entry makes 2, and clearing makes 0.
        skin->SetBitmap(form->mnuOpen, StdPicture::Bitmap(solid({16, 16}, Qt::blue)));
        page = std::make_unique<pagBitmaps>();
        page->SelectionChanged(skin);
    }
    void TearDown() override {
        // Reverse order of SetUp: the page was given the skin, and the skin was built on the form,
        // so the page goes first.
        page.reset();
        form.reset();
        TallybookTest::TearDown();
    }
    int rowOf(const QString& key) const {
        for (int i = 0; i < page->lstMenus->count(); ++i) {
            // A row reads mark, caption, key with tabs between, and section from field 2 takes the
            // rest of the text as the key. This works for "&Open\tCtrl+O" because the page writes
            // the caption's own tab as two characters; a real tab there would push the key to
            // field 3.
            if (page->lstMenus->item(i)->text().section(QLatin1Char('\t'), 2) == key)
                return i;
        }
        return -1;
    }
    QString rowText(const QString& key) const {
        const int row = rowOf(key);
        return row < 0 ? QString() : page->lstMenus->item(row)->text();
    }
    // A key that is not listed gives row -1, which selects no row. The mistake then shows in the
    // checks that follow, not here.
    void select(const QString& key) { page->lstMenus->setCurrentRow(rowOf(key)); }
    QString writeImage(const QImage& image, const QString& name) {
        const QString path = home().path(name);
        // The file type follows from the extension in the name. The tests use .bmp, which keeps
        // pixels exactly, so a colour set in memory is the one the page reads back.
        EXPECT_TRUE(image.save(path));
        return path;
    }

    std::unique_ptr<MenuFixtureForm> form;
    ctlMenuSkin* skin = nullptr;
    std::unique_ptr<pagBitmaps> page;
};

TEST_F(MenuIconsPageTest, TheListShowsMarkCaptionAndKey) {
    EXPECT_EQ(rowText("mnuFile"), QStringLiteral("\t&File\tmnuFile"));
    // A tab in a caption shows as the two characters "\t".
    EXPECT_EQ(rowText("mnuOpen"), QStringLiteral("*\t&Open\\tCtrl+O\tmnuOpen"));
    EXPECT_EQ(rowText("mnuSep"), QStringLiteral("\t-\tmnuSep"));
    EXPECT_EQ(rowText("mnuRecent:2"), QStringLiteral("\t1 letter.odt\tmnuRecent:2"));
    // The row's user data is the place of its entry in the icon list, counted from 1; 0 stands for
    // a row without an icon.
    EXPECT_EQ(page->lstMenus->item(rowOf("mnuOpen"))->data(Qt::UserRole).toInt(), 1);
    EXPECT_EQ(page->lstMenus->item(rowOf("mnuFile"))->data(Qt::UserRole).toInt(), 0);
    EXPECT_EQ(page->labNum->text(), QStringLiteral("1 icon(s)"));
    EXPECT_EQ(page->windowTitle(), QStringLiteral("Menu Icons"));

    QStringList combo;
    for (int i = 0; i < page->cobMenus->count(); ++i)
        combo << page->cobMenus->itemText(i);
    EXPECT_TRUE(combo.contains(QStringLiteral("mnuRecent:2 (1 letter.odt)")));
    EXPECT_TRUE(combo.contains(QStringLiteral("mnuFile (&File)")));
    // Separators are no choice for an icon.
    for (const QString& item : combo)
        EXPECT_FALSE(item.startsWith(QStringLiteral("mnuSep"))) << item.toStdString();
    // The box lacks just the fixture's one separator, so its count is one below the list's.
    EXPECT_EQ(combo.size(), page->lstMenus->count() - 1);
}

TEST_F(MenuIconsPageTest, SelectingARowShowsItsEntry) {
    select("mnuFile");
    // The page is not shown during the test, so isVisible() would be false in either case.
    // isVisibleTo asks whether the frame would appear if the page did.
    EXPECT_FALSE(page->fraControls->isVisibleTo(page.get()));
    EXPECT_EQ(page->CurrentEntry(), 0);
    select("mnuOpen");
    EXPECT_TRUE(page->fraControls->isVisibleTo(page.get()));
    EXPECT_EQ(page->CurrentEntry(), 1);
    // Once chosen, the entry is shown by its bare key, although the rows checked above carry the
    // caption in brackets.
    EXPECT_EQ(page->cobMenus->currentText(), QStringLiteral("mnuOpen"));
    EXPECT_EQ(page->cobMaskColor->currentText(), QStringLiteral("#FF00FF"));
    EXPECT_EQ(page->imgBmp->size(), QSize(16, 16));
    EXPECT_FALSE(page->Modified());
    EXPECT_FALSE(page->Changed());
}

TEST_F(MenuIconsPageTest, AddAndRemoveOnlyWhereTheyApply) {
    // "add" on a row that has an icon does nothing.
    select("mnuOpen");
    page->cmdAdd_Click();
    EXPECT_EQ(page->WorkingList().Count(), 1);
    EXPECT_FALSE(page->Modified());

    // "remove" on a row without one only refreshes.
    select("mnuRecent:2");
    page->cmdRemove_Click();
    EXPECT_EQ(page->WorkingList().Count(), 1);
    EXPECT_EQ(rowText("mnuOpen").left(1), QStringLiteral("*"));

    // "add" on a row without one adds an empty entry with the default mask.
    page->cmdAdd_Click();
    // The selection outlived the refresh made by "remove": the row was not selected again, yet the
    // new entry belongs to mnuRecent:2. In the icon list the key has a leading "#", which the rows
    // of lstMenus leave out.
    ASSERT_EQ(page->WorkingList().Count(), 2);
    EXPECT_EQ(page->WorkingList().Item(2).key, QStringLiteral("#mnuRecent:2"));
    EXPECT_EQ(page->WorkingList().Item(2).mask, 0xFF00FF);
    EXPECT_TRUE(page->WorkingList().Item(2).picture.isNothing());
    EXPECT_EQ(page->labNum->text(), QStringLiteral("2 icon(s)"));
    EXPECT_TRUE(page->Changed());

    select("mnuOpen");
    page->cmdRemove_Click();
    EXPECT_EQ(page->WorkingList().Count(), 1);
    // Without an icon the mark is empty, so the row begins with the tab that ends the mark field.
    EXPECT_EQ(rowText("mnuOpen").left(1), QStringLiteral("\t"));
    page->cmdClear_Click();
    EXPECT_EQ(page->WorkingList().Count(), 0);
    EXPECT_EQ(page->labNum->text(), QStringLiteral("0 icon(s)"));
    // The skin keeps its own list until Apply.
    EXPECT_EQ(skin->Icons().Count(), 1);
}

// MaskValue reads hex digits after the "#" in either case and leaves out a colour name behind
// them. With no valid digit first, as in "#" or "#G1", the value is 0. MaskText goes the other way
// without leading zeros, so 0xFF becomes "#FF" and not "#0000FF".
TEST_F(MenuIconsPageTest, MaskColoursReadAsNumbers) {
    const struct {
        const char* text;
        menuskin::OLE_COLOR value;
    } cases[] = {
        {"#FF00FF - Magenta", 0xFF00FF},
        {"#C0C0C0 - Grey", 0xC0C0C0},
        {"#FF", 0xFF},
        {"#ff00", 0xFF00},
        {"#", 0},
        {"#G1", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pagBitmaps::MaskValue(QString::fromLatin1(c.text)), c.value) << c.text;
    EXPECT_EQ(pagBitmaps::MaskText(0xFF), QStringLiteral("#FF"));
    EXPECT_EQ(pagBitmaps::MaskText(0xC0C0C0), QStringLiteral("#C0C0C0"));

    // Grey chosen for the shown entry is what the skin gets.
    select("mnuOpen");
    page->cobMaskColor->setCurrentIndex(1);
    EXPECT_TRUE(page->Modified());
    page->ApplyChanges();
    ASSERT_EQ(skin->Icons().Count(), 1);
    EXPECT_EQ(skin->Icons().Item(1).mask, 0xC0C0C0);
}

TEST_F(MenuIconsPageTest, APictureOpenedTakesItsBottomLeftPixelAsMask) {
    QImage image = solid({8, 6}, Qt::white);
    // The picture is 6 high, so y = 5 is its bottom row. The mask keeps red in its low byte, which
    // makes pure red 0x0000FF and its text "#FF".
    image.setPixel(0, 5, qRgb(255, 0, 0));
    const QString path = writeImage(image, QStringLiteral("red-corner.bmp"));
    select("mnuOpen");
    page->SetOpenFileDialog([&] { return path; });
    page->cmdOpen_Click();
    EXPECT_EQ(page->cobMaskColor->currentText(), QStringLiteral("#FF"));
    EXPECT_EQ(page->imgBmp->size(), QSize(8, 6));
    EXPECT_TRUE(page->Modified());

    // A cancelled dialog changes nothing.
    page->SetOpenFileDialog([] { return QString(); });
    page->cmdOpen_Click();
    EXPECT_EQ(page->cobMaskColor->currentText(), QStringLiteral("#FF"));
    EXPECT_EQ(page->imgBmp->size(), QSize(8, 6));

    page->ApplyChanges();
    EXPECT_EQ(skin->Icons().Item(1).mask, 0xFF);
    EXPECT_EQ(skin->Icons().Item(1).picture.image().size(), QSize(8, 6));
}

TEST_F(MenuIconsPageTest, ADraggedPictureSnapsToTheBox) {
    // The box is the picture's parent widget. A picture 40 wider and 30 higher than it may lie
    // from (-40, -30) to (0, 0) without baring an edge. From (-20, -15), a drag by (25, 25) would
    // reach (5, 10) and is brought back to (0, 0); a drag by (-10, -5) ends at (-30, -20), within
    // the range, and stays.
    const QSize box = page->imgBmp->parentWidget()->size();
    const struct {
        const char* what;
        QSize picture;
        QPoint dragBy;
        QPoint expected;
    } cases[] = {
        // Larger than the box: no strip left empty at either side.
        {"larger, dragged right and down", box + QSize(40, 30), {25, 25}, {0, 0}},
        {"larger, dragged far left and up", box + QSize(40, 30), {-200, -200}, {-40, -30}},
        {"larger, dragged a little", box + QSize(40, 30), {-10, -5}, {-30, -20}},
        // Smaller than the box: back in the middle.
        {"smaller", {10, 8}, {7, -3}, {(box.width() - 10) / 2, (box.height() - 8) / 2}},
    };
    select("mnuOpen");
    for (const auto& c : cases) {
        const QString path = writeImage(solid(c.picture, Qt::green), QStringLiteral("drag.bmp"));
        // Set anew in each pass, because the dialog function holds a reference to the path of this
        // pass.
        page->SetOpenFileDialog([&] { return path; });
        page->cmdOpen_Click();
        // Start from the top-left corner for the larger picture.
        if (c.picture.width() > box.width())
            page->imgBmp->move(-20, -15);
        // Positions are relative to the picture, which moves along with the pointer. After a move
        // the pointer is therefore back over the pressed point, and the release is given at (30,
        // 30) again.
        QTest::mousePress(page->imgBmp, Qt::LeftButton, {}, QPoint(30, 30));
        page->imgBmp_MouseMove(QPointF(30 + c.dragBy.x(), 30 + c.dragBy.y()));
        page->imgBmp_MouseUp(QPointF(30, 30));
        EXPECT_EQ(page->imgBmp->pos(), c.expected) << c.what;
    }
}

TEST_F(MenuIconsPageTest, ATypedBitmapSizeIsBroughtWithinBounds) {
    const struct {
        const char* typed;
        int32_t taken;
        const char* shown;
    } cases[] = {{"20", 20, "20"},
                 {"27.6", 28, "28"},
                 {"-3", 8, "8"},
                 {"1e12", 64, "64"},
                 {"12", 12, "12"},
                 {"300", 64, "64"},
                 // Not a size at all: the size stays as it was.
                 {"inf", 64, "64"},
                 {"many", 64, "64"}};
    // The cases share one skin and depend on their order. Starting at 28 makes "20" a real change,
    // and "12" comes before "300" so that reaching 64 is one too. The last two rows keep the 64
    // that "300" left. The bounds are 8 and 64, and 27.6 is rounded to 28.
    skin->SetBitmapSize(28);
    for (const auto& c : cases) {
        page->cobSize->setEditText(QString::fromLatin1(c.typed));
        // click() does nothing on a disabled button, so typing has to enable Apply first.
        // Otherwise the box would still show the typed text, such as "inf", and the second check
        // would fail.
        page->sheetButtons->button(QDialogButtonBox::Apply)->click();
        EXPECT_EQ(skin->BitmapSize(), c.taken) << c.typed;
        EXPECT_EQ(page->cobSize->currentText(), QString::fromLatin1(c.shown)) << c.typed;
    }
}

TEST_F(MenuIconsPageTest, ApplyHandsTheListToTheSkinAndStoresTheFormsFile) {
    select("mnuRecent:2");
    page->cmdAdd_Click();
    const QString path = writeImage(solid({12, 12}, Qt::yellow), QStringLiteral("yellow.bmp"));
    page->SetOpenFileDialog([&] { return path; });
    page->cmdOpen_Click();
    page->chkDisabled->click();
    page->cobSize->setEditText(QStringLiteral("24"));
    ASSERT_TRUE(page->Changed());
    page->sheetButtons->button(QDialogButtonBox::Apply)->click();

    ASSERT_EQ(skin->Icons().Count(), 2);
    EXPECT_EQ(skin->Icons().Item(2).key, QStringLiteral("#mnuRecent:2"));
    EXPECT_EQ(skin->Icons().Item(2).picture.image().size(), QSize(12, 12));
    EXPECT_FALSE(skin->SelectDisabled());
    EXPECT_EQ(skin->BitmapSize(), 24);
    EXPECT_FALSE(page->Changed());
    EXPECT_FALSE(page->sheetButtons->button(QDialogButtonBox::Apply)->isEnabled());

    // The file is found by the form's object name. It must hold as many properties as the skin
    // writes into a fresh bag, so a property left out of the file shows up in the count.
    QFile file(ctlMenuSkin::FormBagPath(form->objectName()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    PropertyBag stored;
    ASSERT_TRUE(stored.SetContents(file.readAll()));
    PropertyBag written;
    skin->WriteProperties(written);
    EXPECT_EQ(stored.Keys().size(), written.Keys().size());
    EXPECT_EQ(stored.ReadProperty(QStringLiteral("BmpCount")), QVariant(2));
    EXPECT_EQ(stored.ReadProperty(QStringLiteral("Key:2")),
              QVariant(QStringLiteral("#mnuRecent:2")));
    EXPECT_EQ(stored.ReadProperty(QStringLiteral("BitmapSize")), QVariant(24));
    // The default passed here is true, so a missing property would fail the check instead of
    // passing for the stored false.
    EXPECT_EQ(stored.ReadProperty(QStringLiteral("SelectDisabled"), true), QVariant(false));

    // The page shows the skin again after Apply; Cancel then changes nothing.
    page->cmdClear_Click();
    // Cancel drops the cleared working list, and the skin keeps the two icons it got from Apply.
    page->sheetButtons->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(skin->Icons().Count(), 2);
}

} // namespace
