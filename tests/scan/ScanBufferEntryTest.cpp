// The scan-buffer window opened from the main window's Folders menu on both
// engines: pages filed as links of the selected folder.
#include "ScanBufferFiles.h"
#include "ScanEntryFixture.h"

#include "app/foundation/CommonDialog.h"
#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/RegistrySettings.h"
#include "app/foundation/ValueConversions.h"
#include "app/scan/EZTwain.h"
#include "app/scan/ScanHandover.h"
#include "app/scan/f_Scan2.h"
#include "app/widgets/ListItem.h"
#include "controls/viewerpane/ViewerPane.h"
#include "tests/support/ScriptedTwain.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <memory>

namespace {

class ScanBufferEntryTest : public ScanEntryFixture {
protected:
    void SetUp() override {
        ScanEntryFixture::SetUp();
        scanbuffer::setCounter(1);
    }
    void TearDown() override {
        setFileDialogRunner({});
        ScanEntryFixture::TearDown();
    }

    // Opens the window from the menu for the folder and lets its set-up finish.
    f_Scan2* openFor(int32_t folder) {
        clickNode(node(folder));
        w->MenuItem("Mbt_ScanBuffer")->trigger();
        f_Scan2* window = w->ScanBufferWindow();
        if (window && window->Timer1->isActive())
            window->Timer1_Timer();
        return window;
    }
    void selectThumb(f_Scan2* window, int index) {
        ASSERT_TRUE(scanbuffer::clickThumb(*window->ctlThumbView, index))
            << "no thumbnail " << index;
    }
    QStringList thumbs(f_Scan2* window) const {
        return scanbuffer::thumbNames(*window->ctlThumbView);
    }
    // The save dialog answers with this path; the folder it starts in is kept.
    void answerSave(const QString& path) {
        setFileDialogRunner([this, path](QFileDialog& d) {
            dialogFolders << d.directory().path();
            d.selectFile(path);
            return int(QDialog::Accepted);
        });
    }

    QStringList dialogFolders;
};

TEST_P(ScanBufferEntryTest, TheFoldersMenuOffersTheWindowRightAfterAddScan) {
    scanFolder(2, "Docs");
    start();
    const QList<QAction*> items = w->Menu("Mnu_FOLDERS")->actions();
    const qsizetype at = items.indexOf(w->MenuItem("Mbt_SCAN_IMG"));
    ASSERT_GE(at, 0);
    ASSERT_LT(at + 1, items.size());
    EXPECT_EQ(items[at + 1], w->MenuItem("Mbt_ScanBuffer"));
    EXPECT_EQ(items[at + 1]->text().remove('&'), "Scan with images buffer");
    // Like Add Scan it needs a folder: the root files nowhere.
    clickNode(root());
    EXPECT_FALSE(w->MenuItem("Mbt_ScanBuffer")->isEnabled());
    clickNode(node(2));
    EXPECT_TRUE(w->MenuItem("Mbt_ScanBuffer")->isEnabled());
}

TEST_P(ScanBufferEntryTest, TheSecondOfThreePagesIsFiledAsAJpegLinkOfTheFolder) {
    const QString dir = scanFolder(2, "Invoices");
    start();
    f_Scan2* window = openFor(2);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(gScanLink.FOLDER_ID.toInt(), 2);
    EXPECT_EQ(NzString(gScanLink.path), dir);
    twain->feed(ScriptedTwain::PageSpec{}, 3);
    for (int i = 0; i < 3; ++i)
        window->TbrMain_ButtonClick("Scan");
    ASSERT_EQ(thumbs(window), (QStringList{"temp1.bmp", "temp2.bmp", "temp3.bmp"}));
    selectThumb(window, 1);
    const QString path = dir + "/page.jpg";
    answerSave(path);
    window->TbrMain_ButtonClick("Save");

    EXPECT_EQ(rows("SELECT FOLDER_ID, NAME, PATH FROM T_LINKS"), QStringList{"2|page|" + path});
    ASSERT_EQ(paneRows().size(), 1);
    EXPECT_TRUE(paneRows().front().contains(path));
    EXPECT_EQ(QImageReader(path).format(), "jpeg");
    EXPECT_EQ(thumbs(window), (QStringList{"temp1.bmp", "temp3.bmp"}));
    EXPECT_FALSE(QFile::exists(scanbuffer::file("temp2.bmp")));
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().lastText().toStdString();
    bool cardShown = false;
    for (QWidget* top : QApplication::topLevelWidgets())
        cardShown = cardShown || (top->isVisible() && top->windowTitle().contains("Link Card"));
    EXPECT_TRUE(cardShown);
}

TEST_P(ScanBufferEntryTest, UsedForAnotherFolderTheOpenWindowFilesThere) {
    const QString first = scanFolder(2, "First");
    const QString second = scanFolder(4, "Second");
    RegSetScanImgFormat("JPG");
    start();
    QPointer<f_Scan2> window = openFor(2);
    ASSERT_TRUE(window);
    twain->feed(ScriptedTwain::PageSpec{}, 2);
    window->TbrMain_ButtonClick("Scan");
    window->TbrMain_ButtonClick("Scan");
    // A file put into the buffer meanwhile shows only when the window loads.
    QFile::copy(scanbuffer::file("temp1.bmp"), scanbuffer::file("temp9.bmp"));

    EXPECT_EQ(openFor(4), window.data());
    EXPECT_EQ(thumbs(window), (QStringList{"temp1.bmp", "temp2.bmp"})) << "no reload";
    EXPECT_EQ(NzString(gScanLink.path), second);
    // The stored format does not come back: the window goes on with bitmaps.
    twain->feed(ScriptedTwain::PageSpec{}, 1);
    window->TbrMain_ButtonClick("Scan");
    EXPECT_EQ(thumbs(window), (QStringList{"temp1.bmp", "temp2.bmp", "temp3.bmp"}));
    selectThumb(window, 0);
    answerSave(second + "/moved.bmp");
    window->SaveSelectedImage();
    EXPECT_EQ(dialogFolders, QStringList{second});
    EXPECT_EQ(rows("SELECT FOLDER_ID, PATH FROM T_LINKS"),
              QStringList{"4|" + second + "/moved.bmp"});
    EXPECT_TRUE(QDir(first).entryList(QDir::Files).isEmpty());
}

// Add Scan opens the scan window, which takes the stored format (PDF here)
// as the current one. The open buffer window goes on scanning bitmaps its
// viewer lists, and the scan window keeps its PDF.
TEST_P(ScanBufferEntryTest, AddScanBesideTheOpenWindowLeavesItsPagesBitmaps) {
    scanFolder(2, "Invoices");
    RegSetScanImgFormat("PDF");
    start();
    QPointer<f_Scan2> window = openFor(2);
    ASSERT_TRUE(window);
    w->MenuItem("Mbt_SCAN_IMG")->trigger();
    ASSERT_TRUE(w->ScanWindow());
    ASSERT_EQ(gScanFormat, 99);

    twain->feed(ScriptedTwain::PageSpec{}, 1);
    window->TbrMain_ButtonClick("Scan");
    EXPECT_EQ(thumbs(window), QStringList{"temp1.bmp"});
    EXPECT_EQ(QImageReader(scanbuffer::file("temp1.bmp")).format(), "bmp");
    EXPECT_EQ(gScanFormat, 99);
    EXPECT_EQ(twain->GetSaveFormat(), 99) << "the library is back at the scan window's format";
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().lastText().toStdString();
}

LINK_LIST_ENGINES(ScanBufferEntryTest);

} // namespace
