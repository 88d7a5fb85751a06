/*
 * Runs print jobs against a fake program launcher and checks that the window stays usable, that
 * cancelling cleans up, that the result is told in a box, and that only one job runs at a time.
 * PrintDocument returns while the job goes on, so the tests wait on the event loop for a state
 * before they act. A job is tied to the owner window passed to it, and the fake conversion runs
 * until the job asks it to stop.
 */
#include "ShellFixture.h"

#include "app/foundation/PrintJob.h"
#include "app/foundation/ShellRoutines.h"

#include <QApplication>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <atomic>

namespace {

// Only the first four bytes of a file: the conversion is faked and does not read the document.
const QByteArray kZipFile("PK\x03\x04", 4);

class PrintJobTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        m_owner = std::make_unique<QLineEdit>();
        m_owner->show();
    }
    // The window must go before the base fixture is taken down. The fake conversion uses this
    // fixture's members and loops until it is told to stop, and a test may end with a print still
    // running.
    void TearDown() override {
        // A print still running goes with its window.
        m_owner.reset();
        ShellFixture::TearDown();
    }

    // A conversion that writes part of its PDF and runs until it is stopped.
    void convertUntilStopped() {
        launcher().onRunToEnd = [this](const QString& program, const QStringList& args,
                                       const std::function<bool()>& stopAsked) {
            desktop::ProgramOutcome outcome;
            // Other programs finish at once; only the conversion is held up.
            if (program != QLatin1String("soffice")) {
                outcome.result = desktop::ProgramOutcome::Result::Finished;
                return outcome;
            }
            // The output folder is the argument right after "--outdir": with --outdir at index 3,
            // the path is taken from index 4.
            writeText(args.value(args.indexOf(QStringLiteral("--outdir")) + 1) +
                          QStringLiteral("/part.pdf"),
                      QStringLiteral("%PDF-"));
            // Set only after the partial file is written, so a test that waits for this flag knows
            // there is something to clean up.
            m_converting = true;
            while (!stopAsked())
                QThread::msleep(5);
            outcome.result = desktop::ProgramOutcome::Result::Stopped;
            return outcome;
        };
    }
    void waitUntilEnded() {
        // Waits up to 30 seconds while events keep running, since the end of a job may need the
        // event loop to be noticed.
        EXPECT_TRUE(QTest::qWaitFor([] { return !PrintJob::Running(); }, 30000));
    }
    // Gives null when no progress window is visible, which the tests use both to wait for it and
    // to check that it has gone.
    static QProgressDialog* printWindow() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("PrintProgress") && w->isVisible())
                return qobject_cast<QProgressDialog*>(w);
        return nullptr;
    }
    // The job's working folders; one still present after a job has ended is a leftover.
    QStringList printFolders() {
        return QDir(home().home()).entryList({QStringLiteral("print-*")}, QDir::Dirs);
    }

    std::unique_ptr<QLineEdit> m_owner;
    // Atomic because the conversion sets it away from the window's thread while the test polls it
    // here.
    std::atomic<bool> m_converting{false};
};

TEST_F(PrintJobTest, TheWindowTakesKeysDuringTheConversionAndCancelLeavesNothing) {
    convertUntilStopped();
    PrintDocument(file(QStringLiteral("Lease.odt"), kZipFile), m_owner.get());
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_converting.load(); }));
    // The fake conversion is still looping at this point, so the keys arrive only if it does not
    // hold up the window's thread.
    QTest::keyClicks(m_owner.get(), QStringLiteral("typed"));
    EXPECT_EQ(m_owner->text(), QStringLiteral("typed"));
    // The progress window may come up later than the conversion starts, so it needs a wait of its
    // own.
    ASSERT_TRUE(QTest::qWaitFor([] { return printWindow() != nullptr; }));
    EXPECT_TRUE(printWindow()->labelText().contains(QStringLiteral("Lease.odt")));
    // The window manager's buttons take about three lines' height each.
    EXPECT_GE(printWindow()->width(),
              printWindow()->fontMetrics().horizontalAdvance(printWindow()->windowTitle()) +
                  9 * printWindow()->fontMetrics().height())
        << "the title bar has room for its whole title";
    QTest::mouseClick(printWindow()->findChild<QPushButton*>(), Qt::LeftButton);
    waitUntilEnded();
    EXPECT_EQ(programs(), QStringList{"soffice"}) << "nothing was spooled";
    EXPECT_TRUE(printFolders().isEmpty()) << printFolders().join(' ').toStdString();
    // A cancelled print ends silently; the user knows already.
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
    EXPECT_EQ(printWindow(), nullptr);
}

TEST_F(PrintJobTest, TheEndIsToldInABox) {
    const struct {
        const char* what;
        int exitCode;
        int icon;
        const char* says;
    } cases[] = {
        {"taken", 0, vbInformation, "Deed.pdf was sent to the printer."},
        {"refused", 1, vbExclamation, "The print service did not take Deed.pdf."},
    };
    const QString pdf = file(QStringLiteral("Deed.pdf"), "%PDF-1.4\n");
    for (const auto& c : cases) {
        // Boxes from the previous row would spoil the count of one below.
        boxes().clear();
        launcher().runExitStatus = c.exitCode;
        PrintDocument(pdf, m_owner.get());
        waitUntilEnded();
        ASSERT_EQ(boxes().boxes().size(), 1u) << c.what;
        // Only the start is compared, which leaves room for further text after it.
        EXPECT_TRUE(boxes().lastText().startsWith(QString::fromLatin1(c.says)))
            << c.what << ": " << boxes().lastText().toStdString();
        EXPECT_EQ(boxes().boxes().front().icon(), c.icon) << c.what;
    }
}

TEST_F(PrintJobTest, ASecondPrintIsRefusedWhileOneRuns) {
    convertUntilStopped();
    PrintDocument(file(QStringLiteral("Lease.odt"), kZipFile), m_owner.get());
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_converting.load(); }));
    // The refusal names the document being printed, not the new one, and the second request is
    // dropped: no further program is started for it.
    PrintDocument(file(QStringLiteral("Deed.odt"), kZipFile), m_owner.get());
    ASSERT_EQ(boxes().texts().size(), 1);
    EXPECT_TRUE(boxes().lastText().contains(QStringLiteral("Lease.odt is still being printed")));
    EXPECT_EQ(programs(), QStringList{"soffice"});
    EXPECT_TRUE(PrintJob::Running()) << "the first print goes on";
}

} // namespace
