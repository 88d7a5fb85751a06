// A build or an unpacked archive in the home: many new files at once.

#include "LogCatcher.h"
#include "PaneFixture.h"

#include "app/foundation/RegistrySettings.h"
#include "app/foundation/SystemHelpers.h"
#include "app/mainwindow/NewFileIntake.h"
#include "controls/shellwatch/OrrisbellConstants.h"
#include "controls/shellwatch/Orriswatch.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

namespace {

// The class adds nothing to PaneTest; it gives the parameterized test a suite name for
// LINK_LIST_ENGINES to use.
class NewFileBurstTest : public PaneTest {};

TEST_P(NewFileBurstTest, ABurstIsLoggedInRunsWhileTheWindowAnswers) {
    constexpr int kFiles = 600;
    addFolderRow(5, QStringLiteral("Inbox"));
    RegSetAutoFolder(QStringLiteral("5"));
    RegSetAutoShowLinkCard(QStringLiteral("ACTIVE"));
    // This file gives the folder to watch. It is made before the watch begins and is left out of
    // the expected log entries.
    const QString base = QFileInfo(file(QStringLiteral("burst/first.o"))).path();
    w = makeWindow(
        [&](MainWindowServices& s) { s.shellWatchRoots = [base] { return QStringList{base}; }; });
    w->Form_Load();
    // The burst has to wait for this, or files made before the watch is ready could go unreported.
    ASSERT_TRUE(pumpUntil([&] { return w->QSpyActX->IsWatchReady(); }));

    int reported = 0;
    QObject::connect(w->QSpyActX, &Orriswatch::ShellUpdated, [&](int32_t id) {
        if (id == QItemCreated)
            ++reported;
    });
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(20);
    // An entry is the path, the user and the computer joined by bars, in the form docLog() is
    // compared with below.
    QSet<QString> expected;
    qsizetype connections = 0;
    qsizetype writes = 0;
    {
        LogCatcher log(QStringLiteral("tallybook.ado.debug=true\ntallybook.mainwindow.debug=true"));
        for (int i = 0; i < kFiles; ++i)
            expected.insert(file(QStringLiteral("burst/part%1.o").arg(i)) + "|" +
                            gWindowsUserName.toString() + "|" + gComputerName.toString());
        // Both conditions are needed: the queue is also empty before the first report arrives, and
        // after the last report files may still be waiting.
        ASSERT_TRUE(
            pumpUntil([&] { return reported >= kFiles && w->newFileIntake().Waiting() == 0; }));
        connections = log.texts(QStringLiteral("tallybook.ado"))
                          .filter(QRegularExpression(QStringLiteral("^opening ")))
                          .size();
        writes = log.texts(QStringLiteral("tallybook.mainwindow"))
                     .filter(QRegularExpression(QStringLiteral("^logged ")))
                     .size();
    }
    EXPECT_GT(ticks, 0) << "the window's own timer waited for the burst";
    // The writes of a run share one connection to the log.
    EXPECT_GT(writes, 1);
    // With one connection per write the two counts would be equal, so fewer connections show that
    // writes were grouped.
    EXPECT_LT(connections, writes);
    const QStringList logged = docLog();
    // Compared as sets, since the order in which the files are logged does not matter.
    EXPECT_EQ(QSet<QString>(logged.begin(), logged.end()), expected);
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
}

LINK_LIST_ENGINES(NewFileBurstTest);

} // namespace
