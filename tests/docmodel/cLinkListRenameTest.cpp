#include "cLinkListTest.h"

#include "app/docmodel/FollowedPathsRead.h"
#include "app/docmodel/LinkListStore.h"
#include "app/docmodel/RenameFollower.h"
#include "app/foundation/RegistrySettings.h"
#include "app/foundation/SystemHelpers.h"
#include "app/users/CurrentUser.h"
#include "platform/core/AppError.h"

#include "platform/ado/RowReader.h"
#include "platform/ado/Transaction.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>

namespace {

// A link of some computer and the path it should have after the rename.
struct Expect {
    const char* machine; // nullptr: this computer
    QString before;
    QString after;
};

class LinkRenameTest : public LinkListDbTest {
protected:
    void SetUp() override {
        LinkListDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        here = GetMachineName().toString();
        ASSERT_FALSE(here.isEmpty());
    }
    QString machineOf(const Expect& e) const {
        return e.machine ? QString::fromLatin1(e.machine) : here;
    }
    void addAll(const std::vector<Expect>& given) {
        for (const Expect& e : given)
            addLink({1, "link", e.before, Variant("ann"), Variant(machineOf(e))});
    }
    // Every link as "machine|path", in id order.
    QStringList stored() {
        return rows(QStringLiteral("SELECT MACHINE, PATH FROM T_LINKS ORDER BY LINK_ID"));
    }
    QStringList expected(const std::vector<Expect>& given) const {
        QStringList out;
        for (const Expect& e : given)
            out << machineOf(e) + QLatin1Char('|') + e.after;
        return out;
    }

    QString here;
};

TEST_P(LinkRenameTest, AFolderRenameRewritesThisComputersLinksUnderIt) {
    const std::vector<Expect> given = {
        {nullptr, "/docs/a.doc", "/papers/a.doc"},
        {nullptr, "/docs/sub/b.doc", "/papers/sub/b.doc"},
        {nullptr, "/docs2/c.doc", "/docs2/c.doc"},
        // Another folder whose name differs only by case.
        {nullptr, "/Docs/d.doc", "/Docs/d.doc"},
        // The old path further inside a path.
        {nullptr, "/old/docs/e.doc", "/old/docs/e.doc"},
        {"OTHER-PC", "/docs/a.doc", "/docs/a.doc"},
        // The folder itself.
        {nullptr, "/docs", "/docs"},
    };
    addAll(given);
    Variant from("/docs");
    Variant to("/papers");
    links->UpdateOnChangePath(from, to);
    EXPECT_EQ(stored(), expected(given));
    // The caller's variables come back with the final separator.
    EXPECT_EQ(from.toString(), "/docs/");
    EXPECT_EQ(to.toString(), "/papers/");
    EXPECT_TRUE(boxes().boxes().empty());
}

TEST_P(LinkRenameTest, ANetworkFolderRenameRewritesEveryComputersLinks) {
    const std::vector<Expect> given = {
        {nullptr, "/net/srv/share/Docs/a.doc", "/net/srv/share/Papers/a.doc"},
        {"OTHER-PC", "/net/srv/share/Docs/b.doc", "/net/srv/share/Papers/b.doc"},
        {"THIRD-PC", "/net/srv/share/Docs/sub/c.doc", "/net/srv/share/Papers/sub/c.doc"},
        {"OTHER-PC", "/net/srv/share/Docs2/d.doc", "/net/srv/share/Docs2/d.doc"},
    };
    addAll(given);
    Variant from("/net/srv/share/Docs/");
    Variant to("/net/srv/share/Papers");
    links->UpdateOnChangePath(from, to);
    EXPECT_EQ(stored(), expected(given));
}

TEST_P(LinkRenameTest, WildcardsAndQuotesInFolderNamesMatchOnlyThemselves) {
    struct Case {
        QString from;
        QString to;
        std::vector<Expect> given;
    };
    const std::vector<Case> cases = {
        {"/100%",
         "/all",
         {{nullptr, "/100%/a.doc", "/all/a.doc"}, {nullptr, "/100x/b.doc", "/100x/b.doc"}}},
        {"/my_docs",
         "/mine",
         {{nullptr, "/my_docs/a.doc", "/mine/a.doc"},
          {nullptr, "/myXdocs/b.doc", "/myXdocs/b.doc"}}},
        {"/back\\slash",
         "/forward",
         {{nullptr, "/back\\slash/a.doc", "/forward/a.doc"},
          {nullptr, "/backslash/b.doc", "/backslash/b.doc"}}},
        {"/x' OR '1'='1",
         "/safe",
         {{nullptr, "/x' OR '1'='1/a.doc", "/safe/a.doc"}, {nullptr, "/y/b.doc", "/y/b.doc"}}},
        // Look-alikes by wildcard and by case stay, on either engine.
        {"/q_1%",
         "/r",
         {{nullptr, "/q_1%/a.doc", "/r/a.doc"},
          {nullptr, "/qX1Y/b.doc", "/qX1Y/b.doc"},
          {nullptr, "/q_1%x/c.doc", "/q_1%x/c.doc"},
          {nullptr, "/Q_1%/d.doc", "/Q_1%/d.doc"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.toStdString());
        exec(QStringLiteral("DELETE FROM T_LINKS"));
        addAll(c.given);
        Variant from(c.from);
        Variant to(c.to);
        links->UpdateOnChangePath(from, to);
        EXPECT_EQ(stored(), expected(c.given));
    }
    EXPECT_TRUE(boxes().boxes().empty());
}

TEST_P(LinkRenameTest, AFolderRenameThatFailsChangesNoLink) {
    // The second link's new path no longer fits the column.
    const QString deep = QStringLiteral("/docs/") + QString(1985, QLatin1Char('d'));
    addAll({{nullptr, "/docs/a.doc", ""}, {nullptr, deep, ""}});
    const QStringList before = stored();
    Variant from("/docs");
    Variant to("/a-much-longer-folder-name");
    EXPECT_THROW(links->UpdateOnChangePath(from, to), AppError);
    EXPECT_EQ(stored(), before);
}

TEST_P(LinkRenameTest, MissingPathsChangeNothing) {
    addAll({{nullptr, "/docs/a.doc", "/docs/a.doc"}});
    const QStringList before = stored();
    for (const Variant& missing : {Variant(), Variant::null(), Variant(QString())}) {
        Variant from = missing;
        Variant to("/papers");
        links->UpdateOnChangePath(from, to);
        EXPECT_EQ(to.toString(), "/papers") << "left as given";
        Variant from2("/docs");
        Variant to2 = missing;
        links->UpdateOnChangePath(from2, to2);
        EXPECT_FALSE(links->UpdateOnChangeItem(missing, Variant("/b.doc")));
        EXPECT_FALSE(links->UpdateOnChangeItem(Variant("/docs/a.doc"), missing));
    }
    EXPECT_EQ(stored(), before);
}

TEST_P(LinkRenameTest, AFileRenameRewritesTheLinksToThatFileOnly) {
    struct Case {
        const char* what;
        QString from;
        QString to;
        bool changed;
        std::vector<Expect> given;
    };
    const std::vector<Case> cases = {
        {"no link to the file",
         "/docs/none.doc",
         "/docs/other.doc",
         false,
         {{nullptr, "/docs/a.doc", "/docs/a.doc"}}},
        {"this computer's links",
         "/docs/a.doc",
         "/docs/B.doc",
         true,
         {{nullptr, "/docs/a.doc", "/docs/B.doc"},
          {nullptr, "/docs/a.doc", "/docs/B.doc"},
          {nullptr, "/docs/A.doc", "/docs/A.doc"},
          {nullptr, "/docs/a.doc.bak", "/docs/a.doc.bak"},
          {"OTHER-PC", "/docs/a.doc", "/docs/a.doc"}}},
        {"only another file differing by case",
         "/docs/a.doc",
         "/docs/b.doc",
         false,
         {{nullptr, "/docs/A.doc", "/docs/A.doc"}}},
        {"a network file for every computer",
         "/net/srv/share/a.doc",
         "/net/srv/share/b.doc",
         true,
         {{nullptr, "/net/srv/share/a.doc", "/net/srv/share/b.doc"},
          {"OTHER-PC", "/net/srv/share/a.doc", "/net/srv/share/b.doc"}}},
        {"a name with wildcards",
         "/docs/50%_off.doc",
         "/docs/sale.doc",
         true,
         {{nullptr, "/docs/50%_off.doc", "/docs/sale.doc"},
          {nullptr, "/docs/50%xoff.doc", "/docs/50%xoff.doc"},
          {nullptr, "/docs/50abc_off.doc", "/docs/50abc_off.doc"},
          {nullptr, "/docs/50%_OFF.doc", "/docs/50%_OFF.doc"}}},
        {"a hostile file name",
         "/docs/x' OR '1'='1",
         "/docs/safe.doc",
         true,
         {{nullptr, "/docs/x' OR '1'='1", "/docs/safe.doc"},
          {nullptr, "/docs/a.doc", "/docs/a.doc"},
          {nullptr, "/docs/x", "/docs/x"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec(QStringLiteral("DELETE FROM T_LINKS"));
        addAll(c.given);
        EXPECT_EQ(links->UpdateOnChangeItem(Variant(c.from), Variant(c.to)), c.changed);
        EXPECT_EQ(stored(), expected(c.given));
    }
    EXPECT_TRUE(boxes().boxes().empty());
}

TEST_P(LinkRenameTest, ARenameIsLoggedWithFinalSeparators) {
    gUserName = QStringLiteral("ann");
    gWindowsUserName = Variant("ann.local");
    gComputerName = Variant("DESK7");
    QString before = QStringLiteral("/docs/a.doc");
    QString after = QStringLiteral("/docs/it's b.doc");
    const QDateTime start = QDateTime::currentDateTime();
    links->WriteRenamingEvent(before, after);
    EXPECT_EQ(before, "/docs/a.doc/");
    EXPECT_EQ(after, "/docs/it's b.doc/");

    const QStringList logged = rows(QStringLiteral(
        "SELECT PathBefore, PathAfter, UserName, SysUser, Machine, DateChanged FROM T_RENAMELOG"));
    ASSERT_EQ(logged.size(), 1);
    const QStringList cells = logged[0].split(QLatin1Char('|'));
    EXPECT_EQ(cells.mid(0, 5),
              (QStringList{"/docs/a.doc/", "/docs/it's b.doc/", "ann", "ann.local", "DESK7"}));
    QDateTime when;
    ASSERT_TRUE(Variant::parseDate(cells.value(5), &when)) << cells.value(5).toStdString();
    EXPECT_EQ(when.time().second(), 0) << "kept to the minute";
    EXPECT_LE(qAbs(when.secsTo(start)), 120);

    // Nothing is logged without both paths.
    QString empty;
    QString other = QStringLiteral("/x");
    links->WriteRenamingEvent(empty, other);
    links->WriteRenamingEvent(other, empty);
    EXPECT_EQ(other, "/x");
    EXPECT_EQ(rows(QStringLiteral("SELECT RENAME_ID FROM T_RENAMELOG")).size(), 1);
}

// The follower's batch, tried on its thread: what became of each rename.
std::vector<RenameResult> followOnItsThread(RenameFollower& follower,
                                            const std::vector<PathRename>& renames) {
    std::vector<RenameResult> results;
    bool done = false;
    const QMetaObject::Connection heard = QObject::connect(
        &follower, &RenameFollower::Done,
        [&](const std::vector<RenameResult>& r, bool) { results = r, done = true; });
    follower.Follow(renames);
    QDeadlineTimer patience(60000);
    while (!done && !patience.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QObject::disconnect(heard);
    EXPECT_TRUE(done);
    return results;
}

// Follows the rename while another writer holds the row of the link on its
// old path longer than the wait: it fails, and waits to be tried again.
RenameResult followWhileItsLinkIsHeld(ado::Connection holder, RenameFollower& follower,
                                      const PathRename& rename) {
    ado::Transaction lock(holder);
    holder.Execute(QStringLiteral("UPDATE T_LINKS SET NOTE='theirs' WHERE PATH=?"),
                   {Variant(rename.from)});
    const std::vector<RenameResult> failed = followOnItsThread(follower, {rename});
    EXPECT_EQ(failed.size(), 1u);
    if (failed.empty())
        return {};
    EXPECT_FALSE(failed[0].error.isEmpty());
    EXPECT_FALSE(failed[0].givenUp);
    return failed[0];
}

// Renames gathered from a burst of events follow one another in their order,
// each on its own and moving only what it names; one that can never be
// written leaves its links where they were and is given up, while the
// others are written. Only a rename that moved a link is logged.
TEST_P(LinkRenameTest, EachRenameFollowsOnItsOwnAndOneThatCanNeverBeWrittenIsGivenUp) {
    const QString tooLong = QStringLiteral("/papers/") + QString(1990, QLatin1Char('s'));
    const std::vector<Expect> given = {
        {nullptr, "/docs/a.doc", "/papers/c.doc"},
        {nullptr, "/docs/sub/b.doc", "/papers/sub/b.doc"},
        {nullptr, "/Docs/a.doc", "/Docs/a.doc"},
        {nullptr, "/docs2/e.doc", "/docs2/e.doc"},
        {nullptr, "/old/docs/e.doc", "/old/docs/e.doc"},
        {nullptr, "/x/100%_a'.doc", "/x/ok.doc"},
        {nullptr, "/x/100a.doc", "/x/100a.doc"},
        {nullptr, "/long/f.doc", "/long/f.doc"},
        {"OTHER-PC", "/docs/a.doc", "/docs/a.doc"},
        {"OTHER-PC", "/net/srv/share/n.doc", "/net/srv/share/m.doc"},
    };
    addAll(given);
    const std::vector<PathRename> renames = {
        {QStringLiteral("/docs/a.doc"), QStringLiteral("/docs/c.doc"), false},
        // No longer fits the column.
        {QStringLiteral("/long"), tooLong, true},
        // The folder that holds the file renamed before.
        {QStringLiteral("/docs"), QStringLiteral("/papers"), true},
        {QStringLiteral("/x/100%_a'.doc"), QStringLiteral("/x/ok.doc"), false},
        {QStringLiteral("/net/srv/share/n.doc"), QStringLiteral("/net/srv/share/m.doc"), false},
        // A name that no link has.
        {QStringLiteral("/nowhere/z.doc"), QStringLiteral("/nowhere/y.doc"), false},
    };
    RenameFollower follower;
    const std::vector<RenameResult> results = followOnItsThread(follower, renames);
    ASSERT_EQ(results.size(), renames.size());
    const int moved[] = {1, 0, 2, 1, 1, 0};
    for (size_t i = 0; i < results.size(); ++i) {
        SCOPED_TRACE(renames[i].from.left(40).toStdString());
        EXPECT_EQ(results[i].rename.from, renames[i].from);
        EXPECT_EQ(results[i].error.isEmpty(), i != 1) << results[i].error.toStdString();
        EXPECT_EQ(results[i].givenUp, i == 1);
        EXPECT_EQ(results[i].moved, moved[i]);
    }
    EXPECT_EQ(stored(), expected(given));
    EXPECT_TRUE(follower.Waiting().empty());
    EXPECT_EQ(
        rows(QStringLiteral("SELECT PathBefore, PathAfter FROM T_RENAMELOG ORDER BY "
                            "RENAME_ID")),
        (QStringList{"/docs/a.doc/|/docs/c.doc/", "/docs/|/papers/", "/x/100%_a'.doc/|/x/ok.doc/",
                     "/net/srv/share/n.doc/|/net/srv/share/m.doc/"}));
}

// A burst is written together, yet each link still moves only from the path
// it was read with: one another window moved before the burst was written
// stays where that put it, and the others are written and logged.
TEST_P(LinkRenameTest, ABurstLeavesALinkMovedMeanwhileAndWritesTheRest) {
    addAll({{nullptr, "/b/a.doc", "/b/a3.doc"},
            {nullptr, "/b/b.doc", "/mine/b.doc"},
            {nullptr, "/b/c.doc", "/b/c2.doc"}});
    // Another window's move, seen before the burst reaches the database.
    connectAgain().Execute(
        QStringLiteral("UPDATE T_LINKS SET PATH='/mine/b.doc' WHERE PATH='/b/b.doc'"));
    const std::vector<PathRename> renames = {
        {QStringLiteral("/b/a.doc"), QStringLiteral("/b/a2.doc"), false},
        {QStringLiteral("/b/b.doc"), QStringLiteral("/b/b2.doc"), false},
        {QStringLiteral("/b/c.doc"), QStringLiteral("/b/c2.doc"), false},
        // Renamed again: found where the first rename put it.
        {QStringLiteral("/b/a2.doc"), QStringLiteral("/b/a3.doc"), false},
    };
    RenameFollower follower;
    const std::vector<RenameResult> results = followOnItsThread(follower, renames);
    ASSERT_EQ(results.size(), renames.size());
    const int moved[] = {1, 0, 1, 1};
    for (size_t i = 0; i < results.size(); ++i) {
        EXPECT_TRUE(results[i].error.isEmpty()) << results[i].error.toStdString();
        EXPECT_EQ(results[i].moved, moved[i]) << renames[i].from.toStdString();
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT PATH FROM T_LINKS ORDER BY LINK_ID")),
              (QStringList{"/b/a3.doc", "/mine/b.doc", "/b/c2.doc"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT PathBefore FROM T_RENAMELOG ORDER BY RENAME_ID")),
              (QStringList{"/b/a.doc/", "/b/c.doc/", "/b/a2.doc/"}));
    EXPECT_TRUE(follower.Waiting().empty());
}

// A burst that meets a lock another program holds on one of its links
// writes none of them and keeps every one waiting; tried again once the
// lock is let go, all follow.
TEST_P(LinkRenameTest, ABurstMeetingAHeldLockWaitsWhole) {
    addAll({{nullptr, "/b/a.doc", ""}, {nullptr, "/b/b.doc", ""}, {nullptr, "/b/c.doc", ""}});
    const std::vector<PathRename> renames = {
        {QStringLiteral("/b/a.doc"), QStringLiteral("/b/a2.doc"), false},
        {QStringLiteral("/b/b.doc"), QStringLiteral("/b/b2.doc"), false},
        {QStringLiteral("/b/c.doc"), QStringLiteral("/b/c2.doc"), false},
    };
    RenameFollower follower;
    {
        ado::Connection holder = connectAgain();
        ado::Transaction lock(holder);
        holder.Execute(QStringLiteral("UPDATE T_LINKS SET NOTE='theirs' WHERE PATH='/b/b.doc'"));
        const std::vector<RenameResult> failed = followOnItsThread(follower, renames);
        ASSERT_EQ(failed.size(), renames.size());
        for (const RenameResult& r : failed)
            EXPECT_FALSE(r.error.isEmpty()) << r.rename.from.toStdString();
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT PATH FROM T_LINKS ORDER BY LINK_ID")),
              (QStringList{"/b/a.doc", "/b/b.doc", "/b/c.doc"}));
    const std::vector<PathRename> waiting = follower.Waiting();
    ASSERT_EQ(waiting.size(), renames.size());
    const std::vector<RenameResult> again = followOnItsThread(follower, waiting);
    for (const RenameResult& r : again)
        EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT PATH FROM T_LINKS ORDER BY LINK_ID")),
              (QStringList{"/b/a2.doc", "/b/b2.doc", "/b/c2.doc"}));
}

// A rename that waits on another writer's lock holds the later renames that
// touch its paths behind it, so that they are written in the order seen: the
// file renamed on before the retry ends with its link on its last path.
// Renames of other paths are written meanwhile.
TEST_P(LinkRenameTest, ALaterRenameOfAFileWaitingOnALockIsWrittenAfterIt) {
    addAll({{nullptr, "/w/a.doc", ""}, {nullptr, "/w/other.doc", ""}, {nullptr, "/w/d.doc", ""}});
    RenameFollower follower;
    followWhileItsLinkIsHeld(connectAgain(), follower,
                             {QStringLiteral("/w/a.doc"), QStringLiteral("/w/b.doc"), false});
    // The lock is let go before the retry; the file is renamed on meanwhile,
    // and a new file takes the name the first rename left.
    const std::vector<PathRename> later = {
        {QStringLiteral("/w/b.doc"), QStringLiteral("/w/c.doc"), false},
        {QStringLiteral("/w/other.doc"), QStringLiteral("/w/other2.doc"), false},
        {QStringLiteral("/w/d.doc"), QStringLiteral("/w/a.doc"), false},
    };
    const std::vector<RenameResult> results = followOnItsThread(follower, later);
    ASSERT_EQ(results.size(), later.size());
    EXPECT_TRUE(results[0].error.contains(QStringLiteral("/w/a.doc")))
        << results[0].error.toStdString();
    EXPECT_TRUE(results[1].error.isEmpty()) << results[1].error.toStdString();
    EXPECT_FALSE(results[2].error.isEmpty());
    EXPECT_EQ(rows(QStringLiteral("SELECT PATH FROM T_LINKS ORDER BY LINK_ID")),
              (QStringList{"/w/a.doc", "/w/other2.doc", "/w/d.doc"}));

    const std::vector<PathRename> waiting = follower.Waiting();
    ASSERT_EQ(waiting.size(), 3u);
    const std::vector<RenameResult> again = followOnItsThread(follower, waiting);
    for (const RenameResult& r : again)
        EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT PATH FROM T_LINKS ORDER BY LINK_ID")),
              (QStringList{"/w/c.doc", "/w/other2.doc", "/w/a.doc"}));
}

// A rename the database refuses for good (its new path is too long for the
// column) is not kept waiting and holds nothing behind it, whether it comes
// alone or behind another that waited on a lock: the later renames of its
// paths are written in their order.
TEST_P(LinkRenameTest, ARenameThatCanNeverBeWrittenHoldsNoLaterRenameOfItsPaths) {
    const QString tooLong = QStringLiteral("/z/") + QString(2000, QLatin1Char('s'));
    addAll({{nullptr, "/long/f.doc", ""}, {nullptr, "/w/a.doc", ""}});
    RenameFollower follower;
    const std::vector<RenameResult> refused =
        followOnItsThread(follower, {{QStringLiteral("/long"), tooLong, true}});
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_TRUE(refused[0].givenUp) << refused[0].error.toStdString();
    EXPECT_TRUE(follower.Waiting().empty());
    const std::vector<PathRename> later = {
        {QStringLiteral("/long/f.doc"), QStringLiteral("/long/g.doc"), false},
        {QStringLiteral("/long"), QStringLiteral("/short"), true},
    };
    for (const RenameResult& r : followOnItsThread(follower, later))
        EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT PATH FROM T_LINKS ORDER BY LINK_ID")),
              (QStringList{"/short/g.doc", "/w/a.doc"}));

    // Renames held behind one that waits on another writer's lock, one of
    // them refused for good when they are tried again: the rest go on.
    followWhileItsLinkIsHeld(connectAgain(), follower,
                             {QStringLiteral("/w/a.doc"), QStringLiteral("/w/b.doc"), false});
    const std::vector<RenameResult> behind = followOnItsThread(
        follower, {{QStringLiteral("/w/b.doc"), tooLong, false},
                   {QStringLiteral("/w/b.doc"), QStringLiteral("/w/c.doc"), false}});
    ASSERT_EQ(behind.size(), 2u);
    for (const RenameResult& r : behind)
        EXPECT_TRUE(r.error.contains(QStringLiteral("waits for"))) << r.error.toStdString();
    const std::vector<PathRename> waiting = follower.Waiting();
    ASSERT_EQ(waiting.size(), 3u);
    const std::vector<RenameResult> again = followOnItsThread(follower, waiting);
    ASSERT_EQ(again.size(), 3u);
    EXPECT_TRUE(again[0].error.isEmpty()) << again[0].error.toStdString();
    EXPECT_TRUE(again[1].givenUp) << again[1].error.toStdString();
    EXPECT_TRUE(again[2].error.isEmpty()) << again[2].error.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT PATH FROM T_LINKS ORDER BY LINK_ID")),
              (QStringList{"/short/g.doc", "/w/c.doc"}));
}

// A rename that failed waits in its file across the program's end: the next
// start follows it, told no more, and the file goes once nothing waits.
TEST_P(LinkRenameTest, ARenameThatFailedIsFollowedAtTheNextStart) {
    addAll({{nullptr, "/docs/a.doc", "/docs/a.doc"}, {nullptr, "/docs/ab.doc", "/docs/ab.doc"}});
    const QString kept = home().path(QStringLiteral("renames-waiting.json"));
    const PathRename rename{QStringLiteral("/docs/a.doc"), QStringLiteral("/docs/c.doc"), false};
    {
        // Another program holds the link's row longer than the wait.
        ado::Connection holder = connectAgain();
        ado::Transaction lock(holder);
        holder.Execute(QStringLiteral("UPDATE T_LINKS SET NOTE='theirs' WHERE PATH='/docs/a.doc'"));
        RenameFollower follower;
        follower.KeepWaitingIn(kept);
        const std::vector<RenameResult> failed = followOnItsThread(follower, {rename});
        ASSERT_EQ(failed.size(), 1u);
        EXPECT_FALSE(failed[0].error.isEmpty());
        EXPECT_EQ(follower.Waiting().size(), 1u);
        follower.Finish();
    }
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_EQ(rows(QStringLiteral("SELECT PATH FROM T_LINKS ORDER BY LINK_ID")),
              (QStringList{"/docs/a.doc", "/docs/ab.doc"}));

    RenameFollower next;
    std::vector<RenameResult> results;
    bool retried = false;
    QObject::connect(&next, &RenameFollower::Done,
                     [&](const std::vector<RenameResult>& r, bool again) {
                         results = r;
                         retried = again;
                     });
    next.KeepWaitingIn(kept);
    QDeadlineTimer patience(60000);
    while (results.empty() && !patience.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].error.isEmpty()) << results[0].error.toStdString();
    EXPECT_EQ(results[0].moved, 1);
    EXPECT_TRUE(retried) << "told once, in the run that saw it";
    EXPECT_EQ(rows(QStringLiteral("SELECT PATH FROM T_LINKS ORDER BY LINK_ID")),
              (QStringList{"/docs/c.doc", "/docs/ab.doc"}));
    EXPECT_TRUE(next.Waiting().empty());
    EXPECT_FALSE(QFile::exists(kept));
}

// A rename finds its links through the path's index on both engines, for a
// file and for a folder, of this computer or of every one.
TEST_P(LinkRenameTest, ARenameFindsItsLinksThroughThePathsIndex) {
    ado::Connection cn = connectAgain();
    if (isServer())
        cn.Execute(QStringLiteral("SET enable_seqscan = off"));
    const QString explain =
        isServer() ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ");
    for (const bool folder : {false, true})
        for (const bool network : {false, true}) {
            const PathRename r{folder ? QStringLiteral("/docs/") : QStringLiteral("/docs/a.doc"),
                               QStringLiteral("/papers/"), folder};
            const ado::SqlCondition query =
                LinkListStore::RenamedLinksQuery(r, network, GetMachineName());
            ado::RowReader plan(cn, explain + query.text, query.params);
            QStringList lines;
            while (plan.Next())
                lines << QString::fromUtf8(plan.Utf8(plan.FieldCount() - 1));
            EXPECT_TRUE(
                lines.join('\n').contains(QStringLiteral("idxLinksPath"), Qt::CaseInsensitive))
                << (folder ? "folder" : "file") << (network ? ", network: " : ": ")
                << lines.join('\n').toStdString();
        }
}

// The watcher's files read a slice of keys at a time are the list read whole:
// this computer's links and every link under the share root, none twice.
TEST_P(LinkRenameTest, FollowedFilesReadInSlicesAreTheWholeList) {
    const QString shares = home().path(QStringLiteral("shares"));
    ASSERT_TRUE(RegSetSetting(QStringLiteral("ShareRoot"), shares));
    const std::vector<Expect> given = {
        {nullptr, "/docs/a.doc", "followed"},
        {"OTHER-PC", "/docs/b.doc", ""},
        {"OTHER-PC", shares + "/OTHER-PC/docs/c.doc", "followed"},
        {nullptr, "", ""},
        {nullptr, "/docs/d.doc", "followed"},
        {"OTHER-PC", "/docs/e.doc", ""},
        {nullptr, "/docs/f.doc", "followed"},
    };
    addAll(given);
    // A gap in the keys.
    exec(QStringLiteral("DELETE FROM T_LINKS WHERE PATH='/docs/d.doc'"));
    QStringList whole;
    for (const Expect& e : given)
        if (!e.after.isEmpty() && e.before != QStringLiteral("/docs/d.doc"))
            whole << e.before;
    EXPECT_EQ(links->FollowedLinkPaths(), whole);
    for (const int64_t keys : {1, 2, 3, 100}) {
        FollowedPathsRead read;
        std::vector<QString> paths;
        int steps = 1;
        while (read.Step(keys, paths) == fswatch::SliceRead::More && steps < 100)
            ++steps;
        EXPECT_EQ(QStringList(paths.begin(), paths.end()), whole) << keys << " keys a slice";
        EXPECT_EQ(read.Step(keys, paths), fswatch::SliceRead::Done);
    }
}

LINK_LIST_ENGINES(LinkRenameTest);

} // namespace
