/*
 * Drives the database connection dialog as a user would, by filling its fields and clicking its
 * buttons, then compares the message boxes, the stored settings, the globals and whether the
 * dialog is still open. The dialog reads its settings while loading, so a test puts them in place
 * first and calls load() afterwards. A recording host stands in for the main window; its visible
 * flag selects between the start-up road and a running program. The first fixture works on
 * database files, the second repeats the main choices on the engine given as test parameter. Tests
 * that load several dialogs flush deferred deletes between them, so that one dialog is gone before
 * the next is made.
 */
#include "DataTest.h"

#include "app/data/ConnectionGlobals.h"
#include "app/data/UpgradeSteps.h"
#include "app/data/f_DbConnect.h"
#include "app/foundation/CommonDialog.h"
#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/FormHelpers.h"
#include "app/foundation/RegistrySettings.h"
#include "app/widgets/ComboCtl.h"
#include "platform/registry/Registry.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include <utility>

namespace {

// The table CHECK is what makes a file count as one of the program's databases; files made here
// without it are refused. The brackets are needed because CHECK is a reserved word in SQL.
const QStringList kWithCheck_f_DbConnectTest = {
    QStringLiteral("CREATE TABLE [CHECK] (CHECK_ID INT NULL)")};
// Selecting this provider opens the server fields and closes the file fields; kJet does the
// reverse.
const QString kSql = QStringLiteral("SQLOLEDB");

// Records what the dialog asks of the main window.
struct HostLog {
    // False stands for the start-up road, where a saved change ends in a request to restart. True
    // stands for a running program, whose lists are refreshed instead.
    bool visible = false;
    bool restrict = false;
    // The calls are counted rather than flagged, so a test can tell one refresh from two.
    int cleared = 0;
    int reloaded = 0;
    int ended = 0;
};

// Writes into a log that belongs to the fixture, because the dialog takes ownership of the host
// and the counts must still be readable once both are gone. The log has to outlive the dialog.
class RecordingHost : public DbConnectHost {
public:
    explicit RecordingHost(HostLog& log) : m_log(log) {}
    bool MainWindowVisible() const override { return m_log.visible; }
    void ClearLinkList() override { ++m_log.cleared; }
    void ReloadFolderTree() override { ++m_log.reloaded; }
    void EndProgram() override { ++m_log.ended; }
    bool RestrictExplorer() const override { return m_log.restrict; }

private:
    HostLog& m_log;
};

// Starts its tests from a working file database that is both configured and in use, so a refused
// change can be recognised by the settings still naming m_main.
class DbConnectTest : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        // Unload runs before and after a test, so that nothing F_ACTIVEX holds passes from one
        // test to the next.
        F_ACTIVEX::Unload();
        m_main = makeDatabase("main.db", kWithCheck_f_DbConnectTest);
        useMainDatabase(m_main, kJet);
    }
    void TearDown() override {
        // The runner goes first: it may have captured locals of a test body that has already
        // returned, and must not be called any more.
        setFileDialogRunner({});
        if (m_dialog)
            UnloadForm(m_dialog);
        // Qt handles deferred deletes only when control returns to an event loop, and none runs
        // here. Sending them by hand destroys the dialog and its host while the log they refer to
        // still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        F_ACTIVEX::Unload();
        DataTest::TearDown();
    }

    // The returned pointer owns nothing, and neither does m_dialog; the dialog lives until it is
    // closed or unloaded. Registry values and log flags a test depends on must be set before this
    // call.
    f_DbConnect* load() {
        m_dialog = new f_DbConnect(std::make_unique<RecordingHost>(log));
        m_dialog->show();
        return m_dialog;
    }
    // The click is delivered synchronously, so the tests, the boxes and the storing that OK sets
    // off are finished when this returns.
    void pressOk() { QTest::mouseClick(m_dialog->cmdOK, Qt::LeftButton); }
    // Asks by form name instead of looking at m_dialog, because a closed dialog can still exist as
    // an object until its deferred delete is sent.
    bool open() const { return IsFormLoaded("f_DbConnect"); }

    HostLog log;
    QString m_main;
    // Turns null by itself when the dialog is destroyed, which lets TearDown tell whether there is
    // still something to unload.
    QPointer<f_DbConnect> m_dialog;
};

// OK with nothing changed still tests the server settings (here its boxes
// show the failure) and the dialog stays open with nothing stored.
TEST_F(DbConnectTest, NothingChangedRunsTheTestAndStaysOpen) {
    struct Case {
        const char* name;
        QString provider;
        QString server;
        // Whether message boxes are expected. Their wording is left open, since the text of a
        // failed server connection comes from the connection layer.
        bool boxes;
    };
    const Case cases[] = {
        {"file provider, good database", kJet, "", false},
        {"server provider, no server", kSql, "/nonexistent-socket-folder", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes().clear();
        RegSetOleDbProvider(c.provider);
        // The server name is a folder that does not exist, so the connection has to fail without
        // any server taking part.
        RegSetServerName(c.server);
        f_DbConnect* dialog = load();
        pressOk();
        EXPECT_TRUE(open());
        EXPECT_EQ(!boxes().texts().isEmpty(), c.boxes) << boxes().texts().join("/").toStdString();
        EXPECT_EQ(RegGetOleDbProvider(), c.provider);
        EXPECT_EQ(RegGetDbLocation(), m_main);
        // The dialog stayed open, so it is unloaded here; otherwise the next pass would load a
        // second one beside it.
        UnloadForm(dialog);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// On the start-up road the program ends when the dialog closes: a saved
// change says that it waits for the next start.
TEST_F(DbConnectTest, PasswordAloneIsStoredUnderAFileProvider) {
    for (const bool visible : {false, true}) {
        SCOPED_TRACE(visible ? "main window shown" : "start-up");
        boxes().clear();
        log.visible = visible;
        // The first pass stores "s3cret". Without this reset the second pass would load that same
        // text and typing it again would be no change.
        RegSetSqlParam("");
        f_DbConnect* dialog = load();
        EXPECT_EQ(dialog->cbOleDbProvider->Text(), kJet);
        // The field is closed to the user under a file provider, but setText still works on a
        // disabled line edit. The edit is marked and stored like any other.
        EXPECT_FALSE(dialog->txtSqlServerUserPassword->isEnabled());
        dialog->txtSqlServerUserPassword->setText("s3cret");
        EXPECT_TRUE(f_DbConnect::IsMarked(dialog->txtSqlServerUserPassword));
        pressOk();
        EXPECT_FALSE(open());
        EXPECT_EQ(RegGetSqlParam(), "s3cret");
        EXPECT_EQ(gSqlUserPwd, "s3cret");
        EXPECT_EQ(boxes().texts(),
                  visible ? QStringList{}
                          : QStringList{"Connection saved Please Restart The Application"});
        // A new password does not change which database is shown, so the folder tree is left alone
        // even with the main window visible.
        EXPECT_EQ(log.reloaded, 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A failed server test leaves the edits pending: both fields stay marked, the stored names stay
// empty, and IsSqlConnectionChanged still answers true, so nothing typed is lost.
TEST_F(DbConnectTest, FailedServerTestKeepsTheServerFieldsUnstored) {
    RegSetOleDbProvider(kSql);
    f_DbConnect* dialog = load();
    dialog->txtSqlServerName->setText("/nonexistent-socket-folder");
    dialog->txtSqlDatabaseName->setText("docs");
    pressOk();
    EXPECT_TRUE(open());
    EXPECT_FALSE(boxes().texts().isEmpty());
    EXPECT_TRUE(f_DbConnect::IsMarked(dialog->txtSqlServerName));
    EXPECT_TRUE(f_DbConnect::IsMarked(dialog->txtSqlDatabaseName));
    EXPECT_EQ(RegGetServerName(), "");
    EXPECT_EQ(RegGetSqlDbName(), "");
    EXPECT_TRUE(dialog->IsSqlConnectionChanged());
}

// A good database path is stored; on the start-up road the dialog closes
// with a request to restart, with the main window shown the window's lists
// are refreshed.
TEST_F(DbConnectTest, GoodPathIsStored) {
    struct Case {
        const char* name;
        bool visible;
        // False clears the combo, which makes the dialog search for a provider that opens the file
        // instead of testing the selected one.
        bool selectProvider;
        // The boxes expected at the end of the run; boxes from providers that failed earlier in
        // the search may come before them.
        QStringList texts;
        int cleared, reloaded, ended;
        QString provider;
    };
    // The visible flag decides between restart and refresh, the selection decides who supplies the
    // provider. Only the start-up case with a searched provider calls EndProgram: it shows
    // "Success", then the restart request, and ended becomes 1. With the main window shown the
    // same search shows "Success" alone and refreshes both lists once.
    const Case cases[] = {
        {"start-up, selected provider opens it",
         false,
         true,
         {"Connection saved Please Restart The Application"},
         0,
         0,
         0,
         kJet},
        {"main window shown, selected provider opens it", true, true, {}, 1, 1, 0, kJet},
        {"start-up, another provider found",
         false,
         false,
         {"Connection Testing Subroutine Success", "Restart The Application"},
         0,
         0,
         1,
         "Microsoft.Jet.OLEDB.3.51"},
        {"main window shown, another provider found",
         true,
         false,
         {"Connection Testing Subroutine Success"},
         1,
         1,
         0,
         "Microsoft.Jet.OLEDB.3.51"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes().clear();
        log = HostLog{};
        log.visible = c.visible;
        // An earlier pass has stored its own file and perhaps another provider, so both are put
        // back before the dialog reads them.
        useMainDatabase(m_main, kJet);
        // The counter gives a new file for each pass, other1.db to other4.db, so the typed path
        // always differs from the one in use and counts as a change.
        const QString other =
            makeDatabase(QString("other%1.db").arg(++n), kWithCheck_f_DbConnectTest);
        f_DbConnect* dialog = load();
        if (!c.selectProvider) {
            // A provider the search passes over first.
            dialog->cbOleDbProvider->setListValue(Variant());
            dialog->cbOleDbProvider->setProperty("Tag", QString());
        }
        dialog->txtDatabasePath->setText(other);
        pressOk();
        EXPECT_FALSE(open());
        EXPECT_EQ(RegGetDbLocation(), other);
        EXPECT_EQ(gDbPath, other);
        EXPECT_EQ(RegGetOleDbProvider(), c.provider);
        // Compares from the end. With two boxes expected and four shown, the first two are dropped
        // and the last two compared. With fewer shown than expected nothing is dropped and the
        // comparison fails.
        QStringList shown = boxes().texts();
        // Failures of the providers the search tried first come before.
        while (shown.size() > c.texts.size())
            shown.removeFirst();
        EXPECT_EQ(shown, c.texts) << boxes().texts().join("/").toStdString();
        EXPECT_EQ(log.cleared, c.cleared);
        EXPECT_EQ(log.reloaded, c.reloaded);
        EXPECT_EQ(log.ended, c.ended);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The roads of a database file chosen on the start-up road, where the
// configured file is the one that failed (here it is gone). Only a database
// of the program's is taken; every other choice gets one box naming the file
// and why, stores nothing and leaves the dialog open for another choice.
TEST_F(DbConnectTest, ChosenFileRoadsAtStartUp) {
    // Only the path is made, never the file, so the configured database is really absent. A
    // refused choice must leave this path in both the registry and gDbPath.
    const QString gone = home().path("gone.db");
    const QString good = makeDatabase("good.db", kWithCheck_f_DbConnectTest);
    const QString foreign = makeDatabase("foreign.db", {"CREATE TABLE T_X (A INT)"});
    const QString empty = home().path("empty.db");
    const QString text = home().path("notes.txt");
    const QString missing = home().path("new.db");
    for (const auto& [file, bytes] :
         {std::pair{empty, QByteArray()}, std::pair{text, QByteArray("plain text, no database")}}) {
        // Opening for writing creates the file even if no bytes follow, which is how the empty
        // file comes to exist. The path in missing is left out of this loop on purpose, since its
        // case needs a file that is not there.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    struct Case {
        const char* name;
        QString chosen;
        QString provider; // selected in the combo ("" for none)
        QStringList texts;
    };
    // This ending is shared by the refusals: it tells the user that the old location still stands.
    const QString notSaved = QStringLiteral(" Its location was not saved.");
    // Each refused case has a different reason and so a different box, compared word for word. An
    // empty path in home() gives the folder itself, which exists but is no file.
    const Case cases[] = {
        {"the program's database", good, kJet, {"Connection saved Please Restart The Application"}},
        {"the program's database, no provider selected",
         good,
         "",
         {"Connection Testing Subroutine Success", "Restart The Application"}},
        {"a file that does not exist",
         missing,
         kJet,
         {"The database file " + missing + " does not exist." + notSaved}},
        {"an empty file",
         empty,
         kJet,
         {"The database file " + empty + " is empty: it holds no database." + notSaved}},
        {"another program's database",
         foreign,
         kJet,
         {"The file " + foreign + " is not a Tallybook database: it has no table CHECK." +
          notSaved}},
        {"a folder",
         home().path(""),
         kJet,
         {home().path("") + " is a folder, not a database file." + notSaved}},
        {"nothing", "", kJet, {"No database file is chosen." + notSaved}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes().clear();
        log = HostLog{};
        // The cases that are taken store the good file, so the missing one is configured again for
        // each pass.
        useMainDatabase(gone, kJet);
        f_DbConnect* dialog = load();
        // A null Variant leaves no entry selected, which sends the dialog on its search for a
        // provider.
        dialog->cbOleDbProvider->setListValue(c.provider.isEmpty() ? Variant()
                                                                   : Variant(c.provider));
        dialog->txtDatabasePath->setText(c.chosen);
        pressOk();
        // Both cases that choose the good file are taken; all later expectations follow from this
        // one value.
        const bool taken = c.chosen == good;
        EXPECT_EQ(boxes().texts(), c.texts);
        EXPECT_EQ(open(), !taken);
        EXPECT_EQ(RegGetDbLocation(), taken ? good : gone);
        EXPECT_EQ(gDbPath, taken ? good : gone);
        // The provider changes only where the search had to find one; a refused choice keeps kJet,
        // even though the file was tested with it.
        EXPECT_EQ(RegGetOleDbProvider(),
                  taken && c.provider.isEmpty() ? "Microsoft.Jet.OLEDB.3.51" : kJet);
        EXPECT_EQ(log.ended, taken && c.provider.isEmpty() ? 1 : 0);
        if (!taken) {
            EXPECT_TRUE(f_DbConnect::IsMarked(m_dialog->txtDatabasePath));
        }
        // A refused choice leaves the dialog open, and it has to go before the next pass loads
        // another.
        if (m_dialog)
            UnloadForm(m_dialog);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A provider changed together with a new file is tested on that file, not
// on the one in use, and the two are stored together.
TEST_F(DbConnectTest, ProviderAndFileChangedTogetherAreTestedTogether) {
    const QString good = makeDatabase("good.db", kWithCheck_f_DbConnectTest);
    // The file in use is missing, so testing the new provider against it could only fail and show
    // a box. The single "saved" box therefore shows that the test used the new file.
    useMainDatabase(home().path("gone.db"), kSql);
    f_DbConnect* dialog = load();
    dialog->cbOleDbProvider->setListValue(Variant(kJet));
    dialog->txtDatabasePath->setText(good);
    pressOk();
    EXPECT_EQ(boxes().texts(), QStringList{"Connection saved Please Restart The Application"});
    EXPECT_FALSE(open());
    EXPECT_EQ(RegGetOleDbProvider(), kJet);
    EXPECT_EQ(RegGetDbLocation(), good);
}

// A refused change stores none of the others: here a log location that is
// not a database keeps a good new database file unstored, and the main
// window's lists as they were.
TEST_F(DbConnectTest, ARefusedChangeStoresNoneOfTheOthers) {
    const QString good = makeDatabase("good.db", kWithCheck_f_DbConnectTest);
    const QString notLog = makeDatabase("nolog.db", {"CREATE TABLE T_X (A INT)"});
    // The main window is shown because only then would a stored path reload the folder tree; at
    // start-up a count of 0 would prove nothing.
    log.visible = true;
    f_DbConnect* dialog = load();
    dialog->txtDatabasePath->setText(good);
    dialog->txtLogPath->setText(notLog);
    pressOk();
    // One box means that the good database file passed silently and only the log location was
    // complained about.
    EXPECT_EQ(boxes().texts().size(), 1) << boxes().texts().join("/").toStdString();
    EXPECT_TRUE(open());
    EXPECT_EQ(RegGetDbLocation(), m_main);
    EXPECT_EQ(gDbPath, m_main);
    EXPECT_EQ(log.reloaded, 0);
    // The accepted path stays marked as well, since it was not stored; correcting the log location
    // is enough for the next OK to take both.
    EXPECT_TRUE(f_DbConnect::IsMarked(dialog->txtDatabasePath));
    EXPECT_TRUE(f_DbConnect::IsMarked(dialog->txtLogPath));
}

// Enter in a field presses OK; the "..." buttons open the file dialog only
// when pressed themselves.
TEST_F(DbConnectTest, EnterInAFieldPressesOk) {
    const QString good = makeDatabase("good.db", kWithCheck_f_DbConnectTest);
    bool browsed = false;
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter in a field could
    // press a "..." button instead of OK. The runner notes whether that happened and cancels, so
    // no path is altered.
    setFileDialogRunner([&](QFileDialog&) {
        browsed = true;
        return int(QDialog::Rejected);
    });
    log.visible = true;
    f_DbConnect* dialog = load();
    dialog->activateWindow();
    dialog->txtDatabasePath->setFocus();
    dialog->txtDatabasePath->setText(good);
    QTest::keyClick(dialog->txtDatabasePath, Qt::Key_Return);
    EXPECT_FALSE(browsed);
    EXPECT_FALSE(open());
    EXPECT_EQ(RegGetDbLocation(), good);
    EXPECT_EQ(log.reloaded, 1);
}

// Closing the window stores nothing and says nothing.
TEST_F(DbConnectTest, CloseStoresNothing) {
    const QString good = makeDatabase("good.db", kWithCheck_f_DbConnectTest);
    f_DbConnect* dialog = load();
    // Two edits are left pending, one of them to a valid database, so there would be something to
    // store if closing acted like OK.
    dialog->txtDatabasePath->setText(good);
    dialog->txtSqlServerUserPassword->setText("pw");
    dialog->close();
    EXPECT_FALSE(open());
    EXPECT_TRUE(boxes().texts().isEmpty());
    EXPECT_EQ(RegGetDbLocation(), m_main);
    EXPECT_EQ(RegGetSqlParam(), "");
    EXPECT_EQ(log.ended, 0);
}

// A damaged settings file cannot take the new settings: the write's box
// names the file, and the intact database is never called invalid nor the
// settings saved.
TEST_F(DbConnectTest, DamagedSettingsNeverMakeAnIntactDatabaseInvalid) {
    const QString good = makeDatabase("good.db", kWithCheck_f_DbConnectTest);
    const QString hive = registry::hiveFile(HKEY_LOCAL_MACHINE);
    {
        QFile f(hive);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("{ damaged");
    }
    // Reads the location again through the damaged file, so the global holds what a start in this
    // state would give it. The dialog then loads with an empty path.
    gDbPath = GetDbLocation();
    f_DbConnect* dialog = load();
    EXPECT_TRUE(dialog->txtDatabasePath->text().isEmpty());
    dialog->txtDatabasePath->setText(good);
    pressOk();
    const QString all = boxes().texts().join("/");
    EXPECT_FALSE(all.contains("Invalid")) << all.toStdString();
    EXPECT_FALSE(all.contains("saved Please Restart")) << all.toStdString();
    EXPECT_FALSE(all.contains("Success")) << all.toStdString();
    // Exactly one box: the failed write is reported once and is not followed by a second message
    // about the database.
    ASSERT_EQ(boxes().texts().size(), 1) << all.toStdString();
    EXPECT_TRUE(boxes().lastText().contains("HKEY_LOCAL_MACHINE.json")) << all.toStdString();
    EXPECT_TRUE(open());
    EXPECT_TRUE(f_DbConnect::IsMarked(dialog->txtDatabasePath));
    QFile f(hive);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The damaged file must be the same byte for byte; a failed write may not replace content that
    // someone could still repair.
    EXPECT_EQ(f.readAll(), "{ damaged");
}

// A provider that fails its test is not stored, the dialog says so and keeps
// the change for the user to correct.
TEST_F(DbConnectTest, FailedProviderStaysMarkedAndUnstored) {
    f_DbConnect* dialog = load();
    dialog->cbOleDbProvider->setListValue(Variant("Microsoft Jet 4.0 OLE DB Provider"));
    // Stops the test if the combo has no such entry. An unknown value would leave the combo empty,
    // and the rest would then run the provider search instead of a failing provider.
    ASSERT_EQ(dialog->cbOleDbProvider->Text(), "Microsoft Jet 4.0 OLE DB Provider");
    EXPECT_TRUE(f_DbConnect::IsMarked(dialog->cbOleDbProvider));
    pressOk();
    EXPECT_TRUE(open());
    EXPECT_TRUE(boxes().lastText().contains("failed its connection test"))
        << boxes().lastText().toStdString();
    EXPECT_TRUE(f_DbConnect::IsMarked(dialog->cbOleDbProvider));
    EXPECT_EQ(RegGetOleDbProvider(), kJet);

    // A provider that passes is stored and closes the dialog.
    boxes().clear();
    // This is the provider already stored. OK with nothing changed would leave the dialog open, so
    // its closing here shows that choosing a provider again still counts as a change to be tested
    // and taken.
    dialog->cbOleDbProvider->setListValue(Variant(kJet));
    pressOk();
    EXPECT_FALSE(open());
    EXPECT_EQ(RegGetOleDbProvider(), kJet);
}

// Which fields are open follows the provider; restricted mode starts with
// both "..." buttons off, and a later provider change decides alone.
TEST_F(DbConnectTest, FieldsFollowTheProviderAndTheRestriction) {
    // The fields depend on the provider alone; the buttons depend on both provider and
    // restriction. A file provider has them on unless restricted, a server provider has them off
    // either way, and an unknown stored provider is treated like a file provider with nothing
    // selected.
    struct Case {
        const char* name;
        QString stored;
        bool restrict;
        bool serverFields;
        bool buttons;
    };
    const Case cases[] = {
        {"file provider", kJet, false, false, true},
        {"file provider, restricted", kJet, true, false, false},
        {"server provider", kSql, false, true, false},
        {"server provider, restricted", kSql, true, true, false},
        {"unknown stored provider", "Some.Other.Provider", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RegSetOleDbProvider(c.stored);
        log.restrict = c.restrict;
        f_DbConnect* dialog = load();
        if (c.stored == "Some.Other.Provider") {
            EXPECT_EQ(dialog->cbOleDbProvider->ListIndex(), -1);
            EXPECT_TRUE(dialog->cbOleDbProvider->Text().isEmpty());
        }
        EXPECT_EQ(dialog->txtSqlServerName->isEnabled(), c.serverFields);
        EXPECT_EQ(dialog->txtSqlServerUserPassword->isEnabled(), c.serverFields);
        EXPECT_EQ(dialog->txtDatabasePath->isEnabled(), !c.serverFields);
        EXPECT_EQ(dialog->txtLogPath->isEnabled(), !c.serverFields);
        EXPECT_EQ(dialog->BtnSetDatabasePath->isEnabled(), c.buttons);
        EXPECT_EQ(dialog->BtnSetLogPath->isEnabled(), c.buttons);
        // Filling the combo while loading must not look like a change made by the user.
        EXPECT_FALSE(f_DbConnect::IsMarked(dialog->cbOleDbProvider));
        if (c.restrict && c.stored == kJet) {
            // Goes by way of the server provider because kJet is already selected, and a change is
            // needed for the buttons to be decided anew.
            dialog->cbOleDbProvider->setListValue(Variant(kSql));
            dialog->cbOleDbProvider->setListValue(Variant(kJet));
            EXPECT_TRUE(dialog->BtnSetDatabasePath->isEnabled());
        }
        UnloadForm(dialog);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(DbConnectTest, LoadFillsTheFieldsUnmarkedAndHidesThePassword) {
    RegSetServerName("dbhost");
    RegSetSqlDbName("docs");
    RegSetSqlUserName("clerk");
    RegSetSqlParam("pw");
    f_DbConnect* dialog = load();
    EXPECT_EQ(dialog->windowTitle(), "Tallybook Connect to Database");
    EXPECT_EQ(dialog->cbOleDbProvider->ListCount(), 5);
    EXPECT_EQ(dialog->txtSqlServerName->text(), "dbhost");
    EXPECT_EQ(dialog->txtSqlDatabaseName->text(), "docs");
    EXPECT_EQ(dialog->txtSqlServerUser->text(), "clerk");
    EXPECT_EQ(dialog->txtSqlServerUserPassword->text(), "pw");
    EXPECT_EQ(dialog->txtDatabasePath->text(), m_main);
    // The casts give the list one element type; without them the compiler cannot deduce it from
    // two different pointer types.
    for (QWidget* w : {static_cast<QWidget*>(dialog->txtSqlServerName),
                       static_cast<QWidget*>(dialog->txtSqlServerUserPassword),
                       static_cast<QWidget*>(dialog->txtDatabasePath),
                       static_cast<QWidget*>(dialog->cbOleDbProvider)})
        EXPECT_FALSE(f_DbConnect::IsMarked(w));
    QLineEdit* pw = dialog->txtSqlServerUserPassword;
    EXPECT_EQ(pw->echoMode(), QLineEdit::Password);
    // The hint is asked for with the field itself as the widget, so a style set on this one field
    // is taken into account.
    EXPECT_EQ(pw->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, pw), '*');
}

TEST_F(DbConnectTest, BrowseFillsThePathFromTheFileDialog) {
    f_DbConnect* dialog = load();
    const QString chosen = makeDatabase("chosen.db", kWithCheck_f_DbConnectTest);
    QStringList filters;
    QString selectedFilter;
    // Takes the place of running the file dialog: it notes the filters the dialog was given,
    // selects a file and answers as if the user had accepted.
    setFileDialogRunner([&](QFileDialog& d) {
        filters = d.nameFilters();
        selectedFilter = d.selectedNameFilter();
        d.selectFile(chosen);
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(dialog->BtnSetDatabasePath, Qt::LeftButton);
    EXPECT_EQ(dialog->txtDatabasePath->text(), chosen);
    EXPECT_TRUE(f_DbConnect::IsMarked(dialog->txtDatabasePath));
    EXPECT_EQ(filters.size(), 3);
    EXPECT_EQ(selectedFilter, "SQLite Database Files (*.db *.sqlite)");
    // Browsing only fills and marks the field; nothing is tested or stored until OK.
    EXPECT_TRUE(open());

    // Cancel leaves the box as it was and shows nothing.
    dialog->txtDatabasePath->setText(m_main);
    setFileDialogRunner([](QFileDialog&) { return int(QDialog::Rejected); });
    QTest::mouseClick(dialog->BtnSetDatabasePath, Qt::LeftButton);
    EXPECT_EQ(dialog->txtDatabasePath->text(), m_main);
    EXPECT_TRUE(boxes().texts().isEmpty());
}

// The log location is stored only for a file that opens as one of the
// program's databases.
TEST_F(DbConnectTest, LogPathIsStoredWhenItOpens) {
    const QString goodLog = makeDatabase("log.db", kWithCheck_f_DbConnectTest);
    const QString badLog = makeDatabase("nocheck.db", {"CREATE TABLE T_X (A INT)"});
    struct Case {
        const char* name;
        QString path;
        bool stored;
    };
    const Case cases[] = {
        {"not the program's database", badLog, false},
        {"a log database", goodLog, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes().clear();
        // A known old location for each pass. The file itself is never made; only its path is
        // compared after a refusal.
        SetLogLocation(home().path("old-log.db"));
        f_DbConnect* dialog = load();
        dialog->txtLogPath->setText(c.path);
        pressOk();
        EXPECT_EQ(open(), !c.stored);
        EXPECT_EQ(GetLogLocation(), c.stored ? c.path : home().path("old-log.db"));
        if (!c.stored) {
            // The prefix tells the user which of the two file fields is meant, since the reason
            // after it reads the same as for the main database.
            EXPECT_EQ(boxes().texts(),
                      QStringList{"The log database: The file " + badLog +
                                  " is not a Tallybook database: it has no table CHECK. Its "
                                  "location was not saved."});
        }
        if (m_dialog)
            UnloadForm(m_dialog);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The same choices on either engine, made on the start-up road while the
// configured database file is gone: a database of the program's is taken
// with only the request to restart; one that is not the program's, or that
// cannot be reached, is refused with the reason and nothing is stored.
class DbConnectEngineTest : public DataEngineTest {
protected:
    // The configured file is never made, so the start is one whose database failed, and
    // expectNothingStored can recognise the untouched settings by this path.
    void SetUp() override {
        DataEngineTest::SetUp();
        F_ACTIVEX::Unload();
        useMainDatabase(home().path("gone.db"), kJet);
    }
    void TearDown() override {
        if (m_dialog)
            UnloadForm(m_dialog);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        F_ACTIVEX::Unload();
        DataEngineTest::TearDown();
    }

    // Chooses db in the dialog as a user would, and presses OK.
    void choose(const EngineDatabase& db, const QString& databaseName = QString()) {
        m_dialog = new f_DbConnect(std::make_unique<RecordingHost>(log));
        m_dialog->show();
        if (db.isServer()) {
            const ado::ConnectionParams& p = db.params();
            m_dialog->cbOleDbProvider->setListValue(Variant(kSql));
            // Server and port go into one field, joined by a comma: server "dbhost" with port
            // "1500" becomes "dbhost,1500". Without a port the server name stands alone.
            m_dialog->txtSqlServerName->setText(p.port.isEmpty() ? p.server
                                                                 : p.server + "," + p.port);
            m_dialog->txtSqlDatabaseName->setText(databaseName.isEmpty() ? p.database
                                                                         : databaseName);
            m_dialog->txtSqlServerUser->setText(p.user);
            m_dialog->txtSqlServerUserPassword->setText(p.password);
        } else {
            // The provider is not touched here; the dialog has loaded kJet from the settings,
            // which suits a file.
            m_dialog->txtDatabasePath->setText(databaseName.isEmpty() ? db.path()
                                                                      : home().path(databaseName));
        }
        QTest::mouseClick(m_dialog->cmdOK, Qt::LeftButton);
    }
    bool open() const { return IsFormLoaded("f_DbConnect"); }
    // Compares with the settings made in SetUp, so a test that has stored others must first put
    // those back. It looks at the registry and the open dialog, not at the globals.
    void expectNothingStored() {
        EXPECT_TRUE(open());
        EXPECT_EQ(RegGetOleDbProvider(), kJet);
        EXPECT_EQ(RegGetDbLocation(), home().path("gone.db"));
        EXPECT_EQ(RegGetSqlDbName(), "");
        EXPECT_EQ(RegGetServerName(), "");
    }

    HostLog log;
    QPointer<f_DbConnect> m_dialog;
};

TEST_P(DbConnectEngineTest, TheProgramsDatabaseIsTaken) {
    EngineDatabase db;
    create(db, "chosen.db");
    // The program's tables have to be there before the choice, or the database would be refused as
    // a foreign one.
    SupplyTables(db);
    choose(db);
    EXPECT_EQ(boxes().texts(), QStringList{"Connection saved Please Restart The Application"});
    EXPECT_FALSE(open());
    if (isServer()) {
        EXPECT_EQ(RegGetOleDbProvider(), kSql);
        EXPECT_EQ(RegGetSqlDbName(), db.params().database);
        EXPECT_EQ(gSqlDatabaseName, db.params().database);
    } else {
        EXPECT_EQ(RegGetOleDbProvider(), kJet);
        EXPECT_EQ(RegGetDbLocation(), db.path());
        EXPECT_EQ(gDbPath, db.path());
    }
}

TEST_P(DbConnectEngineTest, AnotherProgramsDatabaseIsRefused) {
    EngineDatabase db;
    create(db, "foreign.db");
    db.execAll({"CREATE TABLE T_X (A INT)"});
    choose(db);
    ASSERT_EQ(boxes().texts().size(), 1) << boxes().texts().join("/").toStdString();
    // A server database is named in quotes, a file by its full path, so the expected text is built
    // for the engine in use.
    const QString named = isServer() ? "\"" + db.params().database + "\"" : db.path();
    EXPECT_TRUE(boxes().lastText().contains(named)) << boxes().lastText().toStdString();
    // The two engines word the refusal differently; either sentence will do, as long as the
    // database is named.
    EXPECT_TRUE(boxes().lastText().contains("not prepared for Tallybook") ||
                boxes().lastText().contains("not a Tallybook database"))
        << boxes().lastText().toStdString();
    expectNothingStored();
}

TEST_P(DbConnectEngineTest, ADatabaseThatIsNotThereIsRefused) {
    EngineDatabase db;
    // A real database is made first so that server, user and password are all valid and the
    // missing database is the only thing wrong.
    create(db, "chosen.db");
    SupplyTables(db);
    choose(db, isServer() ? "tallybook_no_such_database" : "no-such.db");
    ASSERT_FALSE(boxes().texts().isEmpty());
    const QString all = boxes().texts().join("/");
    EXPECT_FALSE(all.contains("Restart")) << all.toStdString();
    // Only the file message is the program's own wording and can be compared whole; for a server
    // it is enough that a box appears and none mentions a restart.
    if (!isServer()) {
        EXPECT_EQ(all, "The database file " + home().path("no-such.db") +
                           " does not exist. Its location was not saved.");
    }
    expectNothingStored();
}

// OK with nothing changed tests the settings in use: on a database of the
// program's it says nothing, stores nothing and stays open.
TEST_P(DbConnectEngineTest, NothingChangedTestsTheSettingsInUseQuietly) {
    EngineDatabase db;
    create(db, "inuse.db");
    SupplyTables(db);
    // Has to come before the dialog is made, which then loads with this database as its unchanged
    // settings. The choose() helper is not used because it would edit the fields.
    UseAsMainDatabase(db);
    m_dialog = new f_DbConnect(std::make_unique<RecordingHost>(log));
    m_dialog->show();
    // Confirms that the dialog really took up the provider of the engine under test before OK is
    // pressed.
    EXPECT_EQ(m_dialog->txtSqlServerName->isEnabled(), isServer());
    QTest::mouseClick(m_dialog->cmdOK, Qt::LeftButton);
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join("/").toStdString();
    EXPECT_TRUE(open());
}

// GoogleTest pairs tests with their parameters when the program starts, so the parameterised test
// that stands below this line is run as well.
TALLYBOOK_DB_ENGINES(DbConnectEngineTest);

} // namespace

// While the program runs, a database chosen here is taken as a start takes
// it: one of an older build is brought to this build's schema, one a newer
// build brought further is refused with the start's reason, stored nowhere.
TEST_P(DbConnectEngineTest, WhileRunningAnOlderDatabaseIsUpgradedAndANewerOneRefused) {
    log.visible = true;
    // The running program works on a database of the engine chosen.
    const auto runOnTheEngine = [this] {
        if (isServer())
            gOleDbProvider = kSql;
    };
    runOnTheEngine();
    EngineDatabase older;
    create(older, "older.db");
    // The tables come without T_SCHEMA, which marks the database as one from before versions were
    // recorded; the upgrade has to add the table and its number.
    SupplyTables(older);
    choose(older);
    EXPECT_EQ(boxes().texts(), QStringList{}) << boxes().texts().join("/").toStdString();
    EXPECT_FALSE(open());
    EXPECT_EQ(older.rows(QStringLiteral("SELECT SCHEMA_VERSION FROM T_SCHEMA")),
              QStringList{QString::number(CurrentSchemaVersion())});

    // The first choice was stored, so provider, path and server names go back to their SetUp
    // values. Otherwise expectNothingStored would find the older database and fail.
    useMainDatabase(home().path("gone.db"), kJet);
    RegSetSqlDbName(QString());
    RegSetServerName(QString());
    runOnTheEngine();
    // Noted after the reset and before the second choice, so the comparison at the end shows
    // whether the refused database replaced the one in use.
    const QString inUse = isServer() ? gSqlDatabaseName : gDbPath;
    boxes().clear();
    EngineDatabase newer;
    create(newer, "newer.db");
    SupplyTables(newer);
    // One version above what this build knows: if the current version is 7, the database says 8,
    // and the refusal must name 8 too.
    newer.execAll({QStringLiteral("CREATE TABLE T_SCHEMA (SCHEMA_VERSION INT NOT NULL)"),
                   QStringLiteral("INSERT INTO T_SCHEMA (SCHEMA_VERSION) VALUES (%1)")
                       .arg(CurrentSchemaVersion() + 1)});
    choose(newer);
    ASSERT_EQ(boxes().texts().size(), 1) << boxes().texts().join("/").toStdString();
    EXPECT_TRUE(boxes().lastText().contains(
        QStringLiteral("was brought to schema version %1 by a newer version of the program")
            .arg(CurrentSchemaVersion() + 1)))
        << boxes().lastText().toStdString();
    expectNothingStored();
    EXPECT_EQ(isServer() ? gSqlDatabaseName : gDbPath, inUse) << "the program stays on its own";
    // A refusal must also leave the chosen database alone: its version is neither lowered nor
    // rewritten, so the newer program can go on using it.
    EXPECT_EQ(newer.rows(QStringLiteral("SELECT SCHEMA_VERSION FROM T_SCHEMA")),
              QStringList{QString::number(CurrentSchemaVersion() + 1)});
}
