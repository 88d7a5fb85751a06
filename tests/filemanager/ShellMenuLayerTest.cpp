/*
 * Tests the context menu the program adds to file managers, from the files it writes to the click
 * that comes back. SetActive(true) writes the entries for KDE, Nemo and Nautilus and opens a local
 * socket; an entry runs a sender command, which passes an item tag and paths to that socket, and
 * ShellMenu calls the click handler for paths on which the item is offered. The fixture builds
 * such a menu, logs the clicks and plays the sender from a second thread while the test thread
 * runs the event loop. Other tests write raw frames or start other processes to reach the socket's
 * edge cases.
 */
#include "DesktopExec.h"
#include "ForeignPeer.h"
#include "TallybookTest.h"

#include "platform/filemanager/ShellMenu.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSettings>
#include <QTest>

#include <algorithm>
#include <future>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace filemanager;

namespace {

// A path a file manager may hand over: blanks, quotes, shell characters and
// a backslash.
const QString kAwkward = QStringLiteral("dir with 'single' \"double\" $HOME `id`; a\\b");

// One call of the click handler, with its arguments copied so that tests can compare them after
// the request is over.
struct Clicked {
    QString tag;
    QString name;
    QString directory;
    QString targets;
};

class ShellMenuLayerTest : public TallybookTest {
protected:
    void SetUp() override {
        TallybookTest::SetUp();
        icon = home().path(QStringLiteral("icon.png"));
        QFile f(icon);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The content need not be a real picture: the tests only compare the bytes of the copies.
        f.write("\x89PNG picture");
    }

    // The items of the program: the card anywhere, the other two on folders.
    std::unique_ptr<ShellMenu> makeMenu(const QString& sender) {
        auto menu = std::make_unique<ShellMenu>(sender);
        // The separator takes position 0, so the card is Item(1) and the search Item(2), which
        // tests below rely on.
        menu->AddItem(QStringLiteral("-"));
        const struct {
            const char* caption;
            const char* tag;
            const char* icon;
            ItemTargets targets;
        } defs[] = {
            {"Tallybook Card", "ShowCard", "card", ItemTargets::FilesAndFolders},
            {"Tallybook Search", "ShowSearch", "SmallSearchDB", ItemTargets::Folders},
            {"Tallybook List To Excell", "OutToExcell", "SmallToExcell", ItemTargets::Folders}};
        for (const auto& d : defs) {
            ShellMenuItem* item = menu->AddItem(QString::fromLatin1(d.caption));
            item->SetTag(QString::fromLatin1(d.tag));
            item->SetBitmap(icon, QString::fromLatin1(d.icon));
            item->SetTargets(d.targets);
        }
        // The handler writes into the fixture, so a menu must not outlive it. Its return value
        // decides whether the path counts as taken; a refused path is still logged as a click.
        menu->SetClickHandler([this](ShellMenuItem* item, const QString& name,
                                     const QString& directory, const QString& targets) {
            clicks.push_back({item->Tag(), name, directory, targets});
            return !refusing.contains(targets);
        });
        return menu;
    }

    // A file that cannot be opened reads as empty text, the same as an empty file, so tests check
    // existence separately.
    static QString read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Every Exec line of a desktop-entry file, with the group it stands in.
    static std::vector<std::pair<QString, QString>> execLines(const QString& path) {
        // The group is the last line seen that starts with a bracket. It lets a caller tell the
        // actions apart when several stand in one file.
        std::vector<std::pair<QString, QString>> out;
        QString group;
        for (const QString& line : read(path).split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1Char('[')))
                group = line;
            else if (line.startsWith(QLatin1String("Exec=")))
                out.emplace_back(group, line.mid(5));
        }
        return out;
    }
    // Gives the first match in the whole file, whatever its group; a key repeated in a later group
    // is not seen.
    static QString valueOf(const QString& path, const QString& key) {
        for (const QString& line : read(path).split(QLatin1Char('\n')))
            if (line.startsWith(key + QLatin1Char('=')))
                return line.mid(key.size() + 1);
        return QString();
    }

    // A request from another thread, as a sender process makes it, while
    // this thread serves the endpoint; `taken` says which paths were taken.
    SendResult send(const QString& tag, const QStringList& paths,
                    std::vector<bool>* taken = nullptr) {
        // SendMenuRequest blocks until the answer comes, and the answer is made by this thread's
        // event loop. Called directly here it would wait for itself until the 5000 ms run out. Tag
        // and paths are copied into the thread; the vector behind taken is shared and may be read
        // only after send has returned.
        auto result = std::async(std::launch::async, [tag, paths, taken] {
            QString error;
            return SendMenuRequest({tag, paths}, 5000, &error, taken);
        });
        // A wait of zero only asks whether the thread is done, so the event loop keeps running
        // between the questions.
        pumpUntil(
            [&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
        // Joins the sender thread, after which what it wrote to taken can be read.
        return result.get();
    }
    SendResult send(const QString& tag, const QString& path) {
        return send(tag, QStringList{path});
    }

    // Runs the event loop until the condition holds and gives false after 10 seconds. That is
    // longer than the 5-second limit of a request, so a sender that gives up is still seen to
    // finish.
    bool pumpUntil(const std::function<bool()>& done) { return QTest::qWaitFor(done, 10000); }

    QString icon;
    std::vector<Clicked> clicks;
    // Paths the click handler does not take.
    QStringList refusing;
};

TEST_F(ShellMenuLayerTest, TheFilesOfTheThreeFileManagersComeAndGoUnderTheDataHome) {
    auto menu = makeMenu(QStringLiteral("/opt/tallybook/tallybook-send"));
    ASSERT_EQ(menu->SetActive(true), QString());
    const QString data = home().path(QStringLiteral("data"));
    const QString kde = data + QStringLiteral("/kio/servicemenus/");
    const QString nemo = data + QStringLiteral("/nemo/actions/");
    const QString scripts = data + QStringLiteral("/nautilus/scripts/");
    // KDE gets one file for each kind of target, holding several actions, while Nemo gets one file
    // per item. Both have their own copies of the icons. The Nautilus scripts are named by
    // caption, because the file name is what that menu shows.
    const QStringList expected = {
        kde + "tallybook-files.desktop",
        kde + "tallybook-folders.desktop",
        kde + "tallybook-card.png",
        kde + "tallybook-SmallSearchDB.png",
        kde + "tallybook-SmallToExcell.png",
        nemo + "tallybook-ShowCard.nemo_action",
        nemo + "tallybook-ShowSearch.nemo_action",
        nemo + "tallybook-OutToExcell.nemo_action",
        nemo + "tallybook-card.png",
        nemo + "tallybook-SmallSearchDB.png",
        nemo + "tallybook-SmallToExcell.png",
        scripts + "Tallybook Card",
        scripts + "Tallybook Search",
        scripts + "Tallybook List To Excell",
    };
    // Both lists are sorted, since the order of writing does not matter; the comparison still
    // finds a file too many or too few.
    QStringList written = menu->WrittenFiles();
    written.sort();
    QStringList sorted = expected;
    sorted.sort();
    EXPECT_EQ(written, sorted);
    for (const QString& file : expected)
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    // The icon is copied unchanged, under a name made from the icon name given to SetBitmap.
    EXPECT_EQ(read(kde + "tallybook-card.png"), read(icon));

    // What the file managers offer where: the card on anything, the rest on folders.
    EXPECT_EQ(valueOf(kde + "tallybook-files.desktop", "MimeType"), "all/all;");
    EXPECT_EQ(valueOf(kde + "tallybook-files.desktop", "Actions"), "ShowCard;");
    EXPECT_EQ(valueOf(kde + "tallybook-folders.desktop", "MimeType"), "inode/directory;");
    EXPECT_EQ(valueOf(kde + "tallybook-folders.desktop", "Actions"), "ShowSearch;OutToExcell;");
    EXPECT_EQ(valueOf(nemo + "tallybook-ShowCard.nemo_action", "Extensions"), "any;");
    EXPECT_EQ(valueOf(nemo + "tallybook-OutToExcell.nemo_action", "Extensions"), "dir;");
    EXPECT_EQ(valueOf(nemo + "tallybook-ShowSearch.nemo_action", "Selection"), "s");
    EXPECT_EQ(valueOf(nemo + "tallybook-ShowCard.nemo_action", "Icon-Name"),
              nemo + "tallybook-card.png");
    // Nautilus offers only executable files as scripts, and KDE wants the executable bit on
    // service menus in the user's folders.
    for (const QString& runnable : {kde + "tallybook-files.desktop", scripts + "Tallybook Card"})
        EXPECT_TRUE(QFileInfo(runnable).isExecutable()) << runnable.toStdString();

    menu->RemoveAll();
    for (const QString& file : expected)
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    // A second removal finds nothing left and must do no harm.
    menu->RemoveAll();
    EXPECT_TRUE(menu->WrittenFiles().isEmpty());
}

TEST_F(ShellMenuLayerTest, EveryCommandGivesExactlyTheSenderTheModeTheTagAndThePath) {
    // The sender itself may lie in an awkward folder: it records what it got.
    const QString folder = home().path(kAwkward);
    ASSERT_TRUE(QDir().mkpath(folder));
    // The percent sign is in the name because it starts a field code in an Exec line; written
    // unescaped, it would be replaced or dropped.
    const QString sender = folder + QStringLiteral("/send %x");
    const QString record = home().path(QStringLiteral("record"));
    {
        QFile f(sender);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Writes its own path and each argument to the file named by RECORD, each ended with NUL.
        // A path cannot contain NUL, so the arguments can be told apart whatever quotes or blanks
        // they hold.
        f.write("#!/bin/sh\nprintf '%s\\0' \"$0\" \"$@\" > \"$RECORD\"\n");
        // Closing writes the buffered text out before the script is run.
        f.close();
        f.setPermissions(f.permissions() | QFile::ExeOwner);
    }
    auto menu = makeMenu(sender);
    ASSERT_EQ(menu->SetActive(true), QString());
    // The file is not created: only the text of the path has to come through.
    const QString target = home().path(kAwkward + QStringLiteral("/Lease O'Neil \"v2\".pdf"));

    int lines = 0;
    const QString data = home().path(QStringLiteral("data"));
    for (const QString& file : menu->WrittenFiles()) {
        if (!file.endsWith(QLatin1String(".desktop")) &&
            !file.endsWith(QLatin1String(".nemo_action")))
            continue;
        for (const auto& [group, exec] : execLines(file)) {
            // Stands in for the file manager: it splits the Exec line into arguments and puts the
            // target in place of the field code.
            const QStringList args = SplitDesktopExec(exec, target);
            ASSERT_EQ(args.size(), 4) << exec.toStdString();
            EXPECT_EQ(args[0], sender) << exec.toStdString();
            EXPECT_EQ(args[1], "--menu");
            // In a service menu the tag is found in the group name, in a Nemo action in the file
            // name.
            EXPECT_TRUE(group.contains(args[2]) || file.contains(args[2])) << exec.toStdString();
            EXPECT_EQ(args[3], target) << exec.toStdString();
            ++lines;
        }
    }
    // The count also keeps the test from passing when no Exec line was found at all.
    EXPECT_EQ(lines, 6) << "three service-menu actions and three Nemo actions";

    // A script is run with the selection as its arguments.
    const QString scripts = data + QStringLiteral("/nautilus/scripts/");
    for (const auto& [script, tag] :
         {std::pair{"Tallybook Card", "ShowCard"}, std::pair{"Tallybook Search", "ShowSearch"},
          std::pair{"Tallybook List To Excell", "OutToExcell"}}) {
        // Without this, a script that never reached the sender would pass on the record of the
        // script before it.
        QFile::remove(record);
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("RECORD"), record);
        run.setProcessEnvironment(env);
        run.start(scripts + QString::fromLatin1(script), {target});
        ASSERT_TRUE(run.waitForFinished(10000));
        EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
        QFile f(record);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << script;
        QStringList got = QString::fromUtf8(f.readAll()).split(QChar(0));
        // The record ends with NUL, so the split leaves an empty piece at the end: a, NUL, b, NUL
        // gives "a", "b" and "".
        got.removeLast();
        EXPECT_EQ(got, (QStringList{sender, "--menu", QString::fromLatin1(tag), target}));
    }
}

TEST_F(ShellMenuLayerTest, ARequestIsToldAsAClickOfTheItemWithItsTag) {
    // The sender is only named in the written files here; the requests below go to the socket
    // directly.
    auto menu = makeMenu(QStringLiteral("/usr/bin/true"));
    ASSERT_EQ(menu->SetActive(true), QString());
    // The file does not exist, and the request is accepted all the same. Name and directory are
    // the two halves of this path.
    const QString target = home().path(QStringLiteral("docs/Plan.doc"));
    EXPECT_EQ(send("ShowCard", target), SendResult::Accepted);
    ASSERT_TRUE(pumpUntil([&] { return clicks.size() == 1; }));
    EXPECT_EQ(clicks[0].tag, "ShowCard");
    EXPECT_EQ(clicks[0].name, "Plan.doc");
    EXPECT_EQ(clicks[0].directory, home().path(QStringLiteral("docs")));
    EXPECT_EQ(clicks[0].targets, target);

    // An item the menu does not hold, or one hidden for that target.
    EXPECT_EQ(send("FormatDisk", target), SendResult::Refused);
    std::vector<QStringList> notOffered;
    QObject::connect(menu.get(), &ShellMenu::NotOffered, menu.get(),
                     [&](ShellMenuItem* item, const QStringList& targets) {
                         EXPECT_EQ(item->Tag(), "ShowSearch");
                         notOffered.push_back(targets);
                     });
    // BeforePopup comes before the check of what is visible, so a handler can show or hide items
    // for the target at hand. Here it hides the search for Plan.doc.
    QObject::connect(menu.get(), &ShellMenu::BeforePopup, menu.get(),
                     [&](const QString& name, const QString&) {
                         menu->Item(2)->SetVisible(name != QLatin1String("Plan.doc"));
                     });
    EXPECT_EQ(send("ShowSearch", target), SendResult::Refused);
    EXPECT_EQ(notOffered, std::vector<QStringList>{{target}});
    // Only the search is hidden for this file, so the card still works on it.
    EXPECT_EQ(send("ShowCard", target), SendResult::Accepted);
    ASSERT_EQ(clicks.size(), 2u) << "the click is handled before the answer";
    EXPECT_EQ(clicks[1].tag, "ShowCard");

    // Removing the items also closes the endpoint, so a sender learns that nobody is there instead
    // of being refused.
    menu->RemoveAll();
    EXPECT_EQ(send("ShowCard", target), SendResult::NotRunning);
    // Leaves time for a late click to arrive, since the absence of one can only be seen by
    // waiting.
    QTest::qWait(50);
    EXPECT_EQ(clicks.size(), 2u);
}

// A selection travels as one request and is answered path by path: what
// the item is not offered on and what its handler does not take are
// refused, the rest taken, in the order chosen.
TEST_F(ShellMenuLayerTest, ASelectionIsAnsweredForEachOfItsPaths) {
    auto menu = makeMenu(QStringLiteral("/usr/bin/true"));
    ASSERT_EQ(menu->SetActive(true), QString());
    // Asked for each path in turn, so within one selection the search can be offered on some paths
    // and hidden for others.
    QObject::connect(menu.get(), &ShellMenu::BeforePopup, menu.get(),
                     [&](const QString& name, const QString&) {
                         menu->Item(2)->SetVisible(!name.endsWith(QLatin1String(".doc")));
                     });
    QStringList notOffered;
    QObject::connect(menu.get(), &ShellMenu::NotOffered, menu.get(),
                     [&](ShellMenuItem*, const QStringList& targets) { notOffered << targets; });
    const QString docs = home().path(QStringLiteral("docs"));
    refusing = QStringList{docs + QStringLiteral("/busy")};
    // The flags in taken stand in the order of the paths. A path can be false for two reasons, and
    // only an item that was not offered shows up in notOffered as well. Plan.doc is refused for
    // the search but taken for the card, because only the search is hidden on it.
    const struct {
        const char* what;
        const char* tag;
        QStringList paths;
        std::vector<bool> taken;
        QStringList notOffered;
    } cases[] = {
        {"all taken", "ShowSearch", {docs + "/a", docs + "/b"}, {true, true}, {}},
        {"one not offered",
         "ShowSearch",
         {docs + "/a", docs + "/Plan.doc", docs + "/b"},
         {true, false, true},
         {docs + "/Plan.doc"}},
        {"one the handler refuses",
         "ShowCard",
         {docs + "/Plan.doc", docs + "/busy", docs + "/c"},
         {true, false, true},
         {}},
    };
    for (const auto& c : cases) {
        clicks.clear();
        notOffered.clear();
        std::vector<bool> taken;
        // One refused path makes the whole result Refused, although the other paths have been
        // handled; the flags tell which.
        const bool all = std::all_of(c.taken.begin(), c.taken.end(), [](bool yes) { return yes; });
        EXPECT_EQ(send(c.tag, c.paths, &taken), all ? SendResult::Accepted : SendResult::Refused)
            << c.what;
        EXPECT_EQ(taken, c.taken) << c.what;
        EXPECT_EQ(notOffered, c.notOffered) << c.what;
        QStringList handled;
        for (const Clicked& click : clicks)
            handled << click.targets;
        // What the handler should have seen: the selection without the paths not offered. A path
        // the handler itself refuses stays in, as it was called for it.
        QStringList offered = c.paths;
        for (const QString& path : c.notOffered)
            offered.removeOne(path);
        EXPECT_EQ(handled, offered) << c.what;
    }
    // Far more than one request holds: the sender cuts it, every path once.
    QStringList many;
    // Each path is over 100 bytes long, so 3000 of them come to more than 300,000 bytes.
    for (int i = 0; i < 3000; ++i)
        many << docs + QStringLiteral("/%1-").arg(i) + QString(100, QLatin1Char('x'));
    const std::vector<QStringList> runs = SplitMenuPaths(QStringLiteral("ShowCard"), many);
    ASSERT_GT(runs.size(), 1u);
    QStringList joined;
    clicks.clear();
    for (const QStringList& run : runs) {
        // Each run must fit into one request by itself, and the runs put together must give the
        // selection back in its order, with nothing lost or doubled.
        EXPECT_FALSE(EncodeMenuRequest({"ShowCard", run}).isEmpty());
        EXPECT_EQ(send("ShowCard", run), SendResult::Accepted);
        joined << run;
    }
    EXPECT_EQ(joined, many);
    EXPECT_EQ(clicks.size(), many.size());
    EXPECT_TRUE(EncodeMenuRequest({"ShowCard", many}).isEmpty()) << "too long for one request";
}

TEST_F(ShellMenuLayerTest, MalformedFramesAreRefusedAndNothingIsClicked) {
    auto menu = makeMenu(QStringLiteral("/usr/bin/true"));
    ASSERT_EQ(menu->SetActive(true), QString());
    // A well-formed frame, from which the first bad case is made by changing nothing but its first
    // four bytes.
    const QByteArray good = EncodeMenuRequest({"ShowCard", {"/tmp/a"}});
    ASSERT_FALSE(good.isEmpty());
    // The paths as they stand, each to end with NUL.
    const auto withPaths = [](const QByteArray& paths) {
        // The frame is built by hand because EncodeMenuRequest refuses to make bad ones. It holds
        // the magic, a length, the size of the tag in one byte, the tag and the paths.
        QByteArray frame("TBMR");
        // Counts what follows the length field: 1 for the size byte, 8 for "ShowCard", then the
        // paths. For "/tmp/a" with its NUL that is 1 + 8 + 7 = 16.
        const uint32_t n = static_cast<uint32_t>(1 + 8 + paths.size());
        // The lowest byte goes first, so 16 is written as 10 00 00 00 in hex.
        for (int i = 0; i < 4; ++i)
            frame.append(static_cast<char>((n >> (8 * i)) & 0xFF));
        return frame + '\x08' + "ShowCard" + paths;
    };
    const auto withPath = [&](const QByteArray& path) { return withPaths(path + '\0'); };
    // Each frame breaks a rule of its own. The length in the second reads as 0x00FFFFFF, over 16
    // million. A NUL inside a path makes it look like two, "/tmp/a" and "b", the second not
    // absolute. In the fourth, C3 opens a two-byte UTF-8 sequence that 28 cannot continue. The
    // long path has 4097 bytes with its slash, one more than allowed.
    const struct {
        const char* what;
        QByteArray frame;
    } cases[] = {
        {"another magic", QByteArray("XXXX") + good.mid(4)},
        {"a length beyond the bound", QByteArray("TBMR\xff\xff\xff\x00", 8)},
        {"a path with NUL", withPath(QByteArray("/tmp/a\0b", 8))},
        {"a path that is not UTF-8", withPath("/tmp/\xc3\x28")},
        {"a relative path", withPath("docs/a")},
        {"a path over 4096 bytes", withPath("/" + QByteArray(4096, 'a'))},
        {"a last path not ended", withPaths("/tmp/a")},
        {"an empty path between two", withPaths(QByteArray("/tmp/a\0\0/tmp/b\0", 16))},
        {"a good path beside a relative one", withPaths(QByteArray("/tmp/a\0docs/b\0", 15))},
    };
    for (const auto& c : cases) {
        QLocalSocket socket;
        // The connection is made by the kernel as soon as the endpoint listens, so this can wait
        // without the event loop; only the answer needs it.
        socket.connectToServer(MenuEndpointPath());
        ASSERT_TRUE(socket.waitForConnected(5000)) << c.what;
        socket.write(c.frame);
        QByteArray answer;
        // Ends at five bytes or when the other side hangs up, so an endpoint that closes without a
        // word does not use up the whole wait.
        EXPECT_TRUE(pumpUntil([&] {
            answer += socket.readAll();
            return answer.size() >= 5 || socket.state() == QLocalSocket::UnconnectedState;
        })) << c.what;
        // A refused frame is answered with a reply that holds no path flags, not with silence.
        EXPECT_EQ(answer, EncodeMenuReply({})) << c.what;
    }
    QTest::qWait(50);
    EXPECT_TRUE(clicks.empty());
    // The checks of the sender's side refuse the same before sending.
    EXPECT_TRUE(EncodeMenuRequest({"ShowCard", {"/" + QString(4096, 'a')}}).isEmpty());
    // Three more that cannot be encoded: a path of 4097 bytes above, a blank in the tag here, and
    // a request without paths below.
    EXPECT_TRUE(EncodeMenuRequest({"Show Card", {"/tmp/a"}}).isEmpty());
    EXPECT_TRUE(EncodeMenuRequest({"ShowCard", {}}).isEmpty());
}

TEST_F(ShellMenuLayerTest, ASocketLeftByACrashIsTakenOverAndASecondHolderIsRefused) {
    const QString path = MenuEndpointPath();
    ASSERT_FALSE(path.isEmpty());
    // A process that died leaves its socket file behind.
    QProcess dead;
    // Binding creates the socket file, and the process ends without removing it. The folder must
    // be there already, since bind does not create it.
    dead.start(QStringLiteral("/usr/bin/python3"),
               {"-c", "import socket,sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])", path});
    ASSERT_TRUE(dead.waitForFinished(10000));
    ASSERT_TRUE(QFileInfo::exists(path));
    auto menu = makeMenu(QStringLiteral("/usr/bin/true"));
    // Nobody listens on the file left behind, so the menu may replace it and start as usual.
    EXPECT_EQ(menu->SetActive(true), QString());
    EXPECT_EQ(send("ShowCard", "/tmp/a"), SendResult::Accepted);
    // A second holder of the items cannot take the endpoint.
    auto second = makeMenu(QStringLiteral("/usr/bin/true"));
    // The first menu is still alive and listening, which is what sets this apart from the dead
    // socket above. The error text is not empty, and the endpoint stays with its first holder.
    EXPECT_NE(second->SetActive(true), QString());
}

TEST_F(ShellMenuLayerTest, APeerOfAnotherUserIsRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can run a peer as another user";
    auto menu = makeMenu(QStringLiteral("/usr/bin/true"));
    ASSERT_EQ(menu->SetActive(true), QString());
    const QString socketPath = MenuEndpointPath();
    // Only the endpoint's check of its peer stands in the way.
    const auto reach =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    // Other users may pass through these folders but not list them, which is enough to reach the
    // socket by its path.
    for (const QString& dir :
         {home().root(), home().path(QStringLiteral("run")), QFileInfo(socketPath).path()})
        ASSERT_TRUE(QFile::setPermissions(dir, reach));
    // Connecting to a Unix socket on Linux needs write permission on its file.
    ASSERT_TRUE(QFile::setPermissions(socketPath, reach | QFile::ReadOther | QFile::WriteOther));
    const QByteArray path = socketPath.toLocal8Bit();
    // The request itself is well formed, so a refusal can only come from who sends it.
    const QByteArray request = EncodeMenuRequest({"ShowCard", {"/etc/shadow"}});

    const pid_t child = StartForeignPeer(path, request);
    ASSERT_GE(child, 0);
    int status = 0;
    // WNOHANG keeps this from blocking: the endpoint lives in this thread and must go on running
    // while the child tries to talk to it.
    pumpUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the endpoint answered, 2: no connection";
    QTest::qWait(50);
    EXPECT_TRUE(clicks.empty());
    // Private again, the endpoint goes on serving its own user.
    const auto own = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    for (const QString& dir : {home().path(QStringLiteral("run")), QFileInfo(socketPath).path()})
        ASSERT_TRUE(QFile::setPermissions(dir, own));
    // The refused peer must not have left the endpoint closed or stuck.
    EXPECT_EQ(send("ShowCard", "/tmp/a"), SendResult::Accepted);
}

} // namespace
