/*
 * Exercises the menu skin as a control on a form: how it names menu items, keeps a picture for
 * each, stores its properties and reads them back. Pictures are filed under "#" plus the item's
 * key, and that key ties a stored picture to its menu item after loading. Properties travel
 * through a PropertyBag, either handed over directly or by way of a file named after the form,
 * which a new skin reads as it is made. Several tests therefore build a second form and skin to
 * see what was really stored. The changed mark is followed along the way: setters raise it, while
 * loading and saving leave it cleared.
 */
#include "SkinnedFormTest.h"

#include "controls/menuskin/ctlMenuSkin.h"
#include "controls/menuskin/mdGlobals.h"
#include "platform/core/PropertyBag.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>

#include <memory>

namespace {

using menuskin::IconList;

// A 4 x 3 icon: opaque colours on the left half, transparent on the right.
QImage iconImage() {
    QImage image(4, 3, QImage::Format_ARGB32);
    for (int y = 0; y < 3; ++y) {
        // The six opaque pixels all differ: red is 1 or 11 by column and green is 2, 22 or 42 by
        // row. A flipped, shifted or swapped image can't pass for the right one.
        for (int x = 0; x < 4; ++x)
            image.setPixel(x, y, x < 2 ? qRgb(10 * x + 1, 20 * y + 2, 200) : qRgba(0, 0, 0, 0));
    }
    return image;
}

// One odd pixel off the centre line of a plain fill shows up a mirrored or shifted copy. The
// format has no alpha, unlike that of the icon.
QImage bitmapImage() {
    QImage image(5, 2, QImage::Format_RGB32);
    image.fill(qRgb(255, 0, 255));
    image.setPixel(1, 1, qRgb(12, 34, 56));
    return image;
}

bool samePixels(const QImage& a, const QImage& b) {
    // QImage counts images of different formats as unequal even when their pixels agree, and a
    // picture read back may have another format than the one stored.
    return a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

class MenuSkinControlTest : public SkinnedFormTest {
protected:
    // Gives the keys in list order, so comparisons check positions as well as contents.
    QStringList keys(const IconList& list) const {
        QStringList out;
        for (const auto& e : list.entries())
            out << e.key;
        return out;
    }
};

TEST_F(MenuSkinControlTest, MenuKeysAreNamesWithTheArrayIndex) {
    const struct {
        QAction* item;
        const char* key;
    } cases[] = {
        {form->mnuOpen, "mnuOpen"},
        {form->mnuRecent, "mnuRecent:2"},
        {form->mnuSep, "mnuSep"},
        {form->mnuFile->menuAction(), "mnuFile"},
        {form->mnuHebrew->menuAction(), "mnuHebrew"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ctlMenuSkin::pvGetMenuKey(c.item), QString::fromLatin1(c.key)) << c.key;
    EXPECT_EQ(ctlMenuSkin::MenuCaption(form->mnuSep), QStringLiteral("-"));
}

TEST_F(MenuSkinControlTest, MenuControlsAreTheFormsMenusDepthFirst) {
    // A menu comes before its own items, and the separator is listed like any other item. The test
    // on popup forms below gets the same order from a form without a bar.
    QStringList order;
    for (QAction* a : skin->GetMenuControls())
        order << ctlMenuSkin::pvGetMenuKey(a);
    EXPECT_EQ(order, (QStringList{"mnuFile", "mnuOpen", "mnuSep", "mnuRecent:2", "mnuView",
                                  "mnuIcons", "mnuDetails", "mnuHebrew", "mnuAbout"}));

    // A form without a bar keeps its menus as children.
    QWidget popupForm;
    auto* menu = new QMenu(&popupForm);
    // The keys are built from object names, so the menu and its action both need one here.
    menu->setObjectName(QStringLiteral("PopMenu_LinkSpace"));
    menu->addAction(QStringLiteral("Paste"))->setObjectName(QStringLiteral("PbtLinkPaste"));
    // The skin belongs to popupForm, which destroys it on leaving the test.
    auto* popupSkin = new ctlMenuSkin(&popupForm);
    QStringList popupOrder;
    for (QAction* a : popupSkin->GetMenuControls())
        popupOrder << ctlMenuSkin::pvGetMenuKey(a);
    EXPECT_EQ(popupOrder, (QStringList{"PopMenu_LinkSpace", "PbtLinkPaste"}));
    EXPECT_EQ(popupSkin->MenuBar(), nullptr);
}

TEST_F(MenuSkinControlTest, SetBitmapKeepsOneEntryPerItemAtTheEnd) {
    const StdPicture first = StdPicture::Bitmap(bitmapImage());
    const StdPicture second = StdPicture::Icon(iconImage());
    QSignalSpy changed(skin, &ctlMenuSkin::PropertyChanged);
    // Setting a picture again removes the old entry and appends the new one. mnuOpen starts at
    // position 1, mnuRecent follows at 2, and the second call for mnuOpen moves it behind
    // mnuRecent. Item() counts from 1. A call without a mask colour stores 0xFF00FF.
    skin->SetBitmap(form->mnuOpen, first);
    skin->SetBitmap(form->mnuRecent, first, 0xC0C0C0);
    skin->SetBitmap(form->mnuOpen, second);
    EXPECT_EQ(keys(skin->Icons()), (QStringList{"#mnuRecent:2", "#mnuOpen"}));
    EXPECT_EQ(skin->Icons().Item(2).picture.type(), StdPicture::PICTYPE_ICON);
    EXPECT_EQ(skin->Icons().Item(2).mask, 0xFF00FF);
    EXPECT_EQ(skin->Icons().Item(1).mask, 0xC0C0C0);
    // Keys match in any letter case.
    skin->SetBitmapByCaption(QStringLiteral("MNUOPEN"), StdPicture());
    EXPECT_EQ(keys(skin->Icons()), (QStringList{"#mnuRecent:2"}));
    // No picture and no entry: nothing changes, nothing fails.
    skin->SetBitmap(form->mnuAbout, StdPicture());
    EXPECT_EQ(keys(skin->Icons()), (QStringList{"#mnuRecent:2"}));
    EXPECT_TRUE(skin->PropertiesChanged());
    // Five setter calls were made since the spy was attached, the one for mnuAbout among them, and
    // the signal count matches.
    EXPECT_EQ(changed.count(), 5);
}

TEST_F(MenuSkinControlTest, AnIconAndABitmapSaveAndLoadBackAlike) {
    skin->SetBitmap(form->mnuOpen, StdPicture::Icon(iconImage()));
    skin->SetBitmap(form->mnuRecent, StdPicture::Bitmap(bitmapImage()), 0x123456);
    skin->SetBitmapSize(24);
    skin->SetSelectDisabled(false);
    PropertyBag bag;
    skin->WriteProperties(bag);
    // Entries are stored as numbered properties counted from 1, "Bmp:1" up to "Bmp:" plus
    // BmpCount, so a reader needs the count first.
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("BmpCount")), QVariant(2));
    // The icon travels as a bag of its own, the bitmap as itself.
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("Bmp:1")).typeId(), QMetaType::QByteArray);
    EXPECT_TRUE(bag.ReadProperty(QStringLiteral("Bmp:2")).canConvert<StdPicture>());

    // Through bytes, as the form's file keeps it.
    PropertyBag stored;
    ASSERT_TRUE(stored.SetContents(bag.Contents()));
    // A second form with the same menus gives the loaded skin an empty list to start from, so what
    // it holds afterwards came from the bag.
    MenuFixtureForm other(QStringLiteral("frmOther"));
    auto* loaded = new ctlMenuSkin(&other);
    loaded->ReadProperties(stored);
    ASSERT_EQ(keys(loaded->Icons()), (QStringList{"#mnuOpen", "#mnuRecent:2"}));
    const auto& icon = loaded->Icons().Item(1);
    EXPECT_EQ(icon.picture.type(), StdPicture::PICTYPE_ICON);
    EXPECT_TRUE(samePixels(icon.picture.image(), iconImage()));
    // Column 3 lies in the transparent half. Losing the alpha on the way would turn it into opaque
    // black.
    EXPECT_EQ(qAlpha(icon.picture.image().pixel(3, 0)), 0);
    EXPECT_EQ(icon.mask, 0xFF00FF);
    const auto& bitmap = loaded->Icons().Item(2);
    EXPECT_EQ(bitmap.picture.type(), StdPicture::PICTYPE_BITMAP);
    EXPECT_TRUE(samePixels(bitmap.picture.image(), bitmapImage()));
    EXPECT_EQ(bitmap.mask, 0x123456);
    EXPECT_EQ(loaded->BitmapSize(), 24);
    EXPECT_FALSE(loaded->SelectDisabled());
    // Reading goes around the setters' marking: a skin just loaded has nothing to save.
    EXPECT_FALSE(loaded->PropertiesChanged());
}

TEST_F(MenuSkinControlTest, AnOmittedKeyLoadsUnderItsPosition) {
    // The second entry has neither a "Key:2" nor a mask. It is filed as "#" plus its position and
    // its mask reads as 0, not as the 0xFF00FF that SetBitmap takes when the argument is left out.
    PropertyBag bag;
    bag.WriteProperty(QStringLiteral("BmpCount"), 2);
    bag.WriteProperty(QStringLiteral("Bmp:1"),
                      QVariant::fromValue(StdPicture::Bitmap(bitmapImage())));
    bag.WriteProperty(QStringLiteral("Key:1"), QStringLiteral("#mnuOpen"));
    bag.WriteProperty(QStringLiteral("Bmp:2"),
                      QVariant::fromValue(StdPicture::Bitmap(bitmapImage())));
    skin->ReadProperties(bag);
    EXPECT_EQ(keys(skin->Icons()), (QStringList{"#mnuOpen", "#2"}));
    EXPECT_EQ(skin->Icons().Item(2).mask, 0);
}

TEST_F(MenuSkinControlTest, AnEmptyBagGivesTheDefaults) {
    // The existing skin is moved off its defaults first. Reading an empty bag must put the values
    // back, not merely leave alone what isn't mentioned; the fresh skin beside it shows the same
    // defaults without any earlier change.
    skin->SetBitmapSize(32);
    skin->SetUseSystemFont(false);
    skin->Font()->SetName(QStringLiteral("Arial"));
    skin->ReadProperties(PropertyBag());
    MenuFixtureForm other(QStringLiteral("frmOther"));
    auto* fresh = new ctlMenuSkin(&other);
    fresh->ReadProperties(PropertyBag());
    for (ctlMenuSkin* s : {fresh, skin}) {
        EXPECT_TRUE(s->SelectDisabled());
        EXPECT_EQ(s->BitmapSize(), 16);
        EXPECT_TRUE(s->UseSystemFont());
        EXPECT_EQ(s->Font()->Name(), QStringLiteral("Tahoma"));
        EXPECT_EQ(s->Font()->Size(), 8.0);
        EXPECT_EQ(s->Icons().Count(), 0);
    }
    // Defaults are not stored; the count always is.
    PropertyBag written;
    fresh->WriteProperties(written);
    EXPECT_EQ(written.Keys(), (QStringList{"BmpCount"}));
}

TEST_F(MenuSkinControlTest, BitmapSizeStaysWithinItsBounds) {
    // A size from a form's file or from a caller: each icon's surface and the
    // item height follow it.
    const struct {
        // Sizes are held between 8 and 64, both included: -40 becomes 8 and 65 becomes 64.
        int32_t given;
        int32_t taken;
    } cases[] = {{24, 24}, {-40, 8}, {0, 8}, {8, 8}, {64, 64}, {65, 64}, {2000000000, 64}};
    for (const auto& c : cases) {
        PropertyBag bag;
        bag.WriteProperty(QStringLiteral("BitmapSize"), c.given);
        skin->ReadProperties(bag);
        EXPECT_EQ(skin->BitmapSize(), c.taken) << "read " << c.given;
        // ReadProperties has just left the expected size in place. Going back to 16 makes the next
        // check depend on the setter alone.
        skin->SetBitmapSize(16);
        skin->SetBitmapSize(c.given);
        EXPECT_EQ(skin->BitmapSize(), c.taken) << "set " << c.given;
        // The bounded size enters the height, so a request for 2000000000 asks for at least 71,
        // not for a sum near the integer limit.
        EXPECT_GE(skin->Scheme().m_lItemHeight, c.taken + 7) << c.given;
    }
}

TEST_F(MenuSkinControlTest, AFontChangedThroughItsObjectRefreshesWithoutMarking) {
    skin->SetUseSystemFont(false);
    // These two setters mark the skin as changed, which gives SaveFormBag below a mark to clear.
    // The 4 is taken as 8.
    skin->SetBitmapSize(4);
    // Saved: nothing is marked any more.
    ASSERT_TRUE(skin->SaveFormBag());
    ASSERT_FALSE(skin->PropertiesChanged());
    const int32_t before = skin->Scheme().m_lTextItemHeight;
    // Going through the font object must still reach the scheme: the text height grows at once
    // although no setter of the skin was called.
    skin->Font()->SetSize(30);
    EXPECT_GT(skin->Scheme().m_lTextItemHeight, before);
    EXPECT_FALSE(skin->PropertiesChanged());
    // Assigning a font marks the change.
    StdFont font;
    font.SetName(QStringLiteral("Tahoma"));
    font.SetSize(8);
    skin->SetFont(font);
    // Tahoma at 8 points is also the default font that was measured for the earlier height, so the
    // two must agree exactly.
    EXPECT_EQ(skin->Scheme().m_lTextItemHeight, before);
    EXPECT_TRUE(skin->PropertiesChanged());
    EXPECT_EQ(skin->Font()->Size(), 8.0);
}

TEST_F(MenuSkinControlTest, TheFormsBagFileIsReadWhenTheSkinIsMade) {
    skin->SetBitmap(form->mnuOpen, StdPicture::Icon(iconImage()));
    skin->SetBitmapSize(20);
    ASSERT_TRUE(skin->SaveFormBag());
    const QString path = home().path(QStringLiteral("home/forms/frmMenuFixture.menuskin.bag"));
    EXPECT_EQ(ctlMenuSkin::FormBagPath(QStringLiteral("frmMenuFixture")), path);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_FALSE(skin->PropertiesChanged());

    // This form takes the same default name, hence the same bag path, and its skin picks up the
    // file while being constructed. No ReadProperties call is needed.
    MenuFixtureForm again;
    auto* reread = new ctlMenuSkin(&again);
    EXPECT_EQ(keys(reread->Icons()), (QStringList{"#mnuOpen"}));
    EXPECT_EQ(reread->BitmapSize(), 20);
    EXPECT_TRUE(samePixels(reread->Icons().Item(1).picture.image(), iconImage()));

    // A file that is no bag is left alone; the skin starts with the defaults.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("not a bag");
    file.close();
    MenuFixtureForm broken;
    auto* fallback = new ctlMenuSkin(&broken);
    EXPECT_EQ(fallback->Icons().Count(), 0);
    EXPECT_EQ(fallback->BitmapSize(), 16);
    // Falling back to the defaults must not write them over the file, so its bytes are compared as
    // they were.
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("not a bag"));
}

TEST_F(MenuSkinControlTest, FormNamesThatLeadElsewhereHaveNoBagFile) {
    // The name becomes part of a file name. Empty names and those with a slash, a space or a dot
    // give an empty path, which means no bag file at all.
    for (const char* name : {"", "../frmMain", "a/b", "frm Main", "frm.Main"})
        EXPECT_TRUE(ctlMenuSkin::FormBagPath(QString::fromUtf8(name)).isEmpty()) << name;
    MenuFixtureForm odd(QStringLiteral("../escape"));
    auto* oddSkin = new ctlMenuSkin(&odd);
    // With no path to write to, saving reports false.
    EXPECT_FALSE(oddSkin->SaveFormBag());
    EXPECT_FALSE(QFile::exists(home().path(QStringLiteral("escape.menuskin.bag"))));
}

TEST_F(MenuSkinControlTest, TheSkinIsAHiddenSquareOfItsHost) {
    EXPECT_EQ(skin->parentWidget(), form.get());
    // isVisibleTo asks whether the skin would show if its form did. isVisible would be false for
    // any child of a form that isn't on screen and so prove nothing.
    EXPECT_FALSE(skin->isVisibleTo(form.get()));
    // The requested size is ignored: width and height both stay at 34.
    skin->resize(100, 7);
    EXPECT_EQ(skin->size(), QSize(34, 34));
    EXPECT_EQ(skin->Host(), form.get());
    EXPECT_EQ(skin->MenuBar(), form->menuBar());
}

} // namespace
