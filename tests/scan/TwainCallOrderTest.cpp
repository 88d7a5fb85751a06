// The library's functions on the scripted library: a feeder run and a
// single page in the order the scan windows call them, with real files.
#include "ScanFiles.h"
#include "ScriptedTwainTest.h"

#include "platform/twain/Eztwain.h"
#include "platform/twain/TwainCodes.h"
#include "tests/support/ScriptedTwain.h"
#include "tests/support/TallybookTest.h"
#include "tests/support/TwainFeederRun.h"

#include <QFile>

namespace {

// Each case scripts the pages on twain first, then makes the run, then compares what came back
// with the recorded calls and the file on disk. The base SetUp installs the scripted library anew
// for each test, so a script set in one test does not reach the next.
class TwainCallOrderTest : public ScriptedTwainTest {
protected:
    static FeederRunResult feederRun(const QString& path, int kind) {
        return RunFeederToFile(path, kind, 1);
    }
};

TEST_F(TwainCallOrderTest, FeederRunInTheLibrarysOrder) {
    const QString path = home().path(QStringLiteral("run.tif"));
    // Two pages take three acquires: the third finds nothing left, and that is what ends the run.
    twain->pages.assign(2, ScriptedTwain::PageSpec{});
    const FeederRunResult run = feederRun(path, twain::kMultipageTiff);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.pages, 2);
    // The comparison is exact, so an extra, missing or swapped call fails. Each page is freed
    // before the state is asked for, and the closing calls, TWAIN_CloseSource on both sides of
    // TWAIN_DisableSource included, are part of the expected order.
    const QStringList expected = {
        "TWAIN_OpenDefaultSource", "TWAIN_SetMultiTransfer 1", "TWAIN_SetHideUI 1",
        "TWAIN_SelectFeeder 1", "TWAIN_EnableSource", "TWAIN_SetMultipageFormat 0",
        "TWAIN_BeginMultipageFile " + path,
        // per page: acquire, write, state
        "TWAIN_Acquire", "TWAIN_DibWritePage", "TWAIN_FreeNative", "TWAIN_State", "TWAIN_Acquire",
        "TWAIN_DibWritePage", "TWAIN_FreeNative", "TWAIN_State",
        // the feeder runs empty
        "TWAIN_Acquire", "TWAIN_EndMultipageFile", "TWAIN_SetMultiTransfer 0", "TWAIN_SetHideUI 0",
        "TWAIN_SelectFeeder 0", "TWAIN_CloseSource", "TWAIN_DisableSource", "TWAIN_CloseSource",
        "TWAIN_CloseSourceManager"};
    EXPECT_EQ(twain->calls, expected);
    EXPECT_EQ(scanfiles::tiffPageCount(path), 2);
    // Checked while the scripted library is still installed, so the run itself must have released
    // the pages; TearDown looks again only after removing the library.
    EXPECT_EQ(twain::Page::liveCount(), 0);
}

TEST_F(TwainCallOrderTest, FeederRunOutcomes) {
    using Spec = ScriptedTwain::PageSpec;
    Spec cancelled;
    cancelled.cancelled = true;
    Spec bilevel;
    bilevel.depth = 1;
    Spec colour;
    colour.depth = 24;
    struct Case {
        const char* name;
        int kind;
        std::vector<Spec> pages;
        std::optional<int> beginResult;
        std::optional<int> writeResult;
        int result;
        int pagesWritten;
        int pagesInFile; // -1: no file
    };
    // A cancel ends the run but keeps earlier pages: two good pages and a cancelled third give
    // result 0 and a two-page file. Cancelled on the first page, the run gives kEmptyFile and
    // leaves no file. A failed begin or write comes back as the run's own result, here -2.
    const std::vector<Case> cases = {
        {"mixed pages to TIFF", twain::kMultipageTiff, {Spec{}, bilevel, colour}, {}, {}, 0, 3, 3},
        {"mixed pages to PDF", twain::kMultipagePdf, {Spec{}, bilevel, colour}, {}, {}, 0, 3, 3},
        {"user cancels the third",
         twain::kMultipageTiff,
         {Spec{}, Spec{}, cancelled},
         {},
         {},
         0,
         2,
         2},
        {"no page at all", twain::kMultipageTiff, {}, {}, {}, twain::kEmptyFile, 0, -1},
        {"no page at all to PDF",
         twain::kMultipagePdf,
         {cancelled},
         {},
         {},
         twain::kEmptyFile,
         0,
         -1},
        {"file cannot begin", twain::kMultipageTiff, {Spec{}}, -2, {}, -2, 0, -1},
        {"page cannot be written", twain::kMultipagePdf, {Spec{}, Spec{}}, {}, -2, -2, 0, -1},
    };
    // Numbers the files from run1.tif to run7.pdf, so a file left by one case cannot satisfy or
    // spoil the next case's check.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path =
            home().path(QStringLiteral("run%1.%2")
                            .arg(++n)
                            .arg(c.kind == twain::kMultipageTiff ? QStringLiteral("tif")
                                                                 : QStringLiteral("pdf")));
        twain->pages.assign(c.pages.begin(), c.pages.end());
        // All cases share one scripted library, so both results are assigned even when empty;
        // otherwise the -2 from "file cannot begin" would carry over into the case after it.
        twain->beginResult = c.beginResult;
        twain->writeResult = c.writeResult;
        const FeederRunResult run = feederRun(path, c.kind);
        EXPECT_EQ(run.result, c.result);
        EXPECT_EQ(run.pages, c.pagesWritten);
        if (c.pagesInFile < 0)
            EXPECT_FALSE(QFile::exists(path));
        else if (c.kind == twain::kMultipageTiff)
            EXPECT_EQ(scanfiles::tiffPageCount(path), c.pagesInFile);
        else
            EXPECT_EQ(scanfiles::pdfPageCount(path), c.pagesInFile);
        EXPECT_EQ(twain::Page::liveCount(), 0);
    }
}

TEST_F(TwainCallOrderTest, SinglePageInTheLibrarysOrder) {
    const QString path = home().path(QStringLiteral("page.jpg"));
    TWAIN_SetSaveFormat(twain::kFormatJpeg);
    twain->pages = {ScriptedTwain::PageSpec{}};
    TWAIN_SetHideUI(0);
    EXPECT_EQ(TWAIN_AcquireToFilename(nullptr, path), 0);
    // Compared before the second acquire below, which is a further library call. The extra
    // parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(twain->calls, (QStringList{"TWAIN_SetSaveFormat 4", "TWAIN_SetHideUI 0",
                                         "TWAIN_AcquireToFilename " + path}));
    // Loading the image proves the file decodes, not just that it exists.
    EXPECT_FALSE(QImage(path).isNull());
    // A bilevel page has no JPEG form.
    ScriptedTwain::PageSpec bilevel;
    bilevel.depth = 1;
    twain->pages = {bilevel};
    EXPECT_EQ(TWAIN_AcquireToFilename(nullptr, home().path(QStringLiteral("b.jpg"))), -3);
    EXPECT_FALSE(QFile::exists(home().path(QStringLiteral("b.jpg"))));
    EXPECT_EQ(twain::Page::liveCount(), 0);
}

} // namespace
