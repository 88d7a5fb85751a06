#include "PaneFixture.h"

#include "app/foundation/SystemHelpers.h"
#include "controls/shellwatch/Orriswatch.h"
#include "platform/ado/Transaction.h"
#include "platform/inotify/FileIdentity.h"
#include "platform/inotify/GapInotify.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMimeData>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <functional>

namespace {

class ShellWatchPaneTest : public PaneTest {
protected:
    void addLocalLink(int32_t id, const QString& path) {
        exec(QStringLiteral("INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NAME, PATH, MACHINE) "
                            "VALUES (?, 1, ?, ?, ?)"),
             {Variant(id), Variant(QFileInfo(path).baseName()), Variant(path), GetMachineName()});
    }
    // The window over a watcher of folder alone; before runs ahead of the
    // start-up.
    void startWatching(const QString& folder, const std::function<void()>& before = {}) {
        w = makeWindow([&](MainWindowServices& s) {
            s.shellWatchRoots = [folder] { return QStringList{folder}; };
        });
        if (before)
            before();
        w->Form_Load();
    }
    // The same over a watcher whose events can be lost, once it follows
    // that many links' files.
    void startWatchingWithGap(const QString& folder, int followed) {
        startWatching(folder, [&] {
            w->QSpyActX->SetInotifyFactory([this] {
                auto api = std::make_unique<fswatch::GapInotify>();
                m_gap = api.get();
                return api;
            });
            QObject::connect(w->QSpyActX, &Orriswatch::WatchCaughtUp,
                             [this] { m_caughtUp = true; });
        });
        ASSERT_TRUE(pumpUntil([&] {
            return w->QSpyActX->FollowedFileCount() == followed && w->QSpyActX->IsWatchReady();
        }));
        ASSERT_TRUE(m_gap);
    }
    // Changes made by act are lost to the watcher, which then catches up.
    void loseEventsOf(const std::function<void()>& act) {
        m_gap->OpenGap();
        act();
        if (HasFatalFailure())
            return;
        file(QStringLiteral("sentinel"));
        ASSERT_TRUE(pumpUntil([&] { return m_gap->HasDropped(QStringLiteral("sentinel")); }));
        m_gap->CloseGap();
        ASSERT_TRUE(pumpUntil([&] { return m_caughtUp; }));
    }

    fswatch::GapInotify* m_gap = nullptr;
    bool m_caughtUp = false;
};

TEST_P(ShellWatchPaneTest, RenamedFilesAndFoldersTakeTheirLinksAlongAndAreLogged) {
    const QString folder = QFileInfo(file(QStringLiteral("c.txt"))).path();
    file(QStringLiteral("Docs/a.txt"));
    file(QStringLiteral("Docs/sub/b.txt"));
    file(QStringLiteral("Docs2/e.txt"));
    addFolderRow(1, QStringLiteral("Watched"));
    addLocalLink(1, folder + "/Docs/a.txt");
    addLocalLink(2, folder + "/Docs/sub/b.txt");
    addLocalLink(3, folder + "/c.txt");
    addLocalLink(4, folder + "/Docs2/e.txt");
    startWatching(folder);
    w->resize(1000, 700);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    clickNode(node(1));
    ASSERT_EQ(paneKeys().size(), 4);
    ASSERT_EQ(w->QSpyActX->WatchedRoots(), QStringList{folder});
    ASSERT_TRUE(pumpUntil([&] { return w->QSpyActX->IsWatchReady(); }));

    ASSERT_TRUE(QFile::rename(folder + "/c.txt", folder + "/d.txt"));
    ASSERT_TRUE(QFile::rename(folder + "/Docs", folder + "/Papers"));
    // A new file is no rename: nothing changes for it.
    file(QStringLiteral("new.txt"));
    const QStringList expected = {folder + "/Papers/a.txt", folder + "/Papers/sub/b.txt",
                                  folder + "/d.txt", folder + "/Docs2/e.txt"};
    const auto paths = [&] {
        return rows(QStringLiteral("SELECT PATH FROM T_LINKS ORDER BY LINK_ID"));
    };
    EXPECT_TRUE(pumpUntil([&] { return paths() == expected; })) << paths().join('\n').toStdString();
    // The list on show follows as well, once the links are written.
    const auto shown = [&] {
        QStringList out;
        for (const QString& row : paneRows())
            out.append(row.section(QLatin1Char('|'), 3, 3));
        return out;
    };
    EXPECT_TRUE(pumpUntil([&] { return shown() == expected; })) << shown().join('\n').toStdString();
    const auto logged = [&] {
        return rows(
            QStringLiteral("SELECT PathBefore, PathAfter FROM T_RENAMELOG ORDER BY RENAME_ID"));
    };
    EXPECT_TRUE(pumpUntil([&] { return logged().size() == 2; }));
    EXPECT_EQ(logged(), (QStringList{folder + "/c.txt/|" + folder + "/d.txt/",
                                     folder + "/Docs/|" + folder + "/Papers/"}));
}

// A burst of renames reaches the rows on show as it reaches the links, each
// rename in its turn: a file renamed twice, two files swapped through a
// third name, a file renamed inside a folder renamed just before.
TEST_P(ShellWatchPaneTest, ABurstOfRenamesReachesTheRowsInItsOrder) {
    const QString folder = QFileInfo(file(QStringLiteral("a.txt"))).path();
    for (const char* name : {"p.txt", "q.txt", "Docs/b.txt", "Docs/c.txt"})
        file(QString::fromLatin1(name));
    addFolderRow(1, QStringLiteral("Watched"));
    int32_t id = 0;
    for (const char* name : {"a.txt", "p.txt", "q.txt", "Docs/b.txt", "Docs/c.txt"})
        addLocalLink(++id, folder + u'/' + QString::fromLatin1(name));
    startWatching(folder);
    w->resize(1000, 700);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    clickNode(node(1));
    ASSERT_EQ(paneKeys().size(), 5);
    ASSERT_TRUE(pumpUntil([&] { return w->QSpyActX->IsWatchReady(); }));

    const char* const renames[][2] = {
        {"a.txt", "a2.txt"}, {"a2.txt", "a3.txt"}, // twice
        {"p.txt", "t.txt"},  {"q.txt", "p.txt"},
        {"t.txt", "q.txt"},                                     // swapped
        {"Docs", "Papers"},  {"Papers/b.txt", "Papers/b2.txt"}, // inside a renamed folder
    };
    for (const auto& r : renames)
        ASSERT_TRUE(QFile::rename(folder + u'/' + QString::fromLatin1(r[0]),
                                  folder + u'/' + QString::fromLatin1(r[1])));
    QStringList expected;
    for (const char* name : {"a3.txt", "q.txt", "p.txt", "Papers/b2.txt", "Papers/c.txt"})
        expected << folder + u'/' + QString::fromLatin1(name);
    const auto paths = [&] {
        return rows(QStringLiteral("SELECT PATH FROM T_LINKS ORDER BY LINK_ID"));
    };
    EXPECT_TRUE(pumpUntil([&] { return paths() == expected; })) << paths().join('\n').toStdString();
    const auto shown = [&] {
        QMap<QString, QString> byKey;
        for (const QString& row : paneRows())
            byKey.insert(row.section(QLatin1Char('|'), 0, 0), row.section(QLatin1Char('|'), 3, 3));
        return byKey.values();
    };
    EXPECT_TRUE(pumpUntil([&] { return shown() == expected; })) << shown().join('\n').toStdString();
}

// Renames made while the watcher's events were lost reach the links once it
// has caught up: folders by their watch, files by their identity.
TEST_P(ShellWatchPaneTest, LinksFollowRenamesMadeWhileEventsWereLost) {
    const QString base = QFileInfo(file(QStringLiteral("c0.txt"))).path();
    file(QStringLiteral("Keep/c.txt"));
    file(QStringLiteral("Docs/a.txt"));
    file(QStringLiteral("Docs/sub/b.txt"));
    addFolderRow(1, QStringLiteral("Watched"));
    addLocalLink(1, base + "/Docs/a.txt");
    addLocalLink(2, base + "/Docs/sub/b.txt");
    addLocalLink(3, base + "/Keep/c.txt");
    // Ready once the links' files, read after the start-up, are followed.
    ASSERT_NO_FATAL_FAILURE(startWatchingWithGap(base, 3));
    ASSERT_NO_FATAL_FAILURE(loseEventsOf([&] {
        ASSERT_TRUE(QFile::rename(base + "/Docs", base + "/Papers"));
        ASSERT_TRUE(QFile::rename(base + "/Keep/c.txt", base + "/Keep/c2.txt"));
    }));
    const QStringList expected = {base + "/Papers/a.txt", base + "/Papers/sub/b.txt",
                                  base + "/Keep/c2.txt"};
    const auto paths = [&] {
        return rows(QStringLiteral("SELECT PATH FROM T_LINKS ORDER BY LINK_ID"));
    };
    EXPECT_TRUE(pumpUntil([&] { return paths() == expected; })) << paths().join('\n').toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT PathBefore, PathAfter FROM T_RENAMELOG ORDER BY "
                                  "RENAME_ID")),
              (QStringList{base + "/Docs/|" + base + "/Papers/",
                           base + "/Keep/c.txt/|" + base + "/Keep/c2.txt/"}));
}

// A link another program added after the start-up is followed once the
// links' files are read again, whatever slice of keys it falls in, and so
// are the many links under a folder renamed while events were lost.
TEST_P(ShellWatchPaneTest, LinksAddedAfterTheStartUpFollowRenamesMadeWhileEventsWereLost) {
    const QString base = QFileInfo(file(QStringLiteral("c0.txt"))).path();
    addFolderRow(1, QStringLiteral("Watched"));
    QStringList expected;
    for (int i = 1; i <= 12; ++i) {
        file(QStringLiteral("Docs/f%1.txt").arg(i));
        addLocalLink(i, base + QStringLiteral("/Docs/f%1.txt").arg(i));
        expected << base + QStringLiteral("/Papers/f%1.txt").arg(i);
    }
    ASSERT_NO_FATAL_FAILURE(startWatchingWithGap(base, 12));
    file(QStringLiteral("Keep/late.txt"));
    addLocalLink(70001, base + "/Keep/late.txt");
    w->FollowLinkedFiles();
    ASSERT_TRUE(pumpUntil(
        [&] { return w->QSpyActX->FollowedFileCount() == 13 && w->QSpyActX->IsWatchReady(); }));
    ASSERT_NO_FATAL_FAILURE(loseEventsOf([&] {
        ASSERT_TRUE(QFile::rename(base + "/Docs", base + "/Papers"));
        ASSERT_TRUE(QFile::rename(base + "/Keep/late.txt", base + "/Keep/late2.txt"));
    }));
    expected << base + "/Keep/late2.txt";
    const auto paths = [&] {
        return rows(QStringLiteral("SELECT PATH FROM T_LINKS ORDER BY LINK_ID"));
    };
    EXPECT_TRUE(pumpUntil([&] { return paths() == expected; })) << paths().join('\n').toStdString();
}

// A file moved into a folder so deep that its new path no longer fits the
// link's column: that link stays where it was and the user is told once,
// while a rename seen with it is written and shown.
TEST_P(ShellWatchPaneTest, ARenameThatCannotBeWrittenIsToldAndTheOthersAreWritten) {
    const QString folder = QFileInfo(file(QStringLiteral("a.txt"))).path();
    file(QStringLiteral("b.txt"));
    QString deep = folder;
    for (int level = 0; level < 11; ++level)
        deep += QLatin1Char('/') + QString(200, QLatin1Char('d' + level % 2));
    ASSERT_TRUE(QDir().mkpath(deep));
    addFolderRow(1, QStringLiteral("Watched"));
    addLocalLink(1, folder + "/a.txt");
    addLocalLink(2, folder + "/b.txt");
    startWatching(folder);
    w->resize(1000, 700);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    clickNode(node(1));
    ASSERT_TRUE(pumpUntil([&] { return w->QSpyActX->IsWatchReady(); }));

    ASSERT_TRUE(QFile::rename(folder + "/a.txt", deep + "/a.txt"));
    ASSERT_TRUE(QFile::rename(folder + "/b.txt", folder + "/c.txt"));
    const QStringList expected = {folder + "/a.txt", folder + "/c.txt"};
    const auto paths = [&] {
        return rows(QStringLiteral("SELECT PATH FROM T_LINKS ORDER BY LINK_ID"));
    };
    ASSERT_TRUE(pumpUntil([&] { return !boxes().texts().isEmpty(); }));
    EXPECT_EQ(paths(), expected);
    const auto shown = [&] {
        QStringList out;
        for (const QString& row : paneRows())
            out.append(row.section(QLatin1Char('|'), 3, 3));
        return out;
    };
    EXPECT_TRUE(pumpUntil([&] { return shown() == expected; })) << shown().join('\n').toStdString();
    ASSERT_EQ(boxes().texts().size(), 1) << boxes().texts().join('\n').toStdString();
    const QString told = boxes().lastText();
    EXPECT_TRUE(told.contains(folder + "/a.txt -> " + deep + "/a.txt")) << told.toStdString();
    EXPECT_FALSE(told.contains("c.txt")) << told.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT PathAfter FROM T_RENAMELOG")),
              QStringList{folder + "/c.txt/"});
}

// A folder renamed so that the new path of one of its links no longer fits
// the column: the other links follow it, and the one that cannot is named
// once, not again at the next start, where it stays.
TEST_P(ShellWatchPaneTest, AFolderRenamePastTheColumnForOneLinkMovesTheOthersAndTellsItOnce) {
    const QString base = QFileInfo(file(QStringLiteral("Docs/a.txt"))).path();
    const QString folder = QFileInfo(base).path();
    // A file whose path fills the column but for a few characters.
    QString deep = base;
    while (deep.size() < 1990 - 210)
        deep += QLatin1Char('/') + QString(200, QLatin1Char('d'));
    deep += QLatin1Char('/') + QString(1990 - deep.size() - 7, QLatin1Char('e')) + "/d.txt";
    ASSERT_EQ(deep.size(), 1990);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(deep).path()));
    QFile(deep).open(QIODevice::WriteOnly);
    addFolderRow(1, QStringLiteral("Watched"));
    addLocalLink(1, base + "/a.txt");
    addLocalLink(2, deep);
    startWatching(folder);
    ASSERT_TRUE(pumpUntil(
        [&] { return w->QSpyActX->FollowedFileCount() == 2 && w->QSpyActX->IsWatchReady(); }));

    const QString renamed = folder + "/Docs-with-a-much-longer-name";
    ASSERT_TRUE(QFile::rename(base, renamed));
    const QString deepAfter = renamed + deep.mid(base.size());
    const auto paths = [&] {
        return rows(QStringLiteral("SELECT PATH FROM T_LINKS ORDER BY LINK_ID"));
    };
    const QStringList expected = {renamed + "/a.txt", deep};
    EXPECT_TRUE(pumpUntil([&] { return paths() == expected; })) << paths().join('\n').toStdString();
    ASSERT_TRUE(pumpUntil([&] { return !boxes().texts().isEmpty(); }));
    ASSERT_EQ(boxes().texts().size(), 1) << boxes().texts().join('\n').toStdString();
    const QString told = boxes().lastText();
    EXPECT_TRUE(told.contains(deep + " -> " + deepAfter)) << told.toStdString();
    EXPECT_FALSE(told.contains("a.txt")) << told.toStdString();
    w.reset();

    // Renamed while the program is off: followed at the next start, which
    // finds the file that cannot follow again and tells nothing.
    ASSERT_TRUE(QFile::rename(renamed + "/a.txt", renamed + "/a2.txt"));
    startWatching(folder);
    EXPECT_TRUE(pumpUntil([&] {
        return paths() == QStringList{renamed + "/a2.txt", deep};
    })) << paths().join('\n').toStdString();
    QTest::qWait(300);
    EXPECT_EQ(boxes().texts().size(), 1) << boxes().texts().join('\n').toStdString();
}

// A rename that could not be written (another program holds the link) waits
// across the program's end; the file renamed on while the program is off has
// its link on its last path after the first start, not on the one between,
// once the link is let go.
TEST_P(ShellWatchPaneTest, AWaitingRenameAndAnotherMadeWhileOffEndOnTheLastPathAtTheFirstStart) {
    const QString folder = QFileInfo(file(QStringLiteral("a.txt"))).path();
    addFolderRow(1, QStringLiteral("Watched"));
    addLocalLink(1, folder + "/a.txt");
    exec(QStringLiteral("UPDATE T_LINKS SET FILE_ID=? WHERE LINK_ID=1"),
         {Variant(fswatch::IdentityText(folder + "/a.txt"))});
    startWatching(folder);
    ASSERT_TRUE(pumpUntil(
        [&] { return w->QSpyActX->FollowedFileCount() == 1 && w->QSpyActX->IsWatchReady(); }));
    const auto paths = [&] { return rows(QStringLiteral("SELECT PATH FROM T_LINKS")); };
    {
        // Held until the start has found the file and tried to follow it:
        // what the start does first cannot decide where the link ends.
        ado::Connection holder = connectAgain();
        ado::Transaction lock(holder);
        holder.Execute(QStringLiteral("UPDATE T_LINKS SET NOTE='theirs' WHERE LINK_ID=1"));
        ASSERT_TRUE(QFile::rename(folder + "/a.txt", folder + "/b.txt"));
        ASSERT_TRUE(pumpUntil([&] { return !boxes().texts().isEmpty(); }));
        EXPECT_TRUE(boxes().lastText().contains("b.txt")) << boxes().lastText().toStdString();
        w.reset();

        ASSERT_TRUE(QFile::rename(folder + "/b.txt", folder + "/c.txt"));
        startWatching(folder);
        ASSERT_TRUE(pumpUntil([&] { return boxes().lastText().contains("c.txt"); }))
            << boxes().texts().join('\n').toStdString();
    }
    // Tried again after the first wait, in the order seen.
    QDeadlineTimer patience(90000);
    while (paths() != QStringList{folder + "/c.txt"} && !patience.hasExpired())
        QTest::qWait(100);
    EXPECT_EQ(paths(), QStringList{folder + "/c.txt"});
}

// A link pasted just before the program ends knows its file from the
// moment it is stored: a rename made while the program is not running is
// followed at the next start.
TEST_P(ShellWatchPaneTest, ALinkPastedJustBeforeTheEndFollowsARenameMadeWhileOff) {
    const QString base = QFileInfo(file(QStringLiteral("Docs/plan.txt"))).path();
    const QString folder = QFileInfo(base).path();
    addFolderRow(1, QStringLiteral("Watched"));
    startWatching(folder);
    w->resize(1000, 700);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    ASSERT_TRUE(pumpUntil([&] { return w->QSpyActX->IsWatchReady(); }));
    clickNode(node(1));
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(base + "/plan.txt")});
    QApplication::clipboard()->setMimeData(data);
    w->RunMenuCommand("Mbt_LinkPaste");
    const auto paths = [&] { return rows(QStringLiteral("SELECT PATH FROM T_LINKS")); };
    ASSERT_EQ(paths(), QStringList{base + "/plan.txt"});
    w.reset();

    ASSERT_TRUE(QFile::rename(base + "/plan.txt", base + "/plan-final.txt"));
    startWatching(folder);
    EXPECT_TRUE(pumpUntil([&] { return paths() == QStringList{base + "/plan-final.txt"}; }))
        << paths().join('\n').toStdString();
    EXPECT_EQ(boxes().texts(), QStringList());
}

// The start-up leaves the links' files unread until the window is up, then
// hands the watcher this computer's links, however many slices that takes.
TEST_P(ShellWatchPaneTest, TheLinksFilesAreReadForTheWatcherAfterTheStartUp) {
    const QString folder = QFileInfo(file(QStringLiteral("a.txt"))).path();
    addFolderRow(1, QStringLiteral("Watched"));
    QStringList expected;
    for (int32_t id : {1, 2, 30000, 70001}) {
        const QString path = folder + QStringLiteral("/%1.txt").arg(id);
        addLocalLink(id, path);
        expected << path;
    }
    exec(QStringLiteral("INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NAME, PATH, MACHINE) "
                        "VALUES (3, 1, 'elsewhere', '/there/b.txt', 'OTHER-PC')"));
    startWatching(folder);
    EXPECT_EQ(w->QSpyActX->FollowedFileCount(), 0);
    EXPECT_TRUE(pumpUntil([&] { return w->QSpyActX->FollowedFileCount() == expected.size(); }))
        << w->QSpyActX->FollowedFileCount();
}

TEST_P(ShellWatchPaneTest, TheWatchLimitIsToldOnceASession) {
    const QString base = QFileInfo(file(QStringLiteral("c0.txt"))).path();
    file(QStringLiteral("a/b/c/d/e.txt"));
    // A system that gives four watches: the program takes three of them for
    // its five folders.
    startWatching(base, [&] { w->QSpyActX->SetWatchLimitReader([] { return 4L; }); });
    ASSERT_TRUE(pumpUntil([&] { return !boxes().texts().isEmpty(); }));
    // Watching anew runs into the limit again; the user was told already.
    w->QSpyActX->SetEnabled(false);
    w->QSpyActX->SetEnabled(true);
    ASSERT_TRUE(pumpUntil([&] { return w->QSpyActX->IsWatchReady(); }));
    QTest::qWait(100);
    ASSERT_EQ(boxes().texts().size(), 1) << boxes().texts().join('\n').toStdString();
    const QString text = boxes().texts().first();
    EXPECT_TRUE(text.contains(QStringLiteral("fs.inotify.max_user_watches"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("sysctl"))) << text.toStdString();
}

LINK_LIST_ENGINES(ShellWatchPaneTest);

} // namespace
