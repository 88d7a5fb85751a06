// The main window's scan entries on both engines: the scan window opened for
// a folder with a free numbered name, and a scanned file filed as a link.
#include "ScanEntryFixture.h"

#include "app/docmodel/LINK.h"
#include "app/docmodel/WatchFolder.h"
#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/RegistrySettings.h"
#include "app/foundation/ValueConversions.h"
#include "app/foundation/clsIniFile.h"
#include "app/scan/EZTwain.h"
#include "app/scan/F_SCAN.h"
#include "app/scan/ScanHandover.h"
#include "app/widgets/ListItem.h"
#include "tests/support/ScriptedTwain.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <memory>

namespace {

class ScanEntryTest : public ScanEntryFixture {
protected:
    // The QFile closes, and so flushes, on leaving the function; the code under test then finds
    // the whole content on disk.
    QString fileIn(const QString& dir, const QString& name, const QByteArray& content = "scan") {
        QFile f(dir + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return f.fileName();
    }
    // One string per link in LINK_ID order, its columns joined by "|" and a null shown as
    // "<null>".
    QStringList scanLinks() {
        return rows("SELECT FOLDER_ID, NAME, PATH, [NO], HeadPage, SHARED FROM T_LINKS "
                    "ORDER BY LINK_ID");
    }
    // Only the folder and the target path are filled in. The link's name comes from the file's
    // base name: 00000007.bmp is filed as 00000007.
    LINK target(const Variant& folder, const QString& path) {
        LINK link;
        link.FOLDER_ID = folder;
        link.path = Variant(path);
        return link;
    }
};

// Neither of the two files has a row in T_LINKS, so the name 00000002 can only come from what lies
// in the directory.
TEST_P(ScanEntryTest, TheToolbarOpensTheScanWindowWithTheNextFreeNameOfTheFoldersDirectory) {
    const QString dir = scanFolder(2, "Invoices");
    fileIn(dir, "00000000.bmp");
    fileIn(dir, "00000001.bmp");
    SaveScanImageFormat("BMP");
    start();
    clickNode(node(2));
    w->tbrMain_ButtonClick("AddNewScan");
    EXPECT_TRUE(boxes().boxes().empty()) << boxes().lastText().toStdString();
    EXPECT_EQ(gScanFileName, "00000002.bmp");
    EXPECT_EQ(gScanState, 1);
    EXPECT_EQ(gScanLink.FOLDER_ID.toInt(), 2);
    EXPECT_EQ(NzString(gScanLink.path), dir);
    F_SCAN* scan = w->ScanWindow();
    ASSERT_TRUE(scan);
    EXPECT_TRUE(scan->isVisible());
    EXPECT_EQ(scan->ScanFileName->text(), "00000002.bmp");

    // A page scanned and saved: a link of the folder, its file in place and
    // its card shown; the window closes.
    twain->feed(ScriptedTwain::PageSpec{}, 1);
    scan->ScanTbr_ButtonClick("scan");
    scan->ScanTbr_ButtonClick("save");
    // The window goes by a deferred delete. No event loop turns here, so it has to be run by hand
    // before ScanWindow() can be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w->ScanWindow());
    const QString path = dir + "/00000002.bmp";
    // The list was empty, so the scan gets number 1, and without a head page its HeadPage stays
    // null.
    EXPECT_EQ(scanLinks(), QStringList{"2|00000002|" + path + "|1|<null>|False"});
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_GT(QFile(path).size(), 100);
    EXPECT_EQ(paneRows().size(), 1);
    bool cardShown = false;
    for (QWidget* top : QApplication::topLevelWidgets())
        cardShown = cardShown || (top->isVisible() && top->windowTitle().contains("Link Card"));
    EXPECT_TRUE(cardShown);
    EXPECT_EQ(gIniFile().GetIniString("DocumentScan", "WaitTempFile", "x"), "100");
}

TEST_P(ScanEntryTest, WithoutAFolderTheWatchFolderIsAskedForAndCancelEnds) {
    const QString dir = scanFolder(2, "Watched");
    struct Case {
        const char* name;
        int answer;
        int32_t watch;
        QStringList texts;
        bool opens;
    };
    const QString question = "No Tallybook Folder selected, default folder will be used";
    const Case cases[] = {
        {"OK takes the watch folder", vbOK, 2, {question}, true},
        {"OK without a watch folder", vbOK, 0, {question, "Please select Tallybook folder"}, false},
        {"Cancel ends the command", vbCancel, 2, {question}, false},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The root is no folder, so each case starts with none selected. The watch folder, the
        // scan state and the recorded boxes are set afresh too, or a case would see what the one
        // before left.
        clickNode(root());
        gWatchFolderId = c.watch;
        gScanState = 0;
        boxes().clear();
        boxes().answer(c.answer);
        w->ScanSingleImageWithInterface();
        // The question comes before the watch folder is looked at: in the Cancel case a good watch
        // folder is set and still not used.
        EXPECT_EQ(boxes().texts(), c.texts);
        EXPECT_EQ(boxes().boxes()[0].buttons(), vbOKCancel);
        EXPECT_EQ(boxes().boxes()[0].icon(), vbExclamation);
        EXPECT_EQ(bool(w->ScanWindow()), c.opens);
        if (c.opens) {
            EXPECT_EQ(gScanLink.FOLDER_ID.toInt(), 2);
            EXPECT_EQ(NzString(gScanLink.path), dir);
            EXPECT_EQ(gScanState, 1);
        } else {
            EXPECT_EQ(gScanState, 0);
        }
        // Deleting null does nothing, so the refused cases may pass here too. The window of the
        // first case must go, or ScanWindow() would still report it in the next ones.
        delete w->ScanWindow();
    }
}

TEST_P(ScanEntryTest, AFolderWithoutAScanDirectoryFallsBackToScanToFolderOrSaysSo) {
    addFolderRow(3, "Plain");
    const QString fallback = home().path("scan-to");
    QDir().mkpath(fallback);
    start();
    clickNode(node(3));
    // The answer has to be queued before the command, which shows its box while it runs.
    boxes().answer(vbNo);
    w->ScanSingleImageWithInterface();
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_TRUE(boxes().texts()[0].startsWith(LangText(29)));
    EXPECT_EQ(boxes().boxes()[0].icon(), vbExclamation);
    EXPECT_FALSE(w->ScanWindow());

    // Same folder, same command: only this setting differs from the first try, so it alone makes
    // the box go away and the window open.
    RegSetScanToFolder(fallback);
    boxes().clear();
    w->ScanSingleImageWithInterface();
    EXPECT_TRUE(boxes().boxes().empty());
    EXPECT_EQ(NzString(gScanLink.path), fallback);
    EXPECT_TRUE(w->ScanWindow());
}

TEST_P(ScanEntryTest, TheEntryUsedAgainBringsTheOpenWindowForwardAndSaveThenClosesWithoutFiling) {
    scanFolder(2, "First");
    const QString second = scanFolder(4, "Second");
    SaveScanImageFormat("JPG");
    start();
    clickNode(node(2));
    w->ScanSingleImageWithInterface();
    // A QPointer turns null when the window is deleted, which lets the end of the test check for
    // that without touching a dead object.
    QPointer<F_SCAN> scan = w->ScanWindow();
    ASSERT_TRUE(scan);
    twain->feed(ScriptedTwain::PageSpec{}, 1);
    scan->ScanTbr_ButtonClick("scan");
    ASSERT_TRUE(scan->ToolbarButton("save")->isEnabled());
    scan->ScanFileName->setText("mine.jpg");

    clickNode(node(4));
    w->ScanSingleImageWithInterface();
    EXPECT_EQ(w->ScanWindow(), scan.data());
    EXPECT_EQ(scan->ScanFileName->text(), "mine.jpg");
    // The second use changes gScanLink and gScanState only. The open window keeps its own link and
    // the name typed into it.
    EXPECT_NE(NzString(scan->O_LINK().path), second);
    EXPECT_EQ(NzString(gScanLink.path), second);
    EXPECT_EQ(gScanState, 1);
    scan->ScanTbr_ButtonClick("save");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(scan);
    EXPECT_TRUE(scanLinks().isEmpty());
}

TEST_P(ScanEntryTest, AddScannedImageRefusesWhatItCannotFile) {
    const QString dir = scanFolder(2, "Docs");
    const QString temp = fileIn(home().path(""), "temp.bmp");
    start();
    clickNode(node(2));
    // A plain file where the target path needs a folder. Creating anything below it fails even for
    // a user whom permission bits do not stop.
    QFile(home().path("blocker")).open(QIODevice::WriteOnly);
    struct Case {
        const char* name;
        Variant tempFile;
        Variant folder;
        QString target;
        QStringList texts;
    };
    const QString missing = home().path("gone.bmp");
    const QString blocked = home().path("blocker") + "/00000001.bmp";
    // The three texts go in with one arg call, so a "%" with a digit inside a path is not taken
    // for a place marker.
    const auto copyError = [](int number, const QString& description, const QString& from,
                              const QString& to) {
        return QStringLiteral("Error saving scanned image\r\nError Number %1\r\n%2\r\nCopy file "
                              "%3 to location %4")
            .arg(number)
            .arg(description, from, to);
    };
    // An empty or null temporary file is refused without a word, a missing folder with one text,
    // and a failed copy with the error's number and both paths.
    const Case cases[] = {
        {"empty temporary file", Variant(QString()), Variant(2), dir + "/a.bmp", {}},
        {"null temporary file", Variant::null(), Variant(2), dir + "/a.bmp", {}},
        {"no folder", Variant(temp), Variant(), dir + "/a.bmp", {LangText(31)}},
        {"empty folder text", Variant(temp), Variant(QString()), dir + "/a.bmp", {LangText(31)}},
        {"temporary file missing",
         Variant(missing),
         Variant(2),
         dir + "/00000001.bmp",
         {copyError(53, "File not found", missing, dir + "/00000001.bmp")}},
        {"target folder unwritable",
         Variant(temp),
         Variant(2),
         blocked,
         {copyError(75, "Path/File access error", temp, blocked)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes().clear();
        EXPECT_FALSE(w->AddScannedImage(c.tempFile, target(c.folder, c.target)));
        EXPECT_EQ(boxes().texts(), c.texts);
        EXPECT_TRUE(scanLinks().isEmpty()) << "no link is left behind";
        EXPECT_TRUE(paneRows().isEmpty());
        EXPECT_FALSE(QFile::exists(c.target));
    }
    // Hidden files are listed too, so a leftover under a dot name would show. The temporary file
    // itself lies outside this folder.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{})
        << "no partial file stays in the folder";
}

TEST_P(ScanEntryTest, AScanIsNumberedAfterTheListOnScreenAndBecomesAPageOfTheHeadPage) {
    const QString dir = scanFolder(2, "Shown");
    scanFolder(3, "Target");
    addLinkWithId(40, 2, "forty", "/docs/forty.txt");
    // A number that the empty folder 3 could not lead to. The scans go on from it with 41 and then
    // 42, where counting in folder 3 would start at 1.
    exec("UPDATE T_LINKS SET [NO]=40 WHERE LINK_ID=40");
    const QString temp = fileIn(home().path(""), "temp.bmp", "page-bytes");
    start();
    clickNode(node(2));

    // The list shows folder 2; the scan goes to folder 3.
    ASSERT_TRUE(w->AddScannedImage(Variant(temp), target(Variant(3), dir + "/00000007.bmp")));
    EXPECT_TRUE(scanLinks().contains("3|00000007|" + dir + "/00000007.bmp|41|<null>|False"));

    // A page of the head "forty".
    w->ScanHeadPage = "L40";
    // The head page is given as a list key, "L" and the LINK_ID, and stored as the bare id: "L40"
    // becomes HeadPage 40.
    ASSERT_TRUE(w->AddScannedImage(Variant(temp), target(Variant(2), dir + "/00000008.bmp")));
    EXPECT_TRUE(scanLinks().contains("2|00000008|" + dir + "/00000008.bmp|42|40|False"));
    // One scan uses the head page up; left set, it would make the next scan a page of "forty" as
    // well.
    EXPECT_TRUE(w->ScanHeadPage.isEmpty());
    QFile copied(dir + "/00000008.bmp");
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), "page-bytes");

    // An existing file at the target is replaced.
    const QString other = fileIn(home().path(""), "other.bmp", "new-bytes");
    ASSERT_TRUE(w->AddScannedImage(Variant(other), target(Variant(2), dir + "/00000008.bmp")));
    // After readAll the handle stands at the end of the old content and may still belong to the
    // file that was replaced. Only opening the path again reads what is there now.
    copied.close();
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), "new-bytes");
}

// A TEST_P body runs only once its suite is instantiated, so without this line none of the tests
// above would run.
LINK_LIST_ENGINES(ScanEntryTest);

} // namespace
