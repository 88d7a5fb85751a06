/*
 * Checks the viewer's commands for deleting, moving, copying, opening and setting the wallpaper,
 * and the menu that offers them. The fixture loads six pictures and connects handlers that record
 * each path offered; for Delete and Move they also answer through a permit flag, which decides
 * whether the cell leaves the viewer. A test selects cells by simulated clicks, runs a command and
 * then reads the records, the remaining cells and the shell, which notes what would be opened or
 * started. The wallpaper tests arrange the desktop through the environment before running the
 * command.
 */
#include "ViewerFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class ViewerCommands : public ViewerFixture {
protected:
    void SetUp() override {
        ViewerFixture::SetUp();
        viewer->SetPath(gridFolder(6));
        QObject::connect(viewer, &ViewerPane::Copy, [this](const QString& t) { copied << t; });
        // The handler runs inside the emitting call, as a lambda connected without a context
        // object does, so the viewer can read the answer as soon as the signal returns.
        QObject::connect(viewer, &ViewerPane::Delete, [this](bool* permit, const QString& t) {
            deleted << t;
            *permit = deletePermit;
            // Runs after the path is recorded and the answer given, so a test can change the
            // viewer while DeletFiles is still at work.
            if (onDelete)
                onDelete();
        });
        // Move answers with deletePermit too, so one flag governs both commands.
        QObject::connect(viewer, &ViewerPane::Move, [this](bool* permit, const QString& t) {
            moved << t;
            *permit = deletePermit;
        });
        // Loading the folder may already have left records; a test starts without them.
        clearRecords();
    }
    // Desktops with GNOME's background settings: gsettings on the path (never
    // run: the launcher records) and the background schema installed.
    QString gnomeDesktop() {
        const QString bin = makeFolder(QStringLiteral("bin"));
        const QString program = bin + QStringLiteral("/gsettings");
        picturefiles::writeBytes(program, "#!/bin/sh\nexit 1\n");
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The new folder stands first, so this gsettings is found before one installed on the
        // machine.
        home().set("PATH", bin + QLatin1Char(':') + qEnvironmentVariable("PATH"));
        const QString schemas = makeFolder(QStringLiteral("share/glib-2.0/schemas"));
        picturefiles::writeBytes(
            schemas + QStringLiteral("/org.gnome.desktop.background.gschema.xml"), "<schemalist/>");
        // Replaces the list rather than adding to it, so schemas installed on the machine play no
        // part.
        home().set("XDG_DATA_DIRS", home().path(QStringLiteral("share")));
        return program;
    }
    // Neither the schema nor the program can be found here, because both search paths now name
    // folders without them.
    void otherDesktop() {
        home().set("XDG_DATA_DIRS", makeFolder(QStringLiteral("bare")));
        home().set("PATH", makeFolder(QStringLiteral("nobin")));
    }
    QString wallpaperFile() const {
        return qEnvironmentVariable("TALLYBOOK_HOME") + QStringLiteral("/ThumbList.bmp");
    }

    QStringList copied;
    QStringList deleted;
    QStringList moved;
    bool deletePermit = true;
    std::function<void()> onDelete;
};

TEST_F(ViewerCommands, MenuShowsTheItemsTheAllowPropertiesOffer) {
    struct Case {
        const char* what;
        std::function<void()> allow;
        QStringList items;
    } const cases[] = {
        {"none", [] {}, {QStringLiteral("ShellView")}},
        {"all",
         [this] {
             viewer->SetAllowCopy(true);
             viewer->SetAllowMove(true);
             viewer->SetAllowDelete(true);
             viewer->SetAllowPaper(true);
         },
         {QStringLiteral("Set as WallPaper"), QStringLiteral("ShellView"), QStringLiteral("Delete"),
          QStringLiteral("Move"), QStringLiteral("Copy")}},
    };
    for (const Case& c : cases) {
        c.allow();
        // ShellView stands in both lists although it is switched off here, so this property does
        // not take the item away.
        viewer->SetAllowShellView(false);
        menusShown.clear();
        // The left click makes the cell current; the right click then opens the menu on it.
        click(1);
        click(1, Qt::RightButton);
        ASSERT_EQ(menusShown.size(), 1u) << c.what;
        EXPECT_EQ(menusShown.front(), c.items) << c.what;
        EXPECT_EQ(viewer->AnchorKey(), cell(1)->key);
    }
}

TEST_F(ViewerCommands, MenuItemRunsItsCommand) {
    viewer->SetAllowDelete(true);
    menuAnswer = QStringLiteral("Delete");
    click(2);
    click(2, Qt::RightButton);
    // Cells count from 0 and file names from 1, so cell 2 is p03.bmp.
    EXPECT_EQ(deleted, QStringList{viewer->path() + QStringLiteral("/p03.bmp")});
    EXPECT_EQ(viewer->Count(), 5);

    menuAnswer = QStringLiteral("ShellView");
    click(0);
    click(0, Qt::RightButton);
    ASSERT_EQ(shell->opened.size(), 1);
    EXPECT_EQ(shell->opened.front().toLocalFile(), cell(0)->path);
}

TEST_F(ViewerCommands, DeletePermittedLeavesAHoleRefusedKeepsTheCell) {
    click(1, Qt::LeftButton, Qt::ControlModifier);
    click(2, Qt::LeftButton, Qt::ControlModifier);
    // The pointers are kept because an index means another cell once one is gone.
    const ThumbPtr first = cell(1);
    const ThumbPtr second = cell(2);
    const ThumbPtr after = cell(3);
    const int afterLeft = after->Left();
    const QString afterKey = after->key;

    deletePermit = false;
    viewer->DeletFiles();
    EXPECT_EQ(deleted, (QStringList{first->path, second->path}));
    EXPECT_EQ(viewer->Count(), 6);
    EXPECT_FALSE(second->Selected()) << "a refused cell loses its mark";
    // The busy state goes on and off once for the whole command, not once per file.
    EXPECT_EQ(busyStates, (std::vector<bool>{true, false}));

    deleted.clear();
    deletePermit = true;
    // The refusal took the mark away, so the cell must be marked again for the second try.
    click(2, Qt::LeftButton, Qt::ControlModifier);
    clearRecords();
    viewer->DeletFiles();
    EXPECT_EQ(deleted, QStringList{second->path});
    EXPECT_EQ(viewer->Count(), 5);
    EXPECT_EQ(viewer->Thumbs().Find(second->key), nullptr);
    EXPECT_EQ(after->Left(), afterLeft) << "the others stay until a new layout";
    EXPECT_EQ(after->key, afterKey);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(viewer->Container()->Snapshot().pixelColor(centreOf(second)), QColor(Qt::white));
}

TEST_F(ViewerCommands, DeletingTheCurrentItemClearsTheStatus) {
    // A plain click marks nothing, yet the commands act on the current cell when no cell is
    // marked.
    click(3);
    ASSERT_FALSE(viewer->StatusText().isEmpty());
    viewer->DeletFiles();
    EXPECT_FALSE(viewer->Selected());
    EXPECT_EQ(viewer->StatusText(), QString());
    // The click reports false and then true; the deletion adds the last false.
    EXPECT_EQ(selectionChanges, (std::vector<bool>{false, true, false}));

    click(4);
    viewer->MoveFiles();
    EXPECT_EQ(moved.size(), 1);
    EXPECT_FALSE(viewer->Selected());
}

TEST_F(ViewerCommands, CopyOffersEveryMarkedCellOnceAndClearsTheMarks) {
    click(0, Qt::LeftButton, Qt::ControlModifier);
    click(2, Qt::LeftButton, Qt::ControlModifier);
    click(4); // plain: focus only, and the selection goes
    click(1, Qt::LeftButton, Qt::ControlModifier);
    click(5, Qt::LeftButton, Qt::ControlModifier);
    click(3); // a plain click on an unselected cell clears; mark two again
    click(0, Qt::LeftButton, Qt::ControlModifier);
    // The range starts at cell 0, where the last Ctrl click was, and takes in cell 1 as well.
    click(2, Qt::LeftButton, Qt::ShiftModifier); // 0..2 selected, focus on 2
    click(4, Qt::LeftButton, Qt::ControlModifier);
    click(4); // focus on 4, selection kept
    ASSERT_EQ(selectedIndexes(), (std::vector<int>{0, 1, 2, 4}));
    // Cell 4 can now reach the copy list through its focus alone.
    cell(4)->SetSelected(false); // focused, not selected
    viewer->CopyFiles();
    EXPECT_EQ(copied, (QStringList{cell(0)->path, cell(1)->path, cell(2)->path, cell(4)->path}));
    EXPECT_TRUE(selectedIndexes().empty());
    EXPECT_TRUE(cell(4)->HasFocus()) << "the focus stays";
    EXPECT_EQ(viewer->Count(), 6);
}

TEST_F(ViewerCommands, WallpaperAndOpenWithoutACurrentItemDoNothing) {
    // This desktop could take a wallpaper, so the missing current item is the only thing that
    // stops the command.
    gnomeDesktop();
    viewer->SetWallpaper();
    viewer->ShellView();
    viewer->Display();
    EXPECT_TRUE(shell->opened.isEmpty());
    EXPECT_TRUE(shell->started.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(wallpaperFile()));
    EXPECT_FALSE(viewer->ViewTimer()->isActive());
    EXPECT_TRUE(boxes().boxes().empty());
}

TEST_F(ViewerCommands, WallpaperIsWrittenAndHandedToTheDesktop) {
    const QString gsettings = gnomeDesktop();
    // Written after the folder was loaded and larger than the other pictures, so the size 64 x 48
    // shows that the wallpaper comes from the file itself.
    picturefiles::writeImage(viewer->path() + QStringLiteral("/p06.bmp"), QSize(64, 48), Qt::red,
                             "BMP");
    click(0);
    viewer->SetWallpaper();
    EXPECT_EQ(QImageReader(wallpaperFile()).size(), QSize(40, 30));
    click(5);
    viewer->SetWallpaper();
    const QImage second(wallpaperFile());
    EXPECT_EQ(second.size(), QSize(64, 48)) << "the second picture replaces the first";
    EXPECT_EQ(second.pixelColor(10, 10), QColor(Qt::red));

    const QString uri = QUrl::fromLocalFile(wallpaperFile()).toString();
    // Two wallpapers with two settings each, one for the light and one for the dark style, make
    // four starts. The loop looks at the first pair.
    ASSERT_EQ(shell->started.size(), 4);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(shell->started[i].program, gsettings);
        EXPECT_EQ(
            shell->started[i].arguments,
            (QStringList{
                QStringLiteral("set"), QStringLiteral("org.gnome.desktop.background"),
                i == 0 ? QStringLiteral("picture-uri") : QStringLiteral("picture-uri-dark"), uri}))
            << i;
    }
    EXPECT_TRUE(boxes().boxes().empty());

    viewer->ShellView();
    ASSERT_EQ(shell->opened.size(), 1);
    // The picture's own file is opened, not the copy made for the wallpaper.
    EXPECT_EQ(shell->opened.front(), QUrl::fromLocalFile(cell(5)->path));
}

TEST_F(ViewerCommands, WallpaperFailuresAreReportedAndEndNothing) {
    struct Case {
        const char* what;
        int index;
        std::function<void()> arrange;
        QString message;
    } const cases[] = {
        {"another desktop", 0, [this] { otherDesktop(); },
         QStringLiteral("The wallpaper of this desktop cannot be set")},
        {"a picture that cannot be read", 1,
         [this] {
             // The case before took the desktop settings away, so they are put back for this
             // failure to be reached.
             gnomeDesktop();
             // The cell was made while the file was still good, so it can be clicked although its
             // picture no longer decodes.
             picturefiles::writeBytes(cell(1)->path, "broken");
         },
         QStringLiteral("cannot be read")},
        {"a target that cannot be written", 2,
         [this] {
             gnomeDesktop();
             QFile::remove(wallpaperFile());
             // A folder under the file's name makes opening it for writing fail, even for an
             // account that file permissions do not stop. Any earlier file is removed first, since
             // mkpath cannot replace it.
             QDir().mkpath(wallpaperFile());
         },
         QStringLiteral("cannot be written")},
    };
    for (const Case& c : cases) {
        c.arrange();
        // Starts and messages are emptied for each case, so a leftover from the one before cannot
        // satisfy the checks.
        shell->started.clear();
        boxes().clear();
        click(c.index);
        viewer->SetWallpaper();
        ASSERT_EQ(boxes().boxes().size(), 1u) << c.what;
        EXPECT_TRUE(boxes().lastText().contains(c.message)) << boxes().lastText().toStdString();
        EXPECT_TRUE(shell->started.isEmpty()) << c.what;
    }
}

TEST_F(ViewerCommands, HostThatClearsTheViewerInsideAHandler) {
    click(0, Qt::LeftButton, Qt::ControlModifier);
    click(1, Qt::LeftButton, Qt::ControlModifier);
    click(2, Qt::LeftButton, Qt::ControlModifier);
    // The viewer is emptied while two more marked cells are still waiting, so DeletFiles has to
    // notice that they are gone.
    onDelete = [this] { viewer->Clear(); };
    viewer->DeletFiles();
    EXPECT_EQ(deleted.size(), 1) << "the cells left the viewer with the first answer";
    EXPECT_EQ(viewer->Count(), 0);
    // Busy must be off again although the command ended early.
    EXPECT_FALSE(viewer->Busy());

    viewer->SetPath(gridFolder(4));
    click(0, Qt::LeftButton, Qt::ControlModifier);
    click(1, Qt::LeftButton, Qt::ControlModifier);
    deleted.clear();
    onDelete = [this] { showColumns(300, 380); }; // a new layout renames every cell
    viewer->DeletFiles();
    EXPECT_EQ(deleted.size(), 1);
    // Permission was given, but the count stays at 4 and not 3: a cell is removed only if it is
    // still the one that was offered.
    EXPECT_EQ(viewer->Count(), 4) << "the cell laid out anew is not the one offered";
}

TEST_F(ViewerCommands, ViewTimerRunsOnceSwitchedOn) {
    click(0);
    // View only starts the timer, which fires after 30 milliseconds once the event loop runs.
    viewer->View();
    EXPECT_TRUE(viewer->ViewTimer()->isActive());
    EXPECT_EQ(viewer->ViewTimer()->interval(), 30);
}

} // namespace
