#include "DataTest.h"

#include "app/controls/ComboCtl.h"
#include "app/data/ConnectionGlobals.h"
#include "app/data/f_DbConnect.h"
#include "app/foundation/CommonDialog.h"
#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/FormHelpers.h"
#include "app/foundation/RegistrySettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>

namespace {

const QStringList kWithCheck = {QStringLiteral("CREATE TABLE [CHECK] (CHECK_ID INT NULL)")};
const QString kSql = QStringLiteral("SQLOLEDB");

// Records what the dialog asks of the main window.
struct HostLog {
    bool visible = false;
    bool restrict = false;
    int cleared = 0;
    int reloaded = 0;
    int ended = 0;
};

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

class DbConnectTest : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        F_ACTIVEX::Unload();
        m_main = makeDatabase("main.db", kWithCheck);
        useMainDatabase(m_main, kJet);
    }
    void TearDown() override {
        setFileDialogRunner({});
        if (m_dialog)
            UnloadForm(m_dialog);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        F_ACTIVEX::Unload();
        DataTest::TearDown();
    }

    f_DbConnect* load() {
        m_dialog = new f_DbConnect(std::make_unique<RecordingHost>(log));
        m_dialog->show();
        return m_dialog;
    }
    void pressOk() { QTest::mouseClick(m_dialog->cmdOK, Qt::LeftButton); }
    bool open() const { return IsFormLoaded("f_DbConnect"); }

    HostLog log;
    QString m_main;
    QPointer<f_DbConnect> m_dialog;
};

// OK with nothing changed still tests the server settings (here its boxes
// show the failure) and the dialog stays open with nothing stored.
TEST_F(DbConnectTest, NothingChangedRunsTheTestAndStaysOpen) {
    struct Case {
        const char* name;
        QString provider;
        QString server;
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
        RegSetServerName(c.server);
        f_DbConnect* dialog = load();
        pressOk();
        EXPECT_TRUE(open());
        EXPECT_EQ(!boxes().texts().isEmpty(), c.boxes) << boxes().texts().join("/").toStdString();
        EXPECT_EQ(RegGetOleDbProvider(), c.provider);
        EXPECT_EQ(RegGetDbLocation(), m_main);
        UnloadForm(dialog);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(DbConnectTest, PasswordAloneIsStoredUnderAFileProvider) {
    f_DbConnect* dialog = load();
    EXPECT_EQ(dialog->cbOleDbProvider->Text(), kJet);
    EXPECT_FALSE(dialog->txtSqlServerUserPassword->isEnabled());
    dialog->txtSqlServerUserPassword->setText("s3cret");
    EXPECT_TRUE(f_DbConnect::IsMarked(dialog->txtSqlServerUserPassword));
    pressOk();
    EXPECT_FALSE(open());
    EXPECT_EQ(RegGetSqlParam(), "s3cret");
    EXPECT_EQ(gSqlUserPwd, "s3cret");
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join("/").toStdString();
}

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

// A path that no provider opens is not stored, and the dialog says so and
// stays open.
TEST_F(DbConnectTest, PathNoProviderOpensKeepsTheDialogOpen) {
    const QString notADatabase = home().path("notes.txt");
    QFile file(notADatabase);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("plain text, not a database");
    file.close();
    f_DbConnect* dialog = load();
    dialog->txtDatabasePath->setText(notADatabase);
    pressOk();
    EXPECT_TRUE(open());
    ASSERT_FALSE(boxes().texts().isEmpty());
    EXPECT_TRUE(boxes().lastText().contains("opens with none of the providers"))
        << boxes().lastText().toStdString();
    EXPECT_TRUE(f_DbConnect::IsMarked(dialog->txtDatabasePath));
    EXPECT_EQ(RegGetDbLocation(), m_main);
    EXPECT_EQ(gDbPath, m_main);
    EXPECT_EQ(log.ended, 0);
}

// A good database path is stored; on the start-up road the dialog closes
// with a request to restart, with the main window shown the window's lists
// are refreshed.
TEST_F(DbConnectTest, GoodPathIsStored) {
    struct Case {
        const char* name;
        bool visible;
        bool selectProvider;
        QStringList texts;
        int cleared, reloaded, ended;
        QString provider;
    };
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
        useMainDatabase(m_main, kJet);
        const QString other = makeDatabase(QString("other%1.db").arg(++n), kWithCheck);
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

// A provider that fails its test is not stored, the dialog says so and keeps
// the change for the user to correct.
TEST_F(DbConnectTest, FailedProviderStaysMarkedAndUnstored) {
    f_DbConnect* dialog = load();
    dialog->cbOleDbProvider->setListValue(Variant("Microsoft Jet 4.0 OLE DB Provider"));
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
    dialog->cbOleDbProvider->setListValue(Variant(kJet));
    pressOk();
    EXPECT_FALSE(open());
    EXPECT_EQ(RegGetOleDbProvider(), kJet);
}

// Which fields are open follows the provider; restricted mode starts with
// both "..." buttons off, and a later provider change decides alone.
TEST_F(DbConnectTest, FieldsFollowTheProviderAndTheRestriction) {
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
        EXPECT_FALSE(f_DbConnect::IsMarked(dialog->cbOleDbProvider));
        if (c.restrict && c.stored == kJet) {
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
    for (QWidget* w : {static_cast<QWidget*>(dialog->txtSqlServerName),
                       static_cast<QWidget*>(dialog->txtSqlServerUserPassword),
                       static_cast<QWidget*>(dialog->txtDatabasePath),
                       static_cast<QWidget*>(dialog->cbOleDbProvider)})
        EXPECT_FALSE(f_DbConnect::IsMarked(w));
    QLineEdit* pw = dialog->txtSqlServerUserPassword;
    EXPECT_EQ(pw->echoMode(), QLineEdit::Password);
    EXPECT_EQ(pw->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, pw), '*');
}

TEST_F(DbConnectTest, BrowseFillsThePathFromTheFileDialog) {
    f_DbConnect* dialog = load();
    const QString chosen = makeDatabase("chosen.db", kWithCheck);
    QStringList filters;
    QString selectedFilter;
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
    const QString goodLog = makeDatabase("log.db", kWithCheck);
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
        SetLogLocation(home().path("old-log.db"));
        f_DbConnect* dialog = load();
        dialog->txtLogPath->setText(c.path);
        pressOk();
        EXPECT_EQ(open(), !c.stored);
        EXPECT_EQ(GetLogLocation(), c.stored ? c.path : home().path("old-log.db"));
        if (!c.stored) {
            EXPECT_TRUE(boxes().lastText().contains("could not be opened"));
        }
        if (m_dialog)
            UnloadForm(m_dialog);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
