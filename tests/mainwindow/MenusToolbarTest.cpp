/*
 * Checks the main window's menus and toolbar as a user meets them: which entries exist, their
 * captions, tips, pictures and enabled state, and which command a key or an item runs. Most tests
 * question a window from startWindow through ToolbarButton, MenuItem and Menu, while two take
 * theirs from makeWindow. A command shows itself through the MenuCommandRun signal or the form it
 * opens, and message boxes are read back from boxes(). The language table, the registry settings
 * and the icon theme lie outside the window, so a test sets them before the call that has to see
 * them.
 */
#include "MainWindowFixture.h"

#include "app/foundation/FormHelpers.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/Module1.h"
#include "app/foundation/RegistrySettings.h"
#include "app/mainwindow/MainMenuTable.h"
#include "app/mainwindow/ProgramConstants.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <QToolBar>
#include <algorithm>

namespace {

using MenusToolbarTest = MainWindowTest;

// An item's caption as read, without the mark of its mnemonic letter.
QString readCaption(const QAction* item) {
    // All ampersands go, so "F&olders" reads as "Folders" and a check does not depend on which
    // letter was picked.
    return QString(item->text()).remove(QLatin1Char('&'));
}

// Lists the object names in toolbar order, separators included, because callers check positions as
// well as presence.
QStringList toolbarKeys(const F_MAIN& w) {
    QStringList keys;
    for (QAction* a : w.tbrMain->actions())
        keys << a->objectName();
    return keys;
}

// The limit lies just above 12000 twips: at 12001 the toolbar has 23 entries, at 12000 it has 21,
// and the two that drop out are Help and IntSite.
TEST_F(MenusToolbarTest, ScreenWidthDecidesTheTwoLastButtons) {
    struct Case {
        int twips;
        int entries;
        bool wide;
    };
    for (const Case c : {Case{12001, 23, true}, Case{12000, 21, false}}) {
        SCOPED_TRACE(c.twips);
        auto w = startWindow(QString(), c.twips);
        EXPECT_EQ(w->ToolbarEntryCount(), c.entries);
        const QStringList keys = toolbarKeys(*w);
        EXPECT_EQ(keys.contains("Help"), c.wide);
        EXPECT_EQ(keys.contains("IntSite"), c.wide);
        EXPECT_EQ(keys.first(), "AddFolder");
        // The index counts from zero, so this is the eighth entry. mid() gives a shorter list when
        // the toolbar has too few entries, so the check then fails instead of reading past the
        // end.
        EXPECT_EQ(keys.mid(7, 1), QStringList{"Place1"});
        EXPECT_TRUE(w->ToolbarButton("Place2")->isSeparator());
        // On the narrow screen these two buttons do not exist, so their tips can be asked for in
        // the wide case alone.
        if (c.wide) {
            EXPECT_EQ(w->ToolbarButton("Help")->toolTip(), "Help");
            EXPECT_EQ(w->ToolbarButton("IntSite")->toolTip(), "To our internet site");
        }
    }
}

TEST_F(MenusToolbarTest, TipsComeFromTheTextTableExceptRefresh) {
    auto w = startWindow();
    // Help and IntSite are missing here because they depend on the screen width; the test above
    // checks their tips.
    const std::pair<const char*, const char*> tips[] = {
        {"AddFolder", "Add new data folder or subfolder"},
        {"RefreshTree", "Refresh folders tree from database"},
        {"FoldLabel", "Edit folder name"},
        {"FoldCard", "Show folder card"},
        {"DelFolder", "Delete folder and all subfolders"},
        {"AddNewLink", "Add new link to folder"},
        {"AddNewScan", "Get document from scaner"},
        {"FindLink", "Search for link"},
        {"LogBook", "Show Log"},
        {"ToExcell", "Export List To Excell"},
        {"RunLink", "Open link"},
        {"RunWith", "Open With"},
        {"LinkCard", "Show link card"},
        {"CopyLinks", "Copy"},
        {"PasteLinks", "Paste links from this program or from Windows Explorer"},
        {"DeleteLink", "Delete the link"},
        {"WinExplorer", "Explore"},
        {"Settings", "Settings"},
    };
    for (const auto& [key, tip] : tips) {
        SCOPED_TRACE(key);
        // The assertion leaves the test on a missing button, before the lines below use the
        // pointer.
        ASSERT_NE(w->ToolbarButton(key), nullptr);
        EXPECT_EQ(w->ToolbarButton(key)->toolTip(), QString::fromLatin1(tip));
        EXPECT_TRUE(w->ToolbarButton(key)->isEnabled());
        EXPECT_FALSE(w->ToolbarButton(key)->icon().isNull());
    }
}

TEST_F(MenusToolbarTest, EachKeyRunsItsMenuCommandAndAnUnknownKeySaysSo) {
    auto w = startWindow();
    QSignalSpy spy(w.get(), &F_MAIN::MenuCommandRun);
    // Commands that open a modal window (the folder card) are answered by closing it.
    QTimer closer;
    // A modal window runs its own event loop inside the button handler, so the handler returns
    // once that window closes. The timer keeps firing in that inner loop, which is what lets it
    // close the window while the test is still waiting in the call.
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    closer.start(20);
    // The handler is given the key itself, so the test does not have to find a button for each
    // entry. RefreshTree is the one key whose command is not named like a menu item.
    const std::pair<const char*, const char*> dispatch[] = {
        {"AddFolder", "Mbt_Add_FOLDER"},     {"FoldLabel", "Mbt_Edit_Name"},
        {"FoldCard", "Mbt_ShowFoldCard"},    {"DelFolder", "Mbt_Del_FOLDER"},
        {"AddNewLink", "Mbt_Add_LINK"},      {"AddNewScan", "Mbt_SCAN_IMG"},
        {"FindLink", "Mbt_Find_LINK"},       {"LogBook", "Mbt_ShowLog"},
        {"ToExcell", "Mbt_ExportToExcell"},  {"RunLink", "Mbt_LinkRun"},
        {"RunWith", "Mbt_OpenWith"},         {"LinkCard", "Mbt_LinkCard"},
        {"CopyLinks", "Mbt_LinkCopy"},       {"PasteLinks", "Mbt_LinkPaste"},
        {"DeleteLink", "Mbt_LinkDelete"},    {"WinExplorer", "Mbt_Explore"},
        {"Settings", "Mbt_Options"},         {"Help", "Mbt_Help"},
        {"IntSite", "Mbt_GoToInternetSite"}, {"RefreshTree", "ReloadFolderTree"},
    };
    for (const auto& [key, command] : dispatch) {
        SCOPED_TRACE(key);
        // Cleared in each round, so that the count of one below belongs to this key and not to an
        // earlier one.
        spy.clear();
        // With no folder selected the scan asks for the default folder.
        if (QLatin1String(key) == QLatin1String("AddNewScan"))
            boxes().answer(vbCancel);
        w->tbrMain_ButtonClick(key);
        // Exactly one signal is expected per click, and the assertion also keeps front() from
        // being called on an empty spy.
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.front().front().toString(), QString::fromLatin1(command));
    }
    // " CLICKED" ends the message given for an unknown key. All the texts of the loop are joined,
    // so one key falling through to that message is enough to fail here.
    EXPECT_FALSE(boxes().texts().join('\n').contains(" CLICKED"));
    boxes().clear();

    spy.clear();
    // A separator's key, a known key in the wrong case and a made-up key all count as unknown.
    // "addfolder" shows that keys are compared with regard to case: it gives "addfolder CLICKED"
    // and not Mbt_Add_FOLDER.
    for (const char* key : {"Place1", "addfolder", "Nothing"}) {
        w->tbrMain_ButtonClick(key);
        EXPECT_EQ(boxes().lastText(), QString::fromLatin1(key) + " CLICKED");
    }
    EXPECT_EQ(spy.count(), 0);

    // A real click on the toolbar takes the same road.
    spy.clear();
    // trigger() fires the action's own signal, so this also covers the connection from the toolbar
    // to the handler, which the direct calls above bypass.
    w->ToolbarButton("LogBook")->trigger();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.front().front().toString(), "Mbt_ShowLog");
}

// Restricted mode acts in two ways: Mbt_Add_LINK and Mbt_Explore disappear from the menus, while
// Mbt_LinksRetarget stays visible but grey. Toolbar buttons are greyed and keep their place.
TEST_F(MenusToolbarTest, RestrictedModeHidesAndGreysItsItems) {
    for (const bool restricted : {false, true}) {
        SCOPED_TRACE(restricted);
        // Written before the window starts, and each round builds a new window, so the checks see
        // a start under this setting.
        RegSetRestrExplorer(restricted);
        auto w = startWindow();
        EXPECT_EQ(gRestrictExplorer, restricted);
        EXPECT_EQ(w->MenuItem("Mbt_Add_LINK")->isVisible(), !restricted);
        EXPECT_EQ(w->MenuItem("Mbt_Explore")->isVisible(), !restricted);
        EXPECT_EQ(w->MenuItem("Mbt_LinksRetarget")->isEnabled(), !restricted);
        EXPECT_TRUE(w->MenuItem("Mbt_LinksRetarget")->isVisible());
        ASSERT_NE(w->ToolbarButton("AddNewLink"), nullptr) << "the buttons stay on the toolbar";
        EXPECT_EQ(w->ToolbarButton("AddNewLink")->isEnabled(), !restricted);
        EXPECT_EQ(w->ToolbarButton("WinExplorer")->isEnabled(), !restricted);
        // Scanning stays available in both modes, which shows that the restriction does not grey
        // the whole toolbar.
        EXPECT_TRUE(w->ToolbarButton("AddNewScan")->isEnabled());
    }
}

TEST_F(MenusToolbarTest, CaptionsFollowTheTextTableAndHiddenItemsStayHidden) {
    auto w = startWindow();
    const std::pair<const char*, const char*> captions[] = {
        {"mbtClose", "Exit"},
        {"Mbt_FoldPaste", "Paste"},
        {"Mbt_LinkPaste", "Paste"},
        {"mbtTerminate", "Terminate"},
        {"Mbt_Find_LINK", "Find Link"},
        {"Mbt_Sys_FOLDER", "Set System Watch Folder"},
        {"Mbt_Stop", "Exit"},
        {"Mbt_Show", "Open"},
        {"Tbt_AutoStart", "Automatical Start"},
    };
    // Compared without mnemonic marks, unlike the titles of the bar below, where the position of
    // the ampersand is part of the expected text.
    for (const auto& [name, caption] : captions)
        EXPECT_EQ(readCaption(w->MenuItem(name)), QString::fromLatin1(caption)) << name;
    QStringList titles;
    for (QAction* a : w->menuBar()->actions())
        titles << a->text();
    EXPECT_EQ(titles, (QStringList{"&File", "F&olders", "&Links", "O&ptions", "&Help"}));
    // These items exist in the menus but are not shown, so MenuItem still finds them by name.
    for (const char* hidden : {"mbtCustomDataFields", "mbtReports", "mbtIconform", "mbtConception"})
        EXPECT_FALSE(w->MenuItem(hidden)->isVisible()) << hidden;
    EXPECT_EQ(w->FoldersMenuTag(), "MainMenu");

    // A language's own text replaces the default; both Paste items share it.
    gLangTable[93].CurrentText = "Einfuegen";
    // Entry 93 stands behind both Paste items and entry 21 behind mbtClose, so two changes in the
    // table alter three captions.
    gLangTable[21].CurrentText = "Verstecken";
    // The captions do not follow the table by themselves; this call applies the changed texts to a
    // window that is already up.
    w->Set_MAIN_MENU(2);
    EXPECT_EQ(readCaption(w->MenuItem("Mbt_FoldPaste")), "Einfuegen");
    EXPECT_EQ(readCaption(w->MenuItem("Mbt_LinkPaste")), "Einfuegen");
    EXPECT_EQ(readCaption(w->MenuItem("mbtClose")), "Verstecken");
    EXPECT_EQ(readCaption(w->MenuItem("mbtTerminate")), "Terminate") << "fixed captions stay";
}

TEST_F(MenusToolbarTest, TheMenuBarAndFindLinkAnswerTheKeyboardInAnyLanguage) {
    auto w = startWindow();
    // Each title of the bar has a letter of its own for Alt, also in Hebrew.
    const std::pair<int, const char*> hebrew[] = {
        {1, "קובץ"}, {25, "תיקיות"}, {8, "קישורים"}, {17, "אפשרויות"}, {130, "עזרה"}};
    // Just the five titles of the bar get Hebrew texts here; the other entries of the table are
    // left as they are.
    for (const auto& [entry, text] : hebrew)
        gLangTable[size_t(entry)].CurrentText = QString::fromUtf8(text);
    w->Set_MAIN_MENU(1);
    QList<QKeySequence> mnemonics;
    for (QAction* a : w->menuBar()->actions()) {
        // mnemonic() gives Alt plus the letter after the ampersand, or an empty sequence when the
        // text marks none. Two titles with the same letter would leave Alt with that letter
        // ambiguous.
        const QKeySequence alt = QKeySequence::mnemonic(a->text());
        EXPECT_FALSE(alt.isEmpty()) << a->text().toStdString();
        EXPECT_FALSE(mnemonics.contains(alt)) << a->text().toStdString();
        mnemonics << alt;
    }
    // For this title the mark goes before the first letter, although the text put in the table has
    // no ampersand.
    EXPECT_EQ(w->menuBar()->actions().first()->text(), QString::fromUtf8("&קובץ"));
    // Inside each menu every item has a letter of its own.
    for (QAction* title : w->menuBar()->actions()) {
        // The list starts afresh for each menu, so a letter may come back in another menu but not
        // twice in the same one.
        QList<QKeySequence> letters;
        for (QAction* item : title->menu()->actions()) {
            if (item->isSeparator())
                continue;
            const QKeySequence letter = QKeySequence::mnemonic(item->text());
            EXPECT_FALSE(letter.isEmpty()) << item->text().toStdString();
            EXPECT_FALSE(letters.contains(letter)) << item->text().toStdString();
            letters << letter;
        }
    }

    // Ctrl+F finds a link; F10 opens the first menu of the bar.
    w->show();
    // Shortcuts are matched against the active window, so the key presses below would go
    // unanswered if the window were merely shown.
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QTest::keyClick(w.get(), Qt::Key_F, Qt::ControlModifier);
    // Comparing the whole list shows that Ctrl+F opened one search window and no second one.
    EXPECT_EQ(searchWindows, std::vector<int>{2});
    QTest::keyClick(w.get(), Qt::Key_F10);
    EXPECT_EQ(w->menuBar()->activeAction(), w->Menu("Mnu_File")->menuAction());
    // F10 leaves the menu open, and an open popup holds the mouse and keyboard, so it is closed
    // before the window goes.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

TEST_F(MenusToolbarTest, DirectionTwoIsLeftToRightOneIsRightToLeft) {
    auto w = makeWindow();
    EXPECT_EQ(w->layoutDirection(), Qt::RightToLeft) << "the form is declared right-to-left";
    // 0 is treated like 2 and 7 like 1. The case of 2 comes first, so the first call has to turn
    // the window away from its initial right-to-left layout.
    const std::pair<int, Qt::LayoutDirection> cases[] = {
        {2, Qt::LeftToRight}, {0, Qt::LeftToRight}, {1, Qt::RightToLeft}, {7, Qt::RightToLeft}};
    for (const auto& [direction, expected] : cases) {
        w->Set_MAIN_MENU(static_cast<uint8_t>(direction));
        EXPECT_EQ(w->layoutDirection(), expected) << direction;
    }
}

// The Help item shares its caption with the Help menu: it still draws its
// question mark, where About, which has no picture, draws none.
TEST_F(MenusToolbarTest, TheHelpItemDrawsItsPicture) {
    auto w = startWindow();
    QMenu* help = w->findChild<QMenu*>(QStringLiteral("Mnu_HELP"));
    ASSERT_NE(help, nullptr);
    // The menu is put on screen first, so that its items are laid out before it is grabbed and
    // their geometry is asked for.
    help->popup(QPoint(10, 10));
    const QImage image = help->grab().toImage();
    auto pictureArea = [&](const char* item) {
        // Cuts a square from the left end of the item's row, where the picture is drawn, one pixel
        // inside its edges. A row 22 pixels high gives a 20 by 20 square, which leaves out the
        // caption further along the row.
        const QRect r = help->actionGeometry(w->findChild<QAction*>(QString::fromLatin1(item)));
        return image.copy(r.left() + 1, r.top() + 1, r.height() - 2, r.height() - 2);
    };
    // About serves as the sample of an empty picture area, so no stored reference image is needed.
    const QImage none = pictureArea("Mbt_ABOUT");
    EXPECT_NE(pictureArea("Mbt_GoToInternetSite"), none);
    EXPECT_NE(pictureArea("Mbt_Help"), none);
    help->hide();
}

// The tray menu's Exit shares its caption with the File menu's, which has
// no picture: each item still draws what its table gives it, in either order.
TEST_F(MenusToolbarTest, TheTrayMenusExitDrawsItsPictureAndTheFileMenusNone) {
    auto w = startWindow();
    // Each call pops the menu up, grabs it and hides it again, so the two menus are not open
    // together and each picture comes from a fresh drawing.
    const auto pictureArea = [&](QMenu* menu, const char* item) {
        menu->popup(QPoint(10, 10));
        const QImage image = menu->grab().toImage();
        const QRect r = menu->actionGeometry(w->MenuItem(QString::fromLatin1(item)));
        menu->hide();
        return image.copy(r.left() + 1, r.top() + 1, r.height() - 2, r.height() - 2);
    };
    // An area is blank when its pixels all have the colour of its top left one. That holds on any
    // plain background, so the test does not depend on the colours of the style.
    const auto blank = [](const QImage& area) {
        for (int y = 0; y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x)
                if (area.pixel(x, y) != area.pixel(0, 0))
                    return false;
        return true;
    };
    QMenu* tray = w->Menu(QStringLiteral("Mnu_TrayPopup"));
    QMenu* file = w->Menu(QStringLiteral("Mnu_File"));
    ASSERT_TRUE(tray && file);
    // The second round draws the File menu after the tray menu has been drawn. A picture kept by
    // caption would then carry over from one Exit to the other, which a single round could miss.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_TRUE(blank(pictureArea(file, "mbtClose")));
        EXPECT_FALSE(blank(pictureArea(file, "mbtTerminate")));
        const QImage exit = pictureArea(tray, "Mbt_Stop");
        EXPECT_FALSE(blank(exit));
        EXPECT_TRUE(blank(pictureArea(tray, "Mbt_Show")));
        EXPECT_EQ(exit, pictureArea(file, "mbtTerminate")) << "the same picture, \"power\"";
    }
}

TEST_F(MenusToolbarTest, EveryIconKeyOfTheTablesHasAPicture) {
    auto w = makeWindow();
    int withIcon = 0;
    for (const auto& def : MainMenuTable()) {
        // An empty icon key means that the item has no picture; the key is read through its
        // pointer, so it must not be null.
        if (*def.iconKey) {
            ++withIcon;
            EXPECT_TRUE(w->ImgLstMenuIcons.Contains(QString::fromLatin1(def.iconKey))) << def.name;
        }
    }
    // The fixed count keeps the loop from passing on a table that has lost its keys. It has to be
    // changed along with the table when an item gains or loses a picture.
    EXPECT_EQ(withIcon, 27);
    for (const auto& def : MainToolbarTable()) {
        if (!def.placeholder) {
            EXPECT_TRUE(w->ImgListToolbar.Contains(QString::fromLatin1(def.imageKey))) << def.key;
        }
    }
}

// A desktop theme that has every picture the tables name, but only 8 px
// wide, as some themes keep only their emblems that small.
class TinyIconTheme {
public:
    // The current paths and name are saved in the initializers, before the body replaces them.
    TinyIconTheme() : m_paths(QIcon::themeSearchPaths()), m_name(QIcon::themeName()) {
        const QString root = m_dir.path() + "/tiny";
        QDir().mkpath(root + "/8x8/actions");
        QFile index(root + "/index.theme");
        index.open(QIODevice::WriteOnly);
        // An icon theme is a folder with an index.theme that names its picture directories. Fixed
        // at size 8 means the theme offers nothing larger, whatever size is asked for.
        index.write("[Icon Theme]\nName=tiny\nDirectories=8x8/actions\n\n"
                    "[8x8/actions]\nSize=8\nType=Fixed\n");
        // Closing writes the buffered text to disk, so the index is complete before the theme is
        // switched on below.
        index.close();
        QImage dot(8, 8, QImage::Format_ARGB32);
        dot.fill(Qt::red);
        for (const char* name : {"folder-new",
                                 "edit-rename",
                                 "view-refresh",
                                 "edit-delete",
                                 "document-properties",
                                 "document-new",
                                 "edit-find",
                                 "system-search",
                                 "x-office-address-book",
                                 "scanner",
                                 "x-office-spreadsheet",
                                 "system-run",
                                 "document-open",
                                 "edit-copy",
                                 "edit-paste",
                                 "system-file-manager",
                                 "preferences-system",
                                 "help-contents",
                                 "internet-web-browser",
                                 "go-previous"})
            dot.save(root + "/8x8/actions/" + name + ".png");
        // The search path is the folder that holds the theme, and the theme name is the name of
        // its subfolder, "tiny".
        QIcon::setThemeSearchPaths({m_dir.path()});
        QIcon::setThemeName("tiny");
    }
    ~TinyIconTheme() {
        // Both settings hold for the whole process, so later tests would otherwise look for icons
        // in a folder that is gone. The members are destroyed after this body, so the folder is
        // removed once nothing points to it.
        QIcon::setThemeSearchPaths(m_paths);
        QIcon::setThemeName(m_name);
    }

private:
    QTemporaryDir m_dir;
    QStringList m_paths;
    QString m_name;
};

TEST_F(MenusToolbarTest, ToolbarPicturesAreDrawnAtTheirSizeAndSharpWhenScaled) {
    // Declared before the window, so the window loads its pictures under this theme and is
    // destroyed before the old theme comes back.
    TinyIconTheme theme;
    // Makes sure the tiny theme is in force: asked for 16 pixels, it can give 8. Without this the
    // size checks below could pass on some other theme.
    ASSERT_EQ(QIcon::fromTheme("folder-new").actualSize(QSize(16, 16)), QSize(8, 8));
    auto w = startWindow();
    const QSize size = w->tbrMain->iconSize();
    EXPECT_EQ(size, QSize(16, 16));
    // The image the toolbar draws on a plain, a 1.5x and a 2x screen.
    for (QAction* button : w->tbrMain->actions()) {
        if (button->isSeparator())
            continue;
        for (const double ratio : {1.0, 1.5, 2.0}) {
            SCOPED_TRACE(testing::Message()
                         << button->objectName().toStdString() << " at " << ratio);
            // The size of the pixmap is in device pixels, so 16 at a ratio of 1.5 must give 24 and
            // at 2 must give 32. The longer side is compared because a picture need not be square.
            const QSize image = button->icon().pixmap(size, ratio).size();
            EXPECT_EQ(std::max(image.width(), image.height()), qRound(16 * ratio))
                << "drawn small or scaled up";
        }
    }
    // The menus take their pictures the same way.
    for (const QString& key : w->ImgLstMenuIcons.Keys()) {
        const QSize image = w->ImgLstMenuIcons.Picture(key).pixmap(QSize(16, 16), 2.0).size();
        EXPECT_EQ(std::max(image.width(), image.height()), 32) << key.toStdString();
    }
}

} // namespace

TEST_F(MenusToolbarTest, EveryItemHasItsCommandAndOtherNamesStayQuiet) {
    auto w = startWindow();
    for (const MainMenuItemDef& item : MainMenuTable()) {
        // An entry without a parent is a menu of the bar itself, which has no command of its own
        // to look for.
        if (*item.parent) {
            EXPECT_TRUE(w->HasMenuCommand(QString::fromLatin1(item.name))) << item.name;
        }
    }
    // A menu of the bar and a name outside the menus stay quiet.
    w->RunMenuCommand("Mnu_HELP");
    w->RunMenuCommand("NoSuchCommand");
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().lastText().toStdString();
}

// Each manager is opened twice from its menu item, and the second time must bring back the form
// that is already loaded.
TEST_F(MenusToolbarTest, TheManagersOpenFromTheirMenuItems) {
    auto w = startWindow();
    const std::pair<const char*, const char*> managers[] = {
        {"mbtUsers", "F_UserPermitsH"},
        {"mbtAuthors", "frmAuthors"},
    };
    for (const auto& [item, form] : managers) {
        ASSERT_TRUE(w->MenuItem(item)->isVisible()) << item;
        w->MenuItem(item)->trigger();
        QWidget* shown = LoadedForm(QString::fromLatin1(form));
        ASSERT_NE(shown, nullptr) << form;
        EXPECT_TRUE(shown->isVisible()) << form;
        w->MenuItem(item)->trigger();
        EXPECT_EQ(LoadedForm(QString::fromLatin1(form)), shown) << "one instance";
        // Unloaded at the end of the round, as the form would otherwise stay loaded after the
        // check.
        UnloadForm(shown);
    }
    EXPECT_EQ(readCaption(w->MenuItem("mbtAuthors")), "Authors");
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().lastText().toStdString();
}

TEST_F(MenusToolbarTest, TheHiddenReportsCommandQueuesItsReportAndShowsTheReportList) {
    auto w = startWindow();
    EXPECT_FALSE(w->MenuItem("mbtReports")->isVisible());
    // The item is hidden and cannot be clicked, so the command is run by its name.
    w->RunMenuCommand("mbtReports");
    QWidget* list = LoadedForm(QStringLiteral("frm_ReportList"));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->parentWidget(), w.get());
    // The request waits in a list outside the window, which must hold just this one entry. The
    // assertion also guards the reads of element 0 below.
    ASSERT_EQ(gOpenArgs.size(), 1);
    EXPECT_EQ(gOpenArgs[0]->form_name, QStringLiteral("frmViewReport"));
    EXPECT_EQ(gOpenArgs[0]->arg_name, QStringLiteral("view_name"));
    EXPECT_EQ(gOpenArgs[0]->arg.toString(), QStringLiteral("q_profession_between_order_dates"));
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().lastText().toStdString();
    UnloadForm(list);
}
