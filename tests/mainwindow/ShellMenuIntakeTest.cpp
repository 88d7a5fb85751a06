#include "DesktopExec.h"
#include "PaneFixture.h"

#include "app/doccard/F_LinkCard.h"
#include "app/doccard/PendingOutlookItem.h"
#include "app/docmodel/DocCardForms.h"
#include "app/docmodel/WatchFolder.h"
#include "app/docmodel/cLinkList.h"
#include "app/foundation/RegistrySettings.h"
#include "app/mainwindow/ShellMenuPort.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTest>

namespace {

constexpr int32_t kWatchFolder = 5;

// The real file-manager items on the main window: their commands are run as
// a file manager runs them.
class ShellMenuIntakeTest : public PaneTest {
protected:
    void SetUp() override {
        PaneTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        home().set("TALLYBOOK_SEND", QStringLiteral(TALLYBOOK_SEND));
        addFolderRow(kWatchFolder, QStringLiteral("Inbox"));
        RegSetAutoFolder(QString::number(kWatchFolder));
        ASSERT_TRUE(RegSetContextMenu(true));
        w = makeWindow([](MainWindowServices& s) {
            s.newShellMenu = [] { return std::make_unique<ShellMenuPort>(); };
        });
        w->Form_Load();
        w->resize(1000, 700);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    void TearDown() override {
        if (F_LinkCard* c = card())
            c->Butt_CANCEL->click();
        PaneTest::TearDown();
    }

    static F_LinkCard* card() {
        return qobject_cast<F_LinkCard*>(LoadedDocCardForm(Qt::LeftToRight));
    }
    QString action(const QString& tag) {
        return home().path(QStringLiteral("data/kio/servicemenus/")) +
               (tag == QLatin1String("ShowCard") ? QStringLiteral("tallybook-files.desktop")
                                                 : QStringLiteral("tallybook-folders.desktop"));
    }
    // The item's command of the service menu, run on the path.
    int click(const QString& tag, const QString& path) {
        QFile f(action(tag));
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        bool inAction = false;
        QString exec;
        for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1Char('[')))
                inAction = line == QStringLiteral("[Desktop Action %1]").arg(tag);
            else if (inAction && line.startsWith(QLatin1String("Exec=")))
                exec = line.mid(5);
        }
        const QStringList args = SplitDesktopExec(exec, path);
        if (args.size() != 4)
            return -1;
        QProcess sender;
        sender.start(args[0], args.mid(1));
        if (!sender.waitForStarted() ||
            !pumpUntil([&] { return sender.state() == QProcess::NotRunning; }))
            return -1;
        return sender.exitCode();
    }
};

TEST_P(ShellMenuIntakeTest, TheCardItemShowsTheCardOfTheDocumentOrOfTheShortcutsTarget) {
    const QString path = file(QStringLiteral("docs/Lease O'Neil $1.pdf"));
    EXPECT_EQ(click(QStringLiteral("ShowCard"), path), 0);
    ASSERT_TRUE(pumpUntil([&] { return card() != nullptr; }));
    EXPECT_EQ(w->O_LinkList().path.toString(), path);
    EXPECT_EQ(w->O_LinkList().FOLDER_ID.toInt(), kWatchFolder);
    EXPECT_EQ(gActSource, 0);
    EXPECT_TRUE(w->isMinimized()) << "the card stands alone";
    card()->Butt_CANCEL->click();

    const QString target = file(QStringLiteral("docs/Plan.doc"));
    const QString shortcut = home().path(QStringLiteral("Plan shortcut"));
    ASSERT_TRUE(QFile::link(target, shortcut));
    EXPECT_EQ(click(QStringLiteral("ShowCard"), shortcut), 0);
    ASSERT_TRUE(pumpUntil([&] { return card() != nullptr; }));
    EXPECT_EQ(w->O_LinkList().path.toString(), target);
}

TEST_P(ShellMenuIntakeTest, TheSearchItemOpensTheSearchWindowAndTheItemsGoAtTheFinalClose) {
    const QString folder = QFileInfo(file(QStringLiteral("docs/a.txt"))).absolutePath();
    EXPECT_EQ(click(QStringLiteral("ShowSearch"), folder), 0);
    ASSERT_TRUE(pumpUntil([&] { return searchWindows.size() == 1; }));
    EXPECT_FALSE(card());

    ASSERT_TRUE(QFileInfo::exists(action(QStringLiteral("ShowCard"))));
    w->SwitchContextMenu(0, 0);
    EXPECT_FALSE(QFileInfo::exists(action(QStringLiteral("ShowCard"))));
    w->SwitchContextMenu(-1, 0);
    ASSERT_TRUE(QFileInfo::exists(action(QStringLiteral("ShowCard"))));
    w->EndProgram();
    EXPECT_FALSE(QFileInfo::exists(action(QStringLiteral("ShowCard"))));
    EXPECT_FALSE(QFileInfo::exists(action(QStringLiteral("ShowSearch"))));
}

LINK_LIST_ENGINES(ShellMenuIntakeTest);

} // namespace
