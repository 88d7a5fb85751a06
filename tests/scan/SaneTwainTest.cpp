// The scanning layer on SANE's test scanner.
#include "ScanFiles.h"
#include "SilentScannerServer.h"
#include "Watchdog.h"

#include "platform/core/AppError.h"
#include "platform/registry/Registry.h"
#include "platform/twain/Eztwain.h"
#include "platform/twain/SaneApi.h"
#include "platform/twain/SaneTwain.h"
#include "platform/twain/TwainCodes.h"
#include "platform/twain/TwainLibrary.h"
#include "tests/support/SaneTestDevice.h"
#include "tests/support/TallybookTest.h"
#include "tests/support/TwainFeederRun.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QImage>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace {

using Answer = std::function<int(QDialog&)>;
using namespace std::chrono_literals;

class SaneTwainTest : public TallybookTest {
protected:
    void SetUp() override {
        TallybookTest::SetUp();
        m_previousRunner = twain::setDialogRunner([this](QDialog& d) {
            ++dialogsShown;
            if (answers.empty()) {
                ADD_FAILURE() << "unscripted dialog " << d.windowTitle().toStdString();
                return int(QDialog::Rejected);
            }
            Answer a = std::move(answers.front());
            answers.pop_front();
            return a(d);
        });
        folder = home().path(QStringLiteral("scans"));
        QDir().mkpath(folder);
    }
    void TearDown() override {
        // The library goes (and SANE with it) before its configuration.
        m_previousLibrary = twain::setLibrary(std::move(m_previousLibrary));
        m_previousLibrary.reset();
        m_device.reset();
        twain::setDialogRunner(std::move(m_previousRunner));
        EXPECT_TRUE(answers.empty()) << "scripted dialog answers left unused";
        TallybookTest::TearDown();
    }

    // The test scanner with these settings, and the layer over it.
    void
    useDevice(const std::map<QString, QString>& settings = {},
              const QString& library = QString::fromLatin1(twain::SaneTwain::kDefaultLibrary)) {
        m_device = std::make_unique<SaneTestDevice>(settings);
        m_previousLibrary = twain::setLibrary(std::make_unique<twain::SaneTwain>(library));
    }
    twain::TwainLibrary& lib() { return twain::library(); }
    twain::SaneTwain& sane() { return static_cast<twain::SaneTwain&>(twain::library()); }
    SaneTestDevice& device() { return *m_device; }
    QString file(const QString& name) const { return folder + QLatin1Char('/') + name; }

    static Answer accept() {
        return [](QDialog& d) {
            d.accept();
            return int(QDialog::Accepted);
        };
    }

    std::deque<Answer> answers;
    int dialogsShown = 0;
    QString folder;

private:
    std::unique_ptr<SaneTestDevice> m_device;
    std::unique_ptr<twain::TwainLibrary> m_previousLibrary;
    twain::DialogRunner m_previousRunner;
};

struct FormatCase {
    const char* name;
    int format;
    const char* file;
};

class SinglePageFormats : public SaneTwainTest, public ::testing::WithParamInterface<FormatCase> {};

// One grey page (157 x 196 pixels at 50 dpi) into each format, read back.
TEST_P(SinglePageFormats, GreyPageIsStoredAndReadsBack) {
    useDevice({{QStringLiteral("test-picture"), QStringLiteral("\"Grid\"")}});
    const FormatCase c = GetParam();
    const QString path = file(QString::fromLatin1(c.file));
    TWAIN_SetSaveFormat(c.format);
    TWAIN_SetHideUI(1);
    ASSERT_EQ(TWAIN_AcquireToFilename(nullptr, path), twain::kOk)
        << lib().LastErrorText().toStdString();
    switch (c.format) {
    case twain::kFormatTiff: {
        EXPECT_EQ(scanfiles::tiffPageCount(path), 1);
        const scanfiles::TiffPage p = scanfiles::tiffPage(path);
        EXPECT_EQ(p.width, 157);
        EXPECT_EQ(p.height, 196);
        EXPECT_EQ(p.bitsPerSample, 8);
        EXPECT_EQ(p.samplesPerPixel, 1);
        break;
    }
    case twain::kFormatPdf:
        EXPECT_EQ(scanfiles::pdfPageCount(path), 1);
        {
            // 157 x 196 pixels at 50 dpi: 226.08 x 282.24 points (PDF pages
            // here come in whole points).
            const QStringList size = scanfiles::pdfPageSize(path).split(QLatin1Char(' '));
            ASSERT_GE(size.size(), 3);
            EXPECT_NEAR(size[0].toDouble(), 226.08, 0.5);
            EXPECT_NEAR(size[2].toDouble(), 282.24, 0.5);
        }
        break;
    default: {
        const QImage image(path);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(157, 196));
        EXPECT_TRUE(image.isGrayscale());
        // The grid's black and white squares are both there.
        int darkest = 255, lightest = 0;
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3) {
                darkest = std::min(darkest, qGray(image.pixel(x, y)));
                lightest = std::max(lightest, qGray(image.pixel(x, y)));
            }
        EXPECT_LT(darkest, 64);
        EXPECT_GT(lightest, 192);
        break;
    }
    }
    // Only the file itself: no temporary file is left beside it.
    EXPECT_EQ(scanfiles::folderEntries(folder), QStringList{QString::fromLatin1(c.file)});
    EXPECT_EQ(TWAIN_State(), twain::kStateManagerOpen)
        << "a single page closes the source it opened";
}

INSTANTIATE_TEST_SUITE_P(Formats, SinglePageFormats,
                         ::testing::Values(FormatCase{"Tiff", twain::kFormatTiff, "page.tif"},
                                           FormatCase{"Bmp", twain::kFormatBmp, "page.bmp"},
                                           FormatCase{"Jpeg", twain::kFormatJpeg, "page.jpg"},
                                           FormatCase{"Pdf", twain::kFormatPdf, "page.pdf"}),
                         [](const auto& info) { return std::string(info.param.name); });

// TIFF's compression numbers.
constexpr int kTiffG4 = 4;
constexpr int kTiffLzw = 5;

struct ModeCase {
    const char* name;
    const char* mode;
    int depth;
    int resolution;
    int bitsPerSample;
    int samplesPerPixel;
    int compression;
    int width;
    int height;
};

class ModesAndDepths : public SaneTwainTest, public ::testing::WithParamInterface<ModeCase> {};

// Each colour mode and depth of the scanner keeps its bits in a TIFF page.
TEST_P(ModesAndDepths, TiffKeepsTheScannersDepth) {
    const ModeCase c = GetParam();
    useDevice({{QStringLiteral("mode"), QString::fromLatin1(c.mode)},
               {QStringLiteral("depth"), QString::number(c.depth)},
               {QStringLiteral("resolution"), QString::number(c.resolution)},
               {QStringLiteral("test-picture"), QStringLiteral("\"Color pattern\"")}});
    const QString path = file(QStringLiteral("page.tif"));
    TWAIN_SetSaveFormat(twain::kFormatTiff);
    TWAIN_SetHideUI(1);
    ASSERT_EQ(TWAIN_AcquireToFilename(nullptr, path), twain::kOk)
        << lib().LastErrorText().toStdString();
    const scanfiles::TiffPage p = scanfiles::tiffPage(path);
    EXPECT_EQ(p.bitsPerSample, c.bitsPerSample);
    EXPECT_EQ(p.samplesPerPixel, c.samplesPerPixel);
    EXPECT_EQ(p.compression, c.compression);
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ModesAndDepths,
    ::testing::Values(ModeCase{"Lineart", "Gray", 1, 50, 1, 1, kTiffG4, 157, 196},
                      ModeCase{"Grey8", "Gray", 8, 100, 8, 1, kTiffLzw, 314, 393},
                      ModeCase{"Grey16", "Gray", 16, 50, 16, 1, kTiffLzw, 157, 196},
                      ModeCase{"Colour8", "Color", 8, 50, 8, 3, kTiffLzw, 157, 196},
                      ModeCase{"Colour16", "Color", 16, 50, 16, 3, kTiffLzw, 157, 196}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaneTwainTest, BilevelPageDoesNotFitJpeg) {
    useDevice({{QStringLiteral("depth"), QStringLiteral("1")}});
    TWAIN_SetSaveFormat(twain::kFormatJpeg);
    TWAIN_SetHideUI(1);
    EXPECT_EQ(TWAIN_AcquireToFilename(nullptr, file(QStringLiteral("page.jpg"))),
              twain::kIncompatible);
    EXPECT_TRUE(scanfiles::folderEntries(folder).isEmpty());
}

struct FeederCase {
    const char* name;
    int kind;
    const char* file;
};

class FeederRuns : public SaneTwainTest, public ::testing::WithParamInterface<FeederCase> {};

// The test scanner's feeder holds ten sheets; the run ends when it reports
// no documents, and the file holds every sheet.
TEST_P(FeederRuns, RunEndsAtNoDocumentsWithEverySheetInTheFile) {
    useDevice();
    const FeederCase c = GetParam();
    const QString path = file(QString::fromLatin1(c.file));
    FeederRunHooks hooks;
    hooks.afterPage = [&](int pages) {
        EXPECT_EQ(lib().State(), twain::kStateTransferReady);
        ASSERT_LE(pages, 20) << "the feeder never ran empty";
    };
    hooks.beforeEnd = [&] {
        EXPECT_EQ(lib().State(), twain::kStateSourceOpen);
        EXPECT_FALSE(lib().LastErrorText().isEmpty());
        EXPECT_FALSE(QFile::exists(path)) << "the name is given only when the file is complete";
    };
    const FeederRunResult run = RunFeederToFile(path, c.kind, 1, hooks);
    EXPECT_EQ(run.result, 0);
    const int pages = run.pages;
    EXPECT_EQ(pages, 10);
    if (c.kind == twain::kMultipageTiff) {
        EXPECT_EQ(scanfiles::tiffPageCount(path), 10);
        EXPECT_EQ(scanfiles::tiffPage(path, 9).width, 157);
    } else {
        EXPECT_EQ(scanfiles::pdfPageCount(path), 10);
    }
    EXPECT_EQ(scanfiles::folderEntries(folder), QStringList{QString::fromLatin1(c.file)});
    EXPECT_EQ(twain::Page::liveCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FeederRuns,
                         ::testing::Values(FeederCase{"Tiff", twain::kMultipageTiff, "run.tif"},
                                           FeederCase{"Pdf", twain::kMultipagePdf, "run.pdf"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StatusCase {
    const char* name;
    const char* status;
    const char* errorWord;
};

class FailingReads : public SaneTwainTest, public ::testing::WithParamInterface<StatusCase> {};

// A page the scanner fails gives no page, says why, and leaves no file.
TEST_P(FailingReads, NoPageAndNoFile) {
    const StatusCase c = GetParam();
    useDevice({{QStringLiteral("read-status-code"),
                QStringLiteral("\"%1\"").arg(QString::fromLatin1(c.status))}});
    const QString path = file(QStringLiteral("page.tif"));
    TWAIN_SetSaveFormat(twain::kFormatTiff);
    TWAIN_SetHideUI(1);
    EXPECT_NE(TWAIN_AcquireToFilename(nullptr, path), 0);
    EXPECT_TRUE(
        lib().LastErrorText().contains(QString::fromLatin1(c.errorWord), Qt::CaseInsensitive))
        << lib().LastErrorText().toStdString();
    EXPECT_TRUE(scanfiles::folderEntries(folder).isEmpty());
    // The feeder way ends the same: no page, the source back to open.
    ASSERT_EQ(TWAIN_OpenDefaultSource(), 1);
    TWAIN_SetMultiTransfer(1);
    TWAIN_EnableSource(nullptr);
    EXPECT_EQ(TWAIN_Acquire(nullptr), nullptr);
    EXPECT_EQ(TWAIN_State(), twain::kStateSourceOpen);
}

INSTANTIATE_TEST_SUITE_P(Statuses, FailingReads,
                         ::testing::Values(StatusCase{"Cancelled", "SANE_STATUS_CANCELLED",
                                                      "cancel"},
                                           StatusCase{"Jammed", "SANE_STATUS_JAMMED", "jam"},
                                           StatusCase{"IoError", "SANE_STATUS_IO_ERROR", "error"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Why a scan could hang on rare runs: after a read that fails at once the
// scan ends with a cancel while the scanner's reader thread is still
// starting, and the cancel waited for ever for a reader stuck on the
// allocator's lock. Cancels made right after the start, often enough to meet
// that moment many times, all come back.
TEST_F(SaneTwainTest, ACancelWhileTheReaderStartsAlwaysComesBack) {
    useDevice({{QStringLiteral("read-status-code"), QStringLiteral("\"SANE_STATUS_CANCELLED\"")}});
    twain::SaneApi api;
    ASSERT_TRUE(api.load(QString::fromLatin1(twain::SaneTwain::kDefaultLibrary)))
        << api.error().toStdString();
    SANE_Int version = 0;
    ASSERT_EQ(api.init(&version, nullptr), SANE_STATUS_GOOD);
    SANE_Handle device = nullptr;
    ASSERT_EQ(api.open("test:0", &device), SANE_STATUS_GOOD);
    {
        const Watchdog watchdog(std::chrono::seconds(60), "a cancel while the reader starts");
        for (int i = 0; i < 1000; ++i) {
            ASSERT_EQ(api.start(device), SANE_STATUS_GOOD) << "scan " << i;
            SANE_Byte data[4096];
            SANE_Int length = 0;
            ASSERT_EQ(api.read(device, data, sizeof data, &length), SANE_STATUS_CANCELLED);
            api.cancel(device);
        }
    }
    api.close(device);
    api.finish();
}

void noteSignal(int) {}

// The scanner's reader must not take the program's handling of the
// session's end away (the backend resets it to the default, which kills).
TEST_F(SaneTwainTest, TerminationSignalsKeepTheProgramsHandlersAcrossAScan) {
    useDevice({{QStringLiteral("test-picture"), QStringLiteral("\"Grid\"")}});
    struct sigaction mine {};
    mine.sa_handler = noteSignal;
    sigemptyset(&mine.sa_mask);
    struct sigaction previous[3]{};
    const int watched[] = {SIGTERM, SIGHUP, SIGINT};
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(sigaction(watched[i], &mine, &previous[i]), 0);
    TWAIN_SetSaveFormat(twain::kFormatBmp);
    TWAIN_SetHideUI(1);
    const int result = TWAIN_AcquireToFilename(nullptr, file(QStringLiteral("page.bmp")));
    for (int i = 0; i < 3; ++i) {
        struct sigaction now {};
        sigaction(watched[i], &previous[i], &now);
        EXPECT_EQ(now.sa_handler, &noteSignal) << "signal " << watched[i];
    }
    EXPECT_EQ(result, 0) << lib().LastErrorText().toStdString();
}

// The source's dialog: Cancel scans nothing; Scan applies what was chosen.
TEST_F(SaneTwainTest, SourceDialogCancelScansNothingAndScanAppliesTheChoice) {
    useDevice();
    const QString path = file(QStringLiteral("page.bmp"));
    TWAIN_SetSaveFormat(twain::kFormatBmp);
    TWAIN_SetHideUI(0);
    answers.push_back([](QDialog& d) {
        d.reject();
        return int(QDialog::Rejected);
    });
    EXPECT_NE(TWAIN_AcquireToFilename(nullptr, path), 0);
    EXPECT_TRUE(lib().LastErrorText().contains(QStringLiteral("cancel"), Qt::CaseInsensitive));
    EXPECT_FALSE(QFile::exists(path));

    answers.push_back([](QDialog& d) {
        // The test scanner's resolution is a fixed-point number.
        auto* resolution = d.findChild<QDoubleSpinBox*>(QStringLiteral("resolution"));
        EXPECT_NE(resolution, nullptr);
        if (resolution)
            resolution->setValue(100);
        d.accept();
        return int(QDialog::Accepted);
    });
    ASSERT_EQ(TWAIN_AcquireToFilename(nullptr, path), 0);
    EXPECT_EQ(QImage(path).size(), QSize(314, 393));
    EXPECT_EQ(dialogsShown, 2);
}

// The dialog is shown once per enabled run, not for every page.
TEST_F(SaneTwainTest, FeederRunShowsTheDialogOnce) {
    useDevice();
    answers.push_back(accept());
    EXPECT_EQ(RunFeederToFile(file(QStringLiteral("run.pdf")), twain::kMultipagePdf, 0).pages, 10);
    EXPECT_EQ(dialogsShown, 1);
}

TEST_F(SaneTwainTest, ChosenSourceIsStoredAndOpened) {
    useDevice();
    answers.push_back([](QDialog& d) {
        auto* list = d.findChild<QListWidget*>(QStringLiteral("devices"));
        EXPECT_EQ(list->count(), 2);
        list->setCurrentRow(1);
        d.accept();
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(TWAIN_SelectImageSource(nullptr), 1);
    registry::Value stored;
    ASSERT_EQ(registry::queryValue(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Tallybook"),
                                   QStringLiteral("ScanSource"), 255, &stored),
              registry::Status::Ok);
    EXPECT_EQ(stored.text, QStringLiteral("test:1"));
    EXPECT_EQ(TWAIN_OpenDefaultSource(), 1);
    EXPECT_EQ(TWAIN_State(), twain::kStateSourceOpen);

    // A stored scanner that is gone is not replaced by another.
    registry::setValue(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Tallybook"),
                       QStringLiteral("ScanSource"),
                       registry::Value::ofText(QStringLiteral("test:9")));
    TWAIN_CloseSource();
    EXPECT_NE(TWAIN_OpenDefaultSource(), 1);
    EXPECT_TRUE(lib().LastErrorText().contains(QStringLiteral("test:9")));
}

// Closing in the callers' order, twice over, and then scanning again.
TEST_F(SaneTwainTest, RepeatedClosesAreHarmless) {
    useDevice();
    ASSERT_EQ(TWAIN_OpenDefaultSource(), 1);
    TWAIN_EnableSource(nullptr);
    for (int round = 0; round < 2; ++round) {
        TWAIN_CloseSource();
        TWAIN_DisableSource();
        TWAIN_CloseSource();
        TWAIN_CloseSourceManager(nullptr);
    }
    EXPECT_EQ(TWAIN_State(), twain::kStateLoaded);
    TWAIN_SetHideUI(1);
    TWAIN_SetSaveFormat(twain::kFormatBmp);
    EXPECT_EQ(TWAIN_AcquireToFilename(nullptr, file(QStringLiteral("again.bmp"))), 0);
}

// A scanner that stalls: the caller's events run while the page is read,
// choosing another scanner meanwhile is refused (SANE is not called from a
// second thread), and a close cancels the read at once. The scanner can be
// used again afterwards.
TEST_F(SaneTwainTest, AStalledReadIsCancelledByACloseAndTheSourceChoiceWaits) {
    useDevice(SaneTestDevice::stalledPage());
    TWAIN_SetHideUI(1);
    ASSERT_EQ(TWAIN_OpenDefaultSource(), 1);
    int stateSeen = 0;
    int choice = -1;
    QElapsedTimer sinceClose;
    QTimer::singleShot(300, [&] {
        stateSeen = lib().State();
        choice = TWAIN_SelectImageSource(nullptr);
        sinceClose.start();
        TWAIN_CloseSource();
    });
    const Watchdog watchdog(std::chrono::seconds(90), "a stalled read after a close");
    EXPECT_EQ(TWAIN_Acquire(nullptr), nullptr);
    EXPECT_LT(sinceClose.elapsed(), 5000) << "the read went on after the close";
    EXPECT_EQ(stateSeen, twain::kStateTransferring);
    EXPECT_EQ(choice, 0);
    EXPECT_EQ(dialogsShown, 0);
    ASSERT_EQ(boxes().texts().size(), 1);
    EXPECT_TRUE(boxes().texts()[0].contains(QStringLiteral("busy")))
        << boxes().lastText().toStdString();
    EXPECT_TRUE(lib().LastErrorText().contains(QStringLiteral("cancel"), Qt::CaseInsensitive));
    EXPECT_EQ(TWAIN_State(), twain::kStateManagerOpen);

    TWAIN_CloseSourceManager(nullptr);
    device().configure({});
    TWAIN_SetSaveFormat(twain::kFormatBmp);
    EXPECT_EQ(TWAIN_AcquireToFilename(nullptr, file(QStringLiteral("after.bmp"))), 0)
        << lib().LastErrorText().toStdString();
}

// Listing the scanners waits on a network scanner that does not answer.
// Past its time the listing is left to finish; the next use is refused at
// once, the windows alive, and says why; once the server has gone the
// scanners are found.
TEST_F(SaneTwainTest, AListingThatOutranItsTimeRefusesTheNextUseUntilItIsBack) {
    const SilentScannerServer server(3s);
    ASSERT_TRUE(server.listening()) << server.address().toStdString();
    useDevice();
    device().addNetworkHost(server.address());
    sane().setListLimit(300ms);
    EXPECT_EQ(TWAIN_OpenDefaultSource(), 0);
    EXPECT_EQ(lib().LastErrorText(), QStringLiteral("The scanners did not answer in time"));

    QElapsedTimer took;
    took.start();
    EXPECT_EQ(TWAIN_OpenDefaultSource(), 0);
    EXPECT_LT(took.elapsed(), 2000) << "the next use waited for the late listing";
    EXPECT_TRUE(lib().LastErrorText().contains(QStringLiteral("busy")))
        << lib().LastErrorText().toStdString();

    ASSERT_TRUE(QTest::qWaitFor([&] { return server.gone(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return TWAIN_OpenDefaultSource() == 1; }, 10000))
        << lib().LastErrorText().toStdString();
    EXPECT_TRUE(boxes().texts().isEmpty());
}

// While a late listing is inside SANE nothing else enters it: a scan on the
// scanner that is open is refused as busy, and its close waits for the
// listing to come back. The scanner works again afterwards.
TEST_F(SaneTwainTest, NothingEntersSaneBesideALateListing) {
    const SilentScannerServer server(5s);
    ASSERT_TRUE(server.listening()) << server.address().toStdString();
    useDevice({}, QStringLiteral(SANE_OVERLAP_SHIM));
    device().addNetworkHost(server.address());
    registry::setValue(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Tallybook"),
                       QStringLiteral("ScanSource"),
                       registry::Value::ofText(QStringLiteral("test:0")));
    TWAIN_SetHideUI(1);
    TWAIN_SetSaveFormat(twain::kFormatBmp);
    ASSERT_EQ(TWAIN_OpenDefaultSource(), 1) << lib().LastErrorText().toStdString();
    sane().setListLimit(300ms);
    EXPECT_EQ(TWAIN_SelectImageSource(nullptr), 0);
    ASSERT_FALSE(server.gone()) << "the listing was not late";

    EXPECT_EQ(TWAIN_Acquire(nullptr), nullptr);
    EXPECT_TRUE(lib().LastErrorText().contains(QStringLiteral("busy")))
        << lib().LastErrorText().toStdString();
    TWAIN_CloseSource();
    EXPECT_EQ(TWAIN_State(), twain::kStateSourceOpen) << "closed beside the listing";

    ASSERT_TRUE(QTest::qWaitFor([&] { return server.gone(); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return TWAIN_State() == twain::kStateManagerOpen; }, 10000))
        << "the close asked for during the listing was not done";
    using Overlaps = int (*)();
    void* shim = dlopen(SANE_OVERLAP_SHIM, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(shim, nullptr);
    const auto overlaps = reinterpret_cast<Overlaps>(dlsym(shim, "sane_shim_overlaps"));
    ASSERT_NE(overlaps, nullptr);
    EXPECT_EQ(overlaps(), 0) << "SANE was called from two threads at once";
    dlclose(shim);

    EXPECT_EQ(TWAIN_AcquireToFilename(nullptr, file(QStringLiteral("after.bmp"))), twain::kOk)
        << lib().LastErrorText().toStdString();
}

// The user picks the feeder in the scanner's own dialog. The program never
// picks a source itself, so the run takes the feeder's ten sheets and ends
// there; it must not put the flatbed back, which never runs empty.
TEST_F(SaneTwainTest, TheFeederChosenInTheSourceDialogIsKeptAndTheRunEnds) {
    useDevice();
    answers.push_back([](QDialog& d) {
        auto* source = d.findChild<QComboBox*>(QStringLiteral("source"));
        EXPECT_NE(source, nullptr);
        if (source)
            source->setCurrentText(QStringLiteral("Automatic Document Feeder"));
        d.accept();
        return int(QDialog::Accepted);
    });
    ASSERT_EQ(TWAIN_OpenDefaultSource(), 1);
    TWAIN_SetMultiTransfer(1);
    TWAIN_SetHideUI(0);
    TWAIN_EnableSource(nullptr);
    int pages = 0;
    while (PageHandle page = TWAIN_Acquire(nullptr)) {
        TWAIN_SetHideUI(1);
        if (++pages > 20)
            break;
    }
    EXPECT_EQ(pages, 10);
    EXPECT_EQ(lib().LastErrorText(), QStringLiteral("No more documents in the feeder"));
    // Switching the feeder off after the run leaves the user's choice too.
    TWAIN_SelectFeeder(0);
    const std::vector<twain::ScanOption> options = sane().sourceOptions();
    const auto source = std::find_if(options.begin(), options.end(), [](const auto& o) {
        return o.name == QStringLiteral("source");
    });
    ASSERT_NE(source, options.end());
    EXPECT_EQ(source->value.toString(), QStringLiteral("Automatic Document Feeder"));
}

// A library that cannot be loaded raises from every call, the first included.
TEST_F(SaneTwainTest, MissingLibraryRaisesFromEveryCall) {
    auto previous = twain::setLibrary(
        std::make_unique<twain::SaneTwain>(home().path(QStringLiteral("missing/libsane.so.1"))));
    EXPECT_FALSE(lib().IsAvailable());
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"SetAppTitle", [] { TWAIN_SetAppTitle(QStringLiteral("Tallybook")); }},
        {"OpenDefaultSource", [] { TWAIN_OpenDefaultSource(); }},
        {"SetSaveFormat", [] { TWAIN_SetSaveFormat(0); }},
        {"State", [] { TWAIN_State(); }},
        {"CloseSourceManager", [] { TWAIN_CloseSourceManager(nullptr); }},
    };
    for (const auto& [name, call] : calls) {
        try {
            call();
            ADD_FAILURE() << name << " did not raise";
        } catch (const AppError& e) {
            EXPECT_EQ(e.Number(), 48) << name;
            EXPECT_TRUE(e.Description().contains(QStringLiteral("libsane.so.1"))) << name;
        }
    }
    twain::setLibrary(std::move(previous));
}

// The source dialog as the test scanner's settings make it; its picture is
// kept beside the test program.
TEST_F(SaneTwainTest, SourceDialogShowsTheScannersSettings) {
    useDevice();
    answers.push_back([](QDialog& d) {
        d.adjustSize();
        d.show();
        for (const char* name :
             {"source", "mode", "depth", "resolution", "tl-x", "tl-y", "br-x", "br-y"})
            EXPECT_NE(d.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
        auto* mode = d.findChild<QComboBox*>(QStringLiteral("mode"));
        EXPECT_EQ(mode->currentText(), QStringLiteral("Gray"));
        EXPECT_GE(mode->findText(QStringLiteral("Color")), 0);
        d.grab().save(QDir::current().filePath(QStringLiteral("scan-source-dialog.png")));
        d.reject();
        return int(QDialog::Rejected);
    });
    TWAIN_SetHideUI(0);
    EXPECT_EQ(TWAIN_Acquire(nullptr), nullptr);
}

} // namespace
