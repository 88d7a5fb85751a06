// The buffer scanner and the scan windows on SANE's test scanner: a feeder
// run into the buffer, a page that a full buffer cannot take, and a scanner
// that stalls while a window closes.
#include "ScanBufferFiles.h"
#include "SilentScannerServer.h"

#include "Watchdog.h"
#include "app/foundation/F_ACTIVEX.h"

#include "app/scan/C_Scan.h"
#include "app/scan/EZTwain.h"
#include "app/scan/F_SCAN.h"
#include "app/scan/ScanHandover.h"
#include "app/scan/clsPageFeader.h"
#include "app/scan/f_Scan2.h"
#include "platform/twain/Eztwain.h"
#include "platform/twain/SaneTwain.h"
#include "platform/twain/TwainCodes.h"
#include "platform/twain/TwainLibrary.h"
#include "tests/support/SaneTestDevice.h"
#include "tests/support/TallybookTest.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

class BufferScannerSaneTest : public TallybookTest {
protected:
    void SetUp() override {
        TallybookTest::SetUp();
        m_previousRunner = twain::setDialogRunner([this](QDialog& d) {
            ++dialogsShown;
            d.accept();
            return int(QDialog::Accepted);
        });
        m_device = std::make_unique<SaneTestDevice>();
        m_previousLibrary = twain::setLibrary(std::make_unique<twain::SaneTwain>());
    }
    void TearDown() override {
        // The library goes (and SANE with it) before its configuration.
        m_previousLibrary = twain::setLibrary(std::move(m_previousLibrary));
        m_previousLibrary.reset();
        m_device.reset();
        twain::setDialogRunner(std::move(m_previousRunner));
        TallybookTest::TearDown();
    }

    // Opens the window, starts its scan on a stalled scanner and closes the
    // window while the page is read: true when the window left the screen
    // at once, was gone within seconds, and filed nothing.
    void closeDuringAStalledScan(QWidget* window, const std::function<void()>& scan) {
        m_device->configure(SaneTestDevice::stalledPage());
        QPointer<QWidget> alive(window);
        window->show();
        bool hiddenAtOnce = false;
        QElapsedTimer sinceClose;
        QTimer::singleShot(300, [&] {
            sinceClose.start();
            alive->close();
            hiddenAtOnce = alive && !alive->isVisible();
        });
        const Watchdog watchdog(std::chrono::seconds(90), "a scan window closed on a stalled scan");
        scan();
        EXPECT_LT(sinceClose.elapsed(), 5000) << "the page went on being read";
        EXPECT_TRUE(hiddenAtOnce);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(alive);
        delete alive.data();
        EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().lastText().toStdString();
    }

    // The scan window's globals: the folder's scan directory and a proposal.
    void prepareScanWindow(const char* format) {
        QDir().mkpath(home().path(QStringLiteral("scans")));
        gScanLink = LINK{};
        gScanLink.FOLDER_ID = Variant(int32_t(7));
        gScanLink.path = Variant(home().path(QStringLiteral("scans")));
        gScanFileName = QStringLiteral("00000001.bmp");
        gScanState = 1;
        SaveScanImageFormat(QString::fromLatin1(format));
    }
    // Each window that scans, opened and its Scan pressed.
    struct ScanningWindow {
        const char* name;
        std::function<QWidget*()> scan;
    };
    std::vector<ScanningWindow> scanningWindows() {
        const auto scanWindowIn = [this](const char* format) {
            return [this, format] {
                prepareScanWindow(format);
                auto* w = new F_SCAN(ScanWindowHost{});
                w->show();
                w->ScanTbr_ButtonClick(QStringLiteral("scan"));
                return static_cast<QWidget*>(w);
            };
        };
        return {
            {"scan window, Tiff", scanWindowIn("TIF")},
            {"scan window, Jpeg", scanWindowIn("JPG")},
            {"scan-buffer window",
             [] {
                 scanbuffer::setCounter(1);
                 auto* w = new f_Scan2(ScanBufferHost{});
                 w->show();
                 w->Timer1_Timer();
                 w->TbrMain_ButtonClick(QStringLiteral("Scan"));
                 return w;
             }},
        };
    }
    SaneTestDevice& device() { return *m_device; }

    int dialogsShown = 0;

private:
    std::unique_ptr<SaneTestDevice> m_device;
    std::unique_ptr<twain::TwainLibrary> m_previousLibrary;
    twain::DialogRunner m_previousRunner;
};

// A small file system of its own mounted on a folder for the life of the
// object (where the test may mount one).
class SmallTmpfs {
public:
    SmallTmpfs(const QString& folder, const char* size) : m_folder(QFile::encodeName(folder)) {
        QDir().mkpath(folder);
        const QByteArray options = QByteArray("size=") + size;
        m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                            options.constData()) == 0;
        if (!m_mounted)
            m_error = std::strerror(errno);
    }
    ~SmallTmpfs() {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;
    bool mounted() const { return m_mounted; }
    const char* error() const { return m_error; }

private:
    QByteArray m_folder;
    bool m_mounted = false;
    const char* m_error = "";
};

// The scan buffer on a disk too small for a page: the page is not dropped
// in silence. It is kept in a folder of its own, shown with the other
// pages, and the user is told where it is; no partial file stays behind.
TEST_F(BufferScannerSaneTest, APageTheFullBufferCannotTakeIsKeptElsewhereAndSaidSo) {
    const SmallTmpfs full(scanbuffer::folder(), "16k");
    if (!full.mounted())
        GTEST_SKIP() << "a small file system cannot be mounted here: " << full.error();
    scanbuffer::setCounter(1);
    auto* window = new f_Scan2(ScanBufferHost{});
    window->show();
    window->Timer1_Timer();
    window->ToolbarButton(QStringLiteral("Scan"))->trigger();

    const QStringList thumbs = scanbuffer::thumbNames(*window->ctlThumbView);
    ASSERT_EQ(thumbs, QStringList{QStringLiteral("temp1.bmp")});
    const QString kept = (*window->ctlThumbView->Thumbs().begin())->path;
    EXPECT_NE(QFileInfo(kept).absolutePath(), QFileInfo(scanbuffer::folder()).absoluteFilePath());
    EXPECT_EQ(QImage(kept, "BMP").size(), QSize(157, 196));
    ASSERT_EQ(boxes().texts().size(), 1);
    const QString said = boxes().texts()[0];
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(scanbuffer::file("temp1.bmp"))))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("No space left on device"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(kept))) << said.toStdString();
    EXPECT_EQ(boxes().boxes()[0].icon(), vbExclamation);
    EXPECT_TRUE(QDir(scanbuffer::folder())
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    .isEmpty());
    delete window;
    F_ACTIVEX::Unload();
    QDir(QFileInfo(kept).absolutePath()).removeRecursively();
}

// Either window closed while a stalled scanner reads its page: the page is
// cancelled, the window goes at once and is gone when the read has stopped.
TEST_F(BufferScannerSaneTest, AScanWindowClosedOnAStalledScannerStopsItAndGoes) {
    QDir().mkpath(home().path(QStringLiteral("scans")));
    gScanLink = LINK{};
    gScanLink.FOLDER_ID = Variant(int32_t(7));
    gScanLink.path = Variant(home().path(QStringLiteral("scans")));
    gScanFileName = QStringLiteral("00000001.bmp");
    gScanState = 1;
    SaveScanImageFormat(QStringLiteral("BMP"));
    {
        SCOPED_TRACE("scan window");
        auto* window = new F_SCAN(ScanWindowHost{});
        closeDuringAStalledScan(window, [window] { window->ScanTbr_ButtonClick("scan"); });
    }
    {
        SCOPED_TRACE("scan-buffer window");
        scanbuffer::setCounter(1);
        auto* window = new f_Scan2(ScanBufferHost{});
        window->Timer1_Timer();
        closeDuringAStalledScan(window, [window] { window->TbrMain_ButtonClick("Scan"); });
        EXPECT_FALSE(QFile::exists(scanbuffer::file(QStringLiteral("temp1.bmp"))));
    }
    F_ACTIVEX::Unload();
}

// The test scanner's feeder holds ten sheets: ten buffer files, each
// announced, and the run ends when the feeder is empty.
TEST_F(BufferScannerSaneTest, AFeederRunFillsTheBufferWithEverySheet) {
    scanbuffer::setCounter(1);
    C_Scan scanner;
    QStringList events;
    QObject::connect(&scanner, &C_Scan::SingleScanComplete,
                     [&](const QString& path) { events << path; });
    scanner.SetGraphicFormat(twain::kFormatBmp);
    ASSERT_EQ(TWAIN_OpenDefaultSource(), 1) << twain::library().LastErrorText().toStdString();
    ASSERT_EQ(TWAIN_SelectFeeder(1), 1);

    const QStringList written = scanner.ScanToFileNoPreviewMulty(nullptr);
    QStringList expected;
    for (int n = 1; n <= 10; ++n)
        expected << scanbuffer::file(QStringLiteral("temp%1.bmp").arg(n));
    EXPECT_EQ(written, expected);
    EXPECT_EQ(events, expected);
    for (const QString& path : written)
        EXPECT_EQ(QImage(path, "BMP").size(), QSize(157, 196)) << path.toStdString();
    EXPECT_EQ(dialogsShown, 1) << "the source's dialog shows once for the run";
    EXPECT_EQ(TWAIN_State(), twain::kStateManagerOpen) << "the run closes the source";
}

// Stop while a stalled scanner reads the page: the read is cancelled and the
// run ends without a failure box; the window stays, and its next Scan reads
// a page once the scanner answers again.
TEST_F(BufferScannerSaneTest, StopCancelsThePageBeingReadAndTheWindowStays) {
    for (const char* format : {"TIF", "BMP"}) {
        SCOPED_TRACE(format);
        prepareScanWindow(format);
        device().configure(SaneTestDevice::stalledPage());
        auto* window = new F_SCAN(ScanWindowHost{});
        const QPointer<F_SCAN> alive(window);
        window->show();
        bool stopOffered = false;
        QTimer::singleShot(300, [&] {
            QAction* stop = alive->ToolbarButton(QStringLiteral("stop"));
            stopOffered = stop->isEnabled();
            stop->trigger();
        });
        {
            const Watchdog watchdog(std::chrono::seconds(90), "Stop on a stalled scan");
            window->ScanTbr_ButtonClick(QStringLiteral("scan"));
        }
        EXPECT_TRUE(stopOffered) << "Stop goes while the page is read";
        ASSERT_TRUE(alive);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->ToolbarButton(QStringLiteral("scan"))->isEnabled());
        EXPECT_FALSE(window->ToolbarButton(QStringLiteral("save"))->isEnabled()) << "no page came";
        EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().lastText().toStdString();

        // The scanner answers again; a multipage run is stopped once its
        // first page is in.
        device().configure({});
        QObject::connect(window->objPageFeader, &clsPageFeader::StartWait, window, [&] {
            QTimer::singleShot(0, [&] { alive->ToolbarButton(QStringLiteral("stop"))->trigger(); });
        });
        {
            const Watchdog watchdog(std::chrono::seconds(90), "a scan after a Stop");
            window->ScanTbr_ButtonClick(QStringLiteral("scan"));
        }
        EXPECT_TRUE(window->ToolbarButton(QStringLiteral("save"))->isEnabled())
            << twain::library().LastErrorText().toStdString();
        EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().lastText().toStdString();
        delete window;
        F_ACTIVEX::Unload();
    }
}

// While the scanners are still being listed (a network scanner that does not
// answer), Scan in either window says why it refuses, and reads nothing.
TEST_F(BufferScannerSaneTest, ScanWhileTheScannersAreStillListedSaysWhy) {
    using namespace std::chrono_literals;
    const SilentScannerServer server(8s);
    ASSERT_TRUE(server.listening()) << server.address().toStdString();
    device().addNetworkHost(server.address());
    static_cast<twain::SaneTwain&>(twain::library()).setListLimit(300ms);
    ASSERT_EQ(TWAIN_OpenDefaultSource(), 0);
    ASSERT_FALSE(server.gone()) << "the listing was not late";

    for (const auto& w : scanningWindows()) {
        SCOPED_TRACE(w.name);
        boxes().clear();
        const std::unique_ptr<QWidget> window(w.scan());
        ASSERT_FALSE(server.gone()) << "the listing came back before the scan";
        ASSERT_EQ(boxes().texts().size(), 1) << boxes().texts().join('|').toStdString();
        EXPECT_TRUE(boxes().lastText().contains("still being listed"))
            << boxes().lastText().toStdString();
        EXPECT_EQ(dialogsShown, 0) << "no source dialog while SANE is listing";
    }
    EXPECT_TRUE(QDir(scanbuffer::folder()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.gone(); }, 20000));
    F_ACTIVEX::Unload();
}

// The first Scan lists the scanners itself; with a network scanner that
// never answers, the listing ends at its limit and every window says why.
TEST_F(BufferScannerSaneTest, TheFirstScanBesideAScannerThatNeverAnswersSaysSo) {
    using namespace std::chrono_literals;
    auto& sane = static_cast<twain::SaneTwain&>(twain::library());
    sane.setListLimit(300ms);
    for (const auto& w : scanningWindows()) {
        SCOPED_TRACE(w.name);
        const SilentScannerServer server(3s);
        ASSERT_TRUE(server.listening()) << server.address().toStdString();
        device().addNetworkHost(server.address());
        boxes().clear();
        const std::unique_ptr<QWidget> window(w.scan());
        ASSERT_FALSE(server.gone()) << "the listing was not late";
        ASSERT_EQ(boxes().texts().size(), 1) << boxes().texts().join('|').toStdString();
        EXPECT_TRUE(boxes().lastText().contains("The scanners did not answer in time"))
            << boxes().lastText().toStdString();
        EXPECT_EQ(dialogsShown, 0);
        // The late answer comes when the server goes; the next window lists
        // afresh.
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.gone(); }, 20000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return TWAIN_OpenDefaultSource() == 1; }, 20000))
            << sane.LastErrorText().toStdString();
        TWAIN_CloseSource();
        TWAIN_CloseSourceManager(nullptr);
    }
    EXPECT_TRUE(QDir(scanbuffer::folder()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
    F_ACTIVEX::Unload();
}

} // namespace
