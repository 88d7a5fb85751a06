#include "PaneFixture.h"

#include "app/foundation/SystemHelpers.h"
#include "controls/shellwatch/Orriswatch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QThread>

#include <functional>

namespace {

class ShellWatchPaneTest : public PaneTest {
protected:
    void addLocalLink(int32_t id, const QString& path) {
        exec(QStringLiteral("INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NAME, PATH, MACHINE) "
                            "VALUES (?, 1, ?, ?, ?)"),
             {Variant(id), Variant(QFileInfo(path).baseName()), Variant(path), GetMachineName()});
    }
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
    w = makeWindow([&](MainWindowServices& s) {
        s.shellWatchRoots = [folder] { return QStringList{folder}; };
    });
    w->Form_Load();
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
    // The list on show follows as well.
    QStringList shown;
    for (const QString& row : paneRows())
        shown.append(row.section(QLatin1Char('|'), 3, 3));
    EXPECT_EQ(shown, expected);
    const auto logged = [&] {
        return rows(
            QStringLiteral("SELECT PathBefore, PathAfter FROM T_RENAMELOG ORDER BY RENAME_ID"));
    };
    EXPECT_TRUE(pumpUntil([&] { return logged().size() == 2; }));
    EXPECT_EQ(logged(), (QStringList{folder + "/c.txt/|" + folder + "/d.txt/",
                                     folder + "/Docs/|" + folder + "/Papers/"}));
}

LINK_LIST_ENGINES(ShellWatchPaneTest);

} // namespace
