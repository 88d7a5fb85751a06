// The quick-scan dialog on the scripted library, filing into a recording
// double: opening, the folder chooser, the directory box, the format
// callback, both runs with their checks and failures, and the close box.
#include "ScanFiles.h"
#include "ScriptedTwainTest.h"

#include "app/docmodel/cFoldTree.h"
#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/RegistrySettings.h"
#include "app/foundation/ValueConversions.h"
#include "app/foundation/clsIniFile.h"
#include "app/scan/EZTwain.h"
#include "app/scan/F_DlgFastScan.h"
#include "app/scan/ScanHandover.h"
#include "app/scan/f_dlgSetImgFormat.h"
#include "app/widgets/TreeCtl.h"
#include "platform/core/AppPaths.h"
#include "platform/twain/TwainCodes.h"
#include "platform/ui/Twips.h"
#include "tests/support/FolderBrowseAnswer.h"
#include "tests/widgets/Screenshots.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Runs the quick-scan dialog with a scripted scanner and a filing callback that stores what it was
// given in a Filed record instead of filing it. The fixture builds the folder tree, the scan
// directories and the global gScanLink, and open() wires them into a new dialog through
// FastScanHost. A test then clicks controls or calls the feeder run, and reads the records,
// message boxes, library calls and gScanLink. The dialog deletes itself after a successful run or
// a close, so tests flush deferred deletes with settle() before checking that it is gone.
struct Filed {
    QString tempFile;
    QString target;
    Variant folder;
    bool tempExisted = false;
};

// State shared by the dialog tests. The callbacks given to the dialog capture this fixture, so
// fileResult and duringFiling can be changed while a dialog is open, whereas pauseOption is copied
// in open() and must be set before it.
class FastScanDialogTest : public ScriptedTwainTest {
protected:
    void SetUp() override {
        ScriptedTwainTest::SetUp();
        LOAD_DEFALT();
        scanDir = home().path(QStringLiteral("scans"));
        otherDir = home().path(QStringLiteral("other"));
        QDir().mkpath(scanDir);
        QDir().mkpath(otherDir);
        // The main window's folders: Invoices (2) with 2024 (5) below it,
        // and Letters (3).
        mainTree = std::make_unique<TreeCtl>();
        mainTree->Add(QString(), tvwLast, "R", "Files");
        mainTree->Add("R", tvwChild, "N2", "Invoices");
        mainTree->Add("N2", tvwChild, "N5", "2024");
        mainTree->Add("R", tvwChild, "N3", "Letters");
        gScanLink = LINK{};
        // Folder 2 is a selection that opening the dialog is expected to replace, and the path is
        // the directory that scans are filed into.
        gScanLink.FOLDER_ID = Variant(int32_t(2));
        gScanLink.path = Variant(scanDir);
    }
    void TearDown() override {
        // The dialog goes before mainTree because its host hands out a raw pointer to that tree.
        // If the dialog has already deleted itself the QPointer is null, and deleting null does
        // nothing.
        delete dialog.data();
        mainTree.reset();
        F_ACTIVEX::Unload();
        ScriptedTwainTest::TearDown();
    }

    // Stores the format before building the dialog, since the proposed file name takes its
    // extension from it. The previous dialog is not deleted here, only its pointer is overwritten,
    // so a caller must have closed or deleted it first.
    F_DlgFastScan* open(const QString& format = QStringLiteral("BMP")) {
        SaveScanImageFormat(format);
        FastScanHost host;
        host.AddScannedImage = [this](const QString& tempFile, LINK& link) {
            // The record is added before duringFiling runs, because that hook may read
            // filed.back(). Whether the temporary file exists is noted now, as the dialog deletes
            // it after a successful filing.
            filed.push_back(
                {tempFile, NzString(link.path), link.FOLDER_ID, QFile::exists(tempFile)});
            if (duringFiling)
                duringFiling();
            return fileResult;
        };
        host.MainFolderTree = [this] { return mainTree.get(); };
        host.stopMultiScanAfterEachPage = pauseOption;
        dialog = new F_DlgFastScan(std::move(host));
        dialog->show();
        return dialog;
    }
    // No event loop runs between the steps of a test, so a deleteLater() stays pending until these
    // events are sent by hand.
    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // "1" or "0" for CANCEL, Image Format, both scan buttons and the directory "...".
    QString commands() const {
        QString s;
        for (QWidget* w : std::initializer_list<QWidget*>{
                 dialog->Butt_CANCEL, dialog->btn_ChangeImageFormat, dialog->btn_FastScan,
                 dialog->btn_FastScanMulty, dialog->Btn_SetScanStoragePath})
            s += w->isEnabled() ? '1' : '0';
        return s;
    }
    // Read from the ini file on each call, so a test can compare the number before and after a
    // scan. With nothing stored it is "1".
    QString bufferCounter() const {
        return clsIniFile(DefaultIniPath())
            .GetIniString("DocumentScan", "ScanBufferFileIdentity", "1");
    }
    // Creates an empty file, or empties an existing one. The temporary QFile closes it at the end
    // of the statement.
    void touch(const QString& path) { QFile(path).open(QIODevice::WriteOnly); }
    // The window's own close command, as the window system sends it.
    void pressCloseBox() {
        QCloseEvent close;
        // The event goes to the native window rather than to the widget, so the dialog must have
        // been shown, otherwise there is no window handle.
        QCoreApplication::sendEvent(dialog->windowHandle(), &close);
    }

    std::unique_ptr<TreeCtl> mainTree;
    QString scanDir;
    QString otherDir;
    // Becomes null when the dialog is destroyed, which is how the tests tell a closed dialog from
    // one that is merely hidden.
    QPointer<F_DlgFastScan> dialog;
    std::vector<Filed> filed;
    bool fileResult = true;
    bool pauseOption = true;
    std::function<void()> duringFiling;
};

TEST_F(FastScanDialogTest, OpensWithANumberedNameTheScanDirectoryAndTheStoredDefaultFolder) {
    // Takes number 0 for bmp, so the first free name is 00000001.bmp. The jpg dialog at the end
    // still gets 00000000, since numbers are counted for each extension separately.
    touch(scanDir + "/00000000.bmp");
    struct Case {
        const char* stored; // nullptr: no value
        const char* label;
        const char* tag;
        int32_t folder;
    };
    // The case without a value must come first, because the setting is not removed between cases.
    // Text that is not a number falls back to the root with folder 0, while 9, a folder missing
    // from the tree, keeps its number but has an empty label.
    const Case cases[] = {
        {nullptr, "Files", "0", 0},
        {"5", "Files\\Invoices\\2024", "5", 5},
        {"abc", "Files", "0", 0},
        {"9", "", "9", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "no value");
        if (c.stored)
            RegSetSetting("ScanDefaultLogicalFolder", Variant(QString::fromLatin1(c.stored)));
        // Set back to 2 each time, so the folder check proves that this opening replaced it and
        // not an earlier one.
        gScanLink.FOLDER_ID = Variant(int32_t(2));
        open();
        EXPECT_EQ(dialog->windowTitle(), "Save Scanned Image File");
        EXPECT_EQ(dialog->size(), QSize(ui::PixelsFromTwips(6735), ui::PixelsFromTwips(3435)));
        EXPECT_EQ(dialog->FileName->text(), "00000001.bmp");
        EXPECT_EQ(dialog->txtDocumentName->text(), "00000001");
        EXPECT_EQ(dialog->DirectoryScanStorage->text(), scanDir);
        EXPECT_EQ(dialog->LastAcceptedDirectory(), scanDir);
        EXPECT_EQ(dialog->Lbl_FOLDER_NAME->text(), c.label);
        EXPECT_EQ(dialog->FolderTag(), c.tag);
        EXPECT_EQ(gScanLink.FOLDER_ID.toInt(), c.folder) << "the default replaces the selection";
        EXPECT_TRUE(dialog->isFormEnabled);
        EXPECT_EQ(commands(), "11111");
        EXPECT_TRUE(dialog->chkAutoPause->isChecked());
        EXPECT_FALSE(dialog->tvFoldChose->isVisible());
        EXPECT_EQ(F_DlgFastScan::Shown(), dialog.data());
        dialog->close();
        settle();
        EXPECT_FALSE(dialog);
        EXPECT_EQ(F_DlgFastScan::Shown(), nullptr);
    }

    // The check box only shows the option.
    pauseOption = false;
    SaveScanImageFormat("JPG");
    open("JPG");
    EXPECT_FALSE(dialog->chkAutoPause->isChecked());
    EXPECT_EQ(dialog->FileName->text(), "00000000.jpg");
}

TEST_F(FastScanDialogTest, TheChooserDropsListsTheMainFoldersAndANodeClickChoosesTheFolder) {
    open();
    dialog->cmdShowTree->click();
    TreeCtl* tree = dialog->tvFoldChose;
    ASSERT_TRUE(tree->isVisible());
    EXPECT_EQ(tree->Tag(), "Downed");
    EXPECT_EQ(tree->x(), dialog->Lbl_FOLDER_NAME->x());
    EXPECT_EQ(tree->width(), dialog->Lbl_FOLDER_NAME->width());
    EXPECT_EQ(tree->y(), dialog->Lbl_FOLDER_NAME->y() + ui::PixelsFromTwips(280));
    // 500 twips and 50 for each step from 280 to 3435 - 1680.
    EXPECT_EQ(tree->height(), ui::PixelsFromTwips(500 + 50 * 30));
    // The steps are 280, 330 and so on up to 1730, the last one not above 1755. That makes 30
    // steps and a height of 2000 twips, which must still fit inside the dialog.
    EXPECT_TRUE(tree->geometry().bottom() < dialog->height());
    // The root and the three folders. Nodes are counted from 1, so Node(1) is the root.
    EXPECT_EQ(tree->Count(), 4);
    EXPECT_EQ(tree->Node(1)->Key(), "R");
    EXPECT_EQ(tree->Node("R")->Text(), "Files");
    EXPECT_TRUE(tree->Find("N5"));
    tree->view()->expandAll();
    screenshots::save(dialog->grab().toImage(), QStringLiteral("quick-scan-folder-chooser"));

    // A folder: label, tag and target; the tree stays open.
    struct Click {
        const char* key;
        const char* label;
        const char* tag;
        int32_t folder;
    };
    // The order matters: the root is clicked after N5 to show that it is no valid choice and
    // leaves label, tag and target as N5 set them. The tag is the node's key without its leading
    // N.
    const Click clicks[] = {
        {"N5", "Files\\Invoices\\2024", "5", 5},
        {"R", "Files\\Invoices\\2024", "5", 5},
        {"N3", "Files\\Letters", "3", 3},
    };
    for (const Click& c : clicks) {
        SCOPED_TRACE(c.key);
        emit tree->NodeClick(tree->Node(QString::fromLatin1(c.key)));
        EXPECT_EQ(dialog->Lbl_FOLDER_NAME->text(), c.label);
        EXPECT_EQ(dialog->FolderTag(), c.tag);
        EXPECT_EQ(gScanLink.FOLDER_ID.toInt(), c.folder);
        EXPECT_TRUE(tree->isVisible());
    }

    // No renaming in the chooser.
    tree->SetSelectedItem(tree->Node("N3"));
    tree->StartLabelEdit();
    EXPECT_FALSE(tree->IsEditing());

    // A mouse press reaches the tree object in whole numbers.
    emit tree->MouseDown(1, 0, 150.4, 299.6);
    // The values are rounded to the nearest whole number, not cut off: 150.4 gives 150 and 299.6
    // gives 300.
    EXPECT_EQ(dialog->FoldTree().MouseDownX, 150);
    EXPECT_EQ(dialog->FoldTree().MouseDownY, 300);

    // A double click lifts it; "..." drops it again, refilled from the main tree.
    emit tree->DblClick();
    EXPECT_FALSE(tree->isVisible());
    EXPECT_EQ(tree->Tag(), "Lifted");
    EXPECT_EQ(tree->height(), ui::PixelsFromTwips(280));
    // Added after the first drop, so finding N8 below proves that the chooser is filled again each
    // time it drops. The click after that shows that the same button also lifts it.
    mainTree->Add("R", tvwChild, "N8", "Receipts");
    dialog->cmdShowTree->click();
    EXPECT_TRUE(tree->isVisible());
    EXPECT_TRUE(tree->Find("N8"));
    dialog->cmdShowTree->click();
    EXPECT_FALSE(tree->isVisible());
    EXPECT_EQ(tree->Tag(), "Lifted");
}

TEST_F(FastScanDialogTest, TheDirectoryBoxKeepsOnlyExistingDirectoriesAndBrowsesWithItsTexts) {
    open();
    struct Case {
        QString typed;
        QString kept;
    };
    // Each case starts from the directory the previous one left. A missing directory and an empty
    // text both bring back otherDir, and the last case restores scanDir, which the browse check
    // below expects as its initial folder.
    const Case cases[] = {
        {otherDir, otherDir},
        {home().path("missing"), otherDir},
        {QString(), otherDir},
        {scanDir, scanDir},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        dialog->DirectoryScanStorage->setText(c.typed);
        // setText does not emit editingFinished, so the signal is raised by hand to make the
        // dialog check the text.
        emit dialog->DirectoryScanStorage->editingFinished();
        EXPECT_EQ(dialog->DirectoryScanStorage->text(), c.kept);
        EXPECT_EQ(dialog->LastAcceptedDirectory(), c.kept);
    }

    // The answer is prepared before the click that opens the browser. It types a path instead of
    // picking a node, and OK must then update both the box and the accepted directory.
    answerFolderBrowse([&](FolderBrowseDialog& d) {
        d.editBox()->clear();
        QTest::keyClicks(d.editBox(), otherDir);
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
    });
    dialog->Btn_SetScanStoragePath->click();
    const QBrowse& browse = F_ACTIVEX::instance().Sylvanor;
    EXPECT_EQ(browse.Caption(), "the configurated scaned images location");
    EXPECT_EQ(browse.Prompt(), "Chose the folder to store the images \r\n"
                               "that will be asquired from scaner");
    EXPECT_EQ(browse.StartUpPosition(), QBrowse::CenterScreen);
    EXPECT_EQ(browse.InitialFolder(), scanDir);
    EXPECT_EQ(dialog->DirectoryScanStorage->text(), otherDir);
    EXPECT_EQ(dialog->LastAcceptedDirectory(), otherDir);
}

TEST_F(FastScanDialogTest, TheFormatChooserGivesAFreshNumberedNameInTheBoxesDirectory) {
    // Number 0 is taken for jpg in scanDir, and 0 and 1 in otherDir, so the number in the new name
    // reveals which directory was searched: 1 for scanDir, 2 for otherDir.
    touch(scanDir + "/00000000.jpg");
    touch(otherDir + "/00000000.jpg");
    touch(otherDir + "/00000001.jpg");
    open();
    dialog->DirectoryScanStorage->setText(otherDir);
    struct Case {
        const char* typed;
        // A pointer to member lets the table name a radio button before the chooser that owns it
        // exists.
        QRadioButton* f_dlgSetImgFormat::*option;
        const char* after;
        const char* stored;
    };
    const Case cases[] = {
        // The box's directory numbers a typed name, even with the format unchanged.
        {"mine.bmp", &f_dlgSetImgFormat::Option_Bmp, "00000000.bmp", "BMP"},
        {"mine.bmp", &f_dlgSetImgFormat::Option_Jpg, "00000002.jpg", "JPG"},
        // An empty box numbers in the scan target's directory.
        {"", &f_dlgSetImgFormat::Option_Jpg, "00000001.jpg", "JPG"},
        {"x", &f_dlgSetImgFormat::Option_Tif, "00000000.tif", "TIF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        dialog->FileName->setText(c.typed);
        dialog->txtDocumentName->setText("doc");
        dialog->btn_ChangeImageFormat->click();
        f_dlgSetImgFormat* chooser = dialog->FormatChooser();
        ASSERT_TRUE(chooser);
        EXPECT_TRUE(chooser->isVisible());
        EXPECT_EQ(chooser->CallForm.data(), static_cast<QObject*>(dialog.data()));
        (chooser->*c.option)->setChecked(true);
        QTest::mouseClick(chooser->cmdOK, Qt::LeftButton);
        settle();
        EXPECT_EQ(dialog->FileName->text(), c.after);
        // Only the file name is renewed; a document name that was typed in stays. The choice is
        // also written to the registry, unlike a format set through the buffer scanner.
        EXPECT_EQ(dialog->txtDocumentName->text(), "doc");
        EXPECT_EQ(RegGetScanImgFormat(), c.stored);
    }
}

TEST_F(FastScanDialogTest, ASingleImageOntoAnExistingFileAsksOnceForEachDirectoryHoldingIt) {
    const QString question = "File already exist, overwrite ?";
    struct Case {
        const char* name;
        bool inScanDir;
        bool inOther;
        bool boxShowsOther;
        std::vector<int> answers;
        int questions;
        bool scanned;
    };
    // The link's directory and the box's directory are checked one after the other. When both are
    // scanDir the same file is asked about twice, and Cancel at either question ends the run
    // before anything is acquired.
    const Case cases[] = {
        {"the box shows the link's directory", true, false, false, {vbOK, vbOK}, 2, true},
        {"only the box's directory holds it", false, true, true, {vbOK}, 1, true},
        {"only the link's directory holds it", true, false, true, {vbOK}, 1, true},
        {"Cancel at the first question", true, false, false, {vbCancel}, 1, false},
        {"Cancel at the second question", true, false, false, {vbOK, vbCancel}, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Files from the previous case would raise extra questions, so both directories start each
        // case without the target.
        QFile::remove(scanDir + "/target.bmp");
        QFile::remove(otherDir + "/target.bmp");
        if (c.inScanDir)
            touch(scanDir + "/target.bmp");
        if (c.inOther)
            touch(otherDir + "/target.bmp");
        open();
        if (c.boxShowsOther)
            dialog->DirectoryScanStorage->setText(otherDir);
        dialog->FileName->setText("target.bmp");
        twain->feed(ScriptedTwain::PageSpec{}, 1);
        twain->calls.clear();
        boxes().clear();
        filed.clear();
        // A failed filing keeps the dialog open, so its buttons can still be checked after the
        // cases that do scan.
        fileResult = false;
        for (int a : c.answers)
            boxes().answer(a);
        dialog->btn_FastScan->click();
        // An assertion, because the checks on filed[0] below make sense only if the questions went
        // as planned.
        ASSERT_EQ(boxes().boxes().size(), size_t(c.questions))
            << boxes().texts().join("|").toStdString();
        for (const auto& b : boxes().boxes()) {
            EXPECT_EQ(b.text, question);
            EXPECT_EQ(b.buttons(), vbOKCancel);
            EXPECT_EQ(b.icon(), vbExclamation);
        }
        EXPECT_EQ(filed.size(), c.scanned ? 1u : 0u);
        EXPECT_EQ(twain->calls.filter("TWAIN_AcquireToFilename").size(), c.scanned ? 1 : 0);
        if (c.scanned) {
            EXPECT_EQ(filed[0].target, scanDir + "/target.bmp") << "the link's directory decides";
        }
        EXPECT_EQ(commands(), "11111");
        EXPECT_TRUE(dialog->isFormEnabled);
        // A cancelled case leaves its page in the feeder, where the next case would find it.
        twain->pages.clear();
        delete dialog.data();
    }
}

TEST_F(FastScanDialogTest, ASingleImageFilesTheBufferFileDeletesItAndCloses) {
    // Read before the scan because acquiring moves it on. The buffer file is named with the number
    // as it stood before.
    const QString counter = bufferCounter();
    open();
    const QString name = dialog->FileName->text();
    twain->feed(ScriptedTwain::PageSpec{}, 1);
    dialog->btn_FastScan->click();
    ASSERT_EQ(filed.size(), 1u);
    EXPECT_EQ(filed[0].tempFile, AppPaths::home() + "/scanbuffer/temp" + counter + ".bmp");
    EXPECT_TRUE(filed[0].tempExisted);
    EXPECT_EQ(filed[0].target, scanDir + "/" + name);
    // No default folder is stored in this test, so opening has replaced the fixture's folder 2
    // with 0.
    EXPECT_EQ(filed[0].folder.toInt(), 0);
    EXPECT_TRUE(twain->calls.contains("TWAIN_SetHideUI 0")) << "the source shows its dialog";
    EXPECT_FALSE(QFile::exists(filed[0].tempFile));
    // Filing received the full target path, but afterwards the link holds the bare directory
    // again. Otherwise the next run would append its file name to a file path.
    EXPECT_EQ(NzString(gScanLink.path), scanDir);
    settle();
    EXPECT_FALSE(dialog);

    // Cancelled in the source's dialog: nothing filed, the counter moved on.
    const int before = bufferCounter().toInt();
    open();
    twain->acquireToFilenameResult = twain::kNoImage;
    dialog->btn_FastScan->click();
    // Still the one record from the first scan, since the list was not cleared. The cancel shows
    // no message and leaves the dialog open with its buttons enabled.
    EXPECT_EQ(filed.size(), 1u);
    EXPECT_TRUE(boxes().boxes().empty());
    EXPECT_EQ(bufferCounter().toInt(), before + 1);
    EXPECT_EQ(commands(), "11111");
}

TEST_F(FastScanDialogTest, AFailedFilingKeepsTheTargetDirectorySoTheNextRunFiles) {
    open();
    // One page for the run that fails and one for the run that succeeds.
    twain->feed(ScriptedTwain::PageSpec{}, 2);
    fileResult = false;
    dialog->btn_FastScan->click();
    ASSERT_EQ(filed.size(), 1u);
    EXPECT_TRUE(QFile::exists(filed[0].tempFile)) << "the buffer file stays";
    EXPECT_EQ(NzString(gScanLink.path), scanDir);
    EXPECT_EQ(commands(), "11111");
    settle();
    ASSERT_TRUE(dialog);

    fileResult = true;
    dialog->btn_FastScan->click();
    EXPECT_TRUE(boxes().boxes().empty()) << boxes().lastText().toStdString();
    ASSERT_EQ(filed.size(), 2u);
    // The same target is used without an overwrite question, because the recording callback writes
    // no file there.
    EXPECT_EQ(filed[1].target, filed[0].target);
    settle();
    EXPECT_FALSE(dialog);

    // The same for the feeder run: its temporary file stays after the failure.
    filed.clear();
    open();
    twain->feed(ScriptedTwain::PageSpec{}, 2);
    fileResult = false;
    EXPECT_FALSE(dialog->ScanMultipleImgFromFeaderOneOne());
    ASSERT_EQ(filed.size(), 1u);
    EXPECT_EQ(scanfiles::tiffPageCount(filed[0].tempFile), 1);
    EXPECT_EQ(NzString(gScanLink.path), scanDir);
    fileResult = true;
    EXPECT_TRUE(dialog->ScanMultipleImgFromFeaderOneOne());
    EXPECT_TRUE(boxes().boxes().empty()) << boxes().lastText().toStdString();
    ASSERT_EQ(filed.size(), 2u);
    // The proposed name 00000000.bmp becomes 00000000.tif. The failed run did not create that
    // file, so the number is still free for the second try.
    EXPECT_EQ(filed[1].target, scanDir + "/00000000.tif");
    EXPECT_FALSE(QFile::exists(filed[1].tempFile));
}

TEST_F(FastScanDialogTest, AFeederRunWritesOneTiffPageUnderAFreeTifNameWithoutAsking) {
    touch(scanDir + "/00000000.tif");
    touch(scanDir + "/00000001.tif");
    struct Case {
        const char* typed;
        const char* target;
    };
    // The last extension is replaced by tif, or tif is added if there is none. 00000001.bmp
    // becomes 00000001.tif, which exists, and as 0 and 1 are both taken the name moves on to
    // 00000002.tif.
    const Case cases[] = {
        // An existing file: the next free number, silently.
        {"00000001.bmp", "00000002.tif"},
        {"page.jpg", "page.tif"},
        {"page", "page.tif"},
        {"a.b.pdf", "a.b.tif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        open("JPG");
        dialog->FileName->setText(c.typed);
        twain->feed(ScriptedTwain::PageSpec{}, 3);
        twain->calls.clear();
        filed.clear();
        // Fetched before the run, because a successful run closes the dialog.
        QString tempFolder = dialog->TempFolder();
        int pagesInTemp = 0;
        // The pages are counted while filing is under way, since the temporary file is deleted
        // once filing has succeeded.
        duringFiling = [&] { pagesInTemp = scanfiles::tiffPageCount(filed.back().tempFile); };
        EXPECT_TRUE(dialog->ScanMultipleImgFromFeaderOneOne());
        EXPECT_TRUE(boxes().boxes().empty()) << boxes().lastText().toStdString();
        ASSERT_EQ(filed.size(), 1u);
        EXPECT_EQ(filed[0].target, scanDir + "/" + c.target);
        EXPECT_EQ(filed[0].tempFile, tempFolder + "/temp.tif");
        EXPECT_TRUE(tempFolder.startsWith(AppPaths::home() + "/"));
        EXPECT_EQ(pagesInTemp, 1) << "one page: the run never asks for another";
        EXPECT_EQ(twain->calls.count("TWAIN_Acquire"), 1);
        EXPECT_EQ(twain->pages.size(), 2u);
        EXPECT_EQ(gScanFormat, 4) << "the chosen format stays";
        EXPECT_FALSE(QFile::exists(filed[0].tempFile));
        EXPECT_EQ(NzString(gScanLink.path), scanDir);
        // The page is written after the source is disabled, and its memory is freed only after the
        // write. The run then resets multi-transfer, the hidden dialog and the feeder before
        // closing the source. Disable and close appear a second time before the source manager
        // closes, and the comparison below counts those repeats.
        const QStringList expected = {
            "TWAIN_OpenDefaultSource",
            "TWAIN_SetMultiTransfer 1",
            "TWAIN_SetHideUI 1",
            "TWAIN_SelectFeeder 1",
            "TWAIN_EnableSource",
            "TWAIN_SetMultipageFormat 0",
            "TWAIN_BeginMultipageFile " + tempFolder + "/temp.tif",
            "TWAIN_Acquire",
            "TWAIN_DisableSource",
            "TWAIN_DibWritePage",
            "TWAIN_FreeNative",
            "TWAIN_EndMultipageFile",
            "TWAIN_SetMultiTransfer 0",
            "TWAIN_SetHideUI 0",
            "TWAIN_SelectFeeder 0",
            "TWAIN_CloseSource",
            "TWAIN_DisableSource",
            "TWAIN_CloseSource",
            "TWAIN_CloseSourceManager",
        };
        EXPECT_EQ(twain->calls, expected);
        settle();
        EXPECT_FALSE(dialog);
        twain->pages.clear();
    }
}

TEST_F(FastScanDialogTest, FeederRunFailuresFileNothingAndSayWhy) {
    struct Case {
        const char* name;
        int open;
        // An empty value leaves that step of the scripted library at its normal result, so each
        // case fails at a single point.
        std::optional<int> begin, write, end;
        QString message;
    };
    // A positive code has two spaces before it and a negative one has a single space and its sign,
    // because the place of the sign is kept free for positive numbers.
    const Case cases[] = {
        {"source will not open", 0, {}, {}, {}, F_DlgFastScan::kSourceFailedMessage},
        {"begin", 1, 5, {}, {}, "Scan failed with result code  5"},
        {"write", 1, {}, twain::kWriteFailed, {}, "Scan failed with result code -2"},
        {"end", 1, {}, {}, 12, "Scan failed with result code  12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened before the failure codes are set, so they affect the run alone.
        open();
        twain->feed(ScriptedTwain::PageSpec{}, 1);
        twain->openResult = c.open;
        twain->beginResult = c.begin;
        twain->writeResult = c.write;
        twain->endResult = c.end;
        boxes().clear();
        filed.clear();
        EXPECT_FALSE(dialog->ScanMultipleImgFromFeaderOneOne());
        EXPECT_EQ(boxes().texts(), QStringList{c.message});
        if (c.open == 1) {
            EXPECT_EQ(boxes().boxes()[0].icon(), vbExclamation);
        }
        EXPECT_TRUE(filed.empty());
        // The library names a file only once it is complete: a failed run
        // leaves no temp.tif, and the dialog removes nothing.
        EXPECT_TRUE(QDir(dialog->TempFolder()).exists());
        // The box already shows the tif name although nothing was filed, even when the source did
        // not open.
        EXPECT_EQ(dialog->FileName->text(), "00000000.tif");
        EXPECT_EQ(commands(), "11111");
        twain->pages.clear();
        // The source opens again for later cases. The dialog stays open after a failure, so it is
        // deleted directly instead of through settle().
        twain->openResult = 1;
        delete dialog.data();
    }
}

TEST_F(FastScanDialogTest, TheCloseBoxIsRefusedDuringARunAndClosesOtherwise) {
    open();
    twain->feed(ScriptedTwain::PageSpec{}, 1);
    // A successful filing would close the dialog by itself and hide whether the close box had been
    // refused.
    fileResult = false;
    QString during;
    // Runs in the middle of the scan, the moment when the form must be locked. The button states
    // are copied out because they are enabled again by the time the click returns.
    duringFiling = [&] {
        during = commands();
        EXPECT_FALSE(dialog->isFormEnabled);
        pressCloseBox();
    };
    dialog->btn_FastScan->click();
    EXPECT_EQ(during, "00000");
    // The refusal is the only message; the failed filing adds none of its own.
    EXPECT_EQ(boxes().texts(), QStringList{F_DlgFastScan::kRunningCloseMessage});
    // If the refused close had still scheduled a delete, it would take effect here and the next
    // check would fail.
    settle();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());

    // Idle, the close box closes; so does CANCEL.
    pressCloseBox();
    settle();
    EXPECT_FALSE(dialog);
    open();
    dialog->Butt_CANCEL->click();
    settle();
    EXPECT_FALSE(dialog);
}

} // namespace
