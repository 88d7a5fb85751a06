// The buffer scanner on SANE's test scanner: a feeder run into the buffer.
#include "ScanBufferFiles.h"

#include "app/scan/C_Scan.h"
#include "platform/twain/Eztwain.h"
#include "platform/twain/SaneTwain.h"
#include "platform/twain/TwainCodes.h"
#include "platform/twain/TwainLibrary.h"
#include "tests/support/SaneTestDevice.h"
#include "tests/support/TallybookTest.h"

#include <QDialog>
#include <QImage>

#include <memory>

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

    int dialogsShown = 0;

private:
    std::unique_ptr<SaneTestDevice> m_device;
    std::unique_ptr<twain::TwainLibrary> m_previousLibrary;
    twain::DialogRunner m_previousRunner;
};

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

} // namespace
