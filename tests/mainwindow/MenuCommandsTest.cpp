/*
 * Runs the main window's commands from the menu bar, the toolbar and the context menus, and checks
 * what reaches the launcher, the message boxes, the link list and the database. A typical test
 * stores folder and link rows, starts the window and clicks a folder so that its links are listed,
 * then presses or selects a row and runs a command. The press and the selection are set
 * separately, because the pop-up commands act on the pressed row and the menu bar and toolbar on
 * the selected one. The launcher's and the message boxes' records pile up, so tests clear them
 * between steps.
 */
#include "PaneFixture.h"

#include "app/docmodel/cLinkList.h"
#include "app/docmodel/lvPwCtl.h"
#include "app/foundation/FormHelpers.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/PrintJob.h"
#include "app/foundation/RegistrySettings.h"
#include "app/mainwindow/F_PopMenus.h"
#include "app/mainwindow/PopMenusPort.h"
#include "app/mainwindow/ProgramConstants.h"
#include "app/options/F_Options.h"
#include "app/widgets/ListItem.h"
#include "app/widgets/TreeCtl.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeySequence>
#include <QMenu>
#include <QMimeData>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

#include <functional>

namespace {

// The main window's Folders, Links and Help menus and the context menus of
// its link list, over a folder with two links to real files.
class MenuCommandsTest : public PaneTest {
protected:
    // The rows are stored before the window starts, so the click on the folder finds both links.
    // The events processed at the end let work that the click queued finish before a test reads
    // the list.
    void startWithLinks() {
        addFolderRow(1, "Docs");
        pathA = file("a.txt");
        pathB = file("b.txt");
        idA = addLink({1, "Alpha", pathA});
        idB = addLink({1, "Beta", pathB});
        start();
        clickNode(node(1));
        QCoreApplication::processEvents();
    }
    // Has to match the keys of the list's rows: link 7 has the key "L7".
    QString key(int32_t id) const { return QStringLiteral("L%1").arg(id); }
    // A mouse press on the row's name, as the list reports it (twips).
    void pressOn(int32_t id) {
        const QPointF at = listTwips(labelPoint(paneRow(key(id))));
        // The handler is called directly rather than through a mouse event, so a test can place
        // the press and the selection on different rows.
        w->LV_LINKS_MouseDown(1, 0, float(at.x()), float(at.y()));
    }
    // Needs startWithLinks first, because it measures from Alpha's row. 20000 twips is over 1300
    // pixels at 15 twips a pixel, far below a list of two rows.
    void pressOnEmptySpace() {
        const QPointF at = listTwips(labelPoint(paneRow(key(idA))));
        w->LV_LINKS_MouseDown(1, 0, float(at.x()), float(at.y() + 20000));
    }
    // "1" or "0" for each item, in the order given.
    QString enabled(const QStringList& items) const {
        QString out;
        for (const QString& item : items)
            out += w->MenuItem(item)->isEnabled() ? '1' : '0';
        return out;
    }
    // One entry for each program started, such as "editor|/home/a.txt". The bar between the parts
    // shows where one argument ends, so a path with spaces can be seen to have stayed whole.
    QStringList started() const {
        QStringList out;
        for (const auto& s : launcher->started)
            out << (QStringList{s.program} + s.arguments).join(QLatin1Char('|'));
        return out;
    }

    // The folders and files handed to the desktop, as local paths.
    QStringList opened() const {
        QStringList out;
        for (const QUrl& url : launcher->opened)
            out << url.toString();
        return out;
    }

    QString pathA, pathB;
    int32_t idA = 0, idB = 0;
};

TEST_P(MenuCommandsTest, FolderCommandsFollowTheNodeAndAZeroIdDisablesAll) {
    addFolderRow(0, "Zero");
    addFolderRow(1, "Docs");
    start();
    EXPECT_EQ(folderCommands(), "1000000") << "after the load";
    clickNode(node(1));
    EXPECT_EQ(folderCommands(), "1111111");
    clickNode(root());
    EXPECT_EQ(folderCommands(), "1000000");
    // A stored folder with id 0 is not the same as the root: the root keeps the first command,
    // this folder has none.
    clickNode(node(0));
    EXPECT_EQ(folderCommands(), "0000000");
}

TEST_P(MenuCommandsTest, PasteIsEnabledByFilesOnTheClipboardWhenAMenuOpens) {
    startWithLinks();
    struct Case {
        const char* what;
        std::function<void()> fill;
        bool enabled;
    };
    // Each case replaces the clipboard's content, so none depends on the one before. The text case
    // holds a path on purpose: a path as plain text does not count as a file to paste.
    const Case cases[] = {
        {"empty", [] { QApplication::clipboard()->clear(); }, false},
        {"text", [] { QApplication::clipboard()->setText("/etc/hostname"); }, false},
        {"a picture",
         [] {
             QImage picture(4, 4, QImage::Format_RGB32);
             picture.fill(Qt::red);
             QApplication::clipboard()->setImage(picture);
         },
         false},
        {"files",
         [this] {
             copyFilesInFileManager({pathA, pathB});
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The clipboard has to be filled first, because the two menu handlers look at it when they
        // run.
        c.fill();
        w->Mnu_FOLDERS_Click();
        w->Mnu_LINKS_Click();
        EXPECT_EQ(w->MenuItem("Mbt_FoldPaste")->isEnabled(), c.enabled);
        EXPECT_EQ(w->MenuItem("Mbt_LinkPaste")->isEnabled(), c.enabled);
    }

    // The menus apply the rules themselves as they open.
    QApplication::clipboard()->setText("words");
    // The last case left both paste items enabled, so "00" below shows that opening the menus
    // really changed them.
    for (const char* menu : {"Mnu_FOLDERS", "Mnu_LINKS"}) {
        w->Menu(menu)->popup(QPoint(10, 10));
        w->Menu(menu)->close();
    }
    EXPECT_EQ(enabled({"Mbt_FoldPaste", "Mbt_LinkPaste"}), "00");
}

TEST_P(MenuCommandsTest, TheSelectionEnablesTheCommandsOnLinks) {
    startWithLinks();
    const QStringList items{"Mbt_LinkCopy", "Mbt_LinkDelete", "Mbt_OpenWith",      "Mbt_Explore",
                            "Mbt_LinkRun",  "Mbt_LinkCard",   "Mbt_ExportToExcell"};
    struct Case {
        QStringList selected;
        const char* expected;
    };
    // The digits follow the order of items. With nothing selected the export alone stays on. With
    // two links "1100111" turns off Mbt_OpenWith and Mbt_Explore, the two commands that need
    // exactly one link.
    const Case cases[] = {
        {{}, "0000001"},
        {{key(idA)}, "1111111"},
        {{key(idA), key(idB)}, "1100111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected.join(',').toStdString());
        selectRows(c.selected);
        w->Mnu_LINKS_Click();
        EXPECT_EQ(enabled(items), c.expected);
    }
}

TEST_P(MenuCommandsTest, ToolbarButtonsRunTheirCommandsWhateverTheMenusShowed) {
    startWithLinks();
    QApplication::clipboard()->clear();
    selectRows({});
    w->Mnu_LINKS_Click();
    // This is the premise of the test: the menu items are disabled, yet the buttons below still
    // run their commands.
    ASSERT_EQ(enabled({"Mbt_LinkPaste", "Mbt_Explore", "Mbt_OpenWith"}), "000");

    // With the clipboard still empty the paste runs and finds nothing.
    w->tbrMain_ButtonClick("PasteLinks");
    EXPECT_EQ(paneKeys().size(), 2);
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().lastText().toStdString();

    // Files copied after the menu greyed its item: the button pastes them.
    const QString c = file("c.txt");
    // The menu handler is not run again after this copy, so the paste item still has its old state
    // when the button is clicked.
    copyFilesInFileManager({c});
    w->tbrMain_ButtonClick("PasteLinks");
    EXPECT_EQ(paneKeys().size(), 3);
    // The new row carries folder 1, the folder shown, so the paste went where the user was
    // looking.
    EXPECT_EQ(rows("SELECT FOLDER_ID FROM T_LINKS WHERE PATH=?", {Variant(c)}), QStringList{"1"});

    // Without a selected link the link buttons say what they need.
    selectRows({});
    for (const char* button : {"WinExplorer", "RunLink", "RunWith", "LinkCard"}) {
        // Cleared on each round, so the comparison proves one message per button and not a sum
        // over the buttons.
        boxes().clear();
        w->tbrMain_ButtonClick(button);
        EXPECT_EQ(boxes().texts(), QStringList{F_MAIN::kChooseLink}) << button;
    }
    EXPECT_TRUE(launcher->opened.isEmpty());
    EXPECT_TRUE(launcher->choosers.isEmpty());
    selectRows({key(idB)});
    w->tbrMain_ButtonClick("WinExplorer");
    EXPECT_EQ(opened(), QStringList{QUrl::fromLocalFile(QFileInfo(pathB).path() + "/").toString()});
}

TEST_P(MenuCommandsTest, OpenWithOfTheMenuBarTakesTheSelectedLinkThePopUpThePressedOne) {
    startWithLinks();
    addEditorApplication();
    // Answers the chooser with its entry 0, which here leads to the added editor being started.
    launcher->choice = 0;
    pressOn(idA);
    // The keyboard moved the selection to another row after the press.
    selectRows({key(idB)});
    w->MenuItem("Mbt_OpenWith")->trigger();
    w->tbrMain_ButtonClick("RunWith");
    // One entry comes from the menu item and one from the button, both for Beta although Alpha was
    // pressed.
    EXPECT_EQ(launcher->choosers, (QStringList{pathB, pathB}));
    EXPECT_EQ(started(), (QStringList{"editor|" + pathB, "editor|" + pathB}));

    // The pop-up menu's item acts on the row the pointer pressed.
    launcher->choosers.clear();
    w->OpenWithOnPopMenuClick();
    EXPECT_EQ(launcher->choosers, QStringList{pathA});

    // A press on empty space: nothing to open from the pop-up menu.
    launcher->choosers.clear();
    // The editor starts from above have to go, or the check for an empty list below would fail on
    // them.
    launcher->started.clear();
    pressOnEmptySpace();
    // With no row under the press the four commands end silently, unlike the toolbar buttons,
    // which answer a missing selection with a message.
    w->OpenWithOnPopMenuClick();
    w->PrintTargetDocument();
    w->MailTargetDocument();
    w->ExploreLinkOnPopMenuClick();
    EXPECT_TRUE(launcher->choosers.isEmpty());
    EXPECT_TRUE(launcher->started.isEmpty());
    EXPECT_TRUE(launcher->opened.isEmpty());
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().lastText().toStdString();
}

TEST_P(MenuCommandsTest, PrintAndMailPassTheStoredPathAsOneArgument) {
    addFolderRow(1, "Docs");
    // Another user may have stored any path; none of it may reach a shell.
    const QString nasty =
        file(QStringLiteral("it's a \"quoted\" $(touch pwned) `id`; & report.pdf"), "%PDF-1.4\n");
    // The name holds quotes, a command substitution, backticks, a semicolon and an ampersand. If a
    // shell read the path, it would be split or run, and the exact comparisons below would fail.
    const int32_t id = addLink({1, "Nasty", nasty});
    start();
    clickNode(node(1));
    pressOn(id);

    w->PrintTargetDocument();
    // Printing goes on after the command returns. Waiting for it here keeps the order of the
    // started programs and the messages fixed.
    ASSERT_TRUE(pumpUntil([] { return !PrintJob::Running(); }));
    w->MailTargetDocument();
    const QString name = QFileInfo(nasty).fileName();
    // The mail launcher found on the PATH, run to its end.
    const QString mail = QStandardPaths::findExecutable("xdg-email") +
                         "|--utf8|--subject|Document " + name + "|--body|Message|--attach|" + nasty;
    // The "--" tells lp that no options follow, so a path that begins with a dash is still taken
    // as a file. Both programs receive the path unchanged as a single argument.
    EXPECT_EQ(started(), (QStringList{"lp|--|" + nasty, mail}));
    EXPECT_EQ(boxes().texts(), QStringList{name + " was sent to the printer."});
    boxes().clear();

    // The launcher not run, then its answer for a file gone: each says why.
    launcher->programStarts = false;
    w->MailTargetDocument();
    EXPECT_TRUE(boxes().lastText().startsWith("Error trying communicate mailing program "))
        << boxes().lastText().toStdString();
    // The launcher has to work again before the second case, or the mail would fail for the first
    // reason once more.
    launcher->programStarts = true;
    QFile::remove(nasty);
    launcher->started.clear();
    boxes().clear();
    // xdg-email ends with status 2 when a file passed to it does not exist, and the window turns
    // that status into the reason in its message.
    launcher->runExitStatus = 2;
    w->PrintTargetDocument();
    ASSERT_TRUE(pumpUntil([] { return !PrintJob::Running(); }));
    w->MailTargetDocument();
    // Printing looks for the file itself and never starts lp, while mailing starts its program and
    // learns from the exit status. That is why one start but two messages are expected.
    EXPECT_EQ(started(), QStringList{mail});
    EXPECT_EQ(boxes().texts(),
              (QStringList{"There is nothing to print: the file " + nasty + " was not found.",
                           "Error trying communicate mailing program the file to attach does not "
                           "exist"}));
}

TEST_P(MenuCommandsTest, EveryLinkCommandReachesAnotherComputersFileThroughItsShare) {
    const QString root = home().path("net");
    // Stored before the window starts, so the setting is in place whenever a command works out the
    // share's path.
    ASSERT_TRUE(RegSetSetting(QStringLiteral("ShareRoot"), root));
    addFolderRow(1, "Docs");
    // The same path here holds another file: only the share's is the link's.
    const QString stored = file("plan.pdf", "%PDF-1.4 here\n");
    // The share's path is the root, the machine and the stored path put together: with root
    // "/h/net" and "/h/plan.pdf" it is "/h/net/PC7/h/plan.pdf".
    const QString shared = root + "/PC7" + stored;
    QDir().mkpath(QFileInfo(shared).path());
    {
        // The inner block closes the file at its end, so the content is on disk before any command
        // looks for it.
        QFile f(shared);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4 there\n");
    }
    LinkRow row{1, "Plan", stored};
    // The machine's name marks the link as belonging to another computer; without it the path
    // would mean the file here.
    row.machine = Variant("PC7");
    const int32_t id = addLink(row);
    addEditorApplication();
    launcher->choice = 0;
    start();
    clickNode(node(1));
    QCoreApplication::processEvents();

    const QString mail = QStandardPaths::findExecutable("xdg-email") +
                         "|--utf8|--subject|Document plan.pdf|--body|Message|--attach|" + shared;
    // Each case names the command, how to run it, which of the launcher's records it ends up in,
    // and the expected entry. The lambdas hold references to the test's locals, which live until
    // the loop is done.
    const struct {
        const char* command;
        std::function<void()> run;
        std::function<QStringList()> handedOver;
        QStringList expected;
    } cases[] = {
        {"Run Link",
         [&] { w->LV_LINKS_RunLink(); },
         [&] { return opened(); },
         {QUrl::fromLocalFile(shared).toString()}},
        {"Explore",
         [&] { w->ExploreLinkOnPopMenuClick(); },
         [&] { return opened(); },
         {QUrl::fromLocalFile(QFileInfo(shared).path() + "/").toString()}},
        {"Print Document",
         [&] {
             w->PrintTargetDocument();
             // An ASSERT inside a lambda leaves the lambda and not the test, so after a timeout
             // the loop still goes on to the comparison.
             ASSERT_TRUE(pumpUntil([] { return !PrintJob::Running(); }));
         },
         [&] { return started(); },
         {"lp|--|" + shared}},
        {"Sent to mail", [&] { w->MailTargetDocument(); }, [&] { return started(); }, {mail}},
        {"Open With",
         [&] { w->OpenWithOnPopMenuClick(); },
         [&] { return launcher->choosers; },
         {shared}},
    };
    for (const auto& c : cases) {
        launcher->opened.clear();
        launcher->started.clear();
        launcher->choosers.clear();
        boxes().clear();
        // The row is pressed again for each command, so none relies on a target left by the one
        // before.
        pressOn(id);
        c.run();
        EXPECT_EQ(c.handedOver(), c.expected) << c.command;
    }
}

TEST_P(MenuCommandsTest, ExploreShowsTheFolderOfTheRowUnderThePress) {
    startWithLinks();
    const QString other = file("sub/c.txt");
    // The path changes in the table after the list was filled, so the command has to open the
    // folder of the path as it is stored now.
    exec("UPDATE T_LINKS SET PATH=? WHERE LINK_ID=?", {Variant(other), Variant(idB)});
    pressOn(idB);
    // Alpha lies in another folder than "sub", so a command that went by the selection would open
    // the wrong one and be noticed.
    selectRows({key(idA)});
    w->ExploreLinkOnPopMenuClick();
    EXPECT_EQ(opened(), QStringList{QUrl::fromLocalFile(QFileInfo(other).path() + "/").toString()});
}

TEST_P(MenuCommandsTest, HelpAboutRetargetAndOptionsItems) {
    start();
    w->MenuItem("Mbt_ABOUT")->trigger();
    QWidget* about = LoadedForm("frmAbout_E");
    ASSERT_TRUE(about);
    EXPECT_TRUE(about->isVisible());
    // The window must stay usable while the form is open, hence visible but not modal.
    EXPECT_FALSE(about->isModal());
    EXPECT_EQ(about->parentWidget(), w.get());

    w->MenuItem("Mbt_LinksRetarget")->trigger();
    QWidget* retarget = LoadedForm("F_RELOCATION");
    ASSERT_TRUE(retarget);
    EXPECT_TRUE(retarget->isVisible());
    EXPECT_FALSE(retarget->isModal());

    w->tbrMain_ButtonClick("IntSite");
    // An ASSERT rather than an EXPECT, because front() on an empty list is undefined; the same
    // goes for the arguments below.
    ASSERT_EQ(launcher->started.size(), 1);
    EXPECT_EQ(launcher->started.front().program, "xdg-open");
    ASSERT_EQ(launcher->started.front().arguments.size(), 1);
    EXPECT_TRUE(launcher->started.front().arguments[0].startsWith("https://"));

    // Settings opens the options dialog, once.
    boxes().clear();
    w->tbrMain_ButtonClick("Settings");
    F_Options* options = F_Options::Loaded(2);
    ASSERT_TRUE(options);
    EXPECT_TRUE(options->isVisible());
    // The second click has to find the open dialog again: the same pointer comes back and no
    // message is shown.
    w->tbrMain_ButtonClick("Settings");
    EXPECT_EQ(F_Options::Loaded(2), options);
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().lastText().toStdString();
    UnloadForm(options);

    // The forms stay loaded until they are unloaded, so they are removed here; the pointers must
    // not be used after that.
    UnloadForm(about);
    UnloadForm(retarget);
}

TEST_P(MenuCommandsTest, SettingsOpenTheTwinOfTheLanguageAndNothingWithoutOne) {
    // A fresh installation starts in English.
    start();
    EXPECT_EQ(GetLanguageSetting(), QStringLiteral("ENG"));
    EXPECT_EQ(gLanguage, 1);
    const struct {
        const char* stored;
        int16_t language;
        const char* twin; // "" for none
    } cases[] = {{"ENG", 1, "F_Options_E"},
                 {"RUS", 3, "F_Options_E"},
                 {"HEB", 2, "F_Options_H"},
                 {"FRA", 0, ""}};
    // The table leads from the stored language to gLanguage and on to the form's name: "RUS" gives
    // 3 and the same form as English, "HEB" gives 2 and its own form, and "FRA" gives 0 and no
    // form.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // The old window goes first, then the language is stored, then a new window starts.
        // gLanguage is checked after that start, so the order decides which language the round
        // tests.
        w.reset();
        SetLanguageSetting(QString::fromLatin1(c.stored));
        start();
        ASSERT_EQ(gLanguage, c.language);
        EXPECT_EQ(F_MAIN::OptionsFormName(c.language), QString::fromLatin1(c.twin));
        boxes().clear();
        w->MenuItem("Mbt_Options")->trigger();
        // The dialog is looked up by its own number and not by the language: language 2 is form 1,
        // while 1 and 3 are both form 2. For language 0 the lookup finds nothing.
        F_Options* dialog = F_Options::Loaded(c.language == 2 ? 1 : 2);
        EXPECT_EQ(dialog ? dialog->objectName() : QString(), QString::fromLatin1(c.twin));
        if (*c.twin) {
            EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().lastText().toStdString();
        } else {
            EXPECT_FALSE(F_Options::Loaded(1) || F_Options::Loaded(2));
            EXPECT_EQ(boxes().lastText(),
                      QStringLiteral("The settings cannot be shown: the program has no language "
                                     "set (the setting \"Language\" names none of ENG, HEB or "
                                     "RUS)."));
            // A language that is stored stays as it is.
            EXPECT_EQ(GetLanguageSetting(), QStringLiteral("FRA"));
        }
        // Unloaded before the next round, whose lookup could otherwise find this round's dialog.
        if (dialog)
            UnloadForm(dialog);
    }
}

// ---- The pop-up menu form --------------------------------------------------------------

TEST_P(MenuCommandsTest, ThePopUpFormGivesItsItemsTextsPicturesAndVisibility) {
    start();
    F_PopMenus* form = F_PopMenus::Load(w.get());
    ASSERT_EQ(F_PopMenus::Load(w.get()), form) << "one form per window";
    EXPECT_FALSE(form->isVisible());
    // Some captions come from the language table and others are fixed texts, so the expected
    // values mix LangText with literals.
    const std::pair<const char*, QString> captions[] = {
        {"PbtAddNewLink", "Add New Link"},   {"PbtLinkPaste", LangText(93)},
        {"PbtLinksToExcell", LangText(156)}, {"PbtDelMultiLink", LangText(12)},
        {"PbtCopyTo", LangText(149)},        {"PbtRunLink", LangText(14)},
        {"PbtShowLinkCard", LangText(10)},   {"PbtPrintDoc", "Print Document"},
        {"pbtSendToMail", "Sent to mail"},   {"PbtCopySingleTo", LangText(150)},
        {"pbt_FindEGoTo", "GoTo Link"},      {"Pbt_FindHRunLink", QString::fromUtf8("פתח מסמך")},
    };
    for (const auto& [item, caption] : captions) {
        ASSERT_TRUE(form->Item(item)) << item;
        // The item's text still contains the & that marks its shortcut letter, so it is removed
        // before comparing.
        EXPECT_EQ(QString(form->Item(item)->text()).remove(QLatin1Char('&')), caption) << item;
    }
    // A menu's items each have a letter of their own.
    for (QMenu* menu : form->Menus()) {
        // The list starts afresh for each menu: two menus may share a letter, two items of one
        // menu may not.
        QStringList letters;
        for (QAction* item : menu->actions()) {
            if (item->isSeparator())
                continue;
            // For "&Remove Link" this gives Alt+R; a text without a marked letter gives an empty
            // sequence, which the check rejects too.
            const QString letter = QKeySequence::mnemonic(item->text()).toString();
            EXPECT_FALSE(letter.isEmpty() || letters.contains(letter))
                << item->text().toStdString();
            letters << letter;
        }
    }
    EXPECT_EQ(form->Item("PbtDelMultiLink")->text(), "&Remove Link");
    EXPECT_EQ(form->Menus().size(), 6);
    EXPECT_TRUE(form->Menu("PopMnu_BlankMenu")->actions().isEmpty());

    // An action's visibility is its own flag and does not need an open menu, so the items can be
    // checked while the form stays hidden.
    QStringList visible;
    for (QAction* item : form->Menu("PopMenu_SinglLink")->actions())
        if (item->isVisible())
            visible << item->objectName();
    EXPECT_EQ(visible,
              (QStringList{"PbtRunLink", "PbtShowLinkCard", "PbtDelSingleLink", "PbtCopySingleLink",
                           "PbtExploreSinglLink", "PbtPrintDoc", "pbtSendToMail", "PbtOpenWith"}));
    EXPECT_FALSE(form->Item("PbtCopyTo")->isVisible());

    ASSERT_EQ(form->ItemPictures().size(), 24u);
    // Two separate things can fail: the picture may not have loaded, or it may not have been put
    // on its item.
    for (const auto& p : form->ItemPictures()) {
        EXPECT_FALSE(p.picture.isNull()) << p.key.toStdString();
        EXPECT_FALSE(p.item->icon().isNull()) << p.item->objectName().toStdString();
    }
}

TEST_P(MenuCommandsTest, RestrictedModeAtTheFirstUseHidesItsFourItemsForGood) {
    const QStringList restricted{"PbtExploreSinglLink", "pbt_FindHCallExplorer",
                                 "pbt_FindECallExplorer", "PbtAddNewLink"};
    const auto shown = [](F_PopMenus* form, const QStringList& items) {
        QString out;
        for (const QString& item : items)
            out += form->Item(item)->isVisible() ? '1' : '0';
        return out;
    };
    start();
    F_PopMenus* form = F_PopMenus::Load(w.get());
    EXPECT_EQ(shown(form, restricted), "1111");
    // The form already exists, so changing the global now has no effect on it: the restriction is
    // applied when a window's form is first made.
    gRestrictExplorer = true;
    EXPECT_EQ(shown(F_PopMenus::Load(w.get()), restricted), "1111") << "set later: they stay";

    // A window started with the restriction on.
    w.reset();
    // Stored between the two windows, so that the new start reads it into gRestrictExplorer before
    // the new form is made.
    RegSetRestrExplorer(true);
    start();
    ASSERT_TRUE(gRestrictExplorer);
    EXPECT_EQ(shown(F_PopMenus::Load(w.get()), restricted), "0000");
    // Two items outside the restriction are checked as well, so a form that hid everything would
    // not pass.
    EXPECT_EQ(shown(F_PopMenus::Load(w.get()), {"PbtRunLink", "pbt_FindHGoTo"}), "11");
}

TEST_P(MenuCommandsTest, TheEmptySpaceMenuEnablesPasteByTheClipboardAsItOpens) {
    start();
    QMenu* menu = F_PopMenus::Load(w.get())->Menu("PopMenu_LinkSpace");
    QAction* paste = F_PopMenus::Load(w.get())->Item("PbtLinkPaste");
    QApplication::clipboard()->setText("words");
    // popup() returns at once while the menu is open, so the item's state can be read before the
    // menu is closed.
    menu->popup(QPoint(10, 10));
    EXPECT_FALSE(paste->isEnabled());
    menu->close();
    copyFilesInFileManager({file("x.txt")});
    menu->popup(QPoint(10, 10));
    EXPECT_TRUE(paste->isEnabled());
    menu->close();
}

TEST_P(MenuCommandsTest, ContextMenuItemsReachTheWindowAndItsList) {
    startWithLinks();
    addEditorApplication();
    F_PopMenus* form = F_PopMenus::Load(w.get());
    pressOn(idA);
    // Alpha was pressed and Beta is selected, so the two items below show that they follow the
    // press.
    selectRows({key(idB)});
    form->Item("PbtOpenWith")->trigger();
    EXPECT_EQ(launcher->choosers, QStringList{pathA});
    form->Item("PbtExploreSinglLink")->trigger();
    EXPECT_EQ(opened(), QStringList{QUrl::fromLocalFile(QFileInfo(pathA).path() + "/").toString()});

    // Both delete items delete the whole selection after the confirmation.
    selectRows({key(idA), key(idB)});
    // The answer is set before the command runs, because the confirmation appears while trigger()
    // is still at work.
    boxes().answer(vbCancel);
    form->Item("PbtDelSingleLink")->trigger();
    // Cancel has to leave both links in the list; the next item then deletes the same selection.
    EXPECT_EQ(paneKeys().size(), 2);
    boxes().answer(vbOK);
    form->Item("PbtDelMultiLink")->trigger();
    EXPECT_EQ(boxes().lastText(),
              "You chose delete selected links, please confirm\n\n2 links will be deleted.");
    EXPECT_TRUE(paneKeys().isEmpty());
    // The table is checked besides the list, since rows missing from the view alone would not
    // prove a deletion.
    EXPECT_TRUE(rows("SELECT LINK_ID FROM T_LINKS").isEmpty());

    // The search windows' items reach a search window only.
    boxes().clear();
    // No search window is open here, so the item must end without a message and without acting on
    // the main window's list.
    form->Item("Pbt_FindERunLink")->trigger();
    EXPECT_TRUE(boxes().texts().isEmpty());
}

TEST_P(MenuCommandsTest, ARightClickOnALinkPopsTheSingleLinkMenuUp) {
    addFolderRow(1, "Docs");
    const int32_t id = addLink({1, "Alpha", file("a.txt")});
    // The real port replaces the recording one, so a true menu opens. This needs a window of its
    // own, with Form_Load called by hand.
    w = makeWindow([](MainWindowServices& s) { s.popMenus = std::make_unique<PopMenusPort>(); });
    w->Form_Load();
    w->resize(1000, 700);
    w->show();
    // The click below is placed by the position of the row's name, so the window has to be on
    // screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    clickNode(node(1));
    clickList(labelPoint(paneRow(key(id))), Qt::RightButton);
    // The topmost open pop-up is asked for, so the test sees the menu a user would get and not a
    // recorded name.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->objectName(), "PopMenu_SinglLink");
    menu->close();
}

// TEST_P bodies run once their suite is instantiated with parameters, here the link list engines,
// so each test above runs for every engine the macro supplies.
LINK_LIST_ENGINES(MenuCommandsTest);

} // namespace
