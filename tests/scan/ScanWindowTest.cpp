// The scan window on the scripted library: opening, format changes, single
// pages, multipage runs paced between pages, saving and closing.
#include "ScanFiles.h"
#include "ScriptedTwainTest.h"

#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/RegistrySettings.h"
#include "app/foundation/ValueConversions.h"
#include "app/scan/EZTwain.h"
#include "app/scan/F_SCAN.h"
#include "app/scan/PreviewScrollBars.h"
#include "app/scan/ScanHandover.h"
#include "app/scan/ScannerClaim.h"
#include "app/scan/f_dlgSetImgFormat.h"
#include "platform/twain/TwainCodes.h"
#include "tests/support/FolderBrowseAnswer.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <memory>
#include <vector>

namespace {

// No real time passes in a wait; the user acts from `onCycle`.
class UserClock : public PacerClock {
public:
    // A run waits inside the call that started it, so press("scan") returns only when the run is
    // over. What the user does meanwhile has to happen in this hook, called each time the wait
    // processes events.
    std::function<void()> onCycle;
    int sleeps = 0;
    void ProcessEvents() override {
        if (onCycle)
            onCycle();
    }
    bool Sleep(int) override {
        // Counting replaces the waiting: a test reads the length of a pause from the number of
        // sleeps.
        ++sleeps;
        return true;
    }
};

// One call of the host's AddScannedImage. The path and folder are taken out of the link at the
// time of the call, as the link itself arrives by reference.
struct Filed_ScanWindowTest {
    QString tempFile;
    QString target;
    Variant folder;
};

// Opens one scan window on prepared globals and plays its user and its host. The window is held in
// a QPointer, which turns null when the window is deleted, and that is how the tests see that it
// closed.
class ScanWindowTest : public ScriptedTwainTest {
protected:
    void SetUp() override {
        ScriptedTwainTest::SetUp();
        LOAD_DEFALT();
        scanDir = home().path(QStringLiteral("scans"));
        QDir().mkpath(scanDir);
        // The window takes its folder, target directory and proposed name from these globals, so
        // they must be set before open() is called.
        gScanLink = LINK{};
        gScanLink.FOLDER_ID = Variant(int32_t(7));
        gScanLink.path = Variant(scanDir);
        gScanFileName = QStringLiteral("00000003.tif");
        // 1 stands for no unsaved scan. A page that arrives makes it 2, and then the next Scan
        // asks before replacing it and Save files the page instead of just closing.
        gScanState = 1;
        clock = std::make_shared<UserClock>();
    }
    void TearDown() override {
        // A test that closed the window leaves the pointer null, and deleting null does nothing.
        delete window.data();
        F_ACTIVEX::Unload();
        ScriptedTwainTest::TearDown();
    }

    // Stores the format before the window is built, because the window gives the proposed name
    // that format's extension. The host's callback records each filing and returns fileResult as
    // it is at that moment, so a test may change it after opening.
    F_SCAN* open(const QString& format, bool pauseAfterEachPage = true) {
        SaveScanImageFormat(format);
        ScanWindowHost host;
        host.AddScannedImage = [this](const QString& tempFile, LINK& link) {
            filed.push_back({tempFile, NzString(link.path), link.FOLDER_ID});
            return fileResult;
        };
        host.stopMultiScanAfterEachPage = pauseAfterEachPage;
        host.clock = clock;
        window = new F_SCAN(std::move(host));
        window->show();
        // Counts the waits between pages; hooks compare it to know which page the run has reached.
        QObject::connect(window->objPageFeader, &clsPageFeader::StartWait, [this] { ++waits; });
        return window;
    }

    QAction* button(const char* key) const {
        return window->ToolbarButton(QString::fromLatin1(key));
    }
    // Presses a toolbar button as the user does: only an enabled one acts.
    void press(const char* key) {
        QAction* action = button(key);
        ASSERT_TRUE(action);
        ASSERT_TRUE(action->isEnabled()) << key << " is disabled";
        action->trigger();
    }
    QString box() const { return window->ScanFileName->text(); }
    // Of use only after a page has come: until then TempFileName() is empty.
    QString tempPath() const { return window->TempFolder() + "/" + window->TempFileName(); }
    // "1" or "0" for next, pause, stop and save.
    QString runButtons() const {
        QString s;
        for (const char* key : {"next", "pause", "stop", "save"})
            s += button(key)->isEnabled() ? '1' : '0';
        return s;
    }

    QString scanDir;
    std::shared_ptr<UserClock> clock;
    QPointer<F_SCAN> window;
    std::vector<Filed_ScanWindowTest> filed;
    bool fileResult = true;
    int waits = 0;
};

TEST_F(ScanWindowTest, OpensWithTheStoredFormatsExtensionAndTheToolbarAtRest) {
    // The name comes in as .bmp while the stored format is PDF, so the .pdf in the box proves that
    // the extension follows the format.
    gScanFileName = QStringLiteral("00000007.bmp");
    open(QStringLiteral("PDF"));
    EXPECT_EQ(box(), "00000007.pdf");
    EXPECT_EQ(gScanFormat, 99);
    EXPECT_EQ(window->windowTitle(), "Acquire Image Fron Scanner:");
    // The target directory gains a closing slash; the path in the link stays without one.
    EXPECT_EQ(window->TargetDirectory(), scanDir + "/");
    EXPECT_EQ(window->cmdSetFileDirectory->toolTip(), scanDir + "/");
    EXPECT_EQ(NzString(window->O_LINK().path), scanDir);
    EXPECT_EQ(window->O_LINK().FOLDER_ID.toInt(), 7);
    EXPECT_EQ(window->objPageFeader->PauseTime, 10000);
    EXPECT_EQ(window->objPageFeader->STATUS, 0);

    struct Button {
        const char* key;
        const char* tooltip;
        bool enabled;
    };
    // The table is compared by position, so it also fixes the order of the buttons. Next, pause,
    // stop and save start disabled as there is no run and no page yet.
    const Button expected[] = {
        {"twain", "Chose Twain Driver", true},
        {"setformat", "select graphic format", true},
        {"scan", "Scan new single page image", true},
        {"next", "next", false},
        {"pause", "pause", false},
        {"stop", "stop", false},
        {"save", "Save loaded image", false},
        {"close", "Exit", true},
    };
    const QList<QAction*> actions = window->ScanTbr->actions();
    ASSERT_EQ(actions.size(), 8);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(expected[i].key);
        EXPECT_EQ(actions[i]->objectName(), expected[i].key);
        EXPECT_EQ(actions[i]->toolTip(), expected[i].tooltip);
        EXPECT_EQ(actions[i]->isEnabled(), expected[i].enabled);
        EXPECT_TRUE(actions[i]->text().isEmpty());
        QWidget* face = window->ScanTbr->widgetForAction(actions[i]);
        ASSERT_TRUE(face);
        EXPECT_TRUE(face->isVisible()) << "every button fits the toolbar";
    }
}

// The gradient's lines start a pixel in from the strip's top and left
// edges; those edges show the strip's colour, not whatever memory held.
TEST_F(ScanWindowTest, TheToolStripsEdgesAreFilledBesideItsGradient) {
    open(QStringLiteral("TIF"));
    const QImage strip = window->Frame_Tool1->grab().toImage();
    // The loops and the sampled pixels below need a strip of some size; an empty picture would let
    // the loops pass without a check.
    ASSERT_GT(strip.width(), 10);
    ASSERT_GT(strip.height(), 10);
    const QRgb fill = window->Frame_Tool1->palette().color(QPalette::Button).rgb();
    for (int x = 0; x < strip.width(); ++x)
        ASSERT_EQ(strip.pixel(x, 0), fill) << "top row, x " << x;
    for (int y = 0; y < strip.height(); ++y)
        ASSERT_EQ(strip.pixel(0, y), fill) << "left column, y " << y;
    // Row 1 is the gradient's first line, since row 0 belongs to the edge; the middle column keeps
    // clear of the left edge.
    EXPECT_EQ(strip.pixel(strip.width() / 2, 1), qRgb(196, 196, 246)) << "the first band";
}

TEST_F(ScanWindowTest, WithoutTheLibraryOnlyTheFormatButtonRests) {
    // Must come before open(), so that the window is built without a library. Only the format
    // button is then disabled; Scan and the driver choice stay enabled.
    twain->available = false;
    open(QStringLiteral("TIF"));
    EXPECT_FALSE(button("setformat")->isEnabled());
    EXPECT_TRUE(button("scan")->isEnabled());
    EXPECT_TRUE(button("twain")->isEnabled());
}

TEST_F(ScanWindowTest, TheChooserRenamesTheProposedFileAndLeavesAnEmptyBoxEmpty) {
    open(QStringLiteral("TIF"));
    ASSERT_EQ(box(), "00000003.tif");
    struct Case {
        const char* before;
        // A pointer to member lets the table name a radio button although each chooser is created
        // later, inside the loop.
        QRadioButton* f_dlgSetImgFormat::*option;
        const char* after;
        int code;
        const char* stored;
    };
    // Only the last extension is replaced, so "a.b.pdf" becomes "a.b.tif", and a name without one
    // gets one, "scan" becoming "scan.bmp". An empty box stays empty, yet the chosen format is
    // still stored.
    const Case cases[] = {
        {"00000003.tif", &f_dlgSetImgFormat::Option_Jpg, "00000003.jpg", 4, "JPG"},
        {"", &f_dlgSetImgFormat::Option_Pdf, "", 99, "PDF"},
        {"scan", &f_dlgSetImgFormat::Option_Bmp, "scan.bmp", 2, "BMP"},
        {"a.b.pdf", &f_dlgSetImgFormat::Option_Tif, "a.b.tif", 0, "TIF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        window->ScanFileName->setText(c.before);
        window->ScanTbr_ButtonClick("setformat");
        f_dlgSetImgFormat* chooser = window->FormatChooser();
        ASSERT_TRUE(chooser);
        EXPECT_TRUE(chooser->isVisible());
        EXPECT_EQ(chooser->CallForm.data(), static_cast<QObject*>(window.data()));
        (chooser->*c.option)->setChecked(true);
        QTest::mouseClick(chooser->cmdOK, Qt::LeftButton);
        // Deletions posted with deleteLater wait for an event loop, which the test doesn't run
        // here. Sending them by hand clears the old chooser away before the next case asks for
        // one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(box(), c.after);
        EXPECT_EQ(gScanFormat, c.code);
        EXPECT_EQ(RegGetScanImgFormat(), c.stored);
    }
}

// Earlier scans left names of several formats: the name the window proposes
// is free in the format chosen, and Scan takes it without asking; a name the
// user typed is left as typed.
TEST_F(ScanWindowTest, TheProposedNameIsFreeInEachChosenFormat) {
    // The free number differs by format: TIF has only 00000000 taken, so 00000001 is free, while
    // PDF, JPG and BMP have 0 and 1 taken and must get 00000002.
    for (const char* name : {"00000000.tif", "00000000.pdf", "00000001.pdf", "00000000.jpg",
                             "00000001.jpg", "00000000.bmp", "00000001.bmp", "letter.pdf"})
        QFile(scanDir + "/" + name).open(QIODevice::WriteOnly);
    struct Case {
        const char* opened;
        const char* typed;
        QRadioButton* f_dlgSetImgFormat::*option;
        const char* proposed;
        bool asks;
    };
    const Case cases[] = {
        {"TIF", nullptr, &f_dlgSetImgFormat::Option_Tif, "00000001.tif", false},
        {"TIF", nullptr, &f_dlgSetImgFormat::Option_Pdf, "00000002.pdf", false},
        {"TIF", nullptr, &f_dlgSetImgFormat::Option_Jpg, "00000002.jpg", false},
        {"TIF", nullptr, &f_dlgSetImgFormat::Option_Bmp, "00000002.bmp", false},
        {"TIF", "letter.tif", &f_dlgSetImgFormat::Option_Pdf, "letter.pdf", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.opened) + " " + (c.typed ? c.typed : "") + " " + c.proposed);
        // The case before changed the name and, if it scanned, left the state at 2, which would
        // bring up the unsaved question here.
        gScanFileName = QStringLiteral("00000001.tif");
        gScanState = 1;
        delete window.data();
        // Without the pause after each page, the TIF and PDF runs end by themselves and need no
        // user in the clock's hook.
        open(QString::fromLatin1(c.opened), false);
        if (c.typed)
            window->ScanFileName->setText(QString::fromLatin1(c.typed));
        window->ScanTbr_ButtonClick("setformat");
        (window->FormatChooser()->*c.option)->setChecked(true);
        QTest::mouseClick(window->FormatChooser()->cmdOK, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(box().toStdString(), c.proposed);

        boxes().clear();
        twain->feed(ScriptedTwain::PageSpec{}, 1);
        // Cancel declines the automatic name, so the typed name must still be in the box after the
        // scan attempt.
        if (c.asks)
            boxes().answer(vbCancel);
        press("scan");
        EXPECT_EQ(boxes().texts().contains("file with above name already exist, get autoname ?"),
                  c.asks)
            << boxes().texts().join('|').toStdString();
        EXPECT_EQ(box().toStdString(), c.proposed);
    }
}

TEST_F(ScanWindowTest, TheChooserSelectsTheCurrentFormatAndOnlyOkStoresIt) {
    // Each code selects its own option; 7, which is no known format, falls back to BMP.
    const struct {
        int code;
        QRadioButton* f_dlgSetImgFormat::*option;
    } loads[] = {{0, &f_dlgSetImgFormat::Option_Tif},
                 {2, &f_dlgSetImgFormat::Option_Bmp},
                 {4, &f_dlgSetImgFormat::Option_Jpg},
                 {99, &f_dlgSetImgFormat::Option_Pdf},
                 {7, &f_dlgSetImgFormat::Option_Bmp}};
    for (const auto& c : loads) {
        SCOPED_TRACE(c.code);
        gScanFormat = c.code;
        f_dlgSetImgFormat chooser;
        EXPECT_TRUE((chooser.*c.option)->isChecked());
        EXPECT_EQ(chooser.windowTitle(), "chose image format");
    }

    open(QStringLiteral("TIF"));
    // OK with the choice unchanged still stores it and renames.
    RegSetScanImgFormat(QStringLiteral("old"));
    window->ScanFileName->setText("00000003.xyz");
    window->SetImgGraphicFormat();
    ASSERT_TRUE(window->FormatChooser()->Option_Tif->isChecked());
    QTest::mouseClick(window->FormatChooser()->cmdOK, Qt::LeftButton);
    EXPECT_EQ(RegGetScanImgFormat(), "TIF");
    EXPECT_EQ(box(), "00000003.tif");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Esc is Cancel: nothing changes.
    RegSetScanImgFormat(QStringLiteral("old"));
    window->SetImgGraphicFormat();
    QPointer<f_dlgSetImgFormat> chooser = window->FormatChooser();
    // Picking another format first gives Esc something to discard: had the choice been taken, the
    // code would be 99 and the name would end in .pdf.
    chooser->Option_Pdf->setChecked(true);
    QTest::keyClick(chooser, Qt::Key_Escape);
    // Closed may mean hidden or already deleted; the QPointer covers both.
    EXPECT_TRUE(!chooser || !chooser->isVisible());
    EXPECT_EQ(RegGetScanImgFormat(), "old");
    EXPECT_EQ(gScanFormat, 0);
    EXPECT_EQ(box(), "00000003.tif");
}

TEST_F(ScanWindowTest, TheUnsavedQuestionIsAskedTwiceForAMultipageScanAndCancelLeavesEverything) {
    struct Case {
        const char* format;
        std::vector<int> answers;
        int questions;
        bool scanned;
    };
    // TIF and PDF need two OKs before anything is scanned, and Cancel at either question ends the
    // attempt. BMP is a single page format and asks once.
    const Case cases[] = {
        {"TIF", {vbCancel}, 1, false},
        {"PDF", {vbOK, vbCancel}, 2, false},
        {"TIF", {vbOK, vbOK}, 2, true},
        {"BMP", {vbOK}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " answers " + std::to_string(c.answers.size()));
        open(QString::fromLatin1(c.format), false);
        twain->calls.clear();
        twain->feed(ScriptedTwain::PageSpec{}, 1);
        // Stands in for a page scanned earlier, without running a scan for it.
        gScanState = 2;
        const QString before = box();
        boxes().clear();
        for (int a : c.answers)
            boxes().answer(a);
        press("scan");
        ASSERT_EQ(boxes().boxes().size(), size_t(c.questions));
        for (const auto& b : boxes().boxes()) {
            EXPECT_EQ(b.text, F_SCAN::kUnsavedQuestion);
            EXPECT_EQ(b.buttons(), vbOKCancel);
            EXPECT_EQ(b.icon(), vbExclamation);
        }
        // The calls were cleared after opening, so any entry means that Scan went on to the
        // library.
        EXPECT_EQ(!twain->calls.isEmpty(), c.scanned);
        if (!c.scanned) {
            EXPECT_EQ(box(), before);
            EXPECT_FALSE(button("save")->isEnabled());
        }
        // A cancelled scan leaves its page in the feeder, where the next case would pick it up.
        twain->pages.clear();
        delete window.data();
    }
}

// Nothing scanned is nothing to lose: only a page that came makes the next
// scan ask before it replaces it.
TEST_F(ScanWindowTest, ASinglePageCancelledInTheSourceDialogSaysNothingAndTheNextScanDoesNotAsk) {
    open(QStringLiteral("BMP"));
    // The source's dialog is closed without a page. That is no error, so no box may appear and the
    // state must stay 1.
    twain->acquireToFilenameResult = twain::kNoImage;
    press("scan");
    EXPECT_TRUE(boxes().boxes().empty());
    EXPECT_EQ(runButtons(), "0000");
    EXPECT_TRUE(window->TempFileName().isEmpty());
    EXPECT_EQ(gScanState, 1);
    press("scan");
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().lastText().toStdString();

    // A page that arrives is shown and can be filed; the next scan asks.
    twain->acquireToFilenameResult.reset();
    twain->feed(ScriptedTwain::PageSpec{}, 1);
    press("scan");
    // With a page the temporary file gets its name, the preview its picture, and Save becomes the
    // only enabled run button.
    EXPECT_EQ(window->TempFileName(), "temp.bmp");
    EXPECT_TRUE(QFile::exists(tempPath()));
    EXPECT_FALSE(window->Img_VIEW->pixmap().isNull());
    EXPECT_EQ(runButtons(), "0001");
    EXPECT_TRUE(twain->calls.contains("TWAIN_SetHideUI 0"));
    EXPECT_EQ(gScanState, 2);
    boxes().answer(vbCancel);
    press("scan");
    EXPECT_EQ(boxes().texts(), QStringList{F_SCAN::kUnsavedQuestion});
}

// Another window's scan holds the scanner: Scan here is refused in a box,
// twice, without asking the library or about an image it never had. Once
// that scan has ended, Scan takes the page.
TEST_F(ScanWindowTest, ScanWhileAnotherWindowScansIsRefusedInABox) {
    // BMP takes the single page path and PDF the multipage one; both have to respect the claim.
    for (const char* format : {"BMP", "PDF"}) {
        SCOPED_TRACE(format);
        gScanState = 1;
        open(QString::fromLatin1(format));
        twain->calls.clear();
        {
            QObject otherWindow;
            // The claim is given up at the end of this block, so the window opened after the loop
            // finds the scanner free.
            const ScannerClaim other(&otherWindow);
            ASSERT_TRUE(other.Held());
            // The second attempt shows that a refusal leaves nothing behind: the same single box
            // comes again, with no unsaved question before it.
            for (int attempt = 0; attempt < 2; ++attempt) {
                boxes().clear();
                press("scan");
                EXPECT_EQ(boxes().texts(), QStringList{ScannerClaim::kBusyText});
            }
        }
        // The filter catches both TWAIN_Acquire and TWAIN_AcquireToFilename.
        EXPECT_TRUE(twain->calls.filter(QStringLiteral("Acquire")).isEmpty())
            << twain->calls.join(' ').toStdString();
        EXPECT_EQ(gScanState, 1);
        EXPECT_EQ(runButtons(), "0000");
        delete window.data();
    }
    open(QStringLiteral("BMP"));
    twain->feed(ScriptedTwain::PageSpec{}, 1);
    boxes().clear();
    press("scan");
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().lastText().toStdString();
    EXPECT_EQ(window->TempFileName(), "temp.bmp");
    EXPECT_EQ(gScanState, 2);
}

TEST_F(ScanWindowTest, AnExistingTargetTakesTheNextFreeNumberOfTheFoldersScanDirectory) {
    // The proposed 00000003 is taken, so Scan asks. With 0 taken as well, the lowest free number
    // is 1, not 4.
    for (const char* name : {"00000000.tif", "00000003.tif"})
        QFile(scanDir + "/" + name).open(QIODevice::WriteOnly);
    open(QStringLiteral("TIF"), false);
    twain->feed(ScriptedTwain::PageSpec{}, 1);
    boxes().answer(vbOK);
    press("scan");
    ASSERT_GE(boxes().texts().size(), 1);
    EXPECT_EQ(boxes().texts().first(), "file with above name already exist, get autoname ?");
    EXPECT_EQ(box(), "00000001.tif");
    EXPECT_EQ(scanfiles::tiffPageCount(tempPath()), 1);
    EXPECT_EQ(window->TempFileName(), "temp.tif");

    // Another directory chosen in the window holding that name: the check
    // asks before overwriting, and Cancel ends the run.
    const QString other = home().path(QStringLiteral("other"));
    QDir().mkpath(other);
    // Both files are needed. The typed 00000002.tif exists here, which brings up the automatic
    // name question. The new number is sought in the folder's own scan directory, where 1 is still
    // free, and 00000001.tif exists here too, which brings up the overwrite question.
    QFile(other + "/00000001.tif").open(QIODevice::WriteOnly);
    QFile(other + "/00000002.tif").open(QIODevice::WriteOnly);
    // The browse dialog's answer is prepared before the click that opens the dialog.
    answerFolderBrowse([&](FolderBrowseDialog& d) {
        d.editBox()->clear();
        QTest::keyClicks(d.editBox(), other);
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
    });
    window->cmdSetFileDirectory->click();
    EXPECT_EQ(window->TargetDirectory(), other + "/");
    EXPECT_EQ(window->cmdSetFileDirectory->toolTip(), other + "/");
    window->ScanFileName->setText("00000002.tif");
    boxes().clear();
    twain->calls.clear();
    boxes().answer(vbOK);     // the unsaved scan
    boxes().answer(vbOK);     // the unsaved scan, again
    boxes().answer(vbOK);     // autoname: 00000001.tif of the folder's directory
    boxes().answer(vbCancel); // it exists in the chosen directory
    press("scan");
    EXPECT_EQ(boxes().texts(), (QStringList{F_SCAN::kUnsavedQuestion, F_SCAN::kUnsavedQuestion,
                                            "file with above name already exist, get autoname ?",
                                            "File already exist, overwrite ?"}));
    EXPECT_EQ(box(), "00000001.tif");
    // The target is settled before the library is touched, so Cancel at the last question leaves
    // no call at all.
    EXPECT_TRUE(twain->calls.isEmpty());
}

TEST_F(ScanWindowTest, PausedRunWaitsForNextAndStopsAfterTheSecondPage) {
    open(QStringLiteral("TIF"), true);
    twain->feed(ScriptedTwain::PageSpec{}, 3);
    QStringList seen;
    // The user presses Next in the first wait and Stop in the second, so two of the three fed
    // pages reach the file.
    clock->onCycle = [&] {
        // Recorded before the press, so that it shows the buttons as the wait itself set them.
        seen << QString::number(waits) + ":" + runButtons();
        if (waits == 1)
            press("next");
        else if (waits == 2)
            press("stop");
    };
    press("scan");
    EXPECT_EQ(waits, 2);
    // During each wait next, pause and stop are on; save waits for the end.
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.first(), "1:1110");
    EXPECT_EQ(scanfiles::tiffPageCount(tempPath()), 2);
    EXPECT_EQ(runButtons(), "0001");
    EXPECT_EQ(gScanState, 2);
    EXPECT_TRUE(boxes().boxes().empty());
    EXPECT_TRUE(twain->calls.contains("TWAIN_CloseSourceManager"));
    // A multipage run hides the source's dialog, whereas a single page scan shows it with
    // TWAIN_SetHideUI 0.
    EXPECT_TRUE(twain->calls.contains("TWAIN_SetHideUI 1"));

    press("save");
    ASSERT_EQ(filed.size(), 1u);
    // The window hands over the temporary file and the full target path; filing it is the host's
    // part.
    EXPECT_EQ(filed[0].tempFile, tempPath());
    EXPECT_EQ(filed[0].target, scanDir + "/00000003.tif");
    EXPECT_EQ(filed[0].folder.toInt(), 7);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window) << "a filed scan closes the window";
}

TEST_F(ScanWindowTest, UnpausedRunGoesOnByItselfAfterThePauseTime) {
    open(QStringLiteral("PDF"), false);
    twain->feed(ScriptedTwain::PageSpec{}, 3);
    press("scan");
    // The last page is followed by a wait as well: the run learns that the feeder is empty only
    // when it asks for a fourth page.
    EXPECT_EQ(waits, 3);
    // Each wait runs out after 101 sleeps, 303 for the three; nobody presses Next.
    EXPECT_EQ(clock->sleeps, 3 * 101);
    EXPECT_EQ(window->TempFileName(), "temp.pdf");
    EXPECT_EQ(scanfiles::pdfPageCount(tempPath()), 3);
    EXPECT_EQ(runButtons(), "0001");
}

TEST_F(ScanWindowTest, RunFailuresAreReportedWithTheirCodes) {
    struct Case {
        const char* name;
        const char* format;
        int code;
        // An empty optional leaves that step of the library working, so each case fails at one
        // point only.
        std::optional<int> begin, write, end;
        const char* message;
    };
    // Codes 2 and 4 are refused by name, as these formats hold one page. The other messages carry
    // the failing step's code, where a positive number has a blank in the place of the minus sign:
    // hence two spaces before 5 and one before -2.
    const Case cases[] = {
        {"bmp", "TIF", 2, {}, {}, {}, "bmp is not multipage image format"},
        {"jpg", "TIF", 4, {}, {}, {}, "jpg is not multipage image format"},
        {"begin", "TIF", 0, 5, {}, {}, "Scan failed with result code  5"},
        {"write", "PDF", 99, {}, twain::kWriteFailed, {}, "Scan failed with result code -2"},
        {"end", "TIF", 0, {}, {}, 12, "Scan failed with result code  12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gScanState = 1;
        open(QString::fromLatin1(c.format), false);
        twain->feed(ScriptedTwain::PageSpec{}, 1);
        twain->beginResult = c.begin;
        twain->writeResult = c.write;
        twain->endResult = c.end;
        boxes().clear();
        // Called directly, because the code is given by the case: the window is open for TIF, and
        // its Scan button would not lead to a run with the BMP or JPG code.
        window->ScanMultipleImgFromFeaderOneOne(false, c.code, true);
        EXPECT_EQ(boxes().texts(), QStringList{c.message});
        ASSERT_FALSE(boxes().boxes().empty());
        EXPECT_EQ(boxes().boxes()[0].icon(), vbExclamation);
        // A failed run leaves nothing to file but frees the Scan button for another try.
        EXPECT_FALSE(button("save")->isEnabled());
        EXPECT_TRUE(button("scan")->isEnabled());
        twain->pages.clear();
        delete window.data();
    }
}

TEST_F(ScanWindowTest, APdfRunWithoutAPageCanNotBeFiled) {
    open(QStringLiteral("PDF"), false);
    ScriptedTwain::PageSpec cancelled;
    // The page is cancelled rather than missing, so the run starts its PDF and ends it without a
    // page.
    cancelled.cancelled = true;
    twain->pages.push_back(cancelled);
    press("scan");
    EXPECT_EQ(boxes().texts(),
              QStringList{"Scan failed with result code " + QString::number(twain::kEmptyFile)});
    EXPECT_EQ(gScanState, 1);
    EXPECT_EQ(runButtons(), "0000");
    // Called directly because press() would stop at the disabled button; even then nothing may be
    // filed and the window stays.
    window->SaveScannedImage();
    EXPECT_TRUE(filed.empty());
    EXPECT_TRUE(window);
}

TEST_F(ScanWindowTest, AFailedFilingKeepsTheWindowAndAFreshOpeningSaveCloses) {
    open(QStringLiteral("JPG"));
    twain->feed(ScriptedTwain::PageSpec{}, 1);
    press("scan");
    // The host now refuses the page. Save must leave the window open and itself enabled, so that
    // the scan isn't lost.
    fileResult = false;
    press("save");
    EXPECT_EQ(filed.size(), 1u);
    EXPECT_EQ(filed[0].target, scanDir + "/00000003.jpg");
    // Carries out a close the window might have posted; without it the check that it's still open
    // would prove nothing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(window);
    EXPECT_EQ(runButtons(), "0001");
    // The main window opened it again meanwhile: save closes without filing.
    gScanState = 1;
    press("save");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    // Still the one failed attempt from before: the second Save closed the window without calling
    // the host.
    EXPECT_EQ(filed.size(), 1u);
}

TEST_F(ScanWindowTest, ClosingDuringAPausedRunEndsTheRunClosesTheSourceAndThenTheWindow) {
    open(QStringLiteral("TIF"), true);
    twain->feed(ScriptedTwain::PageSpec{}, 3);
    // Taken now, since the window is gone by the time the folder is checked.
    const QString temp = window->TempFolder();
    int cycles = 0;
    clock->onCycle = [&] {
        ++cycles;
        EXPECT_FALSE(button("scan")->isEnabled());
        EXPECT_FALSE(button("save")->isEnabled());
        // Close comes in the middle of the first wait, after two cycles in which Scan and Save
        // were seen disabled.
        if (cycles == 3)
            press("close");
    };
    press("scan");
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(twain->calls.count("TWAIN_CloseSourceManager"), 2)
        << "the run closes the source, then the window does";
    // Two more pages are in the feeder, so a single acquisition shows that closing ended the run
    // instead of letting it go on.
    EXPECT_EQ(twain->calls.count("TWAIN_Acquire"), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    EXPECT_FALSE(QDir(temp).exists()) << "the temporary files go with the window";
}

TEST(PreviewScrollBars, RangesScalesAndSteps) {
    struct Case {
        const char* name;
        double overflowV, overflowH; // twips beyond a frame of 0
        ScrollBarSetting v, h;
        double scaleV, scaleH;
    };
    // Maximum, large step and small step as an earlier plan left them. A 7 or 9 in an expected
    // result therefore marks a step the new plan did not set.
    const ScrollBarSetting kept{0, 7, 9};
    // The maximum is the overflow held between 50 and 32767; beyond that the scale makes up the
    // rest, 40000 / 32767 in the first case. The large step is a tenth of the maximum, the small
    // step a 150th, with ties going to the even number: 225 gives 22.5, so 22, and 1.5, so 2.
    const Case cases[] = {
        {"overflow 40000", 40000, 1000, {32767, 3277, 218}, {1000, 100, 7}, 40000 / 32767.0, 1},
        {"exactly 32767", 32767, 32767, {32767, 3277, 218}, {32767, 3277, 218}, 1, 1},
        {"smaller than the frame", -500, 0, {50, 5, 9}, {50, 7, 9}, 1, 1},
        {"75 keeps the later steps", 75, 2000, {75, 8, 9}, {2000, 7, 9}, 1, 1},
        {"76 sets them all", 76, 2000, {76, 8, 1}, {2000, 200, 13}, 1, 1},
        {"ties go to the even step", 225, 375, {225, 22, 2}, {375, 38, 2}, 1, 1},
        {"only the horizontal is short", 3000, 60, {3000, 300, 20}, {60, 6, 9}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PreviewScroll previous;
        previous.vertical = kept;
        previous.horizontal = kept;
        const PreviewScroll s =
            PlanPreviewScrollBars(c.overflowV * 1.757, c.overflowH * 1.757, 0, 0, previous);
        EXPECT_EQ(s.vertical.maximum, c.v.maximum);
        EXPECT_EQ(s.vertical.largeStep, c.v.largeStep);
        EXPECT_EQ(s.vertical.smallStep, c.v.smallStep);
        EXPECT_EQ(s.horizontal.maximum, c.h.maximum);
        EXPECT_EQ(s.horizontal.largeStep, c.h.largeStep);
        EXPECT_EQ(s.horizontal.smallStep, c.h.smallStep);
        EXPECT_DOUBLE_EQ(s.verticalScale, c.scaleV);
        EXPECT_DOUBLE_EQ(s.horizontalScale, c.scaleH);
    }
    // A page at full size, its bottom edge at the frame's at the bar's end.
    EXPECT_NEAR(HimetricFromPixels(96), 2540, 1e-9);
}

TEST_F(ScanWindowTest, ThePreviewScrollsThePageAtFullSize) {
    open(QStringLiteral("BMP"));
    ScriptedTwain::PageSpec tall;
    tall.width = 200;
    // Tall enough to pass the bar's limit: 8000 pixels come to about 120470 twips, far above 32767
    // even after the frame's height is taken off.
    tall.height = 8000;
    twain->feed(tall, 1);
    press("scan");
    const QPixmap picture = window->Img_VIEW->pixmap();
    ASSERT_EQ(picture.size(), QSize(200, 8000));
    EXPECT_EQ(window->Img_VIEW->size(), picture.size());
    const PreviewScroll s = window->ScrollSettings();
    // Worked out in twips: the picture's pixels become HIMETRIC and are divided by 1.757, and the
    // frame counts 15 twips to a pixel.
    const double overflow = 8000 * 2540.0 / 96 / 1.757 - window->Img_CONTAINER->height() * 15;
    EXPECT_EQ(s.vertical.maximum, 32767);
    EXPECT_NEAR(s.verticalScale, overflow / 32767, 1e-9);
    window->VScroll->setValue(32767);
    // At the bar's end the picture has moved up by the whole overflow, which brings its bottom
    // edge to the frame's. Widget positions are whole pixels, hence the tolerance of one.
    EXPECT_NEAR(window->Img_VIEW->y(), -overflow / 15, 1.0);
}

} // namespace
