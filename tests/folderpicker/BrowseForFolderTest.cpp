/*
 * Drives the folder chooser as a user would and checks what its engine reports. Browse does not
 * return until the dialog closes, so the fixture hooks Initialized, queues a zero timer there and
 * plays the test's keys and clicks while Browse is still running. Values that belong to the dialog
 * are copied out by the test's lambda, and the chosen item is read from the engine once Browse has
 * returned. The last two tests call BrowseCallbackProc directly, with a dialog that no engine
 * opened.
 */
#include "ShellHome.h"

#include "CBrowseForFolder.h"
#include "FolderBrowseDialog.h"
#include "MComCtl32.h"
#include "controls/shellpath/KnownFolders.h"
#include "controls/shellpath/ShellPath.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

using namespace shellpath;

namespace {

// Gives each test a small folder tree and an engine rooted at its top folder. A test sets the
// engine's fields first and then calls browse, since the dialog is built from the fields as they
// stand at that moment.
class BrowseForFolderTest : public ShellHomeTest {
protected:
    void SetUp() override {
        ShellHomeTest::SetUp();
        // mkpath makes the parents too, so three calls give top, its children alpha, Beta and
        // .hidden, and one folder inside alpha and .hidden.
        for (const char* dir : {"top/alpha/inner", "top/Beta", "top/.hidden/deeper"})
            ASSERT_TRUE(QDir().mkpath(at(QString::fromLatin1(dir))));
        top = at(QStringLiteral("top"));
        // The root path counts only while RootFolder is QUserDefinedPath; the other roots tried in
        // these tests ignore it.
        engine.RootFolder = QUserDefinedPath;
        engine.setRootFolderPath(top);
    }

    // Opens the dialog and lets act play the user once it shows; act must
    // close it. Returns Browse's answer.
    bool browse(const std::function<void(FolderBrowseDialog&)>& act) {
        // The zero timer delays act until control is back in the event loop. Run straight from
        // Initialized, act would meet a dialog that is still being set up, before the start
        // selection has been handled.
        const auto connection = QObject::connect(&engine, &CBrowseForFolder::Initialized, [&] {
            QTimer::singleShot(0, [&] {
                auto* dialog = qobject_cast<FolderBrowseDialog*>(engine.hWnd());
                ASSERT_NE(dialog, nullptr);
                act(*dialog);
                // Browse would never return from a dialog nobody closes, so a forgotten one is
                // reported as a failure and then rejected to let the test program go on.
                if (dialog->isVisible()) {
                    ADD_FAILURE() << "the dialog was left open";
                    dialog->reject();
                }
            });
        });
        const bool chosen = engine.Browse();
        // The handler refers to act, which ends with this call. Left connected, it would run a
        // dead function at the next Browse, and tests that browse twice would play two users at
        // once.
        QObject::disconnect(connection);
        return chosen;
    }

    // Reads the selection as a file-system path, which lets tests compare it with strings built
    // from top.
    static QString current(FolderBrowseDialog& dialog) {
        return ShellPathFromPidl(dialog.selectedItem());
    }

    // setText replaces the whole entry, so a call does not depend on what the selection or an
    // earlier call left in the box. OK must be enabled, because a click on a disabled button does
    // nothing.
    static void typeAndPressOk(FolderBrowseDialog& dialog, const QString& text) {
        dialog.editBox()->setText(text);
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    }

    CBrowseForFolder engine;
    // Full path of the folder that serves as the tree's root unless a test picks another one.
    QString top;
};

} // namespace

TEST_F(BrowseForFolderTest, FieldsAtCreation) {
    const CBrowseForFolder fresh;
    // 0x34 is 0x4 + 0x10 + 0x20: showing the current path, the edit box and path validation are on
    // from the start, and the other flags are off.
    EXPECT_EQ(fresh.BuildBrowseFlags(), 0x34u);
    EXPECT_EQ(fresh.hWnd(), nullptr);
    EXPECT_TRUE(fresh.SelectedItem()->Name().isEmpty());
    EXPECT_EQ(fresh.RootFolder, QDesktop);
    EXPECT_EQ(fresh.StartUpPosition, CBrowseForFolder::WindowsDefault);

    // Each field and its flag.
    const struct {
        bool CBrowseForFolder::*field;
        uint32_t flag;
    } flags[] = {
        {&CBrowseForFolder::ReturnOnlyComputers, 0x1000},
        {&CBrowseForFolder::ReturnOnlyFSDirs, 0x9},
        {&CBrowseForFolder::ReturnOnlyPrinters, 0x2000},
        {&CBrowseForFolder::IncludeFiles, 0x4000},
        {&CBrowseForFolder::DontGoBelowDomain, 0x2},
        {&CBrowseForFolder::ShowCurrentPath, 0x4},
        {&CBrowseForFolder::ShowEditBox, 0x10},
        {&CBrowseForFolder::ValidatePath, 0x20},
        {&CBrowseForFolder::UseExtendedUI, 0x40},
    };
    for (const auto& f : flags) {
        CBrowseForFolder e;
        // The three fields that start as true are cleared first, so that the flags hold the bits
        // of the one field under test. ReturnOnlyFSDirs is the one that sets two bits: 0x9 is 0x1
        // + 0x8.
        e.ShowCurrentPath = e.ShowEditBox = e.ValidatePath = false;
        e.*f.field = true;
        EXPECT_EQ(e.BuildBrowseFlags(), f.flag);
    }

    // Without a dialog the calls that talk to it do nothing.
    CBrowseForFolder idle;
    // The engine must check for a dialog itself here, since hWnd is null before Browse.
    idle.SetCurrentPath(top);
    idle.SetStatusText(QStringLiteral("x"));
    EXPECT_EQ(idle.hWnd(), nullptr);
    // Only the blanks at the ends are cut: the blank inside "/a path/" and its last slash stay.
    idle.setInitialFolder(QStringLiteral("  /a path/ "));
    EXPECT_EQ(idle.InitialFolder(), QStringLiteral("/a path/"));
    idle.setRootFolderPath(QStringLiteral(" /r "));
    EXPECT_EQ(idle.RootFolderPath(), QStringLiteral("/r"));
}

TEST_F(BrowseForFolderTest, RootsFromSpecialFoldersAndPaths) {
    // Points the user's documents folder at Papers, so the QMyDocuments case shows that the
    // configured name is followed and not a fixed one.
    writeUserDirs({{"XDG_DOCUMENTS_DIR", QStringLiteral("Papers")}});
    CBrowseForFolder e;
    const struct {
        int root;
        QString path;
        ItemIdList expected;
    } cases[] = {
        {QDrives, QString(), ItemIdList(ShellRoot::Computer)},
        {QDesktop, QString(), ItemIdList(ShellRoot::Desktop)},
        {QMyDocuments, QString(), ItemIdList(ShellRoot::Computer, at(QStringLiteral("Papers")))},
        {QCookies, QString(), ItemIdList(ShellRoot::Desktop)},
        {QUserDefinedPath, top, ItemIdList(ShellRoot::Computer, top)},
        // A missing path roots the tree at the desktop (the null list).
        {QUserDefinedPath, at(QStringLiteral("missing")), ItemIdList()},
    };
    // One engine serves all the cases, and both fields are set each time, so no case sees the path
    // of the one before. QCookies has no folder to offer and ends at the desktop.
    for (const auto& c : cases) {
        e.RootFolder = c.root;
        e.setRootFolderPath(c.path);
        EXPECT_EQ(e.BrowseRoot(), c.expected) << c.root;
    }
    // With the folder gone, QMyDocuments falls back to an explicit desktop root. The missing path
    // still held from the last case plays no part, as RootFolder no longer asks for it.
    ASSERT_TRUE(QDir(at(QStringLiteral("Papers"))).removeRecursively());
    e.RootFolder = QMyDocuments;
    EXPECT_EQ(e.BrowseRoot(), ItemIdList(ShellRoot::Desktop));
}

TEST_F(BrowseForFolderTest, AFolderChosenByKeys) {
    engine.Caption = QStringLiteral("Pick a store");
    engine.Prompt = QStringLiteral("Where do scans go?");
    // Counts the notifications of the whole run, the one for the start selection included.
    int selections = 0;
    QObject::connect(&engine, &CBrowseForFolder::SelectionChanged,
                     [&](ShellItem*, bool*) { ++selections; });
    // Copied out in the lambda, because the dialog cannot be asked once Browse has returned.
    QString title;
    const bool chosen = browse([&](FolderBrowseDialog& dialog) {
        title = dialog.windowTitle();
        QTreeWidget* tree = dialog.tree();
        // The root is the only top item and starts selected.
        EXPECT_EQ(tree->topLevelItemCount(), 1);
        EXPECT_EQ(current(dialog), top);
        // The status line may shorten a long path to the label's width, so the expected text goes
        // through the same shortening instead of being compared with the bare path.
        EXPECT_EQ(FindStatusStatic(&dialog)->text(),
                  CompactPathToControl(FindStatusStatic(&dialog), top));
        QTest::keyClick(tree, Qt::Key_Down); // alpha (hidden folders are not listed)
        EXPECT_EQ(current(dialog), top + QStringLiteral("/alpha"));
        QTest::keyClick(tree, Qt::Key_Right); // opens alpha
        QTest::keyClick(tree, Qt::Key_Down);  // inner
        // The edit box follows the selection but shows just the folder's own name, while current
        // gives the full path.
        EXPECT_EQ(dialog.editBox()->text(), QStringLiteral("inner"));
        // Return in the tree counts as OK, so no button has to be clicked.
        QTest::keyClick(tree, Qt::Key_Return);
    });
    EXPECT_TRUE(chosen);
    EXPECT_EQ(title, QStringLiteral("Pick a store"));
    EXPECT_EQ(engine.SelectedItem()->Name(), top + QStringLiteral("/alpha/inner"));
    EXPECT_FALSE(engine.SelectedItem()->IsVirtual());
    // top, alpha and inner are each selected once, which makes three. The lower bound leaves room
    // for further notifications, so the test does not tie the engine to an exact number.
    EXPECT_GE(selections, 3);
    // The dialog has ended, so the engine must have dropped both its pointers into it.
    EXPECT_EQ(engine.hWnd(), nullptr);
    EXPECT_EQ(engine.treeHandle(), nullptr);
}

TEST_F(BrowseForFolderTest, CancelKeepsThePreviousChoice) {
    // The root starts selected, so accepting at once chooses top and gives the engine a first
    // answer to keep.
    ASSERT_TRUE(browse([](FolderBrowseDialog& dialog) { dialog.accept(); }));
    const auto item = engine.SelectedItem();
    EXPECT_EQ(item->Name(), top);
    EXPECT_FALSE(browse([](FolderBrowseDialog& dialog) {
        // The selection moves to alpha before Escape, so a Cancel that wrongly stored the current
        // folder would show up below.
        QTest::keyClick(dialog.tree(), Qt::Key_Down);
        QTest::keyClick(dialog.tree(), Qt::Key_Escape);
    }));
    // Both the item and its content must stay: a swapped item fails here, an overwritten one in
    // the next check.
    EXPECT_EQ(engine.SelectedItem(), item);
    EXPECT_EQ(item->Name(), top);
}

TEST_F(BrowseForFolderTest, InitialFolderAndSetCurrentPathSelectInsideTheRoot) {
    // The path carries a blank at each end, so the start folder is found only if setInitialFolder
    // trims it.
    engine.setInitialFolder(QStringLiteral(" ") + top + QStringLiteral("/Beta "));
    ASSERT_TRUE(browse([&](FolderBrowseDialog& dialog) {
        EXPECT_EQ(current(dialog), top + QStringLiteral("/Beta"));
        // A hidden folder is reached although the tree does not list it.
        engine.SetCurrentPath(top + QStringLiteral("/.hidden/deeper"));
        EXPECT_EQ(current(dialog), top + QStringLiteral("/.hidden/deeper"));
        // Outside the root, or missing: the selection stays.
        engine.SetCurrentPath(userHome());
        // userHome is a real folder above the root, this one lies under the root but does not
        // exist; one check after the two calls covers both refusals.
        engine.SetCurrentPath(top + QStringLiteral("/missing"));
        EXPECT_EQ(current(dialog), top + QStringLiteral("/.hidden/deeper"));
        dialog.accept();
    }));
    EXPECT_EQ(engine.SelectedItem()->Name(), top + QStringLiteral("/.hidden/deeper"));
}

TEST_F(BrowseForFolderTest, ANewFolderIsMadeSelectedAndRenamed) {
    engine.UseExtendedUI = true;
    ASSERT_TRUE(browse([&](FolderBrowseDialog& dialog) {
        // The button exists because UseExtendedUI is set; the pointer is checked here since the
        // clicks below would use it unchecked.
        ASSERT_NE(dialog.newFolderButton(), nullptr);
        QTest::keyClick(dialog.tree(), Qt::Key_Down); // alpha
        // The folder is made inside the selected one and then becomes the selection. That is why a
        // second click nests another New Folder in the first instead of adding a sibling.
        QTest::mouseClick(dialog.newFolderButton(), Qt::LeftButton);
        EXPECT_TRUE(QFileInfo(top + QStringLiteral("/alpha/New Folder")).isDir());
        EXPECT_EQ(current(dialog), top + QStringLiteral("/alpha/New Folder"));
        QTest::mouseClick(dialog.newFolderButton(), Qt::LeftButton);
        EXPECT_EQ(current(dialog), top + QStringLiteral("/alpha/New Folder/New Folder"));
        // The name is open for editing; the typed name renames it on disk.
        dialog.tree()->currentItem()->setText(0, QStringLiteral("Receipts"));
        // Changing the item's text is enough to rename the folder on disk, so the test needs no
        // open editor and can set the text directly.
        EXPECT_TRUE(QFileInfo(top + QStringLiteral("/alpha/New Folder/Receipts")).isDir());
        EXPECT_EQ(current(dialog), top + QStringLiteral("/alpha/New Folder/Receipts"));
        // A name that cannot be taken, or that reads as another (an override
        // or a zero-width mark), is refused and the old one stays.
        const struct {
            QString name;
            // A part of the error text that must appear. For the two marks it is the code point,
            // which tells the user what cannot be seen in the name: "fdp", U+202E, "exe.txt" is
            // displayed as "fdptxt.exe".
            const char* says;
        } refused[] = {
            {QStringLiteral("a/b"), "Cannot rename"},
            {QStringLiteral("fdp") + QChar(0x202E) + QStringLiteral("exe.txt"), "U+202E"},
            {QStringLiteral("Rec") + QChar(0x200B) + QStringLiteral("eipts"), "U+200B"},
        };
        for (const auto& r : refused) {
            dialog.tree()->currentItem()->setText(0, r.name);
            EXPECT_TRUE(dialog.errorText().contains(QString::fromLatin1(r.says)))
                << dialog.errorText().toStdString();
            // A refusal has to put the old text back into the tree, or the item would show a name
            // its folder does not have.
            EXPECT_EQ(dialog.tree()->currentItem()->text(0), QStringLiteral("Receipts"));
        }
        // The disk is checked as well as the tree: Receipts must still be the sole folder here,
        // with nothing made under a refused name.
        EXPECT_EQ(QDir(top + QStringLiteral("/alpha/New Folder"))
                      .entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("Receipts")});
        dialog.accept();
    }));
    // The chosen item carries the new name, so the rename has reached the dialog's selection as
    // well as the disk.
    EXPECT_EQ(engine.SelectedItem()->Name(), top + QStringLiteral("/alpha/New Folder/Receipts"));

    // Without a file-system folder selected nothing is made.
    engine.RootFolder = QDrives;
    // The selection is the computer, which has no path to make a folder in, so the click leaves an
    // error text instead.
    EXPECT_FALSE(browse([&](FolderBrowseDialog& dialog) {
        QTest::mouseClick(dialog.newFolderButton(), Qt::LeftButton);
        EXPECT_FALSE(dialog.errorText().isEmpty());
        dialog.reject();
    }));
}

TEST_F(BrowseForFolderTest, ValidationRefusesATypedPathThatDoesNotExist) {
    QStringList refused;
    // Shared with the handler below, so the test can change the handler's answer between two
    // dialogs without connecting it again.
    bool keepOpen = true;
    QObject::connect(&engine, &CBrowseForFolder::ValidationFailed,
                     [&](const QString& path, bool* keep) {
                         refused << path;
                         // The engine offers true, so a typed path that fails keeps the dialog
                         // open unless a handler clears the value.
                         EXPECT_TRUE(*keep);
                         *keep = keepOpen;
                     });
    // Typed names count from the selected folder, or from "/" and "~".
    ASSERT_TRUE(browse([&](FolderBrowseDialog& dialog) {
        // top is selected, so this means a folder nowhere inside top, which does not exist. Beta
        // below is resolved the same way and does.
        typeAndPressOk(dialog, QStringLiteral("nowhere"));
        EXPECT_TRUE(dialog.isVisible());
        typeAndPressOk(dialog, QStringLiteral("Beta"));
    }));
    // The handler gets the text as it was typed, not the full path it was resolved to.
    EXPECT_EQ(refused, QStringList({QStringLiteral("nowhere")}));
    EXPECT_EQ(engine.SelectedItem()->Name(), top + QStringLiteral("/Beta"));

    ASSERT_TRUE(browse([&](FolderBrowseDialog& dialog) {
        // The fixture's top folder lies in the user's home, so "~" leads to the same alpha as the
        // full path.
        typeAndPressOk(dialog, QStringLiteral("~/top/alpha"));
    }));
    EXPECT_EQ(engine.SelectedItem()->Name(), top + QStringLiteral("/alpha"));

    // A handler that lets it close: nothing is chosen.
    keepOpen = false;
    // The click alone closes this dialog, since the handler now answers false. It ends like a
    // Cancel, so alpha from the dialog before remains the choice.
    EXPECT_FALSE(browse([&](FolderBrowseDialog& dialog) {
        typeAndPressOk(dialog, top + QStringLiteral("/gone"));
    }));
    EXPECT_EQ(engine.SelectedItem()->Name(), top + QStringLiteral("/alpha"));

    // Without validation a wrong entry is passed over for the selection.
    engine.ValidatePath = false;
    // The handler stays connected, so the list must be emptied to show that nothing is reported
    // from here on.
    refused.clear();
    ASSERT_TRUE(browse(
        [&](FolderBrowseDialog& dialog) { typeAndPressOk(dialog, QStringLiteral("nowhere")); }));
    EXPECT_TRUE(refused.isEmpty());
    // The new dialog starts at the root, so passing over "nowhere" yields top and replaces the
    // earlier alpha.
    EXPECT_EQ(engine.SelectedItem()->Name(), top);
}

TEST_F(BrowseForFolderTest, OnlyFileSystemFoldersCanBeChosen) {
    engine.ReturnOnlyFSDirs = true;
    engine.RootFolder = QDrives;
    ASSERT_TRUE(browse([&](FolderBrowseDialog& dialog) {
        EXPECT_FALSE(dialog.okButton()->isEnabled()) << "the computer has no path";
        // OK is checked on the way down and again on the way up, because it has to follow every
        // move of the selection and not only its first state.
        QTest::keyClick(dialog.tree(), Qt::Key_Down); // the file system
        EXPECT_TRUE(dialog.okButton()->isEnabled());
        QTest::keyClick(dialog.tree(), Qt::Key_Up);
        EXPECT_FALSE(dialog.okButton()->isEnabled());
        // A typed path can still be chosen.
        dialog.editBox()->clear();
        // The computer is still selected here, so it is the typed text alone that turns OK on.
        // keyClicks sends key events, as a user's typing would, where setText would not.
        QTest::keyClicks(dialog.editBox(), top);
        EXPECT_TRUE(dialog.okButton()->isEnabled());
        // Return in the edit box accepts the typed path, which wins over the selected computer.
        QTest::keyClick(dialog.editBox(), Qt::Key_Return);
    }));
    EXPECT_EQ(engine.SelectedItem()->Name(), top);
}

TEST_F(BrowseForFolderTest, FilesComputersAndTheDomainLimit) {
    // Beta has no subfolders, so its list is empty without files and holds exactly one name with
    // them.
    ASSERT_TRUE(makeFile(top + QStringLiteral("/Beta/letter.txt"), "x"));
    ASSERT_TRUE(QDir().mkpath(home().path(QStringLiteral("net/host/share"))));
    // Stands in for a network: each folder directly in net appears as a computer, and the folders
    // inside it as that computer's shares.
    SetShareRoot(home().path(QStringLiteral("net")));
    // Lists the texts of the direct children in tree order, so that one comparison covers both
    // their names and their number.
    const auto names = [](QTreeWidgetItem* item) {
        QStringList out;
        for (int i = 0; i < item->childCount(); ++i)
            out << item->child(i)->text(0);
        return out;
    };

    // Files show only when asked for.
    for (const bool files : {false, true}) {
        engine.IncludeFiles = files;
        browse([&](FolderBrowseDialog& dialog) {
            engine.SetCurrentPath(top + QStringLiteral("/Beta"));
            QTreeWidgetItem* beta = dialog.tree()->currentItem();
            // The item is opened before its children are read, as a user would open it.
            beta->setExpanded(true);
            EXPECT_EQ(names(beta),
                      files ? QStringList({QStringLiteral("letter.txt")}) : QStringList());
            dialog.reject();
        });
    }

    // Only a computer under the network can be chosen; below the domain
    // limit a computer does not open.
    engine.IncludeFiles = false;
    engine.RootFolder = QNetwork;
    engine.ReturnOnlyComputers = true;
    engine.DontGoBelowDomain = true;
    ASSERT_TRUE(browse([&](FolderBrowseDialog& dialog) {
        // The network itself is selected at the start, and it is not a computer, so OK must be
        // off.
        EXPECT_FALSE(dialog.okButton()->isEnabled());
        QTest::keyClick(dialog.tree(), Qt::Key_Down);
        EXPECT_EQ(dialog.tree()->currentItem()->text(0), QStringLiteral("host"));
        EXPECT_TRUE(dialog.okButton()->isEnabled());
        // Right would open the host. Its share exists on disk, so the zero children below come
        // from the limit and not from an empty folder.
        QTest::keyClick(dialog.tree(), Qt::Key_Right);
        EXPECT_EQ(dialog.tree()->currentItem()->childCount(), 0);
        dialog.accept();
    }));
    // A chosen computer is given by its folder under the share root.
    EXPECT_EQ(engine.SelectedItem()->Name(), home().path(QStringLiteral("net/host")));

    // Without the limit the computer's shares are listed.
    engine.DontGoBelowDomain = false;
    engine.ReturnOnlyComputers = false;
    browse([&](FolderBrowseDialog& dialog) {
        QTest::keyClick(dialog.tree(), Qt::Key_Down);
        QTest::keyClick(dialog.tree(), Qt::Key_Right);
        EXPECT_EQ(names(dialog.tree()->currentItem()), QStringList({QStringLiteral("share")}));
        dialog.reject();
    });
    // The share root is set through a free function and is not held by the engine or the fixture,
    // so the test clears it itself before it ends.
    SetShareRoot(QString());
}

TEST_F(BrowseForFolderTest, SelectionHandlersSetOkAndStatusText) {
    struct Case {
        bool onlyFsDirs;
        bool okDisabled; // after a handler that clears OKEnabled
    };
    // The handler clears OK in both cases. Without ReturnOnlyFSDirs its answer counts and OK goes
    // off; with it the folder's own kind decides, and top is a real folder, so OK stays on.
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        // A new engine per case keeps the handlers from piling up. It is not the fixture's engine,
        // so the timer is set up here instead of through browse.
        CBrowseForFolder e;
        e.RootFolder = QUserDefinedPath;
        e.setRootFolderPath(top);
        e.ReturnOnlyFSDirs = c.onlyFsDirs;
        QObject::connect(&e, &CBrowseForFolder::SelectionChanged, [&](ShellItem* item, bool* ok) {
            // Holds at each notification: the engine offers true afresh and does not carry over an
            // earlier answer.
            EXPECT_TRUE(*ok);
            *ok = false;
            // The text is set from inside the notification and must survive it, replacing the path
            // the status line would otherwise show.
            e.SetStatusText(QStringLiteral("Looking at ") + item->DisplayName());
        });
        QObject::connect(&e, &CBrowseForFolder::Initialized, [&] {
            QTimer::singleShot(0, [&] {
                auto* dialog = qobject_cast<FolderBrowseDialog*>(e.hWnd());
                ASSERT_NE(dialog, nullptr);
                EXPECT_EQ(dialog->okButton()->isEnabled(), !c.okDisabled);
                EXPECT_EQ(FindStatusStatic(dialog)->text(), QStringLiteral("Looking at top"));
                dialog->reject();
            });
        });
        EXPECT_FALSE(e.Browse());
    }
}

TEST_F(BrowseForFolderTest, StartUpPositions) {
    QWidget owner;
    // With a frame equal to this rectangle, a 340 by 420 dialog is centred at x = 200 + (600 -
    // 340) / 2 = 330 and y = 100 + (500 - 420) / 2 = 140.
    owner.setGeometry(200, 100, 600, 500);
    const struct {
        int position;
        bool withOwner;
        // A value of -1 is a marker for centred on the screen, not a coordinate. Positions with no
        // meaning, such as 7, end at 0, 0, and so does CenterOwner without an owner.
        int left;
        int top;
        bool centred; // on the owner
    } cases[] = {
        // The dialog is placed before it shows, by its size without the frame.
        {CBrowseForFolder::Manual, false, 100, 50, false},
        {CBrowseForFolder::CenterOwner, false, 0, 0, false},
        {CBrowseForFolder::CenterOwner, true, 0, 0, true},
        {7, true, 0, 0, false},
        {CBrowseForFolder::CenterScreen, false, -1, -1, false},
        {-1, false, 0, 0, false},
    };
    for (const auto& c : cases) {
        engine.StartUpPosition = c.position;
        // Both positions are set in every case, so a mode that wrongly read them would land at
        // 100, 50 and fail.
        engine.LeftDialogPos = 100;
        engine.TopDialogPos = 50;
        // The engine outlives owner, which is local to this test. The last case has no owner, so
        // no pointer to it remains in the engine.
        engine.hWndOwner = c.withOwner ? &owner : nullptr;
        QPoint at;
        QSize size;
        browse([&](FolderBrowseDialog& dialog) {
            // The lambda stores what it sees and the checks follow after the dialog has closed.
            // Inside this loop the name at means the point, not the fixture's path helper.
            at = dialog.frameGeometry().topLeft();
            size = dialog.size();
            dialog.reject();
        });
        if (c.left < 0) {
            const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
            EXPECT_EQ(at, QPoint(screen.x() + (screen.width() - size.width()) / 2,
                                 screen.y() + (screen.height() - size.height()) / 2));
        } else if (c.centred) {
            const QRect frame = owner.frameGeometry();
            EXPECT_EQ(at, QPoint(frame.x() + (frame.width() - size.width()) / 2,
                                 frame.y() + (frame.height() - size.height()) / 2));
        } else {
            EXPECT_EQ(at, QPoint(c.left, c.top)) << "position " << c.position;
        }
        EXPECT_EQ(size, QSize(340, 420)) << "the size stays";
    }
}

TEST_F(BrowseForFolderTest, TreeLookFromTheFields) {
    // Each changed field maps to one bit of the style below: SingleSel adds TVS_SINGLEEXPAND, and
    // ToolTips set to false adds TVS_NOTOOLTIPS, while no lines bit and no bit for an always
    // visible selection may appear.
    engine.SingleSel = true;
    engine.HasLines = false;
    engine.HideSelection = true;
    engine.ToolTips = false;
    engine.BorderStyle = CBrowseForFolder::QNone;
    // The colour is stored with red in its lowest byte, so 0x0000FF is red and not blue.
    engine.ForeColor = 0x0000FF;
    engine.UseExtendedUI = true;
    uint32_t style = 0;
    // Starts as the opposite of the expected value, so the check fails if the lambda never ran.
    bool edge = true;
    QColor text;
    browse([&](FolderBrowseDialog& dialog) {
        ASSERT_EQ(engine.treeHandle(), dialog.tree());
        style = MComCtl32::TreeStyle(dialog.tree());
        edge = MComCtl32::TreeClientEdge(dialog.tree());
        text = dialog.tree()->palette().color(QPalette::Text);
        // Single expand opens the branch selected.
        QTest::keyClick(dialog.tree(), Qt::Key_Down);
        // The key moved to alpha, which has a subfolder and so can open; no Right key was sent.
        EXPECT_TRUE(dialog.tree()->currentItem()->isExpanded());
        dialog.reject();
    });
    // The comparison is exact, so it also shows that buttons and root lines stay on by default and
    // that the extended UI adds no bit.
    EXPECT_EQ(style, uint32_t(MComCtl32::TVS_SINGLEEXPAND | MComCtl32::TVS_HASBUTTONS |
                              MComCtl32::TVS_LINESATROOT | MComCtl32::TVS_NOTOOLTIPS));
    EXPECT_FALSE(edge);
    EXPECT_EQ(text, QColor(Qt::red));

    // A colour that names none leaves the default text colour.
    engine.ForeColor = 0x40000000;
    QColor standard;
    browse([&](FolderBrowseDialog& dialog) {
        text = dialog.tree()->palette().color(QPalette::Text);
        // The application's palette for this widget gives the standard colour, so the test holds
        // under whatever theme is running.
        standard = QApplication::palette(dialog.tree()).color(QPalette::Text);
        dialog.reject();
    });
    EXPECT_EQ(text, standard);
}

TEST(BrowseCallback, AHandlerThatEndsTheEngineEndsTheNotification) {
    // The handler answers and then lets the engine go, as a host that closes
    // on a choice may: nothing of the gone engine is read afterwards.
    auto* engine = new CBrowseForFolder;
    // Becomes null by itself when the engine is deleted, which lets the test ask later whether it
    // is gone.
    const QPointer<CBrowseForFolder> alive(engine);
    QObject::connect(engine, &CBrowseForFolder::SelectionChanged,
                     [&engine](ShellItem*, bool* okEnabled) {
                         *okEnabled = false;
                         // Deletes the sender while its own signal is being delivered, so the
                         // callback has to notice this before it touches the engine again.
                         delete engine;
                         engine = nullptr;
                     });
    FolderBrowseDialog dialog(BrowseInfo{});
    // OK is on beforehand. The handler answers false, so finding it still on at the end shows that
    // the answer of a deleted engine is not applied.
    dialog.EnableOK(true);
    // The dialog was made here and not by the engine, so it outlives the deletion and can still be
    // examined.
    EXPECT_EQ(BrowseCallbackProc(dialog, BFFM_SELCHANGED, ShellPidlFromPath(QDir::homePath()),
                                 alive.data()),
              0);
    EXPECT_FALSE(alive);
    EXPECT_TRUE(dialog.okButton()->isEnabled());
}

TEST(BrowseCallback, OtherMessagesDoNothing) {
    CBrowseForFolder engine;
    // One counter for both signals, as neither may be sent.
    int calls = 0;
    QObject::connect(&engine, &CBrowseForFolder::Initialized, [&] { ++calls; });
    QObject::connect(&engine, &CBrowseForFolder::SelectionChanged, [&] { ++calls; });
    FolderBrowseDialog dialog(BrowseInfo{});
    for (int message : {0, 4, 5})
        EXPECT_EQ(BrowseCallbackProc(dialog, message, std::monostate{}, &engine), 0);
    EXPECT_EQ(calls, 0);
    // The callback must not store the dialog in the engine either for a message it does not
    // handle.
    EXPECT_EQ(engine.hWnd(), nullptr);
}
