// The shell watcher on real inotify in a temporary tree.

#include "LogCatcher.h"
#include "TallybookTest.h"

#include "controls/shellpath/ItemIdList.h"
#include "controls/shellpath/KnownFolders.h"
#include "controls/shellwatch/MShellLink.h"
#include "controls/shellwatch/Orriswatch.h"
#include "platform/inotify/CappedInotify.h"
#include "platform/inotify/FileIdentity.h"
#include "platform/inotify/GapInotify.h"
#include "platform/inotify/IdentityStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <functional>

#include <cstdio>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace {

struct Seen {
    Seen(int32_t id_, QString path_, QString path2_, QString name_ = QString())
        : id(id_), path(std::move(path_)), path2(std::move(path2_)), name(std::move(name_)) {}
    int32_t id = 0;
    QString path;
    QString path2;
    QString name;
    bool operator==(const Seen& o) const {
        return id == o.id && path == o.path && path2 == o.path2;
    }
};

std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << s.id << " " << s.path.toStdString() << " -> " << s.path2.toStdString();
}

void touch(const QString& path, const QByteArray& content = QByteArray()) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(content);
}

// Saved as most editors save: a new file written beside it and renamed over it.
void saveAsNewFile(const QString& path, const QByteArray& content) {
    const QString written = path + QStringLiteral(".new");
    touch(written, content);
    ASSERT_EQ(::rename(QFile::encodeName(written).constData(), QFile::encodeName(path).constData()),
              0);
}

// Pumps the event loop until done holds; false after a generous wait.
bool pumpUntil(const std::function<bool()>& done, int ms = 10000) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

class ShellWatchTest : public TallybookTest {
public:
    void SetUp() override {
        TallybookTest::SetUp();
        ASSERT_TRUE(m_tree.isValid());
        ASSERT_TRUE(m_outside.isValid());
        root = QDir(m_tree.path()).canonicalPath();
        outside = QDir(m_outside.path()).canonicalPath();
    }

    QString at(const QString& relative) const { return root + QLatin1Char('/') + relative; }

    // Starts watching root (or folder) and records every ShellUpdated.
    void watch(Orriswatch& w, const QString& folder = QString()) {
        connect(w, seen);
        w.ReadProperties({{QStringLiteral("FolderToWatch"), int(shellpath::QUserDefinedPath)},
                          {QStringLiteral("FolderPath"), folder.isEmpty() ? root : folder}});
        ASSERT_NE(w.NotificationHandle(), 0);
        ASSERT_TRUE(pumpUntil([&] { return w.IsWatchReady(); }));
    }

    static void connect(Orriswatch& w, std::vector<Seen>& into) {
        QObject::connect(&w, &Orriswatch::ShellUpdated,
                         [&into](int32_t id, const QString& name, const QString& path,
                                 const shellpath::ItemIdList&, const QString&, const QString& path2,
                                 const shellpath::ItemIdList&) {
                             into.push_back({id, path, path2, name});
                         });
    }

    // True when expected appears in seen in that order (other events may lie
    // between: writing a file also reports its update).
    bool seenInOrder(const std::vector<Seen>& expected) const {
        size_t i = 0;
        for (const Seen& s : seen)
            if (i < expected.size() && s == expected[i])
                ++i;
        return i == expected.size();
    }

    bool waitForInOrder(const std::vector<Seen>& expected) {
        return pumpUntil([&] { return seenInOrder(expected); });
    }

    // Events are reported in order: a marker file made last has arrived once
    // everything before it has.
    void settle() {
        const QString marker = at(QStringLiteral("marker-%1").arg(++m_markers));
        touch(marker);
        ASSERT_TRUE(waitForInOrder({{QItemCreated, marker, QString()}}));
    }

    bool anySeen(const std::function<bool(const Seen&)>& test) const {
        return std::any_of(seen.begin(), seen.end(), test);
    }

    QTemporaryDir m_tree;
    QTemporaryDir m_outside;
    QString root;
    QString outside;
    std::vector<Seen> seen;
    int m_markers = 0;
};

TEST_F(ShellWatchTest, ChangesOfFilesAndFoldersArriveAsTheirEventsInOrder) {
    struct Case {
        const char* what;
        std::function<void(const ShellWatchTest&)> prepare;
        std::function<void(const ShellWatchTest&)> act;
        std::function<std::vector<Seen>(const ShellWatchTest&)> expected;
    };
    const auto mk = [](const QString& p) { ASSERT_TRUE(QDir().mkpath(p)); };
    const auto mv = [](const QString& a, const QString& b) {
        ASSERT_TRUE(QFile::rename(a, b)) << a.toStdString();
    };
    const std::vector<Case> cases = {
        {"file created", nullptr, [](auto& t) { touch(t.at("new.txt")); },
         [](auto& t) {
             return std::vector<Seen>{{QItemCreated, t.at("new.txt"), {}}};
         }},
        {"file deleted", [](auto& t) { touch(t.at("old.txt")); },
         [](auto& t) { QFile::remove(t.at("old.txt")); },
         [](auto& t) {
             return std::vector<Seen>{{QItemDeleted, t.at("old.txt"), {}}};
         }},
        {"file renamed", [](auto& t) { touch(t.at("a.txt")); },
         [&](auto& t) { mv(t.at("a.txt"), t.at("b.txt")); },
         [](auto& t) {
             return std::vector<Seen>{{QItemRenamed, t.at("a.txt"), t.at("b.txt")}};
         }},
        {"folder created", nullptr, [&](auto& t) { mk(t.at("Docs")); },
         [](auto& t) {
             return std::vector<Seen>{{QFolderCreated, t.at("Docs"), {}}};
         }},
        {"folder deleted", [&](auto& t) { mk(t.at("Gone")); },
         [](auto& t) { QDir().rmdir(t.at("Gone")); },
         [](auto& t) {
             return std::vector<Seen>{{QFolderDeleted, t.at("Gone"), {}}};
         }},
        {"folder renamed", [&](auto& t) { mk(t.at("Docs/sub")); },
         [&](auto& t) { mv(t.at("Docs"), t.at("Papers")); },
         [](auto& t) {
             return std::vector<Seen>{{QFolderRenamed, t.at("Docs"), t.at("Papers")}};
         }},
        {"file moved between two watched folders",
         [&](auto& t) {
             mk(t.at("one"));
             mk(t.at("two"));
             touch(t.at("one/f.pdf"));
         },
         [&](auto& t) { mv(t.at("one/f.pdf"), t.at("two/f.pdf")); },
         [](auto& t) {
             return std::vector<Seen>{{QItemRenamed, t.at("one/f.pdf"), t.at("two/f.pdf")}};
         }},
        {"file moved out of the watched tree", [](auto& t) { touch(t.at("leaving.txt")); },
         [&](auto& t) { mv(t.at("leaving.txt"), t.outside + "/leaving.txt"); },
         [](auto& t) {
             return std::vector<Seen>{{QItemDeleted, t.at("leaving.txt"), {}}};
         }},
        {"folder moved out of the watched tree", [&](auto& t) { mk(t.at("away/in")); },
         [&](auto& t) { mv(t.at("away"), t.outside + "/away"); },
         [](auto& t) {
             return std::vector<Seen>{{QFolderDeleted, t.at("away"), {}}};
         }},
        {"file moved in from outside", [](auto& t) { touch(t.outside + "/coming.txt"); },
         [&](auto& t) { mv(t.outside + "/coming.txt", t.at("coming.txt")); },
         [](auto& t) {
             return std::vector<Seen>{{QItemCreated, t.at("coming.txt"), {}}};
         }},
        {"new subfolder, then a file inside it", nullptr,
         [&](auto& t) {
             mk(t.at("fresh"));
             touch(t.at("fresh/inside.doc"));
         },
         [](auto& t) {
             return std::vector<Seen>{{QFolderCreated, t.at("fresh"), {}},
                                      {QItemCreated, t.at("fresh/inside.doc"), {}}};
         }},
        {"attributes changed", [](auto& t) { touch(t.at("attr.txt")); },
         [](auto& t) { QFile(t.at("attr.txt")).setPermissions(QFileDevice::ReadOwner); },
         [](auto& t) {
             return std::vector<Seen>{{qItemUpdated, t.at("attr.txt"), {}}};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir tree;
        QTemporaryDir away;
        root = QDir(tree.path()).canonicalPath();
        outside = QDir(away.path()).canonicalPath();
        seen.clear();
        if (c.prepare)
            c.prepare(*this);
        Orriswatch w;
        watch(w);
        c.act(*this);
        EXPECT_TRUE(waitForInOrder(c.expected(*this))) << "seen " << seen.size() << " events";
    }
}

TEST_F(ShellWatchTest, RenamedAndMovedFoldersAreFollowedOrDropped) {
    ASSERT_TRUE(QDir().mkpath(at("Docs/deep")));
    ASSERT_TRUE(QDir().mkpath(at("Leaving/inner")));
    Orriswatch w;
    watch(w);
    ASSERT_TRUE(QFile::rename(at("Docs"), at("Papers")));
    ASSERT_TRUE(QFile::rename(at("Leaving"), outside + "/Leaving"));
    settle();
    // Inside the renamed folder changes carry the new name.
    touch(at("Papers/deep/a.txt"));
    // What happens in a folder that left the tree is no concern any more.
    touch(outside + "/Leaving/inner/b.txt");
    settle();
    EXPECT_TRUE(seenInOrder({{QItemCreated, at("Papers/deep/a.txt"), {}}}));
    EXPECT_FALSE(anySeen([](const Seen& s) { return s.path.endsWith("b.txt"); }));
    EXPECT_FALSE(anySeen([](const Seen& s) { return s.path.contains("/Docs/deep/"); }));
}

TEST_F(ShellWatchTest, EveryRenameOfAStormIsPairedInOrder) {
    constexpr int kFiles = 400;
    ASSERT_TRUE(QDir().mkpath(at("a")));
    ASSERT_TRUE(QDir().mkpath(at("b")));
    for (int i = 0; i < kFiles; ++i)
        touch(at(QStringLiteral("a/f%1").arg(i)));
    Orriswatch w;
    watch(w);
    std::vector<Seen> expected;
    for (int i = 0; i < kFiles; ++i) {
        const QString from = at(QStringLiteral("a/f%1").arg(i));
        const QString to = at(QStringLiteral("%1/g%2").arg(i % 2 ? "a" : "b").arg(i));
        ASSERT_TRUE(QFile::rename(from, to));
        expected.push_back({QItemRenamed, from, to});
    }
    ASSERT_TRUE(waitForInOrder(expected));
    EXPECT_FALSE(anySeen([](const Seen& s) {
        return s.id == QItemDeleted || s.id == QItemCreated;
    })) << "a rename was reported as a deletion and a creation";
}

// Watches run out where the system has none left, or where the watcher's
// share ends: a quarter of the user's limit stays for other programs.
TEST_F(ShellWatchTest, ReachingTheWatchLimitWarnsOnceAndKeepsWatching) {
    const struct {
        long limit;
        int share;
    } shares[] = {{0, 0}, {8, 6}, {8192, 6144}, {524288, 393216}};
    for (const auto& c : shares)
        EXPECT_EQ(Orriswatch::WatchShare(c.limit), c.share) << c.limit;

    struct Case {
        const char* what;
        std::function<void(Orriswatch&)> limit;
        int watched;
        const char* says;
    };
    const Case cases[] = {
        {"the system has four",
         [](Orriswatch& w) {
             w.SetInotifyFactory([] { return std::make_unique<fswatch::CappedInotify>(4); });
         },
         4, "your other programs hold the rest"},
        {"the user may have eight, six of them for the watcher",
         [](Orriswatch& w) { w.SetWatchLimitReader([] { return 8L; }); }, 6,
         "a quarter being left to your other programs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir tree;
        root = QDir(tree.path()).canonicalPath();
        seen.clear();
        m_markers = 0;
        for (int i = 0; i < 6; ++i)
            ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("f%1/g").arg(i))));
        Orriswatch w;
        c.limit(w);
        QStringList warnings;
        QObject::connect(&w, &Orriswatch::WatchLimitReached,
                         [&](const QString& text) { warnings.append(text); });
        watch(w);
        ASSERT_TRUE(pumpUntil([&] { return !warnings.isEmpty(); }));
        EXPECT_EQ(w.WatchedFolderCount(), c.watched);
        // More folders find no watch either; the warning is not repeated.
        ASSERT_TRUE(QDir().mkpath(at("later/more")));
        settle();
        EXPECT_EQ(warnings.size(), 1);
        for (const char* part : {"fs.inotify.max_user_watches", "sysctl", c.says})
            EXPECT_TRUE(warnings[0].contains(QString::fromUtf8(part))) << warnings[0].toStdString();
        // The watches it has still report.
        ASSERT_TRUE(QFile::rename(at("marker-1"), at("renamed-marker")));
        EXPECT_TRUE(waitForInOrder({{QItemRenamed, at("marker-1"), at("renamed-marker")}}));
    }
}

TEST_F(ShellWatchTest, ANewShortcutStandsForItsTarget) {
    touch(at("Report.pdf"));
    ASSERT_TRUE(QDir().mkpath(at("Folder.desktop")));
    const auto shortcut = [](const QString& file, const QByteArray& text) { touch(file, text); };
    shortcut(outside + "/toReport.desktop", "[Desktop Entry]\nType=Link\nName=Report\nURL=file://" +
                                                at("Report.pdf").toUtf8() + "\n");
    shortcut(outside + "/app.desktop", "[Desktop Entry]\nType=Application\nExec=true\n");
    shortcut(outside + "/huge.desktop",
             "[Desktop Entry]\nType=Link\nURL=" + at("Report.pdf").toUtf8() + "\n" +
                 QByteArray(MShellLink::kMaxShortcutBytes, '#'));
    Orriswatch w;
    watch(w);
    EXPECT_EQ(Orriswatch::LocaleId(), 0);
    for (const char* name : {"toReport.desktop", "app.desktop", "huge.desktop"})
        ASSERT_TRUE(QFile::rename(outside + "/" + name, at(name)));
    ASSERT_TRUE(QDir().mkpath(at("Other.desktop")));
    settle();
    const std::vector<Seen> created = [&] {
        std::vector<Seen> out;
        for (const Seen& s : seen)
            if (s.id == QItemCreated || s.id == QFolderCreated)
                out.push_back(s);
        return out;
    }();
    ASSERT_GE(created.size(), 4u);
    EXPECT_EQ(created[0], (Seen{QItemCreated, at("Report.pdf"), {}}));
    EXPECT_EQ(created[0].name, "Report.pdf");
    // No document behind it, or too large to be a shortcut: an empty path.
    EXPECT_EQ(created[1], (Seen{QItemCreated, QString(), {}}));
    EXPECT_EQ(created[2], (Seen{QItemCreated, QString(), {}}));
    EXPECT_EQ(created[3], (Seen{QFolderCreated, at("Other.desktop"), {}}));
    EXPECT_NE(Orriswatch::LocaleId(), 0) << "set when the first shortcut was read";
    Orriswatch::SetLocaleId(0);
}

TEST_F(ShellWatchTest, ACancelInBeforeShellUpdatedStopsShellUpdated) {
    Orriswatch w;
    int before = 0;
    QObject::connect(&w, &Orriswatch::BeforeShellUpdated,
                     [&](int32_t, const QString&, const QString& path, const shellpath::ItemIdList&,
                         const QString&, const QString&, const shellpath::ItemIdList&,
                         bool& Cancel) {
                         ++before;
                         if (path.endsWith("secret.txt"))
                             Cancel = true;
                     });
    watch(w);
    touch(at("secret.txt"));
    settle();
    EXPECT_GE(before, 2);
    EXPECT_FALSE(anySeen([](const Seen& s) { return s.path.endsWith("secret.txt"); }));
}

TEST_F(ShellWatchTest, PropertiesDecideWhatIsWatchedAndReported) {
    ASSERT_TRUE(QDir().mkpath(at("sub")));
    Orriswatch w;
    QStringList changed;
    QObject::connect(&w, &Orriswatch::PropertyChanged,
                     [&](const QString& name) { changed.append(name); });
    watch(w);

    // The path is stored without its surrounding blanks; the same path again
    // changes nothing.
    w.SetFolderPath(QStringLiteral("  ") + root + QStringLiteral(" "));
    EXPECT_EQ(w.FolderPath(), root);
    EXPECT_TRUE(changed.isEmpty());

    // Without item events only folder events come.
    w.SetItemEvents(false);
    ASSERT_TRUE(pumpUntil([&] { return w.IsWatchReady(); }));
    touch(at("quiet.txt"));
    ASSERT_TRUE(QDir().mkpath(at("loud")));
    EXPECT_TRUE(waitForInOrder({{QFolderCreated, at("loud"), {}}}));
    EXPECT_FALSE(anySeen([](const Seen& s) { return s.path.endsWith("quiet.txt"); }));
    w.SetItemEvents(true);

    // Without sub-folders only the folder itself is watched.
    w.SetWatchSubFolders(false);
    ASSERT_TRUE(pumpUntil([&] { return w.IsWatchReady(); }));
    touch(at("sub/below.txt"));
    settle();
    EXPECT_FALSE(anySeen([](const Seen& s) { return s.path.endsWith("below.txt"); }));
    w.SetWatchSubFolders(true);

    // Disabled: no registration and no events; enabled again, they resume.
    w.SetEnabled(false);
    EXPECT_EQ(w.NotificationHandle(), 0);
    touch(at("while-off.txt"));
    w.SetEnabled(true);
    ASSERT_NE(w.NotificationHandle(), 0);
    ASSERT_TRUE(pumpUntil([&] { return w.IsWatchReady(); }));
    settle();
    EXPECT_FALSE(anySeen([](const Seen& s) { return s.path.endsWith("while-off.txt"); }));
    EXPECT_EQ(changed, (QStringList{"ItemEvents", "ItemEvents", "WatchSubFolders",
                                    "WatchSubFolders", "Enabled", "Enabled"}));

    // A user-defined path that does not exist registers with no watched item.
    w.SetFolderPath(root + "/missing");
    EXPECT_NE(w.NotificationHandle(), 0);
    EXPECT_TRUE(w.WatchedItem().isNull());
    EXPECT_TRUE(w.WatchedRoots().isEmpty());
    // Other folder numbers keep the registration when the path changes.
    w.SetFolderToWatch(shellpath::QDesktop);
    const int32_t handle = w.NotificationHandle();
    w.SetFolderPath(root);
    EXPECT_EQ(w.NotificationHandle(), handle);
}

TEST_F(ShellWatchTest, DrivesAndMediaComingAndGoingAreReportedWhileTheDesktopIsWatched) {
    using fswatch::MountEntry;
    std::vector<MountEntry> table = {{"/", "ext4", "/dev/vda"}};
    std::mutex tableMutex;
    Orriswatch w;
    w.SetDesktopRoots({root});
    w.SetMountTableReader(
        [&] {
            std::lock_guard lock(tableMutex);
            return table;
        },
        20);
    connect(w, seen);
    w.ReadProperties({});
    ASSERT_EQ(w.WatchedRoots(), QStringList{root});
    ASSERT_TRUE(pumpUntil([&] { return w.IsWatchReady(); }));
    const auto mount = [&](std::vector<MountEntry> now) {
        std::lock_guard lock(tableMutex);
        table = std::move(now);
    };
    mount({{"/", "ext4", "/dev/vda"},
           {"/media/u/Stick", "vfat", "/dev/sdb1"},
           {"/data", "xfs", "/dev/vdc"},
           {"/run/user/1000", "tmpfs", "tmpfs"}});
    ASSERT_TRUE(
        waitForInOrder({{QMediaInserted, "/media/u/Stick", {}}, {QDriveAdded, "/data", {}}}));
    mount({{"/", "ext4", "/dev/vda"}});
    EXPECT_TRUE(
        waitForInOrder({{QMediaRemoved, "/media/u/Stick", {}}, {QDriveRemoved, "/data", {}}}));
    EXPECT_FALSE(anySeen([](const Seen& s) { return s.path.startsWith("/run/user"); }));

    // Without drive and media events nothing of them is reported.
    w.SetDriveEvents(false);
    w.SetMediaEvents(false);
    ASSERT_TRUE(pumpUntil([&] { return w.IsWatchReady(); }));
    seen.clear();
    mount({{"/", "ext4", "/dev/vda"}, {"/data", "xfs", "/dev/vdc"}});
    settle();
    QThread::msleep(100);
    settle();
    EXPECT_FALSE(anySeen([](const Seen& s) { return s.path == "/data"; }));
}

TEST_F(ShellWatchTest, SavedPropertiesRoundTripWithTheirDefaults) {
    Orriswatch fresh;
    EXPECT_TRUE(fresh.WriteProperties().isEmpty()) << "defaults are not written";
    fresh.ReadProperties({}, false);
    EXPECT_EQ(fresh.NotificationHandle(), 0) << "no hook and no registration outside run mode";
    EXPECT_FALSE(fresh.SubClasser);

    const QVariantMap bag = {
        {"Enabled", false},         {"FolderToWatch", 10000}, {"FolderPath", "/srv/x"},
        {"WatchSubFolders", false}, {"FolderEvents", false},  {"ItemEvents", false},
        {"DriveEvents", false},     {"MediaEvents", false},   {"NetworkEvents", false}};
    Orriswatch w;
    w.ReadProperties(bag, false);
    EXPECT_EQ(w.WriteProperties(), bag);
}

TEST_F(ShellWatchTest, ABurstLeavesTheHostsEventLoopRunning) {
    constexpr int kFiles = 300;
    Orriswatch w;
    // A host whose handler takes its time, as a database update does.
    QObject::connect(&w, &Orriswatch::ShellUpdated, [] { QThread::usleep(500); });
    watch(w);
    for (int i = 0; i < kFiles; ++i)
        touch(at(QStringLiteral("burst%1").arg(i)));
    ASSERT_TRUE(pumpUntil([&] { return w.PendingCount() > 0 || !seen.empty(); }));
    bool timerRan = false;
    size_t deliveredWhenTimerRan = 0;
    QTimer::singleShot(0, [&] {
        timerRan = true;
        deliveredWhenTimerRan = seen.size();
    });
    ASSERT_TRUE(
        waitForInOrder({{QItemCreated, at(QStringLiteral("burst%1").arg(kFiles - 1)), {}}}));
    EXPECT_TRUE(timerRan);
    EXPECT_LT(deliveredWhenTimerRan, seen.size()) << "the window waited for the whole burst";
}

// Inotify that takes its time over each new watch, as a large home does.
class SlowInotify : public fswatch::IInotify {
public:
    bool Open() override { return m_inner->Open(); }
    int AddWatch(const QString& folder, uint32_t mask, fswatch::WatchError& error) override {
        QThread::usleep(1000);
        return m_inner->AddWatch(folder, mask, error);
    }
    void RemoveWatch(int wd) override { m_inner->RemoveWatch(wd); }
    bool Read(std::vector<fswatch::RawEvent>& events, int timeoutMs) override {
        return m_inner->Read(events, timeoutMs);
    }
    void Wake() override { m_inner->Wake(); }

private:
    std::unique_ptr<fswatch::IInotify> m_inner = fswatch::MakeInotify();
};

// Changes made while the kernel's queue ran over are found by the check that
// follows, and events after it carry the paths of now.
TEST_F(ShellWatchTest, AfterLostEventsTheWatcherCatchesUpByItself) {
    ASSERT_TRUE(QDir().mkpath(at("Docs/deep")));
    ASSERT_TRUE(QDir().mkpath(at("Keep")));
    ASSERT_TRUE(QDir().mkpath(at("Gone/below")));
    touch(at("Keep/f.txt"));
    touch(at("Keep/h.txt"));
    touch(at("Keep/o.txt"));
    Orriswatch w;
    qint64 caughtUpMs = -1;
    QObject::connect(&w, &Orriswatch::WatchCaughtUp, [&](qint64 ms) { caughtUpMs = ms; });
    fswatch::GapInotify* gap = nullptr;
    w.SetInotifyFactory([&gap] {
        auto api = std::make_unique<fswatch::GapInotify>();
        gap = api.get();
        return api;
    });
    // o.txt is not followed: its rename stays unknown.
    w.SetFollowedFiles({at("Keep/f.txt"), at("Keep/h.txt"), at("Docs/deep/d.txt")});
    touch(at("Docs/deep/d.txt"));
    watch(w);
    ASSERT_TRUE(gap);
    seen.clear();

    gap->OpenGap();
    ASSERT_TRUE(QFile::rename(at("Docs"), at("Papers")));
    ASSERT_TRUE(QDir().mkpath(at("New/inner")));
    ASSERT_TRUE(QFile::rename(at("Keep/f.txt"), at("Keep/f2.txt")));
    ASSERT_TRUE(QFile::rename(at("Keep/o.txt"), at("Keep/o2.txt")));
    // A second name of a followed file is no rename of it.
    ASSERT_EQ(::link(QFile::encodeName(at("Keep/h.txt")).constData(),
                     QFile::encodeName(at("Keep/h-link.txt")).constData()),
              0);
    ASSERT_TRUE(QDir(at("Gone")).removeRecursively());
    touch(at("sentinel"));
    ASSERT_TRUE(pumpUntil([&] { return gap->HasDropped("sentinel"); }));
    gap->CloseGap();
    ASSERT_TRUE(pumpUntil([&] { return caughtUpMs >= 0; }));
    settle();
    EXPECT_TRUE(seenInOrder({{QFolderRenamed, at("Docs"), at("Papers")}}));
    EXPECT_TRUE(seenInOrder({{QItemRenamed, at("Keep/f.txt"), at("Keep/f2.txt")}}));
    EXPECT_TRUE(seenInOrder({{QFolderDeleted, at("Gone"), {}}}));
    EXPECT_TRUE(seenInOrder({{QFolderCreated, at("New"), {}}}));
    EXPECT_FALSE(anySeen([](const Seen& s) { return s.path.contains("h.txt"); }));
    EXPECT_FALSE(anySeen([](const Seen& s) { return s.path.contains("o.txt"); }));
    // The followed file inside the renamed folder goes with it, unreported.
    EXPECT_FALSE(anySeen([](const Seen& s) { return s.path.endsWith("d.txt"); }));

    // Both the renamed and the new folder are watched under their names now.
    seen.clear();
    touch(at("Papers/deep/a.txt"));
    touch(at("New/inner/b.txt"));
    settle();
    EXPECT_TRUE(seenInOrder(
        {{QItemCreated, at("Papers/deep/a.txt"), {}}, {QItemCreated, at("New/inner/b.txt"), {}}}));
    EXPECT_FALSE(anySeen([](const Seen& s) { return s.path.contains("/Docs/"); }));
}

// The files followed are those the last whole read of the list named, read
// a slice at a time: one named only by a later list is found renamed through
// lost events, one that list no longer names is not, and a read that breaks
// off drops nothing.
TEST_F(ShellWatchTest, TheLastWholeListDecidesWhichFilesAreFollowedThroughLostEvents) {
    ASSERT_TRUE(QDir().mkpath(at("Keep")));
    ASSERT_TRUE(QDir().mkpath(at("Many")));
    for (const char* name : {"kept", "added", "dropped"})
        touch(at(QStringLiteral("Keep/%1.txt").arg(name)));
    QStringList many;
    for (int i = 0; i < 30; ++i) {
        many << at(QStringLiteral("Many/m%1.txt").arg(i));
        touch(many.back());
    }
    // Reads of paths one a slice, or breaking off after the first slice.
    const auto reads = [](QStringList paths, bool breakOff) -> fswatch::FollowedPathsReads {
        return [paths, breakOff] {
            return [paths, breakOff, next = qsizetype(0)](std::vector<QString>& slice) mutable {
                if (breakOff && next > 0)
                    return fswatch::SliceRead::Failed;
                if (next < paths.size())
                    slice.push_back(paths[next++]);
                return next < paths.size() ? fswatch::SliceRead::More : fswatch::SliceRead::Done;
            };
        };
    };
    Orriswatch w;
    bool caughtUp = false;
    QObject::connect(&w, &Orriswatch::WatchCaughtUp, [&] { caughtUp = true; });
    fswatch::GapInotify* gap = nullptr;
    w.SetInotifyFactory([&gap] {
        auto api = std::make_unique<fswatch::GapInotify>();
        gap = api.get();
        return api;
    });
    w.SetFollowedFiles(QStringList{at("Keep/kept.txt"), at("Keep/dropped.txt")} + many);
    watch(w);
    ASSERT_EQ(w.FollowedFileCount(), 32);
    const QStringList later = QStringList{at("Keep/kept.txt"), at("Keep/added.txt")} + many;
    w.SetFollowedFiles(reads(later, false));
    ASSERT_TRUE(pumpUntil([&] { return w.IsWatchReady(); }));
    ASSERT_EQ(w.FollowedFileCount(), 32);
    w.SetFollowedFiles(reads({at("Keep/kept.txt"), at("Keep/dropped.txt")}, true));
    ASSERT_TRUE(pumpUntil([&] { return w.IsWatchReady(); }));
    ASSERT_EQ(w.FollowedFileCount(), 32);
    seen.clear();

    gap->OpenGap();
    ASSERT_TRUE(QFile::rename(at("Many"), at("More")));
    ASSERT_TRUE(QFile::rename(at("More/m7.txt"), at("More/m7x.txt")));
    for (const char* name : {"kept", "added", "dropped"})
        ASSERT_TRUE(QFile::rename(at(QStringLiteral("Keep/%1.txt").arg(name)),
                                  at(QStringLiteral("Keep/%1-2.txt").arg(name))));
    touch(at("sentinel"));
    ASSERT_TRUE(pumpUntil([&] { return gap->HasDropped("sentinel"); }));
    gap->CloseGap();
    ASSERT_TRUE(pumpUntil([&] { return caughtUp; }));
    settle();
    EXPECT_TRUE(seenInOrder({{QFolderRenamed, at("Many"), at("More")}}));
    EXPECT_TRUE(seenInOrder({{QItemRenamed, at("More/m7.txt"), at("More/m7x.txt")}}));
    EXPECT_TRUE(seenInOrder({{QItemRenamed, at("Keep/kept.txt"), at("Keep/kept-2.txt")}}));
    EXPECT_TRUE(seenInOrder({{QItemRenamed, at("Keep/added.txt"), at("Keep/added-2.txt")}}));
    EXPECT_FALSE(anySeen([](const Seen& s) { return s.path.contains("dropped"); }));
}

// While the check after lost events runs, a folder it has not reached yet
// may have been renamed: what happens inside waits for the check and carries
// the folder's new path.
TEST_F(ShellWatchTest, EventsDuringTheCatchUpCarryThePathsOfNow) {
    // Many folders ahead of the renamed one keep the check busy a while.
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("A%1").arg(i))));
    ASSERT_TRUE(QDir().mkpath(at("A0/B/C/Docs/deep")));
    Orriswatch w;
    fswatch::GapInotify* gap = nullptr;
    w.SetInotifyFactory([&gap] {
        auto api = std::make_unique<fswatch::GapInotify>(std::make_unique<SlowInotify>());
        gap = api.get();
        return api;
    });
    bool caughtUp = false;
    QObject::connect(&w, &Orriswatch::WatchCaughtUp, [&] { caughtUp = true; });
    watch(w);
    gap->OpenGap();
    ASSERT_TRUE(QFile::rename(at("A0/B/C/Docs"), at("A0/B/C/Papers")));
    touch(at("sentinel"));
    ASSERT_TRUE(pumpUntil([&] { return gap->HasDropped("sentinel"); }));
    gap->CloseGap();
    ASSERT_TRUE(pumpUntil([&] { return !w.IsWatchReady(); }));
    touch(at("A0/B/C/Papers/deep/during.txt"));
    ASSERT_FALSE(caughtUp) << "the check was over before the file was made";
    ASSERT_TRUE(pumpUntil([&] { return caughtUp; }, 30000));
    EXPECT_TRUE(waitForInOrder({{QFolderRenamed, at("A0/B/C/Docs"), at("A0/B/C/Papers")},
                                {QItemCreated, at("A0/B/C/Papers/deep/during.txt"), {}}}));
    EXPECT_FALSE(anySeen([](const Seen& s) { return s.path.contains("/Docs/"); }));
}

TEST_F(ShellWatchTest, AFolderRenamedWhileTheScanRunsHasItsFoldersWatched) {
    constexpr int kFolders = 300;
    for (int i = 0; i < kFolders; ++i)
        ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("Top/s%1/t").arg(i))));
    Orriswatch w;
    w.SetInotifyFactory([] { return std::make_unique<SlowInotify>(); });
    connect(w, seen);
    w.ReadProperties({{QStringLiteral("FolderToWatch"), int(shellpath::QUserDefinedPath)},
                      {QStringLiteral("FolderPath"), root}});
    // Top is watched and the folders below it wait their turn.
    ASSERT_TRUE(pumpUntil([&] { return w.WatchedFolderCount() >= 3; }));
    ASSERT_TRUE(QFile::rename(at("Top"), at("Moved")));
    ASSERT_FALSE(w.IsWatchReady()) << "the scan was over before the rename";
    ASSERT_TRUE(pumpUntil([&] { return w.IsWatchReady(); }, 30000));
    EXPECT_EQ(w.WatchedFolderCount(), 1 + 1 + 2 * kFolders);
    touch(at(QStringLiteral("Moved/s%1/t/x.txt").arg(kFolders - 1)));
    EXPECT_TRUE(waitForInOrder(
        {{QFolderRenamed, at("Top"), at("Moved")},
         {QItemCreated, at(QStringLiteral("Moved/s%1/t/x.txt").arg(kFolders - 1)), {}}}));
}

// Renames the watched tree right after one folder's watch is added, before
// the scan lists that folder.
class RenameAfterWatch : public SlowInotify {
public:
    RenameAfterWatch(QString watched, QString from, QString to)
        : m_watched(std::move(watched)), m_from(std::move(from)), m_to(std::move(to)) {}
    int AddWatch(const QString& folder, uint32_t mask, fswatch::WatchError& error) override {
        const int wd = SlowInotify::AddWatch(folder, mask, error);
        if (folder == m_watched && wd >= 0)
            QFile::rename(m_from, m_to);
        return wd;
    }

private:
    QString m_watched, m_from, m_to;
};

TEST_F(ShellWatchTest, AFolderRenamedBetweenItsWatchAndItsListingHasItsFoldersWatched) {
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("Top/s%1/t").arg(i))));
    Orriswatch w;
    w.SetInotifyFactory([this] {
        return std::make_unique<RenameAfterWatch>(at("Top/s2"), at("Top"), at("Moved"));
    });
    connect(w, seen);
    w.ReadProperties({{QStringLiteral("FolderToWatch"), int(shellpath::QUserDefinedPath)},
                      {QStringLiteral("FolderPath"), root}});
    ASSERT_TRUE(pumpUntil([&] { return w.IsWatchReady(); }, 30000));
    ASSERT_TRUE(QFileInfo::exists(at("Moved/s2/t")));
    EXPECT_EQ(w.WatchedFolderCount(), 1 + 1 + 2 * 5);
    touch(at("Moved/s2/t/x.txt"));
    EXPECT_TRUE(waitForInOrder({{QItemCreated, at("Moved/s2/t/x.txt"), {}}}));
}

TEST_F(ShellWatchTest, AWatchedRootRenamedOrDeletedIsFollowed) {
    ASSERT_TRUE(QDir().mkpath(at("Root/sub")));
    ASSERT_TRUE(QDir().mkpath(at("Other")));
    // Two roots, neither with a watched parent that would tell of it.
    Orriswatch w;
    w.SetDesktopRoots({at("Root"), at("Other")});
    w.SetMountTableReader([] { return std::vector<fswatch::MountEntry>{}; }, 50);
    connect(w, seen);
    w.ReadProperties({});
    ASSERT_TRUE(pumpUntil([&] { return w.IsWatchReady(); }));
    const auto settleInOther = [&](const char* name) {
        touch(at("Other/") + name);
        ASSERT_TRUE(waitForInOrder({{QItemCreated, at("Other/") + name, {}}}));
    };

    ASSERT_TRUE(QFile::rename(at("Root"), at("Renamed")));
    ASSERT_TRUE(waitForInOrder({{QFolderRenamed, at("Root"), at("Renamed")}}));
    touch(at("Renamed/sub/in.txt"));
    EXPECT_TRUE(waitForInOrder({{QItemCreated, at("Renamed/sub/in.txt"), {}}}));

    ASSERT_TRUE(QDir(at("Renamed")).removeRecursively());
    EXPECT_TRUE(waitForInOrder({{QFolderDeleted, at("Renamed"), {}}}));
    // Made again under its old name, it is another folder: nothing of it.
    ASSERT_TRUE(QDir().mkpath(at("Root")));
    touch(at("Root/later.txt"));
    settleInOther("marker");
    EXPECT_FALSE(anySeen([](const Seen& s) { return s.path.endsWith("later.txt"); }));
}

} // namespace

// The followed files' identities as one run leaves them for the next.
class AcrossRunsTest : public ShellWatchTest {
public:
    static constexpr const char* kKey = "this computer\nfile:/db/one.db";

    void SetUp() override {
        ShellWatchTest::SetUp();
        ASSERT_TRUE(m_home.isValid());
        fswatch::IdentityStore names(m_home.path(), kKey);
        snapshot = names.SnapshotPath();
        journal = names.JournalPath();
    }

    // A run that follows linked until the identities were written and the
    // files that run renamed were reported; it ends as the program does.
    void run(const QStringList& linked, const QByteArray& key = kKey,
             const std::function<void()>& meanwhile = {}) {
        Orriswatch w;
        w.SetIdentityStore(m_home.path(), key);
        w.SetFollowedFiles(linked);
        watch(w);
        if (meanwhile)
            meanwhile();
        settle();
    }

    // The next start, with the links where the database has them.
    void startAgain(Orriswatch& w, const QStringList& linked, const QByteArray& key = kKey) {
        seen.clear();
        w.SetIdentityStore(m_home.path(), key);
        w.SetFollowedFiles(linked);
        watch(w);
        settle();
    }

    bool renamedAway(const QString& path) const {
        return anySeen([&](const Seen& s) { return s.id == QItemRenamed && s.path == path; });
    }

    // Waits until a snapshot with records was written.
    bool snapshotHolds(qint64 moreThan) {
        return pumpUntil([&] { return QFileInfo(snapshot).size() > moreThan; });
    }

    QTemporaryDir m_home;
    QString snapshot;
    QString journal;
};

TEST_F(AcrossRunsTest, LinkedFilesRenamedWhileNothingWatchedAreFoundAtTheNextStart) {
    ASSERT_TRUE(QDir().mkpath(at("Docs/deep")));
    ASSERT_TRUE(QDir().mkpath(at("Keep")));
    const QStringList names = {"Docs/a.txt",        "Docs/deep/b.txt", "Keep/c.txt",
                               "Keep/replaced.txt", "Keep/gone.txt",   "Keep/d.txt",
                               "Keep/e.txt"};
    QStringList linked;
    for (const QString& name : names) {
        touch(at(name), name.toUtf8());
        linked << at(name);
    }
    QByteArray killedSnapshot;
    QByteArray killedJournal;
    run(linked, kKey, [&] {
        // The program killed after the watcher saw these renames, before
        // the identities were written again: one link still on its old
        // path (the rename was gathered, not written), one on its new path.
        ASSERT_TRUE(snapshotHolds(200));
        ASSERT_TRUE(QFile::rename(at("Keep/d.txt"), at("Keep/d2.txt")));
        ASSERT_TRUE(QFile::rename(at("Keep/e.txt"), at("Keep/e2.txt")));
        ASSERT_TRUE(waitForInOrder({{QItemRenamed, at("Keep/d.txt"), at("Keep/d2.txt")},
                                    {QItemRenamed, at("Keep/e.txt"), at("Keep/e2.txt")}}));
        QFile s(snapshot);
        QFile j(journal);
        ASSERT_TRUE(s.open(QIODevice::ReadOnly) && j.open(QIODevice::ReadOnly));
        killedSnapshot = s.readAll();
        killedJournal = j.readAll();
    });
    for (const auto& [path, bytes] :
         {std::pair{snapshot, killedSnapshot}, {journal, killedJournal}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    // Meanwhile: a folder, a file, the file renamed just before the end
    // moved on; a file replaced by a new one at its path; a file deleted.
    ASSERT_TRUE(QFile::rename(at("Docs"), at("Papers")));
    ASSERT_TRUE(QFile::rename(at("Keep/c.txt"), at("Keep/c2.txt")));
    ASSERT_TRUE(QFile::rename(at("Keep/d2.txt"), at("Papers/deep/d3.txt")));
    ASSERT_TRUE(QFile::rename(at("Keep/e2.txt"), at("Papers/e3.txt")));
    ASSERT_TRUE(QFile::rename(at("Keep/replaced.txt"), at("Keep/replaced-old.txt")));
    touch(at("Keep/replaced.txt"), "new");
    ASSERT_TRUE(QFile::remove(at("Keep/gone.txt")));

    linked.replace(linked.indexOf(at("Keep/e.txt")), at("Keep/e2.txt"));
    Orriswatch w;
    startAgain(w, linked);
    EXPECT_TRUE(seenInOrder({{QItemRenamed, at("Docs/a.txt"), at("Papers/a.txt")}}));
    EXPECT_TRUE(seenInOrder({{QItemRenamed, at("Docs/deep/b.txt"), at("Papers/deep/b.txt")}}));
    EXPECT_TRUE(seenInOrder({{QItemRenamed, at("Keep/c.txt"), at("Keep/c2.txt")}}));
    EXPECT_TRUE(seenInOrder({{QItemRenamed, at("Keep/d.txt"), at("Papers/deep/d3.txt")}}));
    EXPECT_TRUE(seenInOrder({{QItemRenamed, at("Keep/e2.txt"), at("Papers/e3.txt")}}));
    EXPECT_FALSE(renamedAway(at("Keep/replaced.txt")));
    EXPECT_FALSE(renamedAway(at("Keep/gone.txt")));
    EXPECT_FALSE(anySeen([](const Seen& s) { return s.path2.endsWith("replaced-old.txt"); }));
}

// Files are told apart by folder and name together: files of one name in
// several folders, a folder renamed above them while watched (so the next
// start reads the rename from the journal), and two links naming one file.
TEST_F(AcrossRunsTest, FilesOfOneNameInSeveralFoldersAreEachFoundWhereTheyWent) {
    for (const char* folder : {"Docs/a/deep", "Docs/b", "Docs/c", "Keep"})
        ASSERT_TRUE(QDir().mkpath(at(folder)));
    QStringList linked;
    for (const char* name :
         {"Docs/a/same.txt", "Docs/b/same.txt", "Docs/c/same.txt", "Docs/a/deep/same.txt"}) {
        touch(at(name), name);
        linked << at(name);
    }
    touch(at("Keep/h.txt"), "h");
    linked << at("Keep/h.txt") << at("Keep/h.txt");
    run(linked, kKey, [&] {
        ASSERT_TRUE(snapshotHolds(200));
        ASSERT_TRUE(QFile::rename(at("Docs"), at("Papers")));
        ASSERT_TRUE(waitForInOrder({{QFolderRenamed, at("Docs"), at("Papers")}}));
    });

    // Meanwhile: two files of one name renamed, one into the folder above;
    // the third replaced by a new file of its name; a folder renamed.
    ASSERT_TRUE(QFile::rename(at("Papers/a/same.txt"), at("Papers/a/moved.txt")));
    ASSERT_TRUE(QFile::rename(at("Papers/b/same.txt"), at("Papers/same.txt")));
    ASSERT_TRUE(QFile::remove(at("Papers/c/same.txt")));
    touch(at("Papers/c/same.txt"), "new");
    ASSERT_TRUE(QFile::rename(at("Papers/a/deep"), at("Papers/deeper")));
    ASSERT_TRUE(QFile::rename(at("Keep/h.txt"), at("Keep/h2.txt")));

    // The host wrote the rename of the folder.
    linked.replaceInStrings(at("Docs/"), at("Papers/"));
    Orriswatch w;
    startAgain(w, linked);
    EXPECT_TRUE(seenInOrder({{QItemRenamed, at("Papers/a/same.txt"), at("Papers/a/moved.txt")}}));
    EXPECT_TRUE(seenInOrder({{QItemRenamed, at("Papers/b/same.txt"), at("Papers/same.txt")}}));
    EXPECT_TRUE(
        seenInOrder({{QItemRenamed, at("Papers/a/deep/same.txt"), at("Papers/deeper/same.txt")}}));
    EXPECT_TRUE(seenInOrder({{QItemRenamed, at("Keep/h.txt"), at("Keep/h2.txt")}}));
    EXPECT_FALSE(renamedAway(at("Papers/c/same.txt")));
}

// A run killed before any snapshot held what it learned (a database that
// kept no identities before): the renames it saw and the files that took
// followed paths were journaled as they came, with the files' identities,
// and are found at the next start, renamed on while nothing watched.
TEST_F(AcrossRunsTest, AJournalAloneKnowsTheFilesItsRenamesAndReplacementsNamed) {
    QStringList linked;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        touch(at(name), name);
        linked << at(name);
    }
    QByteArray killedJournal;
    std::vector<QString> replaced;
    {
        Orriswatch w;
        QObject::connect(&w, &Orriswatch::FollowedFileReplaced,
                         [&](const QString& path) { replaced.push_back(path); });
        w.SetIdentityStore(m_home.path(), kKey);
        w.SetFollowedFiles(linked);
        watch(w);
        ASSERT_TRUE(QFile::rename(at("a.txt"), at("a2.txt")));
        saveAsNewFile(at("b.txt"), "b saved");
        ASSERT_TRUE(waitForInOrder({{QItemRenamed, at("a.txt"), at("a2.txt")}}));
        ASSERT_TRUE(pumpUntil([&] { return !replaced.empty(); }));
        EXPECT_EQ(replaced, std::vector<QString>{at("b.txt")});
        QFile j(journal);
        ASSERT_TRUE(j.open(QIODevice::ReadOnly));
        killedJournal = j.readAll();
    }
    ASSERT_TRUE(QFile::remove(snapshot));
    {
        QFile j(journal);
        ASSERT_TRUE(j.open(QIODevice::WriteOnly | QIODevice::Truncate));
        j.write(killedJournal);
    }

    ASSERT_TRUE(QFile::rename(at("a2.txt"), at("a3.txt")));
    ASSERT_TRUE(QFile::rename(at("b.txt"), at("b2.txt")));
    Orriswatch w;
    // The rename of a was not written before the end.
    startAgain(w, linked);
    EXPECT_TRUE(seenInOrder({{QItemRenamed, at("a.txt"), at("a3.txt")}}));
    EXPECT_TRUE(seenInOrder({{QItemRenamed, at("b.txt"), at("b2.txt")}}));
}

// The host's identities and the watcher's own may each be the later word on
// a linked path another file took: the watcher saw it and the host's row was
// not written, or another program wrote the row while this one did not run.
// Either way the file renamed while nothing watched is found; and a path
// that holds another file at the start is the link's, told to the host.
TEST_F(AcrossRunsTest, EitherTheHostOrTheStoreMayKnowTheFileThatTookALinkedPath) {
    const struct {
        const char* name;
        // Replaced while the watcher ran, or while nothing watched.
        bool whileWatched;
        // The host gives the identity of the file that took the path; else
        // that of the one before.
        bool hostKnowsNew;
    } cases[] = {
        {"the watcher saw it, the host kept the old file", true, false},
        {"another program wrote it while this one did not run", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = at(QStringLiteral("%1.txt").arg(&c - cases));
        const QString renamed = at(QStringLiteral("%1-renamed.txt").arg(&c - cases));
        touch(path, "first");
        const QString before = fswatch::IdentityText(path);
        run({path}, kKey, [&] {
            if (c.whileWatched) {
                saveAsNewFile(path, "saved");
                settle();
            }
        });
        if (!c.whileWatched)
            saveAsNewFile(path, "saved");
        const QString host = c.hostKnowsNew ? fswatch::IdentityText(path) : before;
        ASSERT_TRUE(QFile::rename(path, renamed));
        Orriswatch w;
        seen.clear();
        w.SetIdentityStore(m_home.path(), kKey, [&](fswatch::FileTable& known) {
            fswatch::FileTable::Entry entry;
            ASSERT_TRUE(fswatch::ParseIdentityText(host, entry.id, entry.handle));
            known.Put(path, entry);
        });
        w.SetFollowedFiles(QStringList{path});
        watch(w);
        settle();
        EXPECT_TRUE(seenInOrder({{QItemRenamed, path, renamed}}));
    }

    // Replaced while nothing watched, still at its path: the start tells the
    // host before it looks for anything.
    const QString kept = at(QStringLiteral("kept.txt"));
    touch(kept, "first");
    run({kept});
    saveAsNewFile(kept, "saved");
    Orriswatch w;
    std::vector<QString> replaced;
    QObject::connect(&w, &Orriswatch::FollowedFileReplaced,
                     [&](const QString& p) { replaced.push_back(p); });
    startAgain(w, {kept});
    EXPECT_EQ(replaced, std::vector<QString>{kept});
}

// What cannot be trusted is left aside with a line in the log; the watcher
// runs on and follows nothing it cannot tell.
TEST_F(AcrossRunsTest, ABadOrForeignStoreIsIgnoredWithALineInTheLog) {
    touch(at("a.txt"), "a");
    run({at("a.txt")});
    QFile good(snapshot);
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray written = good.readAll();
    good.close();
    ASSERT_GT(written.size(), 40);
    QByteArray flipped = written;
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x5a);
    const struct {
        const char* name;
        QString file;
        QByteArray bytes;
        QByteArray key;
        const char* logged;
        // The rename is still found from what could be read.
        bool found;
    } cases[] = {
        {"not a store", snapshot, "not the program's own file", kKey, "in no format", false},
        {"truncated", snapshot, written.left(written.size() - 5), kKey, "truncated or damaged",
         false},
        {"a byte changed", snapshot, flipped, kKey, "truncated or damaged", false},
        {"empty", snapshot, QByteArray(), kKey, "in no format", false},
        // Another database's file under this one's name.
        {"another database", snapshot, written, "another computer\nfile:/db/two.db",
         "another database", false},
        {"a journal in no format", journal, "TBIDJRN1\x05", kKey, "in no format", true},
        // Its header sound, its first entry cut short.
        {"a journal cut short", journal,
         QByteArray("TBIDJRN1") + char(qstrlen(kKey)) + QByteArray(3, '\0') + kKey + "\x20\0", kKey,
         "end in a damaged entry", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QFile::rename(at("a.txt"), at("was-a.txt")));
        const QString store =
            c.key == kKey ? c.file : fswatch::IdentityStore(m_home.path(), c.key).SnapshotPath();
        {
            QFile f(store);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.bytes);
        }
        LogCatcher log(QStringLiteral("tallybook.inotify.warning=true"));
        Orriswatch w;
        startAgain(w, {at("a.txt")}, c.key);
        const QString text = log.texts(QStringLiteral("tallybook.inotify")).join(QLatin1Char('\n'));
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.logged))) << text.toStdString();
        EXPECT_EQ(renamedAway(at("a.txt")), c.found);
        // The next case starts from a run that knew the file.
        ASSERT_TRUE(QFile::rename(at("was-a.txt"), at("a.txt")));
        run({at("a.txt")});
    }
}

// The identity a host keeps beside its link reads back as the file's own; a
// text that is not one (damaged, cut short, another program's) reads as none.
TEST(FileIdentityTextTest, ATextReadsBackAsTheFilesIdentityAndNothingElseReads) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString text = fswatch::IdentityText(path);
    fswatch::FileId id;
    QByteArray handle;
    ASSERT_TRUE(fswatch::ParseIdentityText(text, id, handle)) << text.toStdString();
    EXPECT_EQ(id, fswatch::IdOf(path));
    EXPECT_EQ(handle, fswatch::HandleOf(path));
    EXPECT_EQ(fswatch::IdentityText(dir.filePath(QStringLiteral("missing"))), QString());
    for (const char* bad : {"", "1:2", "1:2:3:4", "x:2:00", "1:0:00", "1:2:0g", "1:2:abc"}) {
        fswatch::FileId none;
        EXPECT_FALSE(fswatch::ParseIdentityText(QString::fromLatin1(bad), none, handle)) << bad;
        EXPECT_FALSE(none.valid()) << bad;
    }
}
