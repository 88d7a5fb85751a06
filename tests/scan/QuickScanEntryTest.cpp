// The quick-scan dialog opened by the main window on both engines: scans
// filed as links of the chosen folder, the dialog opened again while shown,
// and a failed filing followed by one that files.
#include "ScanFiles.h"

#include "tests/mainwindow/ScanEntryFixture.h"

#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/ValueConversions.h"
#include "app/foundation/clsIniFile.h"
#include "app/scan/EZTwain.h"
#include "app/scan/F_DlgFastScan.h"
#include "app/scan/ScanHandover.h"
#include "app/widgets/TreeCtl.h"
#include "platform/core/AppPaths.h"
#include "tests/support/ScriptedTwain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <memory>

namespace {

// Takes the quick-scan dialog from a click in the main window's tree to the row in T_LINKS and the
// file on disk. Each test creates its folders, starts the window, opens the dialog through raise,
// and, where one opens, feeds pages to the scripted scanner and runs a scan. gScanLink is the
// state shared between window and dialog: it holds the target folder and path. A finished scan
// only schedules the dialog's deletion, so settle must run before a test checks whether the dialog
// is gone.
class QuickScanEntryTest : public ScanEntryFixture {
protected:
    void SetUp() override {
        ScanEntryFixture::SetUp();
        // The saved format decides the extension expected below, as in 00000000.bmp; the feeder
        // run still writes a .tif.
        SaveScanImageFormat("BMP");
    }

    // Each row comes back as one string with its columns joined by a bar, in the order the links
    // were made, so one comparison covers the number of links and their content.
    QStringList scanLinks() {
        return rows("SELECT FOLDER_ID, NAME, PATH, [NO] FROM T_LINKS ORDER BY LINK_ID");
    }
    // Opens the dialog for the folder selected in the main window.
    F_DlgFastScan* raise(int32_t folder) {
        // Selecting the node comes first because RaiseScanCard works on the current selection. The
        // result is null when no dialog opened, so callers must check it before use.
        clickNode(node(folder));
        w->RaiseScanCard();
        return F_DlgFastScan::Shown();
    }
    // Qt holds deferred deletions back until an event loop handles them, and the test body runs
    // none. Sending them by hand lets a QPointer to a closed dialog turn null.
    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    QString bufferCounter() {
        return clsIniFile(DefaultIniPath())
            .GetIniString("DocumentScan", "ScanBufferFileIdentity", "1");
    }
    bool cardShown() const {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->windowTitle().contains("Link Card"))
                return true;
        return false;
    }
};

TEST_P(QuickScanEntryTest, WithoutADefaultFolderTheScanIsFiledUnderTheRootAndTheDialogCloses) {
    const QString dir = scanFolder(2, "Invoices");
    start();
    QPointer<F_DlgFastScan> dialog = raise(2);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    // Folder 2 was selected, yet it supplies only the storage directory; the link's target stays
    // the root, id 0.
    EXPECT_EQ(dialog->Lbl_FOLDER_NAME->text(), "Files");
    EXPECT_EQ(dialog->FolderTag(), "0");
    EXPECT_EQ(gScanLink.FOLDER_ID.toInt(), 0);
    EXPECT_EQ(dialog->DirectoryScanStorage->text(), dir);
    EXPECT_EQ(dialog->FileName->text(), "00000000.bmp");

    // Read before the scan, because the scan moves the counter on: a counter of 1 means the buffer
    // temp1.bmp and a counter of 2 afterwards.
    const QString counter = bufferCounter();
    const QString buffer = AppPaths::home() + "/scanbuffer/temp" + counter + ".bmp";
    twain->feed(ScriptedTwain::PageSpec{}, 1);
    dialog->btn_FastScan->click();
    EXPECT_TRUE(boxes().boxes().empty()) << boxes().lastText().toStdString();
    EXPECT_EQ(scanLinks(), QStringList{"0|00000000|" + dir + "/00000000.bmp|1"});
    EXPECT_GT(QFile(dir + "/00000000.bmp").size(), 100);
    EXPECT_FALSE(QFile::exists(buffer)) << "the buffer file is deleted";
    EXPECT_EQ(bufferCounter().toInt(), counter.toInt() + 1);
    EXPECT_TRUE(cardShown());
    settle();
    EXPECT_FALSE(dialog);
    EXPECT_EQ(F_DlgFastScan::Shown(), nullptr);
}

TEST_P(QuickScanEntryTest, AFolderPickedInTheChooserTakesTheFeederRunsOnePageTiff) {
    const QString dir = scanFolder(2, "Invoices");
    scanFolder(3, "Letters");
    start();
    QPointer<F_DlgFastScan> dialog = raise(2);
    ASSERT_TRUE(dialog);
    dialog->cmdShowTree->click();
    TreeCtl* tree = dialog->tvFoldChose;
    ASSERT_TRUE(tree->isVisible());
    ASSERT_TRUE(tree->Find("N3"));
    // A click on the folder's text in the dropped tree.
    QTreeWidget* view = tree->view();
    // An item under a collapsed parent has no visible rectangle, so without expanding the click
    // would miss it.
    view->expandAll();
    QTreeWidgetItem* letters = nullptr;
    for (QTreeWidgetItemIterator it(view); *it; ++it)
        if ((*it)->text(0) == "Letters")
            letters = *it;
    ASSERT_TRUE(letters);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(letters).center());
    EXPECT_EQ(dialog->Lbl_FOLDER_NAME->text(), "Files\\Letters");
    EXPECT_EQ(dialog->FolderTag(), "3");
    EXPECT_EQ(gScanLink.FOLDER_ID.toInt(), 3);
    dialog->cmdShowTree->click();

    // Three pages are ready, but the run must file just one: a single link and a TIFF of one page.
    twain->feed(ScriptedTwain::PageSpec{}, 3);
    const QString temp = dialog->TempFolder() + "/temp.tif";
    EXPECT_TRUE(dialog->ScanMultipleImgFromFeaderOneOne());
    EXPECT_TRUE(boxes().boxes().empty()) << boxes().lastText().toStdString();
    // The file goes to the directory the main window gave, the link to the
    // folder picked.
    EXPECT_EQ(scanLinks(), QStringList{"3|00000000|" + dir + "/00000000.tif|1"});
    EXPECT_EQ(scanfiles::tiffPageCount(dir + "/00000000.tif"), 1);
    EXPECT_FALSE(QFile::exists(temp));
    settle();
    EXPECT_FALSE(dialog);
}

TEST_P(QuickScanEntryTest, OpenedAgainWhileShownItKeepsItsBoxesAndScansIntoTheNewTarget) {
    const QString first = scanFolder(2, "First");
    const QString second = scanFolder(4, "Second");
    start();
    QPointer<F_DlgFastScan> dialog = raise(2);
    ASSERT_TRUE(dialog);
    // A name unlike the default shows whether the second opening overwrites what the user typed.
    dialog->FileName->setText("mine.bmp");
    EXPECT_EQ(raise(4), dialog.data());
    EXPECT_EQ(dialog->FileName->text(), "mine.bmp");
    // The boxes and gScanLink now differ on purpose: the dialog still shows the first directory,
    // while the shared target is already folder 4 with the second one. The scan below must follow
    // gScanLink.
    EXPECT_EQ(dialog->DirectoryScanStorage->text(), first);
    EXPECT_EQ(dialog->Lbl_FOLDER_NAME->text(), "Files");
    EXPECT_EQ(gScanLink.FOLDER_ID.toInt(), 4);
    EXPECT_EQ(NzString(gScanLink.path), second);

    twain->feed(ScriptedTwain::PageSpec{}, 1);
    dialog->btn_FastScan->click();
    EXPECT_TRUE(boxes().boxes().empty()) << boxes().lastText().toStdString();
    EXPECT_EQ(scanLinks(), QStringList{"4|mine|" + second + "/mine.bmp|1"});
    EXPECT_TRUE(QFile::exists(second + "/mine.bmp"));
    EXPECT_FALSE(QFile::exists(first + "/mine.bmp"));
}

TEST_P(QuickScanEntryTest, AFailedFilingKeepsTheBufferFileAndTheNextRunFiles) {
    const QString dir = scanFolder(2, "Invoices");
    // A folder where the file should go: the copy fails.
    QDir().mkpath(dir + "/taken");
    start();
    QPointer<F_DlgFastScan> dialog = raise(2);
    ASSERT_TRUE(dialog);
    const QString buffer = AppPaths::home() + "/scanbuffer/temp" + bufferCounter() + ".bmp";
    // One page for each of the two scans, since the failed run uses up a page as well.
    twain->feed(ScriptedTwain::PageSpec{}, 2);
    dialog->FileName->setText("taken");
    dialog->btn_FastScan->click();
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_TRUE(boxes().lastText().startsWith("Error saving scanned image"))
        << boxes().lastText().toStdString();
    EXPECT_TRUE(scanLinks().isEmpty());
    EXPECT_TRUE(QFile::exists(buffer)) << "the buffer file stays";
    // The second scan files into this same path, so the failure must not clear it.
    EXPECT_EQ(NzString(gScanLink.path), dir);
    // Had the failed run scheduled the dialog's deletion, it would happen here and the next check
    // would find a null pointer.
    settle();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isFormEnabled);

    // Drops the error message of the first run, so that the check for no boxes speaks for the
    // second run alone.
    boxes().clear();
    dialog->FileName->setText("page.bmp");
    dialog->btn_FastScan->click();
    EXPECT_TRUE(boxes().boxes().empty()) << boxes().lastText().toStdString();
    EXPECT_EQ(scanLinks(), QStringList{"0|page|" + dir + "/page.bmp|1"});
    settle();
    EXPECT_FALSE(dialog);
}

TEST_P(QuickScanEntryTest, AFolderWithoutAScanDirectoryOpensNothing) {
    addFolderRow(3, "Plain");
    start();
    // The answer must be queued before raise, because the question comes up inside that call.
    boxes().answer(vbNo);
    EXPECT_EQ(raise(3), nullptr);
    ASSERT_EQ(boxes().boxes().size(), 1u);
    // Compared with the language table's entry, and only at its start, so the text that follows
    // may vary.
    EXPECT_TRUE(boxes().texts()[0].startsWith(LangText(29)));
    EXPECT_EQ(boxes().boxes()[0].icon(), vbExclamation);
}

// TEST_P bodies run only for the parameters an instantiation gives them; this line supplies the
// engines.
LINK_LIST_ENGINES(QuickScanEntryTest);

} // namespace
