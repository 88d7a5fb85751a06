// The buffer scanner over the scripted library: single pages into numbered
// buffer files, the save format it sets, and runs while the source offers
// pages.
#include "ScanBufferFiles.h"
#include "ScriptedTwainTest.h"

#include "app/foundation/RegistrySettings.h"
#include "app/scan/C_Scan.h"
#include "app/scan/EZTwain.h"
#include "platform/twain/TwainCodes.h"

#include <QFile>
#include <QImage>

namespace {

// Drives C_Scan against a scripted TWAIN library and checks which buffer files appear, which paths
// are announced and which library calls were made. Each test loads pages or result codes into the
// script, runs a single scan or a multi-page run, then compares the returned path or paths with
// those collected from SingleScanComplete. The stored file counter names the files, so tests that
// check a name set it first. Tests that compare the whole call list clear it after their setup,
// because setup calls are recorded there too.
class BufferScannerTest : public ScriptedTwainTest {
protected:
    void SetUp() override {
        ScriptedTwainTest::SetUp();
        QObject::connect(&scanner, &C_Scan::SingleScanComplete,
                         [this](const QString& path) { events << path; });
    }
    // The calls made since the scripted library was last cleared, from the
    // first one named `from`.
    QStringList callsFrom(const QString& from) const {
        // The match is on the whole entry, so "TWAIN_SetMultiTransfer 0" skips the earlier call
        // ending in 1. The result runs to the end of the list, so comparing it also proves that
        // nothing followed the expected calls.
        const qsizetype i = twain->calls.indexOf(from);
        return i < 0 ? QStringList{} : twain->calls.mid(i);
    }

    C_Scan scanner;
    QStringList events;
};

TEST_F(BufferScannerTest, APageGoesIntoTheNextBufferFileAndIsAnnouncedOnce) {
    struct Case {
        const char* name;
        bool cancelled;
        const char* file; // "" : nothing stored
    };
    const Case cases[] = {
        {"scanned", false, "temp7.bmp"},
        {"cancelled", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scanbuffer::setCounter(7);
        scanner.SetGraphicFormat(2);
        ScriptedTwain::PageSpec page;
        page.cancelled = c.cancelled;
        twain->pages = {page};
        // Cleared only now, because SetGraphicFormat above records a TWAIN_SetSaveFormat call that
        // is not part of the expected list.
        twain->calls.clear();
        events.clear();
        const QString expected = *c.file ? scanbuffer::file(QString::fromLatin1(c.file)) : "";
        EXPECT_EQ(scanner.ScanToFileNoPreview(nullptr), expected);
        EXPECT_EQ(events, expected.isEmpty() ? QStringList{} : QStringList{expected});
        EXPECT_EQ(scanbuffer::counter(), "8") << "the number is used up either way";
        EXPECT_EQ(twain->calls,
                  (QStringList{"TWAIN_SetHideUI 0",
                               "TWAIN_AcquireToFilename " + scanbuffer::file("temp7.bmp")}));
        EXPECT_EQ(QFile::exists(scanbuffer::file("temp7.bmp")), !c.cancelled);
        if (!c.cancelled) {
            EXPECT_EQ(QImage(expected, "BMP").size(), QSize(120, 160));
        }
        // Both cases reset the counter to 7 and so use the same name. A file left by the scanned
        // case would make the cancelled case fail its existence check.
        QFile::remove(scanbuffer::file("temp7.bmp"));
    }
    EXPECT_TRUE(boxes().texts().isEmpty()) << "a cancel says nothing";
}

TEST_F(BufferScannerTest, ARaisedErrorIsShownAndNothingIsAnnounced) {
    // A file where the buffer folder should be: its name cannot be taken.
    QFile blocker(scanbuffer::folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    twain->feed(ScriptedTwain::PageSpec{}, 1);
    EXPECT_EQ(scanner.ScanToFileNoPreview(nullptr), QString());
    EXPECT_EQ(boxes().texts(), QStringList{"Path/File access error"});
    EXPECT_TRUE(events.isEmpty());
    // One page was fed and one is still waiting, so the error came before the library was asked
    // for an image.
    EXPECT_EQ(twain->pages.size(), 1u) << "nothing was acquired";

    // The second half repeats the failure in a multi-page run. The boxes are emptied so that its
    // message is counted alone.
    boxes().clear();
    twain->OpenDefaultSource();
    EXPECT_TRUE(scanner.ScanToFileNoPreviewMulty(nullptr).isEmpty());
    EXPECT_EQ(boxes().texts(), QStringList{"Path/File access error"});
    // Even when the error stops the run, multi-transfer is switched off and the source is closed,
    // in that order.
    EXPECT_EQ(callsFrom("TWAIN_SetMultiTransfer 0"),
              (QStringList{"TWAIN_SetMultiTransfer 0", "TWAIN_CloseSource"}));
}

TEST_F(BufferScannerTest, TheGraphicFormatIsTheLibrarysAndLeavesTheStoredFormatAlone) {
    RegSetScanImgFormat(QStringLiteral("PDF"));
    LoadScanImageFormat();
    ASSERT_EQ(gScanFormat, 99);
    scanbuffer::setCounter(3);
    twain->calls.clear();
    scanner.SetGraphicFormat(2);
    EXPECT_EQ(twain->calls, QStringList{"TWAIN_SetSaveFormat 2"});
    EXPECT_EQ(gScanFormat, 2);
    EXPECT_EQ(RegGetScanImgFormat(), "PDF");
    twain->feed(ScriptedTwain::PageSpec{}, 1);
    EXPECT_EQ(scanner.ScanToFileNoPreview(nullptr), scanbuffer::file("temp3.bmp"));

    // Reading takes the library's format into the current one.
    twain->SetSaveFormat(4);
    // A value that differs from the library's 4, so the check below can pass only if GraphicFormat
    // writes gScanFormat as well as returning the format.
    gScanFormat = 0;
    EXPECT_EQ(scanner.GraphicFormat(), 4);
    EXPECT_EQ(gScanFormat, 4);
    EXPECT_EQ(GetScanFileExtension(), "jpg");
}

TEST_F(BufferScannerTest, ARunWhoseSourceWillNotEnableSaysSoAndClosesTheSource) {
    twain->enableResult = 0;
    twain->OpenDefaultSource();
    twain->feed(ScriptedTwain::PageSpec{}, 2);
    twain->calls.clear();
    EXPECT_TRUE(scanner.ScanToFileNoPreviewMulty(nullptr).isEmpty());
    ASSERT_EQ(boxes().boxes().size(), 1u);
    EXPECT_EQ(boxes().boxes()[0].text, "unable to open twain scanner source");
    EXPECT_EQ(boxes().boxes()[0].title, "Tallybook Scan");
    EXPECT_EQ(boxes().boxes()[0].icon(), vbExclamation);
    EXPECT_EQ(twain->calls,
              (QStringList{"TWAIN_SetHideUI 0", "TWAIN_SetMultiTransfer 1", "TWAIN_EnableSource",
                           "TWAIN_SetMultiTransfer 0", "TWAIN_CloseSource"}));
    EXPECT_TRUE(events.isEmpty());
    // Both fed pages remain, since the run gives up before its first acquisition.
    EXPECT_EQ(twain->pages.size(), 2u);
}

TEST_F(BufferScannerTest, ARunTakesPagesUntilTheSourceFallsBackToOpen) {
    scanbuffer::setCounter(5);
    scanner.SetGraphicFormat(2);
    twain->OpenDefaultSource();
    // Three pages from counter 5 give temp5, temp6 and temp7. The extra try takes number 8, which
    // leaves the counter at 9.
    twain->feed(ScriptedTwain::PageSpec{}, 3);
    const QStringList expected = {scanbuffer::file("temp5.bmp"), scanbuffer::file("temp6.bmp"),
                                  scanbuffer::file("temp7.bmp")};
    EXPECT_EQ(scanner.ScanToFileNoPreviewMulty(nullptr), expected);
    EXPECT_EQ(events, expected);
    for (const QString& path : expected)
        EXPECT_EQ(QImage(path, "BMP").size(), QSize(120, 160));
    // The fourth try finds the feeder empty: its number is used up.
    EXPECT_EQ(scanbuffer::counter(), "9");
    EXPECT_EQ(twain->state, twain::kStateManagerOpen);
    EXPECT_EQ(callsFrom("TWAIN_SetMultiTransfer 0"),
              (QStringList{"TWAIN_SetMultiTransfer 0", "TWAIN_CloseSource"}));
    EXPECT_TRUE(boxes().texts().isEmpty());
}

// A source that stays enabled but stores nothing must not keep the run
// going for ever.
TEST_F(BufferScannerTest, ARunEndsAfterABoundedRunOfFailedAcquisitions) {
    scanbuffer::setCounter(1);
    twain->OpenDefaultSource();
    // Each try fails but still uses a number, so the counter ends at 1 plus the limit. The run
    // must also finish by closing the source.
    twain->acquireToFilenameResult = twain::kWriteFailed;
    EXPECT_TRUE(scanner.ScanToFileNoPreviewMulty(nullptr).isEmpty());
    EXPECT_EQ(twain->calls.filter("TWAIN_AcquireToFilename").size(),
              C_Scan::kMaxFailedAcquisitions);
    EXPECT_EQ(scanbuffer::counter(), QString::number(1 + C_Scan::kMaxFailedAcquisitions));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(twain->calls.endsWith("TWAIN_CloseSource"));
}

} // namespace
