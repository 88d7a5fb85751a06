/*
 * Checks how a skin turns a form's menu items into records and how it gives them back. pvInitMenu
 * appends a record for each item of a menu that has none yet and leaves the record's number on the
 * item, where ItemData reads it; pvGetItemRecord turns that number back into the menu handle,
 * type, text and id. A new caption on a converted item appends another record, so the list can
 * hold more records than there are items until pvRestoreMenus empties it. The counts expected here
 * therefore depend on the order of these calls.
 */
#include "SkinnedFormTest.h"

#include "controls/menuskin/ctlMenuSkin.h"
#include "controls/menuskin/mdGlobals.h"
#include "controls/msghook/Windows.h"

#include <memory>
#include <utility>

namespace {

using namespace menuskin;

// The skin converts the bar when it is made (its scheme refresh ends so).
class MenuConversionTest : public SkinnedFormTest {
protected:
    // The record of a converted item.
    ItemRecord recordOf(const QAction* item) const {
        // Goes through the number the item carries now, so after a caption change this yields the
        // newer record and not the one seen before.
        return skin->pvGetItemRecord(ctlMenuSkin::ItemData(item));
    }
};

TEST_F(MenuConversionTest, TheBarItemsGetRecordsOnce) {
    const QList<QAction*> bar = form->menuBar()->actions();
    ASSERT_EQ(bar.size(), 3);
    ASSERT_EQ(skin->ItemRecordCount(), 3);
    const int32_t hBar = msghook::HandleOf(form->menuBar());
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(ctlMenuSkin::IsConverted(bar[i]));
        // Record numbers start at 1 and follow the order of the bar: the action at index 0 holds
        // 1, the one at index 2 holds 3. Zero is left to mean that an item has no record.
        EXPECT_EQ(ctlMenuSkin::ItemData(bar[i]), i + 1);
        const ItemRecord r = skin->pvGetItemRecord(i + 1);
        EXPECT_EQ(r.hMenu, hBar);
        EXPECT_TRUE(r.isBar);
        EXPECT_EQ(r.text, bar[i]->text());
        EXPECT_NE(r.id, 0);
    }
    // Five fields joined by the character with code 1.
    EXPECT_EQ(skin->ItemRecords().at(0).split(QChar(1)).size(), 5);
    // Both calls convert the bar again. Its items are already marked, so the count has to stay at
    // 3 instead of growing to 6 or 9.
    skin->pvInitMenu(form->menuBar(), true);
    skin->pvRefreshScheme();
    EXPECT_EQ(skin->ItemRecordCount(), 3);
}

TEST_F(MenuConversionTest, TypeFlagsOfThePopUpItems) {
    skin->pvInitMenu(form->mnuFile, false);
    skin->pvInitMenu(form->mnuView, false);
    skin->pvInitMenu(form->mnuHebrew, false);
    // The field recorded is the type kept in the record, without MFT_OWNERDRAW; converted is the
    // type the item itself reports afterwards. A null text skips the text and isBar checks, which
    // the entry of mnuHebrew needs because it sits on the bar.
    const struct {
        QAction* item;
        int32_t recorded;
        int32_t converted;
        const char* text;
    } cases[] = {
        {form->mnuOpen, 0, MFT_OWNERDRAW, "&Open\tCtrl+O"},
        {form->mnuSep, MFT_SEPARATOR, MFT_SEPARATOR | MFT_OWNERDRAW, ""},
        {form->mnuRecent, 0, MFT_OWNERDRAW, "1 letter.odt"},
        // A radio item loses the radio mark.
        {form->mnuIcons, MFT_RADIOCHECK, MFT_OWNERDRAW, "&Icons"},
        // The items of a right-to-left menu keep their justification.
        {form->mnuAbout, MFT_RIGHTJUSTIFY, MFT_RIGHTJUSTIFY | MFT_OWNERDRAW,
         "\u05d0\u05d5\u05d3\u05d5\u05ea"},
        {form->mnuHebrew->menuAction(), MFT_RIGHTJUSTIFY, MFT_RIGHTJUSTIFY | MFT_OWNERDRAW,
         nullptr},
    };
    for (const auto& c : cases) {
        const QString key = ctlMenuSkin::pvGetMenuKey(c.item);
        const ItemRecord r = recordOf(c.item);
        EXPECT_NE(r.hMenu, 0) << key.toStdString();
        EXPECT_EQ(r.type, c.recorded) << key.toStdString();
        EXPECT_EQ(ctlMenuSkin::ItemType(c.item), c.converted) << key.toStdString();
        if (c.text) {
            EXPECT_EQ(r.text, QString::fromUtf8(c.text)) << key.toStdString();
            EXPECT_FALSE(r.isBar) << key.toStdString();
        }
    }
    EXPECT_EQ(recordOf(form->mnuOpen).hMenu, msghook::HandleOf(form->mnuFile));
}

TEST_F(MenuConversionTest, ANewCaptionIsRecordedAsANewItemWouldBe) {
    form->show();
    skin->pvInitMenu(form->mnuFile, false);
    const int before = skin->ItemRecordCount();
    form->mnuRecent->setText(QStringLiteral("2 report.odt"));
    form->mnuView->setTitle(QStringLiteral("&Display"));
    // One pop-up item and one bar item changed their captions, and each change adds a record while
    // the old ones stay in the list, hence 2 more.
    EXPECT_EQ(skin->ItemRecordCount(), before + 2);
    EXPECT_EQ(recordOf(form->mnuRecent).text, QStringLiteral("2 report.odt"));
    EXPECT_FALSE(recordOf(form->mnuRecent).isBar);
    EXPECT_EQ(recordOf(form->mnuView->menuAction()).text, QStringLiteral("&Display"));
    EXPECT_TRUE(recordOf(form->mnuView->menuAction()).isBar);
    // What is measured and drawn is the new caption.
    MEASUREITEMSTRUCT now, wider;
    // itemID and itemData are read after setText because a new caption gives the item a new
    // record. The first pass sets the caption the item already has.
    for (auto [mis, text] : {std::pair{&now, "2 report.odt"}, {&wider, "2 report.odt, final"}}) {
        form->mnuRecent->setText(QString::fromLatin1(text));
        mis->itemID = form->mnuRecent->property("menuskin.id").toInt();
        mis->itemData = ctlMenuSkin::ItemData(form->mnuRecent);
        ASSERT_TRUE(skin->pvMeasureItem(mis));
    }
    EXPECT_GT(wider.itemWidth, now.itemWidth);
    // A change that leaves the caption adds nothing.
    const int count = skin->ItemRecordCount();
    // QAction emits changed() for the enabled state as well as for the text, so the signal alone
    // must not lead to a new record.
    form->mnuRecent->setEnabled(false);
    EXPECT_EQ(skin->ItemRecordCount(), count);
    // Giving the menus back leaves no record of either caption.
    skin->pvRestoreMenus(nullptr);
    EXPECT_EQ(skin->ItemRecordCount(), 0);
    EXPECT_FALSE(ctlMenuSkin::IsConverted(form->mnuRecent));
}

TEST_F(MenuConversionTest, ConvertingAgainAddsOnlyNewItems) {
    skin->pvInitMenu(form->mnuFile, false);
    const int count = skin->ItemRecordCount();
    const int32_t openId = recordOf(form->mnuOpen).id;
    skin->pvInitMenu(form->mnuFile, false);
    EXPECT_EQ(skin->ItemRecordCount(), count);

    // An action added after the conversion stays plain until the next pvInitMenu on its menu. That
    // pass skips the three older items and appends one record, so the new item's number equals the
    // new count.
    QAction* later = form->mnuFile->addAction(QStringLiteral("E&xit"));
    EXPECT_FALSE(ctlMenuSkin::IsConverted(later));
    skin->pvInitMenu(form->mnuFile, false);
    EXPECT_EQ(skin->ItemRecordCount(), count + 1);
    EXPECT_EQ(ctlMenuSkin::ItemData(later), count + 1);
    EXPECT_EQ(recordOf(later).text, QStringLiteral("E&xit"));
    EXPECT_NE(recordOf(later).id, openId);
}

TEST_F(MenuConversionTest, NoMenuConvertsNothingButMakesTheSkinCurrent) {
    MenuFixtureForm other(QStringLiteral("frmOther"));
    auto* otherSkin = new ctlMenuSkin(&other);
    // Making a skin makes it the current one, so the null call below has something to switch back
    // from.
    EXPECT_EQ(Globals().currentControl, otherSkin);
    const int count = skin->ItemRecordCount();
    skin->pvInitMenu(nullptr, false);
    EXPECT_EQ(skin->ItemRecordCount(), count);
    EXPECT_EQ(Globals().currentControl, skin);
    // The pointer owns nothing and clears itself.
    delete skin;
    skin = nullptr;
    // With the current skin deleted there is no current one; it does not fall back to otherSkin.
    EXPECT_EQ(Globals().currentControl, nullptr);
}

TEST_F(MenuConversionTest, RestoringEmptiesTheRecordsAndUnmarksEveryItem) {
    skin->pvInitMenu(form->mnuFile, false);
    skin->pvInitMenu(form->mnuView, false);
    // A null argument covers all the menus, the bar included, so the count falls to 0 and not to
    // the bar's three records.
    skin->pvRestoreMenus(nullptr);
    EXPECT_EQ(skin->ItemRecordCount(), 0);
    for (QAction* item : skin->GetMenuControls()) {
        EXPECT_FALSE(ctlMenuSkin::IsConverted(item))
            << ctlMenuSkin::pvGetMenuKey(item).toStdString();
        EXPECT_EQ(ctlMenuSkin::ItemData(item), 0);
        EXPECT_EQ(ctlMenuSkin::ItemType(item), 0);
    }
    // The record held the shortcut after a tab, but the action's own text is the bare caption.
    EXPECT_EQ(form->mnuOpen->text(), QStringLiteral("&Open"));
    // A missing record decodes to menu 0.
    EXPECT_EQ(skin->pvGetItemRecord(1).hMenu, 0);
    EXPECT_EQ(skin->pvGetItemRecord(-3).hMenu, 0);
    // After a restore the items convert again.
    skin->pvInitMenu(form->mnuFile, false);
    // Only the three items of mnuFile are converted here; the bar's items stay without records.
    EXPECT_EQ(skin->ItemRecordCount(), form->mnuFile->actions().size());
}

TEST_F(MenuConversionTest, TheHostLosingTheSkinGetsItsMenusBack) {
    skin->pvInitMenu(form->mnuFile, false);
    delete skin;
    // Cleared so that the fixture's member does not keep pointing at the deleted skin.
    skin = nullptr;
    EXPECT_FALSE(ctlMenuSkin::IsConverted(form->mnuOpen));
    EXPECT_FALSE(ctlMenuSkin::IsConverted(form->menuBar()->actions().first()));
}

} // namespace
