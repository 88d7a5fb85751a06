/*
 * Tests the stopwatch and its log file, the window that lists the open windows, and the small icon
 * window. The stopwatch takes its time from a replaceable clock function, so no test has to wait.
 * The windows come from their Load functions and are worked by clicks and key presses on their
 * controls; the fixture deletes them afterwards.
 */
#include "FormsFixture.h"

#include "app/foundation/F_IconAdd.h"
#include "app/foundation/F_SysActiveTaskEnum.h"
#include "app/foundation/FormHelpers.h"
#include "app/foundation/clsTimer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

class DiagnosticsTest : public FormsTest {};

TEST_F(DiagnosticsTest, StopwatchReadsMinutesAndSeconds) {
    struct Case {
        qint64 seconds;
        const char* reading;
    };
    // The reading drops whole hours while Elapsed() keeps them: 26 * 3600 + 61 is 93661 seconds,
    // which reads "01:01", and 3600 reads "00:00".
    const Case cases[] = {
        {0, "00:00"},    {59, "00:59"},   {75 * 60 + 5, "15:05"},
        {3599, "59:59"}, {3600, "00:00"}, {26 * 3600 + 61, "01:01"},
    };
    // Half an hour before midnight, so the longer cases end on a later date. A difference taken
    // from the time of day alone would be wrong there.
    const QDateTime start(QDate(2026, 3, 1), QTime(23, 30, 0));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        QDateTime now = start;
        clsTimer watch;
        // Holds now by reference, so the assignment between start and stop is what makes time
        // pass.
        watch.clock = [&] { return now; };
        watch.WatchStart();
        now = start.addSecs(c.seconds);
        watch.WatchStop();
        EXPECT_EQ(watch.ReadStopper(), c.reading);
        EXPECT_EQ(watch.Elapsed(), c.seconds);
    }
    EXPECT_EQ(clsTimer().ReadStopper(), "00:00");
}

TEST_F(DiagnosticsTest, StopwatchLogAppendsLinesAndMakesItsFolder) {
    clsTimer watch;
    // Neither of the two folder levels is made here; the first write has to create both.
    watch.LogFilePath = home().path("logs/deep");
    EXPECT_TRUE(watch.WriteToLog("first"));
    EXPECT_TRUE(watch.WriteToLog("second"));
    QFile log(home().path("logs/deep/timerlog.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), QByteArray("first\nsecond\n"));

    // A folder that cannot be made reports failure and writes nothing.
    QFile blocker(home().path("blocker"));
    // A plain file where a folder is needed makes creating the subfolder fail whatever the user's
    // rights are.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    watch.LogFilePath = home().path("blocker/sub");
    EXPECT_FALSE(watch.WriteToLog("lost"));
}

// The window lists each titled top-level window once per "Ok", numbered
// from the first row again, and never an untitled one.
TEST_F(DiagnosticsTest, SpyWindowListsTitledWindowsOnce) {
    // Neither probe is ever shown, so a window's title and not its visibility decides whether it
    // gets a row.
    QWidget titled;
    titled.setWindowTitle("Spy probe window");
    QWidget untitled;
    untitled.setObjectName("untitled probe");
    F_SysActiveTaskEnum* spy = F_SysActiveTaskEnum::Load();
    spy->show();
    EXPECT_EQ(spy->windowTitle(), "System Spy Routines");
    EXPECT_EQ(spy->lvwParent->topLevelItemCount(), 0);
    // The counter holds the number of the next row: 1 for an empty list, and the row count plus
    // one after a refresh.
    EXPECT_EQ(gTaskRowCounter, 1);

    // The second press shows that the list is emptied first; otherwise each title would be found
    // twice and the counter would run on.
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        QTest::mouseClick(spy->btnRefre, Qt::LeftButton);
        QStringList titles;
        for (int i = 0; i < spy->lvwParent->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = spy->lvwParent->topLevelItem(i);
            EXPECT_FALSE(row->text(2).isEmpty());
            titles << row->text(2);
        }
        EXPECT_EQ(titles.count("Spy probe window"), 1);
        EXPECT_EQ(titles.count("System Spy Routines"), 1);
        EXPECT_EQ(gTaskRowCounter, spy->lvwParent->topLevelItemCount() + 1);
        const int probe = titles.indexOf("Spy probe window");
        // indexOf gives -1 when the title is missing, and the row fetched below would then be
        // null.
        ASSERT_GE(probe, 0);
        const QTreeWidgetItem* row = spy->lvwParent->topLevelItem(probe);
        EXPECT_EQ(row->text(1), "QWidget");
        // The number in the first column differs from run to run, so only its form is checked.
        bool numeric = false;
        row->text(0).toULongLong(&numeric);
        EXPECT_TRUE(numeric);
    }
}

TEST_F(DiagnosticsTest, SpyWindowPathAndItemListBoxes) {
    F_SysActiveTaskEnum* spy = F_SysActiveTaskEnum::Load();
    const QString existing = home().home();
    // Setting the text alone doesn't start the lookup; the Return key does.
    auto enter = [](QLineEdit* box, const QString& text) {
        box->setText(text);
        QTest::keyClick(box, Qt::Key_Return);
    };
    struct Case {
        const char* name;
        QLineEdit* box;
        QString typed;
        QString pidlBefore;
        QString pidlAfter; // "<number>" for any number other than 0
    };
    const Case cases[] = {
        {"empty path", spy->txtPath, "", "kept", "kept"},
        {"missing path", spy->txtPath, home().path("nothing-here"), "", "0"},
        {"existing path", spy->txtPath, existing, "", "<number>"},
        {"empty number", spy->txtPIDL, "", "", ""},
        {"number never handed out", spy->txtPIDL, "123456789", "", ""},
        {"not a number", spy->txtPIDL, "abc", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // For the txtPIDL cases the typed text replaces this at once. An empty result there means
        // that a number which can't be resolved is cleared from the box.
        spy->txtPIDL->setText(c.pidlBefore);
        enter(c.box, c.typed);
        if (QString(c.pidlAfter) == "<number>")
            EXPECT_GT(spy->txtPIDL->text().toULongLong(), 0u);
        else
            EXPECT_EQ(spy->txtPIDL->text(), c.pidlAfter);
    }
    // A number the window made turns back into its path.
    enter(spy->txtPath, existing);
    // The box's text is read before enter() writes, so the number made by the line above goes back
    // in and Return swaps it for the path in the same box.
    enter(spy->txtPIDL, spy->txtPIDL->text());
    EXPECT_EQ(spy->txtPIDL->text(), QDir(existing).absolutePath());
}

TEST_F(DiagnosticsTest, IconWindowSavesABitmapInTheTemporaryFolder) {
    F_IconAdd* form = F_IconAdd::Load();
    EXPECT_EQ(form->windowTitle(), "Form1");
    EXPECT_TRUE(F_IconAdd::OutputPath().startsWith(home().home()));
    QTest::mouseClick(form->Command1, Qt::LeftButton);
    const QImage saved(F_IconAdd::OutputPath(), "BMP");
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), QSize(16, 16));
    EXPECT_FALSE(form->Picture1->pixmap().isNull());
    // A successful save stays silent; a message box would mean that an error was reported.
    EXPECT_TRUE(boxes().texts().isEmpty());
}

} // namespace
