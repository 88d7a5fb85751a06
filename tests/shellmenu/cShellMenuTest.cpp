/*
 * Drives the file manager menu items from end to end: cShellMenu writes its action files and
 * scripts into a temporary home, a separate sender process is run as a click would run it, and the
 * request comes back to the cShellMenu in this process. RecordingHost stands in for the main
 * window and keeps what arrived and what was refused. The tests therefore have to keep the event
 * loop turning while a sender runs. Sender exit codes carry the outcome: 0 for taken, 1 when no
 * program listens, 2 when something was refused.
 */
#include "DesktopExec.h"
#include "RaisedError.h"
#include "TallybookTest.h"
#include "XlsxReader.h"

#include "app/shellmenu/cShellMenu.h"
#include "platform/core/AppError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QUrl>

namespace {

// The main window as the clicks reach it.
class RecordingHost : public IShellMenuHost {
public:
    // A refusal is reported here, by the host itself, before false goes back to the caller; the
    // tests rely on that to find a single message per refused path. An accepted call is kept as
    // text, so a stand-alone card with source 0 reads "intake <path> 1 0".
    bool TakeDocPathInput(const QString& path, bool StandAloneCard, int16_t ActSource) override {
        if (full.contains(path)) {
            TellNotTaken({path}, QStringLiteral("full"));
            return false;
        }
        calls << QStringLiteral("intake %1 %2 %3").arg(path).arg(StandAloneCard).arg(ActSource);
        return true;
    }
    // One entry is kept per path, in the form "why: path", so a message about several paths can be
    // compared path by path.
    void TellNotTaken(const QStringList& paths, const QString& why) override {
        for (const QString& path : paths)
            told << why + QStringLiteral(": ") + path;
    }
    void ShowSearchWindow() override { calls << QStringLiteral("search"); }
    WId MainWindowHandle() override { return 0; }
    QStringList calls;
    QStringList told;
    // Paths the intake has no room for.
    QStringList full;
};

// Gives each test a home with a folder, a document, a link to each of them and a shortcut without
// a target. The menu is not created here, because some tests change the environment first or need
// it to end before the test does.
class cShellMenuTest : public TallybookTest {
protected:
    void SetUp() override {
        TallybookTest::SetUp();
        home().set("TALLYBOOK_SEND", QStringLiteral(TALLYBOOK_SEND));
        docs = home().path(QStringLiteral("docs"));
        QDir().mkpath(docs + QStringLiteral("/Sub folder"));
        // The name holds a blank, a quote, a dollar sign, backticks, a semicolon and a backslash.
        // A click passes it through an Exec line or a shell script, and a slip in quoting at
        // either place would change the path that arrives.
        document = docs + QStringLiteral("/Lease O'Neil $1 `x`; a\\b.pdf");
        write(document, "%PDF-1.4\n");
        write(docs + QStringLiteral("/Sub folder/inside.txt"), "text\n");
        QFile::link(docs, home().path(QStringLiteral("docs link")));
        QFile::link(document, home().path(QStringLiteral("lease link")));
        // The entry says it is a link but has no URL line, so it can be read and still leads to no
        // target.
        write(home().path(QStringLiteral("nowhere.desktop")),
              "[Desktop Entry]\nType=Link\nName=Nowhere\n");
    }
    static void write(const QString& path, const QByteArray& content) {
        QFile f(path);
        // The assertion leaves only this helper when it fails; the calling test carries on with
        // the failure recorded. The file is closed, and its content flushed, when f goes out of
        // scope.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    // The "Tallybook Card" item's command of the Nemo action, run on `path`
    // as the file manager runs it; the sender's exit code.
    int runAction(const QString& tag, const QString& path, QString* err = nullptr) {
        // The tag is part of the file name, so ShowCard reads tallybook-ShowCard.nemo_action. A
        // missing file gives -1, which cannot be mistaken for the sender's own 0, 1 or 2.
        QFile f(home().path(QStringLiteral("data/nemo/actions/tallybook-")) + tag +
                QStringLiteral(".nemo_action"));
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        QString exec;
        for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("Exec=")))
                exec = line.mid(5);
        // The path is filled in while the line is split into arguments, so no shell takes part.
        // The first argument is the program and is dropped, since runSender starts the sender by
        // its known location.
        QStringList args = SplitDesktopExec(exec, path);
        if (args.isEmpty())
            return -1;
        return runSender(args.mid(1), err);
    }
    // Waiting must not block this thread: the menu that answers the sender lives here, and a plain
    // waitForFinished would hold up the very reply the sender needs. A sender that has not ended
    // after 15 seconds gives -1.
    int runSender(const QStringList& args, QString* err = nullptr) {
        QProcess sender;
        sender.start(QStringLiteral(TALLYBOOK_SEND), args);
        if (!sender.waitForStarted())
            return -1;
        // The program answers from its event loop.
        if (!QTest::qWaitFor([&] { return sender.state() == QProcess::NotRunning; }, 15000))
            return -1;
        if (err)
            *err = QString::fromLocal8Bit(sender.readAllStandardError());
        return sender.exitCode();
    }

    RecordingHost host;
    QString docs;
    QString document;
};

// With a target the name plays no part: "My Computer" on a file gets the first flag alone, and a
// directory gets all three. Without a target the name decides, and it must be empty or match
// exactly; other letter case, or the Hebrew name cut from 13 to 12 characters, shows nothing.
TEST(cShellMenuPopupTable, RowsOfTheTable) {
    const QString hebrew = cShellMenu::ComputerNameHebrew();
    ASSERT_EQ(hebrew.size(), 13);
    const struct {
        bool hasTarget;
        QString name;
        bool directory;
        ShellMenuVisibility shown;
    } rows[] = {
        {true, "Plan.doc", false, {true, false, false}},
        {true, "Docs", true, {true, true, true}},
        {true, "My Computer", false, {true, false, false}},
        // An empty target cannot come from a file manager: each item runs on a path.
        {false, "My Computer", false, {false, true, false}},
        {false, hebrew, false, {false, true, false}},
        {false, "", false, {false, true, false}},
        {false, "my computer", false, {false, false, false}},
        {false, hebrew.left(12), false, {false, false, false}},
        {false, "Network", false, {false, false, false}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(cShellMenu::PopupTable(r.hasTarget, r.name, r.directory), r.shown)
            << r.name.toStdString();
}

TEST_F(cShellMenuTest, TheFolderTestFollowsShortcutsAndCountsErrorsAsNoFolder) {
    cShellMenu menu(host);
    EXPECT_TRUE(menu.ShellIsDirectoryTarget({}, docs));
    EXPECT_TRUE(menu.ShellIsDirectoryTarget({}, home().path(QStringLiteral("docs link"))));
    EXPECT_FALSE(menu.ShellIsDirectoryTarget({}, document));
    EXPECT_FALSE(menu.ShellIsDirectoryTarget({}, home().path(QStringLiteral("lease link"))));
    EXPECT_FALSE(menu.ShellIsDirectoryTarget({}, home().path(QStringLiteral("nowhere.desktop"))));
    // A display name without a path is not looked up, even when a folder of that name exists.
    EXPECT_FALSE(menu.ShellIsDirectoryTarget(QStringLiteral("Docs"), QString()));
    EXPECT_FALSE(menu.ShellIsDirectoryTarget({}, docs + QStringLiteral("/missing")));
}

// Follows ContextMenuOn through its two values, 0 for off and -1 for on, and checks that adding
// and removing may both be repeated.
TEST_F(cShellMenuTest, ItemsAreWrittenWhileOnAndRemovedOnceOrTwice) {
    cShellMenu menu(host);
    // Nothing held yet: removing does nothing.
    menu.RemoveTallybookMenos();
    EXPECT_EQ(menu.ContextMenuOn, 0);
    menu.AddTallybookMenos();
    EXPECT_EQ(menu.ContextMenuOn, -1);
    ASSERT_TRUE(menu.ContextMenu());
    // The list is copied now because the menu's own set is replaced by the second add and gone
    // after the removal, when these paths are checked on disk.
    const QStringList files = menu.ContextMenu()->WrittenFiles();
    EXPECT_EQ(files.size(), 14);
    for (const QString& file : files)
        EXPECT_TRUE(file.startsWith(home().path(QStringLiteral("data/")))) << file.toStdString();
    // The pictures are the program's own.
    const QString card = home().path(QStringLiteral("data/nemo/actions/tallybook-card.png"));
    EXPECT_FALSE(QImage(card).isNull());
    ASSERT_EQ(menu.ContextMenu()->Count(), 4);
    EXPECT_EQ(menu.ContextMenu()->Item(0)->Caption(), "-");
    EXPECT_EQ(menu.ContextMenu()->Item(1)->Tag(), "ShowCard");
    EXPECT_EQ(menu.ContextMenu()->Item(2)->Caption(), "Tallybook Search");
    EXPECT_EQ(menu.ContextMenu()->Item(3)->Tag(), "OutToExcell");

    // Adding again puts a new set in place of the old one.
    menu.AddTallybookMenos();
    EXPECT_EQ(menu.ContextMenu()->WrittenFiles().size(), 14);
    // The click shows that the replacement set is connected too, not merely written: the second
    // add must leave a working listener behind.
    EXPECT_EQ(runAction(QStringLiteral("ShowCard"), document), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.calls.size() == 1; }, 10000));

    menu.RemoveTallybookMenos();
    EXPECT_EQ(menu.ContextMenuOn, 0);
    for (const QString& file : files)
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    menu.RemoveTallybookMenos();
    QString err;
    // With the items removed the sender finds nobody to talk to and ends with 1, unlike the 2 of a
    // request that was heard and refused.
    EXPECT_EQ(runSender({"--menu", "ShowCard", document}, &err), 1);
    EXPECT_TRUE(err.contains("not running")) << err.toStdString();
}

TEST_F(cShellMenuTest, ItemsThatCannotBeWrittenRaiseTheErrorAndLeaveNothingListening) {
    // The data folder is a file: no folder can be made in it.
    write(home().path(QStringLiteral("blocked")), "x");
    // The variable is changed before the menu is built and written. The path runs through a
    // regular file, so creating folders beneath it fails whatever rights the user has.
    home().set("XDG_DATA_HOME", home().path(QStringLiteral("blocked")));
    cShellMenu menu(host);
    const RaisedError e = raisedBy([&] { menu.AddTallybookMenos(); });
    EXPECT_EQ(e.number, 429);
    EXPECT_TRUE(e.description.contains(home().path(QStringLiteral("blocked"))))
        << e.description.toStdString();
    // A failed add has to leave the same state as no add: flag at 0, no menu object, no listener.
    // The removal at the end must then cope with having nothing to remove.
    EXPECT_EQ(menu.ContextMenuOn, 0);
    EXPECT_FALSE(menu.ContextMenu());
    EXPECT_EQ(runSender({"--menu", "ShowCard", document}), 1);
    menu.RemoveTallybookMenos();
}

TEST_F(cShellMenuTest, TheItemsGoWhenTheObjectGoes) {
    QStringList files;
    {
        // The inner block ends the menu's life without a call to RemoveTallybookMenos, so the
        // files can only have been removed by its destructor.
        cShellMenu menu(host);
        menu.AddTallybookMenos();
        files = menu.ContextMenu()->WrittenFiles();
    }
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files)
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
}

TEST_F(cShellMenuTest, ACardClickHandsTheDocumentOrTheShortcutsTargetToTheIntake) {
    cShellMenu menu(host);
    menu.AddTallybookMenos();
    const QString lease = home().path(QStringLiteral("lease link"));
    EXPECT_EQ(runAction(QStringLiteral("ShowCard"), document), 0);
    EXPECT_EQ(runAction(QStringLiteral("ShowCard"), lease), 0);
    EXPECT_EQ(runAction(QStringLiteral("ShowCard"), docs), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.calls.size() == 3; }, 10000));
    // The link arrives as the document it points to, so the document appears twice; the folder is
    // handed over as it is.
    EXPECT_EQ(host.calls, (QStringList{"intake " + document + " 1 0", "intake " + document + " 1 0",
                                       "intake " + docs + " 1 0"}));
    EXPECT_TRUE(host.told.isEmpty());
    // A shortcut whose target cannot be read, and a document the intake has
    // no room for: not taken, and said so on both sides.
    host.calls.clear();
    // The two refusals come from different places. The shortcut fails before the intake is asked,
    // while the full one is turned down by the host, which has already told the user. One entry in
    // told for each shows that the menu does not report the second case again.
    host.full = QStringList{docs + QStringLiteral("/Sub folder/inside.txt")};
    const struct {
        QString path;
        QString told;
    } refused[] = {
        {home().path(QStringLiteral("nowhere.desktop")), "the shortcut leads nowhere"},
        {host.full[0], "full"},
    };
    for (const auto& r : refused) {
        host.told.clear();
        QString err;
        EXPECT_EQ(runAction(QStringLiteral("ShowCard"), r.path, &err), 2) << r.path.toStdString();
        EXPECT_TRUE(err.contains(r.path)) << err.toStdString();
        EXPECT_EQ(host.told, QStringList{r.told + ": " + r.path});
    }
    EXPECT_TRUE(host.calls.isEmpty());
}

TEST_F(cShellMenuTest, SearchAndListActOnFoldersOnly) {
    cShellMenu menu(host);
    menu.AddTallybookMenos();
    // The link is followed before the folder test, so a link to a folder counts as a folder.
    EXPECT_EQ(runAction(QStringLiteral("ShowSearch"), home().path(QStringLiteral("docs link"))), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.calls == QStringList{"search"}; }, 10000));
    // A script of a file manager that cannot tell folders offers them on a
    // file too: refused, and the user told why.
    EXPECT_EQ(runAction(QStringLiteral("ShowSearch"), document), 2);
    EXPECT_EQ(runAction(QStringLiteral("OutToExcell"), document), 2);
    // Nothing is expected to arrive, so there is no condition to wait for; the pause gives a stray
    // request time to show up before the lists are compared.
    QTest::qWait(100);
    EXPECT_EQ(host.calls, QStringList{"search"});
    EXPECT_TRUE(launches().openedFiles().isEmpty());
    EXPECT_EQ(host.told,
              (QStringList{"\"Tallybook Search\" works on folders only: " + document,
                           "\"Tallybook List To Excell\" works on folders only: " + document}));

    EXPECT_EQ(runAction(QStringLiteral("OutToExcell"), docs), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return launches().openedFiles().size() == 1; }, 10000));
    const QString book = launches().openedFiles().value(0);
    EXPECT_TRUE(book.endsWith(QLatin1String("/File List.xlsx"))) << book.toStdString();
    const XlsxReader r(book);
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    // Row 1 holds the title, row 2 the headings and the entries start at row 3. The folder comes
    // before the document, and value(1) and value(2) are the Kind and Name columns, as the list
    // counts from 0.
    EXPECT_EQ(r.text("A1"), "The file listing report for directory: " + docs);
    EXPECT_EQ(r.rowTexts(2), (QStringList{"No", "Kind", "Name", "file size"}));
    EXPECT_EQ(r.rowTexts(3).value(1), "Dir");
    EXPECT_EQ(r.rowTexts(3).value(2), "Sub folder");
    EXPECT_EQ(r.rowTexts(4).value(2), QFileInfo(document).fileName());
}

// The file manager's script is offered for any selection: it runs in the
// folder shown, with the chosen names as its arguments; the whole selection
// reaches the program as one request, and each path becomes a card request
// of its own, in the order chosen. The script ends in success only when
// every path was taken.
TEST_F(cShellMenuTest, TheScriptHandsEveryChosenPathOverInOneRequest) {
    cShellMenu menu(host);
    menu.AddTallybookMenos();
    // A blank followed by a dash would turn into an option if the script split its arguments
    // again.
    const QString notes = docs + QStringLiteral("/notes -x.txt");
    write(notes, "text\n");
    // Sets up what Nautilus gives a script: the folder shown as working directory, bare names as
    // arguments, and the full paths, each ended by a line break, in the environment. The wait
    // keeps events running so that the menu can answer, and err is filled only when the script has
    // ended.
    const auto runScript = [&](const QStringList& names, QString* err) {
        QProcess script;
        script.setWorkingDirectory(docs);
        QStringList chosen;
        for (const QString& name : names)
            chosen << docs + QLatin1Char('/') + name;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NAUTILUS_SCRIPT_SELECTED_FILE_PATHS"),
                   chosen.join('\n') + QLatin1Char('\n'));
        env.insert(QStringLiteral("NAUTILUS_SCRIPT_CURRENT_URI"),
                   QUrl::fromLocalFile(docs).toString(QUrl::FullyEncoded));
        script.setProcessEnvironment(env);
        script.start(home().path(QStringLiteral("data/nautilus/scripts/Tallybook Card")), names);
        if (!script.waitForStarted() ||
            !QTest::qWaitFor([&] { return script.state() == QProcess::NotRunning; }, 30000))
            return -1;
        *err = QString::fromLocal8Bit(script.readAllStandardError());
        return script.exitCode();
    };
    const QStringList names = {QFileInfo(document).fileName(), QStringLiteral("Sub folder"),
                               QStringLiteral("notes -x.txt")};
    QString err;
    EXPECT_EQ(runScript(names, &err), 0) << err.toStdString();
    // There is no wait before this comparison: the script may end only after the program has taken
    // the paths, so the calls must already be there.
    EXPECT_EQ(host.calls,
              (QStringList{"intake " + document + " 1 0", "intake " + docs + "/Sub folder 1 0",
                           "intake " + notes + " 1 0"}))
        << "taken before the script ends";

    // One the intake has no room for: the others are taken, the script fails
    // naming it.
    host.calls.clear();
    // The refused path is the middle of three, which shows that a refusal does not stop the ones
    // after it. One refusal is still enough to turn the exit code into 2.
    host.full = QStringList{docs + QStringLiteral("/Sub folder")};
    EXPECT_EQ(runScript(names, &err), 2);
    EXPECT_TRUE(err.contains("did not take " + host.full[0])) << err.toStdString();
    EXPECT_FALSE(err.contains(notes)) << err.toStdString();
    EXPECT_EQ(host.calls, (QStringList{"intake " + document + " 1 0", "intake " + notes + " 1 0"}));
    EXPECT_EQ(host.told, QStringList{"full: " + host.full[0]});
}

TEST_F(cShellMenuTest, TheSenderTakesOnlyTheThreeTagsAndBoundedPaths) {
    cShellMenu menu(host);
    menu.AddTallybookMenos();
    // Tags are matched with letter case, so "showcard" is unknown. The long paths are a slash and
    // 4096 letters, 4097 bytes, one past the limit. In the last row the good path is still
    // delivered although the exit code is 2.
    const struct {
        const char* what;
        QStringList args;
    } refused[] = {
        {"an unknown tag", {"--menu", "FormatDisk", document}},
        {"a tag in other letter case", {"--menu", "showcard", document}},
        {"no path", {"--menu", "ShowCard"}},
        {"a path over 4096 bytes", {"--menu", "ShowCard", "/" + QString(4096, 'a')}},
        {"a path over 4096 bytes beside a good one",
         {"--menu", "ShowCard", "/" + QString(4096, 'a'), document}},
    };
    for (const auto& c : refused) {
        QString err;
        EXPECT_EQ(runSender(c.args, &err), 2) << c.what;
        EXPECT_FALSE(err.isEmpty()) << c.what;
    }
    QTest::qWait(100);
    EXPECT_EQ(host.calls, QStringList{"intake " + document + " 1 0"})
        << "only the good path beside the long one";
    host.calls.clear();
    // A path of exactly 4096 bytes still travels.
    const QString longest = docs + QLatin1Char('/') + QString(4096 - docs.toUtf8().size() - 1, 'a');
    EXPECT_EQ(runSender({"--menu", "ShowCard", longest}), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.calls.size() == 1; }, 10000));
    EXPECT_EQ(host.calls[0], "intake " + longest + " 1 0");
}

} // namespace
