// The scan-buffer window on the scripted library: opening, pages scanned
// into the buffer as thumbnails, the preview, and filing a page.
#include "ScanBufferFiles.h"
#include "ScriptedTwainTest.h"

#include "app/foundation/CommonDialog.h"
#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/RegistrySettings.h"
#include "app/foundation/ValueConversions.h"
#include "app/scan/C_Scan.h"
#include "app/scan/EZTwain.h"
#include "app/scan/ScanHandover.h"
#include "app/scan/f_Scan2.h"
#include "app/widgets/Splitter.h"
#include "controls/viewerpane/PictureBox.h"
#include "controls/viewerpane/ViewerPane.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <functional>
#include <memory>
#include <vector>

namespace {

// One call of the AddScannedImage callback, written down while the handed-over file still exists.
// The window deletes that file after a successful filing, so a test could not read its format
// later.
struct Filed_ScanBufferWindowTest {
    QString tempFile;
    QString format; // of the file handed over, as its content says
    QString target;
    Variant folder;
};

class ScanBufferWindowTest : public ScriptedTwainTest {
protected:
    // The base set-up runs first because the scan directory lies under its home(). With the
    // counter at 5 the first scanned page becomes temp5.bmp, and folder 7 is the id the filing
    // test expects back.
    void SetUp() override {
        ScriptedTwainTest::SetUp();
        scanDir = home().path(QStringLiteral("scans"));
        QDir().mkpath(scanDir);
        gScanLink = LINK{};
        gScanLink.FOLDER_ID = Variant(int32_t(7));
        gScanLink.path = Variant(scanDir);
        scanbuffer::setCounter(5);
    }
    // The dialog runner goes first because its lambda captures this fixture. The window is
    // destroyed before the base class tears down what it works on; if it has already deleted
    // itself, the QPointer is null and the delete does nothing.
    void TearDown() override {
        setFileDialogRunner({});
        delete window.data();
        F_ACTIVEX::Unload();
        ScriptedTwainTest::TearDown();
    }

    // Opens the window and lets its set-up finish.
    f_Scan2* open() {
        ScanBufferHost host;
        host.AddScannedImage = [this](const QString& tempFile, LINK& link) {
            filed.push_back({tempFile, QString::fromLatin1(QImageReader(tempFile).format()),
                             NzString(link.path), link.FOLDER_ID});
            // The main window copies the file into place.
            if (fileResult)
                QFile::copy(tempFile, NzString(link.path));
            // False plays a main window that refuses the link: nothing is copied, and the window
            // has to keep the page.
            return fileResult;
        };
        window = new f_Scan2(std::move(host));
        window->show();
        // The handler is called directly, so no test waits out the one-second timer. It stops the
        // timer and loads the buffer folder into the viewer.
        window->Timer1_Timer();
        return window;
    }
    // Scans pages (a cancelled one for each false).
    void scan(std::initializer_list<bool> pages) {
        // Each entry queues one page and presses Scan once, so queue and presses stay in step. A
        // cancelled entry yields no file but still uses up a number.
        for (bool scanned : pages) {
            ScriptedTwain::PageSpec page;
            page.cancelled = !scanned;
            twain->pages.push_back(page);
            window->ToolbarButton("Scan")->trigger();
        }
    }
    QStringList thumbs() const { return scanbuffer::thumbNames(*window->ctlThumbView); }
    void select(int index) {
        ASSERT_TRUE(scanbuffer::clickThumb(*window->ctlThumbView, index))
            << "no thumbnail " << index;
    }
    // The save dialog answers with a path of the scan directory ("" cancels).
    void answerSave(const QString& name) {
        // The name is captured by value since the runner outlives this call: it answers every
        // later dialog until it is replaced or TearDown removes it.
        setFileDialogRunner([this, name](QFileDialog& d) {
            const auto* nameBox = d.findChild<QLineEdit*>();
            // The record is made before selectFile() below, which would overwrite the proposed
            // name, and before the cancel check, so a cancelled dialog is logged as well. The
            // count of message boxes shows later whether a box came up ahead of the dialog.
            dialogs.push_back({d.windowTitle(), d.directory().path(), d.defaultSuffix(),
                               int(boxes().boxes().size()), nameBox ? nameBox->text() : QString()});
            if (name.isEmpty())
                return int(QDialog::Rejected);
            d.selectFile(scanDir + QLatin1Char('/') + name);
            return int(QDialog::Accepted);
        });
    }
    // One pixel other than opaque white is enough to make this false. A snapshot without any
    // pixels also counts as blank.
    bool previewBlank() const {
        const QImage shown = window->PicPreview->Snapshot();
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) != qRgb(255, 255, 255))
                    return false;
        return true;
    }
    // NUL characters are stripped so that a registry string stored with its terminator still
    // compares equal to plain text such as "1".
    QString storedSize() const {
        return RegReadValue(HKEY_CURRENT_USER, QString::fromLatin1(f_Scan2::kSizeKey),
                            QString::fromLatin1(f_Scan2::kSizeValue))
            .toString()
            .remove(QChar(0));
    }

    struct Dialog {
        QString title;
        QString folder;
        QString suffix;
        int boxesBefore;
        QString proposedName;
    };
    QString scanDir;
    // A QPointer, because a closed window deletes itself; it then turns null, which tests use to
    // see that the window is gone.
    QPointer<f_Scan2> window;
    std::vector<Filed_ScanBufferWindowTest> filed;
    std::vector<Dialog> dialogs;
    // What the callback answers; set it to false to have filings refused.
    bool fileResult = true;
};

// Builds the window by hand instead of through open(), because it checks the state between show()
// and the first timer tick. JPG is stored and loaded beforehand so that the switch to bitmaps is a
// visible change.
TEST_F(ScanBufferWindowTest, OpensWithItsToolbarPanesAndBitmapFormat) {
    RegSetScanImgFormat(QStringLiteral("JPG"));
    LoadScanImageFormat();
    ScanBufferHost host;
    window = new f_Scan2(std::move(host));
    window->show();
    EXPECT_EQ(window->windowTitle(), "Scan with images buffer");
    struct Button {
        const char* key;
        const char* tooltip;
        bool separator;
    };
    const Button expected[] = {{"Scan", "Scan new image", false},
                               {"SetTwain", "Chose twain source", false},
                               {"Save", "Save image", false},
                               {"Place1", "", true}};
    const QList<QAction*> actions = window->TbrMain->actions();
    ASSERT_EQ(actions.size(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].key);
        EXPECT_EQ(actions[i]->objectName(), expected[i].key);
        EXPECT_EQ(actions[i]->toolTip(), QString::fromLatin1(expected[i].tooltip));
        EXPECT_EQ(actions[i]->isSeparator(), expected[i].separator);
        EXPECT_TRUE(actions[i]->text().isEmpty());
    }
    EXPECT_EQ(window->VSplitter->SplitterColor(), 0xFFC0C0u);
    EXPECT_EQ(window->VSplitter->LeftOrTopCtl(), window->PicPreview);
    EXPECT_EQ(window->VSplitter->RightOrBottomCtl(), window->ctlThumbView);
    EXPECT_EQ(window->ctlThumbView->BackColor(), 0x80000011u);
    EXPECT_EQ(window->ctlThumbView->SpaceY(), 10);
    EXPECT_TRUE(window->Loaded());
    // The fit length counts fifteenths of a pixel. A box 300 wide gives 300 * 15 - 280 = 4220,
    // which is 281 whole pixels.
    EXPECT_EQ(window->FitLength(), window->PicPreview->ScaleWidth() * 15 - 280);
    // Opening the window changes only the format held in the process; the registry value checked
    // below must stay JPG for the next ordinary scan.
    EXPECT_EQ(gScanFormat, 2);
    EXPECT_EQ(GetScanFileExtension(), "bmp");
    EXPECT_EQ(RegGetScanImgFormat(), "JPG") << "the stored format stays";
    EXPECT_TRUE(window->Timer1->isActive());
    EXPECT_EQ(window->Timer1->interval(), 1000);
    EXPECT_TRUE(window->ctlThumbView->path().isEmpty()) << "the buffer shows a second later";

    window->Timer1_Timer();
    EXPECT_FALSE(window->Timer1->isActive());
    EXPECT_EQ(QDir(window->ctlThumbView->path()), QDir(scanbuffer::folder()));
    EXPECT_EQ(window->ctlThumbView->Pattern(), "*.jpg;*.gif;*.bmp");
    EXPECT_EQ(window->ctlThumbView->Size(), 1);
    EXPECT_EQ(storedSize(), "1") << "the size is written back";

    // The process keeps BMP after the window has gone.
    delete window.data();
    EXPECT_EQ(gScanFormat, 2);
}

TEST_F(ScanBufferWindowTest, ScannedPagesBecomeThumbnailsAndACancelLeavesAGap) {
    open();
    scan({true, true, true});
    EXPECT_EQ(thumbs(), (QStringList{"temp5.bmp", "temp6.bmp", "temp7.bmp"}));
    // The counter moves on even when no page arrives: the cancelled scan takes 8, the next page
    // becomes temp9.bmp, and the counter is left at 10, the next number to use.
    scan({false, true});
    EXPECT_EQ(thumbs(), (QStringList{"temp5.bmp", "temp6.bmp", "temp7.bmp", "temp9.bmp"}));
    EXPECT_EQ(scanbuffer::counter(), "10");
    EXPECT_TRUE(boxes().texts().isEmpty());
    for (const char* name : {"temp5.bmp", "temp9.bmp"})
        EXPECT_EQ(QImageReader(scanbuffer::file(name)).format(), "bmp");

    window->ToolbarButton("SetTwain")->trigger();
    EXPECT_TRUE(twain->calls.contains("TWAIN_SelectImageSource"));
}

// The status line counts the pages as they arrive; the save dialog starts
// with the folder's next free number, not a name another window left in the
// shared dialog.
TEST_F(ScanBufferWindowTest, TheStatusCountsNewPagesAndSaveProposesTheNextNumberedName) {
    open();
    EXPECT_EQ(window->ctlThumbView->StatusText(), "No files found.");
    scan({true});
    EXPECT_EQ(window->ctlThumbView->StatusText(), "1 images loaded.");
    // Two more scans but only one more page, so the status goes from 1 to 2 and not to 3.
    scan({false, true});
    EXPECT_EQ(window->ctlThumbView->StatusText(), "2 images loaded.");

    // Plants a foreign name in the dialog object that windows share; it must not turn up as the
    // proposal.
    F_ACTIVEX::instance().CmnDLG.FileName = home().path(QStringLiteral("letters/unrelated.doc"));
    // An empty file is enough to occupy number 0, so the first free name is 00000001.bmp.
    QFile taken(scanDir + "/00000000.bmp");
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    select(0);
    answerSave(QStringLiteral("page.bmp"));
    window->ToolbarButton("Save")->trigger();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].proposedName, "00000001.bmp");
    EXPECT_EQ(filed.size(), 1u);
}

TEST_F(ScanBufferWindowTest, TheSelectedPageIsPreviewedInItsProportions) {
    open();
    ScriptedTwain::PageSpec wide;
    wide.width = 400;
    wide.height = 100;
    wide.content = ScriptedTwain::PageSpec::Content::Black;
    // Replaces the whole queue: temp5.bmp is a default page and temp6.bmp the black one, 400 by
    // 100. Black stands out from the white box, so single pixels can show where the picture ends.
    twain->pages = {ScriptedTwain::PageSpec{}, wide};
    window->ToolbarButton("Scan")->trigger();
    window->ToolbarButton("Scan")->trigger();
    // Scanning alone selects nothing, so no page is previewed yet.
    EXPECT_TRUE(previewBlank());

    select(1);
    EXPECT_EQ(window->SelectedPath(), scanbuffer::file("temp6.bmp"));
    const QImage shown = window->PicPreview->Snapshot();
    // Back to whole pixels, the unit of the snapshot.
    const int fit = window->FitLength() / 15;
    // Above 8, a quarter of the length is at least 2 pixels, so the sample points below fall
    // inside the picture.
    ASSERT_GT(fit, 8);
    // Black from (1, 1) over the fit length, a quarter of it high.
    EXPECT_EQ(shown.pixel(2, 2), qRgb(0, 0, 0));
    EXPECT_EQ(shown.pixel(fit - 1, fit / 4 - 1), qRgb(0, 0, 0));
    // With a fit of 200 the picture is 200 by 50 and covers rows 1 to 50. The sample at (199, 49)
    // is black and this one at (100, 53) is already background; a picture stretched to the box
    // would be black here too.
    EXPECT_EQ(shown.pixel(fit / 2, fit / 4 + 3), qRgb(255, 255, 255));

    // After the bar was dragged the fit length is the inner width less 180.
    emit window->VSplitter->SplitComplete();
    EXPECT_EQ(window->FitLength(), window->PicPreview->ScaleWidth() * 15 - 180);
    // The page stays selected while the bar moves, so it must still be shown afterwards.
    EXPECT_FALSE(previewBlank());

    // A click beside every thumbnail ends the selection and clears the box.
    QTest::mouseClick(window->ctlThumbView->Container(), Qt::LeftButton, {},
                      QPoint(window->ctlThumbView->Container()->width() - 30,
                             window->ctlThumbView->Container()->height() - 5));
    EXPECT_TRUE(previewBlank());

    // A page the reader cannot take leaves the preview empty.
    select(0);
    EXPECT_FALSE(previewBlank());
    // Opening for writing truncates the file. The thumbnail is already in the viewer and can still
    // be clicked, but the preview finds no image behind it.
    QFile page(scanbuffer::file("temp6.bmp"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("not a picture");
    page.close();
    select(1);
    EXPECT_TRUE(previewBlank());
    EXPECT_TRUE(boxes().texts().isEmpty());
}

TEST_F(ScanBufferWindowTest, FilingTheSelectedPageUnderEachExtension) {
    // Of these names only the one ending in lower-case .jpg is converted. The others, page.JPG and
    // page.tif included, receive the bitmap bytes unchanged under the name that was asked for.
    struct Case {
        const char* name;
        const char* format; // of the file handed to the main window
        bool converted;
    };
    const Case cases[] = {
        {"page.bmp", "bmp", false},
        {"page.jpg", "jpeg", true},
        {"page.JPG", "bmp", false},
        {"page.tif", "bmp", false},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        filed.clear();
        dialogs.clear();
        scan({true});
        const int before = int(thumbs().size());
        // The page just scanned is the last thumbnail. Each round files its page, so the viewer is
        // empty again before the next one.
        select(before - 1);
        // Path and bytes are taken now, because filing ends the selection and removes the buffer
        // file.
        const QString buffer = window->SelectedPath();
        QFile in(buffer);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        in.close();
        // Read after the scan, so the comparison at the end shows that filing itself uses up no
        // number.
        const QString counter = scanbuffer::counter();
        answerSave(QString::fromLatin1(c.name));
        window->ToolbarButton("Save")->trigger();

        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].title, "Provide path and file name to save scanned image");
        EXPECT_EQ(QDir(dialogs[0].folder), QDir(scanDir));
        EXPECT_EQ(dialogs[0].suffix, "bmp");
        ASSERT_EQ(filed.size(), 1u);
        const QString target = scanDir + "/" + c.name;
        EXPECT_EQ(filed[0].target, target);
        EXPECT_EQ(filed[0].folder.toInt(), 7);
        EXPECT_EQ(filed[0].format, c.format);
        // A converted page goes through a JPEG in the window's temp folder; an unconverted one is
        // handed over straight from the buffer.
        EXPECT_EQ(filed[0].tempFile, c.converted ? window->TempFolder() + "/tempjpg.jpg" : buffer);
        if (!c.converted) {
            QFile out(target);
            ASSERT_TRUE(out.open(QIODevice::ReadOnly));
            EXPECT_EQ(out.readAll(), bytes) << "the buffer file is filed unchanged";
        } else {
            // The bytes differ after conversion, so the picture's size is compared instead: the
            // default page is 120 by 160.
            EXPECT_EQ(QImage(target).size(), QSize(120, 160));
        }
        EXPECT_FALSE(QFile::exists(buffer));
        EXPECT_FALSE(QFile::exists(window->TempFolder() + "/tempjpg.jpg"));
        EXPECT_EQ(thumbs().size(), before - 1);
        EXPECT_FALSE(window->ctlThumbView->Selected());
        EXPECT_EQ(scanbuffer::counter(), counter);
        EXPECT_TRUE(boxes().texts().isEmpty());
    }
}

// No page is ever selected here. The first case therefore shows that cancelling ends the save
// silently, and the second that the missing selection is reported only after a path was given.
TEST_F(ScanBufferWindowTest, SaveAsksForTheTargetFirstAndNeedsASelectedPage) {
    open();
    scan({true});
    struct Case {
        const char* name;
        const char* answer; // "" cancels
        QStringList texts;
    };
    const Case cases[] = {
        {"cancelled dialog", "", {}},
        {"nothing selected", "page.bmp", {"Please chose image to save"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes().clear();
        dialogs.clear();
        answerSave(QString::fromLatin1(c.answer));
        window->SaveSelectedImage();
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].boxesBefore, 0) << "the dialog comes first";
        EXPECT_EQ(boxes().texts(), c.texts);
        // The box list is empty in the cancelled case, so its first entry may be read only when a
        // text is expected.
        if (!c.texts.isEmpty()) {
            EXPECT_EQ(boxes().boxes()[0].icon(), vbExclamation);
        }
    }
    EXPECT_TRUE(filed.empty());
    EXPECT_EQ(thumbs(), QStringList{"temp5.bmp"});
}

TEST_F(ScanBufferWindowTest, WhatCannotBeFiledStaysInTheBuffer) {
    open();
    scan({true, true});
    // The main window refuses the link.
    select(0);
    fileResult = false;
    answerSave("refused.jpg");
    window->SaveSelectedImage();
    ASSERT_EQ(filed.size(), 1u);
    EXPECT_TRUE(QFile::exists(scanbuffer::file("temp5.bmp")));
    // The conversion ran before the refusal, and its JPEG is left behind. The second half of the
    // test relies on this: a failed conversion must not file that older picture under the new
    // name.
    EXPECT_TRUE(QFile::exists(window->TempFolder() + "/tempjpg.jpg"));
    EXPECT_EQ(thumbs().size(), 2);

    // A page that cannot be converted (its file went away meanwhile): the
    // conversion says why and nothing is filed, not even an older JPEG.
    fileResult = true;
    filed.clear();
    // The page is selected while its file exists and the file is removed afterwards, so the
    // failure comes from the conversion and not from a missing selection.
    select(1);
    ASSERT_TRUE(QFile::remove(scanbuffer::file("temp6.bmp")));
    answerSave("lost.jpg");
    window->SaveSelectedImage();
    EXPECT_EQ(boxes().texts().size(), 1);
    EXPECT_TRUE(filed.empty());
    EXPECT_FALSE(QFile::exists(scanDir + "/lost.jpg"));
    // A failed save leaves the thumbnail in place, even though the file behind it is gone.
    EXPECT_EQ(thumbs().size(), 2);
}

TEST_F(ScanBufferWindowTest, OpenedAgainTheUnfiledPagesShowWithTheStoredSize) {
    open();
    scan({true, true, true});
    select(1);
    answerSave("filed.bmp");
    window->SaveSelectedImage();
    window->close();
    // The closed window is deleted through a posted event. No event loop runs between test
    // statements, so the event has to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(window);

    RegWriteValue(HKEY_CURRENT_USER, QString::fromLatin1(f_Scan2::kSizeKey), REG_SZ,
                  QString::fromLatin1(f_Scan2::kSizeValue), Variant(QStringLiteral("3")));
    open();
    // temp6.bmp was filed before the close. The new window reads the folder afresh and finds the
    // two pages that were left.
    EXPECT_EQ(thumbs(), (QStringList{"temp5.bmp", "temp7.bmp"}));
    EXPECT_EQ(window->ctlThumbView->Size(), 3);
    EXPECT_EQ(storedSize(), "3");

    // A stored size the viewer cannot take gives the default.
    delete window.data();
    RegWriteValue(HKEY_CURRENT_USER, QString::fromLatin1(f_Scan2::kSizeKey), REG_SZ,
                  QString::fromLatin1(f_Scan2::kSizeValue), Variant(QStringLiteral("big")));
    open();
    EXPECT_EQ(window->ctlThumbView->Size(), 1);
    // The default also replaces the unusable value in the registry.
    EXPECT_EQ(storedSize(), "1");
    EXPECT_TRUE(boxes().texts().isEmpty());
}

// While a page is being read (events run meanwhile) another scan and
// another scanner are not offered. A close stops the scan: the window
// leaves the screen at once and closes once the scan call is over.
TEST_F(ScanBufferWindowTest, DuringAScanTheScannerRestsAndACloseStopsTheScan) {
    // Calls a hook just before the page is acquired. For the window the scan call is then still in
    // progress, which is how a test gets to act in the middle of it.
    class ClosingTwain : public ScriptedTwain {
    public:
        std::function<void()> whileReading;
        int AcquireToFilename(QWidget* owner, const QString& path) override {
            if (whileReading)
                whileReading();
            return ScriptedTwain::AcquireToFilename(owner, path);
        }
    };
    auto library = std::make_unique<ClosingTwain>();
    ClosingTwain* closing = library.get();
    // The library that was in place is kept so it can go back at the end. `closing` stays usable
    // only while the new one is installed.
    auto previous = twain::setLibrary(std::move(library));
    open();
    QString offered;
    bool shownAfterClose = true;
    bool aliveAfterClose = false;
    QStringList asked;
    closing->whileReading = [&] {
        // One digit for each button in this order, so "001" means that Scan and SetTwain are
        // disabled while Save stays enabled.
        for (const char* key : {"Scan", "SetTwain", "Save"})
            offered += window->ToolbarButton(key)->isEnabled() ? '1' : '0';
        // Called directly, past the disabled button, to show that the method itself refuses during
        // a scan.
        window->SelectSource();
        window->close();
        // Delivers any deletion the close may already have posted. If the window did not hold it
        // back, it would be destroyed here, inside its own scan call, and aliveAfterClose would be
        // false.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        aliveAfterClose = window;
        shownAfterClose = window && window->isVisible();
        // A copy taken during the read, so the stop request has to be in it already and cannot
        // come from clean-up after the scan.
        asked = closing->calls;
    };
    closing->feed(ScriptedTwain::PageSpec{}, 1);
    window->ToolbarButton("Scan")->trigger();
    EXPECT_EQ(offered, "001");
    EXPECT_TRUE(aliveAfterClose);
    EXPECT_FALSE(shownAfterClose);
    EXPECT_FALSE(asked.contains("TWAIN_SelectImageSource"));
    EXPECT_TRUE(asked.contains("TWAIN_DisableSource")) << "the page being read is stopped";
    // The scan call has returned, so the postponed close may now delete the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window) << "the window closed after the scan";
    twain::setLibrary(std::move(previous));
}

} // namespace
