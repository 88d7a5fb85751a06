#include "MenuFixtureForm.h"
#include "SchemeFixture.h"
#include "TallybookTest.h"

#include "controls/menuskin/IPopupBackground.h"
#include "controls/menuskin/cMemoryDC.h"
#include "controls/menuskin/cMenuHook.h"
#include "controls/menuskin/ctlMenuSkin.h"
#include "controls/msghook/Windows.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QPixmap>

#include <algorithm>
#include <memory>

// A menu of a class of its own whose name begins like the menus'.
class QMenuX : public QMenu {
    Q_OBJECT
public:
    using QMenu::QMenu;
};

namespace {

using namespace menuskin;

// What lies behind a pop-up: one flat colour, counted.
class FlatBackground : public IPopupBackground {
public:
    QImage Grab(const QRect& rect) const override {
        ++grabs;
        QImage image(rect.size(), QImage::Format_ARGB32);
        image.fill(qRgb(0xC8, 0xC8, 0xC8));
        return image;
    }
    mutable int grabs = 0;
};

class MenuHookTest : public SchemedTest<MenuFixtureForm> {
protected:
    void SetUp() override {
        SchemedTest::SetUp();
        SetPopupBackground(background);
        form = std::make_unique<MenuFixtureForm>();
        skin = new ctlMenuSkin(form.get());
        host = msghook::HandleOf(form.get());
    }
    void TearDown() override {
        for (QMenu* m : openMenus())
            m->hide();
        form.reset();
        SetPopupBackground(nullptr);
        SchemedTest::TearDown();
    }
    static QList<QMenu*> openMenus() {
        QList<QMenu*> menus;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible())
                menus << m;
        return menus;
    }
    // Runs the skin's menu loop as the host's menus would.
    void enterLoop() {
        msghook::SendMessage(host, ctlMenuSkin::pvInitMenuMsg(), 3,
                             msghook::HandleOf(form->menuBar()));
    }
    QRgb colour(OLE_COLOR c) const {
        const OLE_COLOR rgb = cMemoryDC().TranslateColor(c);
        return qRgb(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
    }

    std::shared_ptr<FlatBackground> background = std::make_shared<FlatBackground>();
    ctlMenuSkin* skin = nullptr;
    int32_t host = 0;
};

TEST_F(MenuHookTest, CatchesOnlyMenusOfTheLoop) {
    QMenu outside;
    outside.addAction(QStringLiteral("Elsewhere"));
    outside.popup(QPoint(10, 10));
    EXPECT_EQ(skin->PopupHookCount(), 0);
    EXPECT_FALSE(skin->MenuLoop());
    outside.hide();

    // The host's own menu runs the loop and is caught as it shows.
    form->mnuFile->popup(QPoint(20, 20));
    EXPECT_TRUE(skin->MenuLoop());
    EXPECT_EQ(skin->PopupHookCount(), 1);
    EXPECT_NE(skin->PopupHook(form->mnuFile), nullptr);

    QMenuX other;
    other.addAction(QStringLiteral("Other"));
    other.popup(QPoint(30, 30));
    EXPECT_EQ(skin->PopupHook(&other), nullptr);
    EXPECT_EQ(skin->PopupHookCount(), 1);
    other.hide();

    form->mnuFile->hide();
    EXPECT_EQ(skin->PopupHookCount(), 0);
    EXPECT_FALSE(skin->MenuLoop());
}

TEST_F(MenuHookTest, PolishThenShowGiveOneEntry) {
    enterLoop();
    QMenu menu;
    menu.addAction(QStringLiteral("One"));
    const int first = static_cast<int>(menu.windowFlags());
    menu.ensurePolished();
    ASSERT_EQ(skin->PopupHookCount(), 1);
    EXPECT_EQ(skin->PopupHook(&menu)->Tag().toList().value(0).toInt(), first);
    EXPECT_EQ(menu.contentsMargins(), QMargins(1, 2, 4, 2));

    menu.popup(QPoint(40, 40));
    EXPECT_EQ(skin->PopupHookCount(), 1);
    // The second catch keeps the flags as the first left them.
    const int second = skin->PopupHook(&menu)->Tag().toList().value(0).toInt();
    EXPECT_TRUE(second & Qt::NoDropShadowWindowHint);
    EXPECT_EQ(second & ~int(Qt::NoDropShadowWindowHint), first & ~int(Qt::NoDropShadowWindowHint));
    menu.hide();
    EXPECT_EQ(skin->PopupHookCount(), 0);

    // Every menu after the first catch is made without a drop shadow, in a
    // menu loop or not.
    msghook::SendMessage(host, ctlMenuSkin::pvInitMenuMsg(), 2, 0);
    QMenu later;
    later.addAction(QStringLiteral("Later"));
    later.ensurePolished();
    EXPECT_EQ(skin->PopupHookCount(), 0);
    EXPECT_TRUE(later.windowFlags() & Qt::NoDropShadowWindowHint);
    EXPECT_TRUE(cMenuHook::ShadowsRemoved());
}

TEST_F(MenuHookTest, PopupMessages) {
    form->mnuFile->popup(QPoint(20, 20));
    ASSERT_NE(skin->PopupHook(form->mnuFile), nullptr);
    const int32_t popup = msghook::HandleOf(form->mnuFile);
    EXPECT_EQ(form->mnuFile->contentsMargins(), QMargins(1, 2, 4, 2));

    NCCALCSIZE_PARAMS params;
    params.rgrc[0] = {10, 20, 110, 220};
    EXPECT_EQ(msghook::SendMessage(popup, WM_NCCALCSIZE, 0, reinterpret_cast<intptr_t>(&params)),
              0);
    EXPECT_EQ(params.rgrc[0].left, 10);
    EXPECT_EQ(params.rgrc[0].bottom, 220);
    msghook::SendMessage(popup, WM_NCCALCSIZE, 1, reinterpret_cast<intptr_t>(&params));
    EXPECT_EQ(params.rgrc[0].left, 11);
    EXPECT_EQ(params.rgrc[0].top, 22);
    EXPECT_EQ(params.rgrc[0].right, 106);
    EXPECT_EQ(params.rgrc[0].bottom, 218);
    EXPECT_EQ(params.rgrc[2].right, 106);

    // A position that does not move is neither changed nor recorded.
    const QPoint recorded = skin->PopupPosition();
    WINDOWPOS pos;
    pos.x = recorded.x() + 50;
    pos.y = recorded.y() + 50;
    pos.flags = SWP_NOMOVE;
    msghook::SendMessage(popup, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<intptr_t>(&pos));
    EXPECT_EQ(skin->PopupPosition(), recorded);
    EXPECT_EQ(pos.x, recorded.x() + 50);

    // "InitMenuMsg" with an unknown request is answered and changes nothing.
    const bool loop = skin->MenuLoop();
    const int records = skin->ItemRecordCount();
    EXPECT_EQ(msghook::SendMessage(host, ctlMenuSkin::pvInitMenuMsg(), 7, 0), 1);
    EXPECT_EQ(skin->MenuLoop(), loop);
    EXPECT_EQ(skin->ItemRecordCount(), records);
    EXPECT_EQ(skin->MenuBar(), form->menuBar());
    form->mnuFile->hide();
}

TEST_F(MenuHookTest, SkinnedMenuGrabbed) {
    form->mnuFile->popup(QPoint(20, 20));
    QMenu* menu = form->mnuFile;
    ASSERT_NE(skin->PopupHook(menu), nullptr);
    const QImage image = menu->grab().toImage();
    const MenuScheme& s = skin->Scheme();
    const int W = image.width();
    const int Wh = image.height();
    const int H = s.m_lItemHeight;
    EXPECT_EQ(image.pixel(0, 0), colour(s.m_clrBorder));
    EXPECT_EQ(image.pixel(0, Wh / 2), colour(s.m_clrBorder));
    // The frame's gutter continues the items' gutter.
    EXPECT_EQ(image.pixel(1, 1), colour(SysColor(COLOR_WINDOW)));
    EXPECT_EQ(image.pixel(2, 5), colour(s.m_clrGutter));
    EXPECT_EQ(image.pixel(H + 5, 5), colour(s.m_clrMenuBack));
    // The window is its items with three pixels on each side: the items'
    // right edge lies on the frame's, the bottom border just below the last
    // item, then the shadow over the flat background.
    EXPECT_EQ(menu->actionGeometry(menu->actions().first()).topLeft(), QPoint(1, 2));
    EXPECT_EQ(menu->actionGeometry(menu->actions().last()).bottom(), Wh - 5);
    EXPECT_EQ(menu->actionGeometry(menu->actions().first()).right(), W - 6);
    EXPECT_EQ(image.pixel(W - 6, 10), colour(s.m_clrBorder));
    EXPECT_EQ(image.pixel(5, Wh - 4), colour(s.m_clrBorder));
    EXPECT_LT(qRed(image.pixel(W - 5, 10)), 0xC8);
    EXPECT_LT(qRed(image.pixel(20, Wh - 3)), 0xC8);
    EXPECT_EQ(image.pixel(W - 1, 1), qRgb(0xC8, 0xC8, 0xC8));
    EXPECT_EQ(skin->PopupFrameCount(), 1);
    EXPECT_EQ(background->grabs, 1);

    // Hidden, the frame goes; shown again, it is built anew.
    menu->hide();
    EXPECT_EQ(skin->PopupFrameCount(), 0);
    menu->popup(QPoint(20, 20));
    EXPECT_EQ(background->grabs, 2);
    (void)menu->grab();
    EXPECT_EQ(skin->PopupFrameCount(), 1);
    menu->hide();
}

TEST_F(MenuHookTest, TheHostsLastMessageLeavesNothing) {
    skin->SetBitmap(form->mnuOpen, StdPicture::Icon(QImage(16, 16, QImage::Format_ARGB32)));
    form->mnuFile->popup(QPoint(20, 20));
    (void)form->mnuFile->grab();
    ASSERT_EQ(skin->PopupFrameCount(), 1);
    ASSERT_GT(skin->ItemRecordCount(), 0);

    msghook::SendMessage(host, WM_NCDESTROY, 0, 0);
    EXPECT_EQ(skin->PopupHookCount(), 0);
    EXPECT_EQ(skin->PopupFrameCount(), 0);
    EXPECT_EQ(skin->ItemRecordCount(), 0);
    EXPECT_EQ(skin->Icons().Count(), 0);
    EXPECT_EQ(skin->FrameHook()->hwnd(), 0);
    EXPECT_FALSE(ctlMenuSkin::IsConverted(form->mnuOpen));
    EXPECT_NE(form->mnuFile->style(), skin->MenuStyle());
    form->mnuFile->hide();
}

TEST_F(MenuHookTest, BarItemsMeasuredAndDrawnByTheSkin) {
    form->show();
    QMenuBar* bar = form->menuBar();
    ASSERT_EQ(bar->style(), skin->MenuStyle());
    const QRect file = bar->actionGeometry(bar->actions().first());
    EXPECT_EQ(file.height(), skin->Scheme().m_lItemHeight);
    const QImage image = bar->grab().toImage();
    EXPECT_EQ(image.pixel(file.left() + 1, file.top() + 1), colour(skin->Scheme().m_clrBarBack));
}

} // namespace

namespace {

TEST_F(MenuHookTest, PopupItemsAreTheirMeasureAndACheckMarkWide) {
    // The measure holds each item's shortcut: the menu must not add its own
    // shortcut column on top. Owner-drawn items get the room of a check mark
    // (12 pixels) more than they asked for.
    form->mnuOpen->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+Alt+O")));
    form->show();
    QMenuBar* bar = form->menuBar();
    bar->setActiveAction(form->mnuFile->menuAction());
    QMenu* menu = form->mnuFile;
    ASSERT_TRUE(menu->isVisible());
    int widest = 0;
    for (QAction* item : menu->actions()) {
        MEASUREITEMSTRUCT mis;
        mis.itemID = item->property("menuskin.id").toInt();
        mis.itemData = ctlMenuSkin::ItemData(item);
        ASSERT_TRUE(skin->pvMeasureItem(&mis)) << item->objectName().toStdString();
        widest = std::max(widest, mis.itemWidth);
    }
    for (QAction* item : menu->actions())
        EXPECT_EQ(menu->actionGeometry(item).width(), widest + 12)
            << item->objectName().toStdString();
    menu->hide();
}

TEST_F(MenuHookTest, APopupOfTheBarOpensTowardItsItem) {
    // Turned right-to-left and back, as the menu set-up may: the items are
    // converted anew each time.
    for (auto direction : {Qt::RightToLeft, Qt::LeftToRight}) {
        form->setLayoutDirection(direction);
        form->mnuFile->setLayoutDirection(direction);
    }
    form->show();
    ASSERT_TRUE(ctlMenuSkin::IsConverted(form->mnuFile->menuAction()));
    EXPECT_EQ(ctlMenuSkin::ItemType(form->mnuFile->menuAction()) & MFT_RIGHTJUSTIFY, 0);
    QMenuBar* bar = form->menuBar();
    QAction* file = form->mnuFile->menuAction();
    bar->setActiveAction(file);
    QMenu* menu = form->mnuFile;
    ASSERT_TRUE(menu->isVisible());
    ASSERT_NE(skin->PopupHook(menu), nullptr);
    const QRect item = bar->actionGeometry(file).translated(bar->mapToGlobal(QPoint(0, 0)));
    EXPECT_EQ(skin->SelParentMenu(), msghook::HandleOf(bar));
    // Placed on the item's bottom row.
    EXPECT_EQ(menu->y(), item.bottom());
    const QImage image = menu->grab().toImage();
    const QRgb gutter = colour(skin->Scheme().m_clrGutter);
    const QRgb border = colour(skin->Scheme().m_clrBorder);
    EXPECT_EQ(image.pixel(1, 0), gutter);
    EXPECT_EQ(image.pixel(item.width() - 2, 0), gutter);
    EXPECT_EQ(image.pixel(item.width() - 1, 0), border);
    EXPECT_EQ(image.pixel(0, 0), border);
    menu->hide();
}

// The pointer rested on a bar item and no menu opened since: a pop-up menu
// opened elsewhere (the tray's) stays where it was asked to open.
TEST_F(MenuHookTest, APopupMenuOpensWhereAskedAfterTheBarWasPointedAt) {
    form->show();
    QMenuBar* bar = form->menuBar();
    msghook::SendMessage(host, WM_MENUSELECT, (intptr_t(MF_HILITE | MF_POPUP) << 16) | 0,
                         msghook::HandleOf(bar));
    ASSERT_EQ(skin->SelParentMenu(), msghook::HandleOf(bar));
    QMenu tray(form.get());
    tray.addAction(QStringLiteral("Open"));
    tray.popup(QPoint(300, 300));
    ASSERT_NE(skin->PopupHook(&tray), nullptr);
    EXPECT_EQ(tray.pos(), QPoint(300, 300));
    tray.hide();
}

TEST_F(MenuHookTest, TheDefaultItemIsDrawnBold) {
    QMenu* menu = form->mnuFile;
    QAction* item = form->mnuRecent;
    const MenuScheme& s = skin->Scheme();
    // Pixels of the item's text area that are not its background.
    auto ink = [&] {
        menu->popup(QPoint(20, 20));
        const QImage image = menu->grab().toImage();
        const QRect r = menu->actionGeometry(item);
        const QRgb back = colour(s.m_clrMenuBack);
        int count = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left() + s.m_lItemHeight + 4; x < r.right() - 1; ++x)
                count += image.pixel(x, y) != back;
        menu->hide();
        return count;
    };
    const int plain = ink();
    menu->setDefaultAction(item);
    EXPECT_GT(ink(), plain);
}

} // namespace

#include "MenuHookTest.moc"
