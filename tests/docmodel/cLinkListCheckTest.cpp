/*
 * Checks how the link list marks rows whose target is missing, and how its pages open under a
 * head. The fixture puts a logging probe in place of the normal one; a test stores links, loads a
 * folder, runs CheckMarkLinkExistance and then reads the icons and the logged paths. Probes run
 * off the window's thread while the check keeps handling events, so tests use queued calls and
 * timers to stop the check, change a row or choose another folder half way. FinishLinkCheck and
 * StopLinkCheck carry the state between a running check and whoever interrupts it.
 */
#include "cLinkListTest.h"

#include "app/foundation/RegistrySettings.h"
#include "app/foundation/ShellRoutines.h"
#include "app/foundation/SystemHelpers.h"
#include "app/users/CurrentUser.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Records every path probed, then probes the file system.
class ProbeLog {
public:
    // The returned function keeps a bare pointer to this log, so the log has to outlive every
    // probe made from it, including one still running on another thread.
    TargetProbe probe() {
        return [this](const QString& p) {
            {
                // Held only while the path is added: the file system call after it can be slow and
                // must not make other probes or paths() wait.
                std::lock_guard<std::mutex> lock(m_lock);
                m_paths << p;
            }
            TargetProbeResult found;
            found.isFile = FileExists(p);
            found.isFolder = !found.isFile && DirectoryExists(p);
            return found;
        };
    }
    QStringList paths() {
        // Hands out a copy made under the lock, so a test can search it while probes are still
        // adding paths.
        std::lock_guard<std::mutex> lock(m_lock);
        return m_paths;
    }

private:
    std::mutex m_lock;
    QStringList m_paths;
};

// Counts the paints of the widget it filters.
class PaintCounter : public QObject {
public:
    // The counter is shared and atomic because a probe on another thread reads it while the
    // window's thread counts.
    explicit PaintCounter(std::shared_ptr<std::atomic<int>> paints) : m_paints(std::move(paints)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++*m_paints;
        // The base class returns false, which lets the paint go on to the widget; the filter only
        // counts it.
        return QObject::eventFilter(watched, event);
    }

private:
    std::shared_ptr<std::atomic<int>> m_paints;
};

class LinkListCheckTest : public LinkListDbTest {
protected:
    void SetUp() override {
        LinkListDbTest::SetUp();
        // A skip or fatal failure in the base set-up returns here without ending this function, so
        // it has to be asked for before the fixture's other parts are used.
        if (IsSkipped() || HasFatalFailure())
            return;
        dir = home().path(QStringLiteral("docs"));
        QDir().mkpath(dir + QStringLiteral("/folder"));
        for (const char* name : {"/report.doc", "/site.url"}) {
            QFile f(dir + QString::fromLatin1(name));
            // Opening for writing creates the file, and empty is enough, as the probe asks only
            // whether the path exists.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        SetLinkTargetProbe(log.probe());
        // The check probes the rows on screen.
        ctl->show();
    }
    void TearDown() override {
        // The probe points into this fixture's log, so it is taken out before the log is
        // destroyed. The option below is global and one test leaves it off.
        SetLinkTargetProbe(nullptr);
        gCheckBrokenLinks = true;
        LinkListDbTest::TearDown();
    }
    int32_t add(const QString& name, const QString& path, int32_t folder = 1,
                const Variant& machine = Variant::null()) {
        LinkRow r;
        r.folder = folder;
        r.name = name;
        r.path = path;
        r.machine = machine;
        return addLink(r);
    }
    QString iconOf(int32_t id) const {
        // Rows are keyed by "L" and the link's id, so link 7 is found as L7 wherever the list has
        // sorted it.
        return row(QStringLiteral("L%1").arg(id))->SmallIcon().toString();
    }

    QString dir;
    ProbeLog log;
};

TEST_P(LinkListCheckTest, IconsByTargetWithTheOptionOnAndOff) {
    struct Target {
        const char* name;
        QString path;
        const char* whenOn;
        const char* whenOff;
    };
    // With the option off the icon follows from the path alone: a .doc shows as doc even when it
    // is gone, and the folder, which has no extension, shows as Link. Switching it on changes just
    // the folder and the missing document; web addresses and .url files keep URL either way, even
    // a shortcut that does not exist.
    const Target targets[] = {
        {"web address", QStringLiteral("http://example.com/a.doc"), "URL", "URL"},
        {"folder", dir + QStringLiteral("/folder"), "FoldOpen", "Link"},
        {"missing file", dir + QStringLiteral("/gone.doc"), "STOP", "doc"},
        {"existing document", dir + QStringLiteral("/report.doc"), "doc", "doc"},
        {"existing shortcut", dir + QStringLiteral("/site.url"), "URL", "URL"},
        {"missing shortcut", dir + QStringLiteral("/lost.url"), "URL", "URL"},
    };
    std::vector<int32_t> ids;
    for (const Target& t : targets)
        ids.push_back(add(QString::fromLatin1(t.name), t.path));

    for (const bool on : {true, false}) {
        gCheckBrokenLinks = on;
        // Loading again gives the rows fresh icons, so the second pass does not see those the
        // first check set.
        links->LoadListByFolder(Variant(int32_t(1)));
        links->CheckMarkLinkExistance();
        EXPECT_TRUE(links->FinishLinkCheck);
        for (size_t i = 0; i < ids.size(); ++i)
            EXPECT_EQ(iconOf(ids[i]),
                      QString::fromLatin1(on ? targets[i].whenOn : targets[i].whenOff))
                << targets[i].name << (on ? " (on)" : " (off)");
    }
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
}

TEST_P(LinkListCheckTest, AnotherComputersLocalPathIsProbedThroughItsShare) {
    gComputerName = Variant("THISPC");
    const QString local = dir + QStringLiteral("/report.doc");
    add(QStringLiteral("there"), local, 1, Variant("OTHERPC"));
    // The lower case is deliberate: the machine name is compared without regard to case, so this
    // row counts as local and its path is probed unchanged.
    add(QStringLiteral("here"), local, 1, Variant("thispc"));
    links->LoadListByFolder(Variant(int32_t(1)));
    links->CheckMarkLinkExistance();
    QStringList expected{ToNetworkPath(local, QStringLiteral("OTHERPC")), local};
    EXPECT_TRUE(expected[0].startsWith(ShareRoot())) << expected[0].toStdString();
    EXPECT_TRUE(expected[0].endsWith(QStringLiteral("/OTHERPC") + local));
    QStringList probed = log.paths();
    // Probes run side by side and may be logged in either order, so both lists are sorted before
    // they are compared.
    probed.sort();
    expected.sort();
    EXPECT_EQ(probed, expected);
}

TEST_P(LinkListCheckTest, EachRowKeepsItsResultAndTheNextCheckSeesAChangedShareRoot) {
    gComputerName = Variant("THISPC");
    const QString present = dir + QStringLiteral("/report.doc");
    const QString gone = dir + QStringLiteral("/gone.doc");
    // Another computer's documents, reached under a share root in the test home.
    const QString shares = home().path(QStringLiteral("shares"));
    const QString sharesAgain = home().path(QStringLiteral("shares2"));
    for (const QString& root : {shares, sharesAgain}) {
        QDir().mkpath(root + QStringLiteral("/OTHERPC") + dir);
        QFile f(root + QStringLiteral("/OTHERPC") + present);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Only the file goes; the folders around it stay. Under the second root the share can still be
    // reached and just the document is missing.
    QFile::remove(sharesAgain + QStringLiteral("/OTHERPC") + present);
    ASSERT_TRUE(RegSetSetting(QStringLiteral("ShareRoot"), shares));

    const int32_t here = add(QStringLiteral("here"), present, 1, Variant("thispc"));
    const int32_t missing = add(QStringLiteral("missing"), gone, 1, Variant("THISPC"));
    const int32_t there = add(QStringLiteral("there"), present, 1, Variant("OTHERPC"));
    struct Step {
        QString root;
        const char* thereIcon;
    };
    // The second root lacks the other computer's copy: only that row changes.
    for (const Step& step : {Step{shares, "doc"}, Step{sharesAgain, "STOP"}}) {
        // The root is changed between two checks in one run, so a root remembered from the first
        // check would show here as an unchanged icon.
        ASSERT_TRUE(RegSetSetting(QStringLiteral("ShareRoot"), step.root));
        links->LoadListByFolder(Variant(int32_t(1)));
        links->CheckMarkLinkExistance();
        ASSERT_TRUE(links->FinishLinkCheck);
        EXPECT_EQ(iconOf(here), QStringLiteral("doc"));
        EXPECT_EQ(iconOf(missing), QStringLiteral("STOP"));
        EXPECT_EQ(iconOf(there), QString::fromLatin1(step.thereIcon)) << step.root.toStdString();
        // The log is never emptied, but the root is part of the path, so each step looks for an
        // entry the other one cannot have made.
        EXPECT_TRUE(log.paths().contains(step.root + QStringLiteral("/OTHERPC") + present));
    }
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
}

TEST_P(LinkListCheckTest, AHangingProbeNeitherFreezesTheWindowNorHoldsTheCheck) {
    SetLinkProbeTimeout(100ms);
    // Shared with the probe because the thread it hangs on may still be reading it after the test
    // has returned.
    auto released = std::make_shared<std::atomic<bool>>(false);
    SetLinkTargetProbe([released](const QString& p) {
        TargetProbeResult found;
        if (p.startsWith(QStringLiteral("/unreachable"))) {
            // An unreachable mount: the call returns long after the timeout.
            for (int i = 0; i < 300 && !released->load(); ++i)
                std::this_thread::sleep_for(10ms);
            // The late answer says the file is there, and still the row must end as STOP: what
            // arrives after the timeout no longer counts.
            found.isFile = true;
            return found;
        }
        found.isFile = FileExists(p);
        return found;
    });
    const int32_t hanging =
        add(QStringLiteral("on a dead share"), QStringLiteral("/unreachable/a.doc"));
    const int32_t fine = add(QStringLiteral("here"), dir + QStringLiteral("/report.doc"));

    int ticks = 0;
    QTimer pulse;
    QObject::connect(&pulse, &QTimer::timeout, [&ticks] { ++ticks; });
    // These ticks need a running event loop. If the check blocked the window's thread for its 100
    // ms wait, the count would stay at 0.
    pulse.start(5ms);
    links->LoadListByFolder(Variant(int32_t(1)));
    links->CheckMarkLinkExistance();
    const int ticksDuringCheck = ticks;
    // Lets the hanging probe end within about 10 ms rather than after its full 3 seconds. The
    // count was taken first, so later events cannot add to it.
    released->store(true);

    EXPECT_GT(ticksDuringCheck, 0);
    EXPECT_EQ(iconOf(hanging), QStringLiteral("STOP"));
    EXPECT_EQ(iconOf(fine), QStringLiteral("doc"));
    EXPECT_TRUE(links->FinishLinkCheck);
}

// The check holds the list's paint back so that its icons come with it; a
// target that keeps the check waiting must not keep the list unpainted.
TEST_P(LinkListCheckTest, AWaitingCheckLetsTheListPaint) {
    add(QStringLiteral("slow"), dir + QStringLiteral("/slow.doc"));
    links->LoadListByFolder(Variant(int32_t(1)));
    // Paints still due from loading are handled before the counter goes in; otherwise one of them
    // could pass for a paint made during the check.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();

    auto paints = std::make_shared<std::atomic<int>>(0);
    PaintCounter counter(paints);
    // The rows of an item view are painted on its viewport, so a filter on the view itself would
    // miss these events.
    ctl->lvObj().viewport()->installEventFilter(&counter);
    std::atomic<bool> paintedWhileProbing = false;
    SetLinkTargetProbe([paints, &paintedWhileProbing](const QString&) {
        // Holds the probe until the list has painted, for at most 500 times 10 ms, or 5 seconds.
        // If the list waited for the probe in turn, the time would run out and the flag would stay
        // false.
        for (int i = 0; i < 500 && paints->load() == 0; ++i)
            std::this_thread::sleep_for(10ms);
        paintedWhileProbing = paints->load() > 0;
        return TargetProbeResult{};
    });
    links->CheckMarkLinkExistance();

    EXPECT_TRUE(paintedWhileProbing);
    EXPECT_TRUE(links->FinishLinkCheck);
}

TEST_P(LinkListCheckTest, SelectingAnotherFolderDuringACheckHandsOverToTheNewCheck) {
    for (int i = 1; i <= 3; ++i)
        add(QStringLiteral("first %1").arg(i), dir + QStringLiteral("/first%1.doc").arg(i), 1);
    std::vector<int32_t> second;
    for (int i = 1; i <= 3; ++i)
        second.push_back(add(QStringLiteral("second %1").arg(i),
                             dir + QStringLiteral("/second%1.doc").arg(i), 2));

    bool reselected = false;
    const auto reselect = [&] {
        // What the main window does on selecting a folder.
        links->StopLinkCheck = !links->FinishLinkCheck;
        links->LoadListByFolder(Variant(int32_t(2)));
        links->CheckMarkLinkExistance();
        reselected = true;
    };
    // The folder is selected while the first check waits for its first probe.
    SetLinkTargetProbe([probe = log.probe(), reselect](const QString& p) {
        if (p.endsWith(QStringLiteral("/first1.doc")))
            QMetaObject::invokeMethod(QCoreApplication::instance(), reselect, Qt::QueuedConnection);
        return probe(p);
    });
    links->LoadListByFolder(Variant(int32_t(1)));
    links->CheckMarkLinkExistance();

    ASSERT_TRUE(reselected);
    // Both checks have returned by now. The flags have to be back at rest, with no stop request
    // left over for the next check.
    EXPECT_TRUE(links->FinishLinkCheck);
    EXPECT_FALSE(links->StopLinkCheck);
    for (int32_t id : second)
        EXPECT_EQ(iconOf(id), QStringLiteral("STOP"));
    // Each new row was probed once, and no row of the first folder after the
    // handover: the first check's probes still to run went with it.
    const QStringList probed = log.paths();
    ASSERT_FALSE(probed.isEmpty());
    EXPECT_TRUE(probed[0].endsWith(QStringLiteral("/first1.doc")));
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(probed.count(dir + QStringLiteral("/second%1.doc").arg(i)), 1);
    // Everything from the first path of the second folder onwards is searched. Paths of the first
    // folder may stand before that point, since its probes had started already.
    const auto handover = std::find_if(probed.begin(), probed.end(), [](const QString& p) {
        return p.contains(QStringLiteral("/second"));
    });
    EXPECT_TRUE(std::none_of(handover, probed.end(), [](const QString& p) {
        return p.contains(QStringLiteral("/first"));
    })) << probed.join('\n').toStdString();
}

TEST_P(LinkListCheckTest, AStopRequestEndsTheCheckAfterTheRowInHand) {
    std::vector<int32_t> ids;
    for (int i = 1; i <= 3; ++i)
        ids.push_back(
            add(QStringLiteral("doc %1").arg(i), dir + QStringLiteral("/gone%1.doc").arg(i)));
    links->LoadListByFolder(Variant(int32_t(1)));
    // Positions count from 1. Key and path are read from the list rather than taken from the first
    // link added, so the test does not depend on how the list sorts.
    const QString firstKey = ctl->ListItems().Item(Variant(int32_t(1)))->Key();
    // The rows after the first lie on a share that does not answer: a check
    // that went on would wait for them and then mark them missing.
    auto released = std::make_shared<std::atomic<bool>>(false);
    const QString firstPath = ctl->ListItems().Item(Variant(int32_t(1)))->SubItems(2);
    // Only the first is logged: a probe left hanging may return after the test.
    SetLinkTargetProbe([probe = log.probe(), released, firstPath](const QString& p) {
        if (p == firstPath)
            return probe(p);
        for (int i = 0; i < 300 && !released->load(); ++i)
            std::this_thread::sleep_for(10ms);
        return TargetProbeResult{};
    });
    // A timer of 0 ms fires at the first turn of the event loop, which comes while the check waits
    // for its first probe.
    QTimer::singleShot(0, [&] { links->StopLinkCheck = true; });
    links->CheckMarkLinkExistance();
    released->store(true);

    EXPECT_TRUE(links->FinishLinkCheck);
    // The check takes the request back when it ends, or the next check would stop at once.
    EXPECT_FALSE(links->StopLinkCheck);
    EXPECT_EQ(log.paths(), QStringList{firstPath});
    for (int i = 1; i <= 3; ++i) {
        ListItem* item = ctl->ListItems().Item(Variant(int32_t(i)));
        // The row in hand still gets its result, STOP for a missing file. The other two keep the
        // doc icon they were loaded with, neither confirmed nor marked missing.
        EXPECT_EQ(item->SmallIcon().toString(),
                  item->Key() == firstKey ? QStringLiteral("STOP") : QStringLiteral("doc"));
    }
}

// The shown rows' probes start together; a row that changes before its turn
// is probed for what it holds then.
TEST_P(LinkListCheckTest, ARowChangedWhileTheCheckRunsIsProbedForItsNewTarget) {
    const int32_t first = add(QStringLiteral("first"), dir + QStringLiteral("/gone1.doc"));
    const int32_t second = add(QStringLiteral("second"), dir + QStringLiteral("/gone2.doc"));
    links->LoadListByFolder(Variant(int32_t(1)));
    // The pointer stays good for the queued call because the list is not loaded again while the
    // check runs.
    ListItem* changed = row(QStringLiteral("L%1").arg(second));
    const QString present = dir + QStringLiteral("/report.doc");
    // The second row is saved with another path while the first is probed.
    SetLinkTargetProbe([probe = log.probe(), changed, present](const QString& p) {
        // The first row's probe triggers the change, so it is made while the second row still
        // waits its turn. Its old path may have been probed by then, which is why the log is only
        // searched for the new one.
        if (p.endsWith(QStringLiteral("/gone1.doc")))
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [changed, present] { changed->setSubItems(2, present); }, Qt::QueuedConnection);
        return probe(p);
    });
    links->CheckMarkLinkExistance();

    EXPECT_TRUE(links->FinishLinkCheck);
    EXPECT_EQ(iconOf(first), QStringLiteral("STOP"));
    EXPECT_EQ(iconOf(second), QStringLiteral("doc"));
    EXPECT_TRUE(log.paths().contains(present)) << log.paths().join('\n').toStdString();
}

TEST_P(LinkListCheckTest, PagesOpenUnderTheirHeadInDatabaseOrder) {
    const int32_t head = add(QStringLiteral("head"), QStringLiteral("/scan/1.tif"));
    const int32_t after = add(QStringLiteral("after"), QStringLiteral("/scan/other.doc"));
    struct Page {
        const char* name;
        Variant user;
        int16_t shared;
    };
    // The rows cover each case for role 2: ann's own page, another user's page, a page without a
    // user, and another user's shared page. Only p3, bob's and not shared, is hidden from that
    // role; role 1 sees all four.
    const Page pages[] = {{"p2", Variant("ann"), 0},
                          {"p3", Variant("bob"), 0},
                          {"p4", Variant::null(), 0},
                          {"p5", Variant("bob"), -1}};
    for (const Page& p : pages) {
        LinkRow r;
        r.name = QString::fromLatin1(p.name);
        r.path = QStringLiteral("/scan/%1.tif").arg(r.name);
        r.user = p.user;
        r.shared = p.shared;
        r.headPage = Variant(head);
        addLink(r);
    }
    struct Case {
        const char* name;
        int16_t role;
        QStringList shown;
    };
    const Case cases[] = {{"administrator", 1, {"p2", "p3", "p4", "p5"}},
                          {"general user", 2, {"p2", "p4", "p5"}}};
    for (const Case& c : cases) {
        gUserRole = c.role;
        links->LoadListByFolder(Variant(int32_t(1)));
        // Switched on so that the check below proves LoadLinkPages switches it off: a sorted list
        // would move the pages away from their head.
        ctl->setSorted(true);
        ListItem* headRow = row(QStringLiteral("L%1").arg(head));
        links->LoadLinkPages(headRow);

        EXPECT_FALSE(ctl->Sorted()) << c.name;
        // The row is looked up again, as the pointer from before the pages were added need not be
        // relied on.
        headRow = row(QStringLiteral("L%1").arg(head));
        const int at = headRow->Index();
        EXPECT_EQ(ctl->GetItemState(at), 2) << c.name;
        QStringList shown;
        for (int i = 1; i <= c.shown.size(); ++i) {
            // Pages follow the head without a gap: with the head at position 1, p2 has to be at 2
            // and the next page at 3.
            ListItem* page = ctl->ListItems().Item(Variant(int32_t(at + i)));
            shown << page->Text();
            EXPECT_EQ(page->SubItems(1), QString()) << c.name;
            EXPECT_EQ(page->SmallIcon().toString(), QStringLiteral("Page")) << c.name;
            EXPECT_EQ(ctl->GetIndent(at + i), 1) << c.name;
        }
        EXPECT_EQ(shown, c.shown);
        // The two are the head and the link after it, so a page shown twice or a hidden page let
        // through would change the count.
        EXPECT_EQ(ctl->ListItems().Count(), 2 + c.shown.size()) << c.name;
        EXPECT_NE(row(QStringLiteral("L%1").arg(after)), nullptr);
    }
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
}

// A folder of many links: the check probes the rows on screen, then each row
// that scrolls into view, once; a hidden list is probed once shown.
TEST_P(LinkListCheckTest, OnlyRowsOnScreenAreProbedEachOnce) {
    constexpr int kLinks = 300;
    for (int i = 1; i <= kLinks; ++i)
        add(QStringLiteral("doc %1").arg(i), dir + QStringLiteral("/gone%1.doc").arg(i));
    const auto probedRows = [&] {
        QStringList rows;
        // Cuts the number out of the path: "/gone17.doc" leaves "17.doc" after the first section
        // and "17" after the second.
        for (const QString& path : log.paths())
            rows << path.section(QStringLiteral("/gone"), 1).section('.', 0, 0);
        return rows;
    };
    const auto settle = [] {
        // Scrolling and showing lead to probes through events, and one event can queue another,
        // hence several turns.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };
    links->LoadListByFolder(Variant(int32_t(1)));
    links->CheckMarkLinkExistance();
    settle();
    const QStringList onScreen = probedRows();
    ASSERT_FALSE(onScreen.isEmpty());
    EXPECT_LT(onScreen.size(), kLinks / 2) << onScreen.join(' ').toStdString();
    EXPECT_EQ(onScreen.front(), QStringLiteral("1"));
    EXPECT_EQ(ctl->ListItems().Item(Variant(int32_t(1)))->SmallIcon().toString(),
              QStringLiteral("STOP"));
    // The last row is off screen, so its doc icon comes from the extension and not from a probe.
    EXPECT_EQ(ctl->ListItems().Item(Variant(int32_t(kLinks)))->SmallIcon().toString(),
              QStringLiteral("doc"));

    ctl->lvObj().scrollToBottom();
    settle();
    // Going back to the top brings rows into view that have their result already; they must not be
    // probed again.
    ctl->lvObj().scrollToTop();
    settle();
    QStringList probed = probedRows();
    EXPECT_TRUE(probed.contains(QString::number(kLinks)));
    EXPECT_EQ(ctl->ListItems().Item(Variant(int32_t(kLinks)))->SmallIcon().toString(),
              QStringLiteral("STOP"));
    // Jumping from top to bottom never shows the rows between, so fewer than 300 are probed.
    EXPECT_LT(probed.size(), kLinks);
    probed.removeDuplicates();
    // Removing duplicates from the copy must not shorten it against the full log, or some row was
    // probed more than once.
    EXPECT_EQ(probed.size(), log.paths().size()) << "a row was probed twice";
    EXPECT_TRUE(links->FinishLinkCheck);

    ctl->hide();
    links->LoadListByFolder(Variant(int32_t(1)));
    links->CheckMarkLinkExistance();
    const int before = int(log.paths().size());
    settle();
    EXPECT_EQ(int(log.paths().size()), before) << "a hidden list was probed";
    ctl->show();
    settle();
    // Loading the folder again dropped the earlier results, so the rows now on screen are probed
    // anew although their paths are in the log already.
    EXPECT_GT(int(log.paths().size()), before);
    EXPECT_EQ(ctl->ListItems().Item(Variant(int32_t(1)))->SmallIcon().toString(),
              QStringLiteral("STOP"));
}

LINK_LIST_ENGINES(LinkListCheckTest);

} // namespace
