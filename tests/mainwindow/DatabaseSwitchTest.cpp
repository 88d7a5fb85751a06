// A switch of the database in Options moves every store of the program to
// the database switched to: what the program reads comes from there, what it
// writes goes there, and the database left is not touched, whatever the store
// and whichever connection class it reaches its database through.
#include "DatabaseContent.h"
#include "PaneFixture.h"
#include "ProgramDatabase.h"

#include "app/basis/BasisListStore.h"
#include "app/basis/DataObjectStore.h"
#include "app/cards/CtlFieldPanel.h"
#include "app/cards/CustomFieldStore.h"
#include "app/cards/ValueListStore.h"
#include "app/cards/cDocLog.h"
#include "app/data/ConnectionGlobals.h"
#include "app/data/DatabaseSession.h"
#include "app/data/DatabaseSettings.h"
#include "app/data/DbComboListSource.h"
#include "app/data/Installation.h"
#include "app/doccard/F_LinkCard.h"
#include "app/docmodel/DocCardForms.h"
#include "app/docmodel/FOLDER.h"
#include "app/docmodel/FolderTreeStore.h"
#include "app/docmodel/LinkListStore.h"
#include "app/docmodel/T_FOLDER.h"
#include "app/docmodel/WatchFolder.h"
#include "app/docmodel/cFoldTree.h"
#include "app/foundation/RegistrySettings.h"
#include "app/mainwindow/MainWindowPlace.h"
#include "app/options/F_Options.h"
#include "app/reports/ReportStore.h"
#include "app/search/LinkFindForm.h"
#include "app/search/LinkFindWindows.h"
#include "app/users/C_Permits.h"
#include "app/users/C_Users.h"
#include "app/users/CurrentUser.h"
#include "app/users/UsersStore.h"
#include "app/widgets/ComboCtl.h"
#include "app/widgets/EscapeCloser.h"
#include "app/widgets/ListItem.h"
#include "app/widgets/ListViewCtl.h"
#include "app/widgets/TreeCtl.h"
#include "app/widgets/clsListItem.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <functional>
#include <map>

namespace {

// The texts a database was seeded with start with its letter and a dash;
// what the tests write carries neither.
QStringList seeded(const QStringList& texts) {
    static const QRegularExpression mark(QStringLiteral("^[ABC]-"));
    return texts.filter(mark);
}

// The rows one reading of a database has and the other has not: "-" gone,
// "+" come.
QStringList contentChanges(const QStringList& before, const QStringList& after) {
    QStringList out;
    for (const QString& row : before)
        if (!after.contains(row))
            out << QStringLiteral("- ") + row;
    for (const QString& row : after)
        if (!before.contains(row))
            out << QStringLiteral("+ ") + row;
    return out;
}

QStringList comboTexts(const ComboCtl& combo) {
    QStringList out;
    for (const auto& item : combo.Items())
        out << item->Text;
    return out;
}

// One store of the program: what it reads after a switch, and a write
// with the statement that finds it in the database written to.
struct StoreRoad {
    const char* store;
    std::function<QStringList()> read;
    // The texts read on a database seeded with letter M ("M" stands for it;
    // a text with a letter of its own is read on that database only).
    QStringList expected;
    // Writes what the statement below finds, given the letter.
    std::function<void(const QString& m)> write;
    // Finds what the write stored ("%1" the letter); empty for a store
    // that only reads.
    const char* written = "";
    // The opening log of the file engine lies in a log database of its own.
    bool inLogDatabase = false;
};

class DatabaseSwitchTest : public PaneTest {
protected:
    void SetUp() override {
        PaneTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        InstallDbComboListSource();
        seed(a(), "A");
        // A's list offers a key the other databases lack.
        exec(QStringLiteral("INSERT INTO t_profession (prof_id, prof_name) VALUES (2, 'A-Only')"));
        start();
    }
    void TearDown() override {
        if (QWidget* card = LoadedDocCardForm(Qt::LeftToRight))
            card->close();
        if (m_search)
            m_search->close();
        PaneTest::TearDown();
    }

    // Rows every store finds, marked with the database's letter.
    static void seed(const EngineDatabase& target, const char* letter) {
        const QString m = QString::fromLatin1(letter) + QLatin1Char('-');
        target.exec(QStringLiteral("INSERT INTO T_FOLDERS (FOLDER_ID, FOLDER_NAME) VALUES (1, ?)"),
                    {Variant(m + "Docs")});
        target.exec(QStringLiteral("INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NAME, PATH) "
                                   "VALUES (1, 1, ?, ?)"),
                    {Variant(m + "Link"), Variant(QStringLiteral("/docs/") + m + "file.pdf")});
        target.exec(QStringLiteral("INSERT INTO t_profession (prof_id, prof_name) VALUES (1, ?)"),
                    {Variant(m + "Smith")});
        target.exec(QStringLiteral("INSERT INTO T_KEYS (KEY_ID, KEY_NAME) VALUES (91, ?)"),
                    {Variant(m + "Key")});
        // The users table comes with the first users' window.
        if (!target.tables().contains(QStringLiteral("T_USERS"), Qt::CaseInsensitive))
            target.exec(QStringLiteral("CREATE TABLE T_USERS (USER_ID INT NOT NULL PRIMARY KEY, "
                                       "UserName VARCHAR(20), UserPwd VARCHAR(255), "
                                       "EMAIL VARCHAR(80), FAILED_LOGINS INT, "
                                       "LAST_FAILED_LOGIN BIGINT, LOGIN_WAIT_UNTIL BIGINT)"));
        // Its administrator, with a password stored before hashing.
        target.exec(QStringLiteral("INSERT INTO T_USERS (USER_ID, UserName, UserPwd) "
                                   "VALUES (91, ?, 'pw')"),
                    {Variant(m + "clerk")});
        target.exec(QStringLiteral("INSERT INTO T_UserPermits (PERMIT_ID, UserName) VALUES (1, ?)"),
                    {Variant(m + "clerk")});
        target.exec(QStringLiteral("INSERT INTO t_views (view_name, view_sql, key_field, "
                                   "view_descr_30, view_group, view_no) VALUES (?, 'SELECT "
                                   "prof_id, prof_name FROM t_profession', 'prof_id', ?, 1, 1)"),
                    {Variant(m + "Report"), Variant(m + "Report")});
        target.exec(QStringLiteral("UPDATE t_table_defs SET table_description=? "
                                   "WHERE [TABLE]='t_profession'"),
                    {Variant(m + "Professions")});
        const QString column = QStringLiteral("cf_") + QString::fromLatin1(letter).toLower();
        target.exec(
            QStringLiteral("ALTER TABLE T_LINKS ADD COLUMN %1 VARCHAR(20) NULL").arg(column));
        target.exec(QStringLiteral("INSERT INTO t_field_defs ([TABLE], [FIELD], [ORDNO], "
                                   "[ControlType], [fieldType], [LabelTxt20]) "
                                   "VALUES ('T_LINKS', ?, 9, 1, 1, ?)"),
                    {Variant(column), Variant(m + "Field")});
        if (target.isServer())
            target.exec(QStringLiteral("INSERT INTO T_LOG (LOG_ID, PATH) VALUES (91, ?)"),
                        {Variant(m + "opened.pdf")});
    }

    // A new upgraded database of an engine, seeded with its letter.
    void makeDatabase(EngineDatabase& made, DbEngine engine, const char* letter) {
        CreateUpgradedDatabase(made, engine,
                               home().path(QString::fromLatin1(letter) + QStringLiteral(".db")));
        seed(made, letter);
    }

    // Options > Database, as a user switches: the file's path, or the
    // server's settings with a server provider, then Apply.
    void switchTo(const EngineDatabase& target) {
        w->RunMenuCommand(QStringLiteral("Mbt_Options"));
        F_Options* dialog = F_Options::Loaded(2);
        ASSERT_TRUE(dialog);
        const auto type = [](QLineEdit* box, const QString& text) {
            box->selectAll();
            box->setText(text);
        };
        if (target.isServer()) {
            const ado::ConnectionParams& p = target.params();
            if (!IsSqlProvider(gOleDbProvider))
                dialog->cbOleDbProvider->setListValue(p.provider);
            type(dialog->txtSqlServerName,
                 p.port.isEmpty() ? p.server : p.server + QLatin1Char(',') + p.port);
            type(dialog->txtSqlDatabaseName, p.database);
            type(dialog->txtSqlServerUser, p.user);
            if (!p.password.isEmpty())
                type(dialog->txtSqlServerUserPassword, p.password);
        } else {
            if (IsSqlProvider(gOleDbProvider))
                dialog->cbOleDbProvider->setListValue(kInstalledProvider);
            type(dialog->txtDatabasePath, target.path());
            // A server keeps its log in its database; a file needs one of
            // its own.
            if (!QFileInfo::exists(GetLogLocation())) {
                if (m_logFile.path().isEmpty())
                    CreateUpgradedDatabase(m_logFile, DbEngine::File,
                                           home().path(QStringLiteral("switched-log.db")),
                                           SuppliedDatabase::Log);
                type(dialog->txtLogPath, m_logFile.path());
            }
        }
        dialog->cmdOK->click();
        QCoreApplication::processEvents();
    }

    // The database's administrator logs in, as the login dialog logs in.
    void logInAs(const QString& name) {
        ASSERT_TRUE(gUsers().Login(name, QStringLiteral("pw")))
            << gUsers().ErrMessage.toStdString();
        gPermits().LoadUserAddedPermits(name);
        gLoggedIn = -1;
        ApplyCurrentUserRole();
        ASSERT_EQ(gUserRole, 1);
    }

    // The case's own database, which the program starts on.
    EngineDatabase& a() { return ProgramDatabaseTest::db(); }

    // The rows a statement finds in the opening log's own database (the
    // file engine's).
    static QStringList logRows(const QString& sql) {
        EngineDatabase log;
        log.useFile(GetLogLocation());
        return log.rows(sql);
    }

    // The texts of the list a field panel (a card's, the search window's)
    // offers for a custom field.
    static QStringList panelList(const QWidget& panel, const QString& field) {
        for (QWidget* editor : panel.findChildren<QWidget*>())
            if (FieldPanelBase::DataFieldOf(editor) == field)
                if (auto* combo = qobject_cast<ComboCtl*>(editor))
                    return comboTexts(*combo);
        return {QStringLiteral("<no list of %1>").arg(field)};
    }

    std::vector<StoreRoad> roads() {
        const QString professions =
            QStringLiteral("select prof_id,prof_name from t_profession where prof_name is not null "
                           "order by prof_name");
        return {
            {"basis list rows",
             [] {
                 const std::optional<DataRow> row =
                     DataObjectStore().FindRow(QStringLiteral("t_profession"),
                                               QStringLiteral("prof_id"), Variant(int32_t(1)));
                 return row ? QStringList{row->value(QStringLiteral("prof_name")).toString()}
                            : QStringList();
             },
             {"M-Smith"},
             [](const QString&) {
                 // What "Add new record" stores, under the list's next key.
                 DataRow cells;
                 cells.set(QStringLiteral("prof_name"), Variant(QStringLiteral("written")));
                 DataObjectStore().AppendRow(QStringLiteral("t_profession"), cells, QString(),
                                             QStringLiteral("prof_id"));
             },
             "SELECT prof_id FROM t_profession WHERE prof_name='written'"},
            {"basis list design",
             [] {
                 QStringList out;
                 for (const ManagedListRow& list : BasisListStore().ManagedLists())
                     out << list.description;
                 return out;
             },
             {"M-Professions"},
             [](const QString&) {
                 EXPECT_TRUE(BasisListStore().StoreDesignChanges(QStringLiteral("t_profession"), {},
                                                                 QStringLiteral("renamed")));
             },
             "SELECT [TABLE] FROM t_table_defs WHERE table_description='renamed'"},
            {"value lists",
             [professions] {
                 QStringList out;
                 ValueListStore::ReadPairs(
                     professions, QStringLiteral("prof_id"), QStringLiteral("prof_name"),
                     [&](const QString&, const QString& text) { out << text; });
                 return out;
             },
             {"A-Only", "M-Smith"},
             nullptr},
            {"custom fields",
             [] {
                 QStringList out;
                 for (const CustomFieldDef& field : CustomFieldStore::LoadFields())
                     out << field.Label;
                 return out;
             },
             {"M-Field"},
             [](const QString&) {
                 CustomFieldDef def;
                 def.Field = QStringLiteral("written_cf");
                 def.Length = 20;
                 def.Label = QStringLiteral("written");
                 EXPECT_TRUE(CustomFieldStore::AddField(def));
             },
             "SELECT [FIELD] FROM t_field_defs WHERE [FIELD]='written_cf'"},
            {"combo sources",
             [] {
                 ComboCtl combo;
                 combo.LoadList(QStringLiteral("SELECT KEY_ID, KEY_NAME FROM T_KEYS"),
                                QStringLiteral("KEY_ID"), QStringLiteral("KEY_NAME"), false);
                 return comboTexts(combo);
             },
             {"M-Key"},
             nullptr},
            {"reports",
             [] {
                 QStringList out;
                 for (const ReportListRow& report : ReportStore().ListedReports())
                     out << report.view_descr_30;
                 return out;
             },
             {"M-Report"},
             nullptr},
            {"folders",
             [] {
                 QStringList out;
                 for (const FolderRow& folder : FolderTreeStore::Folders())
                     out << folder.name.toString();
                 return out;
             },
             {"M-Docs"},
             [](const QString&) {
                 // A new folder takes the first free "New Folder" name.
                 FOLDER folder;
                 folder.FOLDER_NAME = Variant(QStringLiteral("written"));
                 EXPECT_GT(InsertFolderRecord(folder), 0);
             },
             "SELECT FOLDER_ID FROM T_FOLDERS WHERE FOLDER_NAME='New Folder'"},
            {"links",
             [] {
                 QStringList out;
                 for (const LinkRecord& link :
                      LinkListStore::ReadLinks(LinkListStore::FolderFilter(Variant(int32_t(1)))))
                     out << link.name.toString();
                 return out;
             },
             {"M-Link"},
             [](const QString&) {
                 StoredLink link;
                 link.folderId = Variant(int32_t(1));
                 link.name = Variant(QStringLiteral("written"));
                 link.path = Variant(QStringLiteral("/docs/written.pdf"));
                 EXPECT_EQ(LinkListStore::AddLink(link, false, false),
                           LinkListStore::AddResult::Added);
             },
             "SELECT LINK_ID FROM T_LINKS WHERE NAME='written'"},
            {"users",
             [] { return UsersStore::Names(); },
             {"M-clerk"},
             [](const QString&) {
                 UserRow user;
                 user.Name = Variant(QStringLiteral("written"));
                 UsersStore::AddUser(user);
             },
             "SELECT USER_ID FROM T_USERS WHERE UserName='written'"},
            {"opening log",
             [this] {
                 ListViewCtl list;
                 for (int i = 0; i < 5; ++i)
                     list.ColumnHeaders().Add();
                 w->O_DocLog().LoadDocLog(list,
                                          {QStringLiteral("LOG_ID > ?"), {Variant(int32_t(0))}});
                 QStringList out;
                 for (int i = 1; i <= list.ListItems().Count(); ++i)
                     out << list.ListItems().Item(Variant(int32_t(i)))->SubItems(1);
                 return out;
             },
             {},
             [this](const QString& m) {
                 cDocLog& log = w->O_DocLog();
                 log.LINK_ID = 1;
                 log.DATE_ID = Variant(QDateTime::currentDateTime());
                 log.path = QStringLiteral("/docs/written-%1.pdf").arg(m);
                 EXPECT_TRUE(log.Add());
             },
             "SELECT LOG_ID FROM T_LOG WHERE PATH='/docs/written-%1.pdf'",
             true},
        };
    }

    // Every store on the database just switched to (seeded with letter),
    // the others compared whole before and after each write.
    void expectStoresOn(const EngineDatabase& target, const char* letter,
                        const std::vector<const EngineDatabase*>& others) {
        const QString m = QString::fromLatin1(letter);
        for (const StoreRoad& road : roads()) {
            SCOPED_TRACE(road.store);
            QStringList expected;
            for (const QString& text : road.expected)
                if (text.startsWith(QStringLiteral("M-")))
                    expected << m + text.mid(1);
                else if (text.startsWith(m + QLatin1Char('-')))
                    expected << text;
            // The log of the file engine lies beside the main databases.
            if (QString::fromLatin1(road.store) == "opening log" && target.isServer())
                expected << m + QStringLiteral("-opened.pdf");
            const QStringList read = seeded(road.read());
            EXPECT_EQ(read, expected) << "read on " << letter;
            if (!road.write)
                continue;
            std::vector<QStringList> before;
            for (const EngineDatabase* other : others)
                before.push_back(DatabaseContent(*other));
            road.write(m);
            const QString written =
                QString::fromLatin1(road.written).replace(QStringLiteral("%1"), m);
            const bool inLog = road.inLogDatabase && !target.isServer();
            const QStringList found = inLog ? logRows(written) : target.rows(written);
            EXPECT_EQ(found.size(), 1) << "written to " << letter;
            for (size_t i = 0; i < others.size(); ++i)
                EXPECT_EQ(contentChanges(before[i], DatabaseContent(*others[i])), QStringList())
                    << "a write reached a database the program left";
        }
        EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join(" | ").toStdString();
        boxes().clear();
    }

    // The user's way to the card of link 1 of folder 1.
    F_LinkCard* openCard() {
        clickNode(node(1));
        selectRows({QStringLiteral("L1")});
        w->RunMenuCommand(QStringLiteral("Mbt_LinkCard"));
        return qobject_cast<F_LinkCard*>(LoadedDocCardForm(Qt::LeftToRight));
    }

    QPointer<LinkFindForm> m_search;
    EngineDatabase m_logFile;
};

// The same engine, then the other engine and back (a change of provider).
TEST_P(DatabaseSwitchTest, EveryStoreReadsAndWritesOnlyTheDatabaseSwitchedTo) {
    EngineDatabase b, c;
    makeDatabase(b, GetParam(), "B");
    const DbEngine other = isServer() ? DbEngine::File : DbEngine::Server;
    const bool otherEngine = other == DbEngine::File || EngineDatabase::serverConfigured();
    if (otherEngine)
        makeDatabase(c, other, "C");
    ASSERT_FALSE(HasFatalFailure());

    switchTo(b);
    logInAs(QStringLiteral("B-clerk"));
    ASSERT_FALSE(HasFatalFailure());
    {
        SCOPED_TRACE("switched to B");
        expectStoresOn(b, "B", {&a()});
    }
    if (!otherEngine)
        return;
    switchTo(c);
    logInAs(QStringLiteral("C-clerk"));
    {
        SCOPED_TRACE("switched to C on the other engine");
        expectStoresOn(c, "C", {&a(), &b});
    }
    switchTo(a());
    logInAs(QStringLiteral("A-clerk"));
    {
        SCOPED_TRACE("switched back to A");
        expectStoresOn(a(), "A", {&b, &c});
    }
}

// The card and the search window of the database switched to offer its own
// lists, not those the program read at its start from the other one.
TEST_P(DatabaseSwitchTest, TheCardAndTheSearchWindowOfferTheListsOfTheDatabaseSwitchedTo) {
    EngineDatabase b;
    makeDatabase(b, GetParam(), "B");
    {
        F_LinkCard* card = openCard();
        ASSERT_TRUE(card);
        EXPECT_EQ(seeded(panelList(*card->CtlCustomFields, QStringLiteral("profession"))),
                  (QStringList{"A-Only", "A-Smith"}));
        card->close();
    }
    switchTo(b);

    F_LinkCard* card = openCard();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->LINK_NAME->text(), "B-Link");
    EXPECT_EQ(seeded(panelList(*card->CtlCustomFields, QStringLiteral("profession"))),
              QStringList{"B-Smith"});
    const QStringList before = DatabaseContent(a());
    card->CtlCustomFields->setDataFieldValue(QStringLiteral("profession"), Variant(int32_t(1)));
    card->LINK_NAME->setText(QStringLiteral("B-Link renamed"));
    card->Butt_OK->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(b.rows(QStringLiteral("SELECT NAME, profession FROM T_LINKS WHERE LINK_ID=1")),
              QStringList{"B-Link renamed|1"});
    EXPECT_EQ(contentChanges(before, DatabaseContent(a())), QStringList());

    m_search = ShowLinkFindWindow(2);
    ASSERT_TRUE(m_search);
    EXPECT_EQ(seeded(comboTexts(*m_search->SortKey)), QStringList{"B-Key"});
    EXPECT_EQ(seeded(panelList(*m_search->CtlCustomFields, QStringLiteral("profession"))),
              QStringList{"B-Smith"});
}

// A switch that cannot be made (a mistyped file, a database the server does
// not have) changes nothing: the user stays logged in, the card stays open
// with what was typed, and the program stays on its database.
TEST_P(DatabaseSwitchTest, ASwitchThatFailsKeepsTheSessionAndTheTypedCard) {
    logInAs(QStringLiteral("A-clerk"));
    F_LinkCard* card = openCard();
    ASSERT_TRUE(card);
    const QPointer<F_LinkCard> alive(card);
    card->LINK_NAME->setText(QStringLiteral("typed, not saved"));
    const DatabaseSession::Place before = DatabaseSession::InUse();
    const auto active = gActivePlug;
    EngineDatabase missing;
    if (isServer()) {
        missing.useServerDatabase(EngineDatabase::newServerDatabaseName());
    } else {
        missing.useFile(home().path(QStringLiteral("mistyped.db")));
    }
    boxes().clear();
    switchTo(missing);
    EXPECT_FALSE(boxes().texts().isEmpty()) << "the test said why";
    EXPECT_FALSE(boxes().texts().contains(QString::fromLatin1(EscapeCloser::kQuestion)));
    EXPECT_TRUE(DatabaseSession::InUse() == before);
    EXPECT_EQ(gActivePlug, active);
    EXPECT_EQ(gUserName, "A-clerk");
    EXPECT_EQ(gUserRole, 1);
    ASSERT_TRUE(alive);
    EXPECT_TRUE(alive->isVisible());
    EXPECT_EQ(alive->LINK_NAME->text(), "typed, not saved");
    EXPECT_EQ(seeded({w->TV_FOLDERS->Node(2)->Text()}), QStringList{"A-Docs"});
}

// A card holding typed work asks before a switch or a change of user closes
// it, as its Esc asks; No keeps everything as it was, Yes lets the change go
// on.
TEST_P(DatabaseSwitchTest, TypedWorkIsAskedForBeforeTheSessionMovesOn) {
    EngineDatabase b;
    makeDatabase(b, GetParam(), "B");
    struct Change {
        const char* what;
        std::function<void()> make;
        // Whether it happened, after a Yes.
        std::function<bool()> made;
    };
    const DatabaseSession::Place inA = DatabaseSession::InUse();
    const std::vector<Change> changes = {
        {"Log off", [this] { w->RunMenuCommand(QStringLiteral("mbtLogoff")); },
         [] { return gUserName.isEmpty(); }},
        {"Log in as new user", [this] { w->RunMenuCommand(QStringLiteral("mbtLogin")); },
         [this] { return users.dialogRuns == 1 && gUserName == "dana"; }},
        {"a switch of the database", [&] { switchTo(b); },
         [&] { return !(DatabaseSession::InUse() == inA); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        for (const int answer : {vbNo, vbYes}) {
            SCOPED_TRACE(answer == vbYes ? "Yes" : "No");
            if (!(DatabaseSession::InUse() == inA))
                switchTo(a());
            logInAs(QStringLiteral("A-clerk"));
            users.dialogRuns = 0;
            F_LinkCard* card = openCard();
            ASSERT_TRUE(card);
            const QPointer<F_LinkCard> alive(card);
            card->LINK_NAME->setText(QStringLiteral("typed, not saved"));
            boxes().clear();
            boxes().answer(answer);
            change.make();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(boxes().texts().filter(QString::fromLatin1(EscapeCloser::kQuestion)).size(),
                      1)
                << boxes().texts().join(" | ").toStdString();
            if (answer == vbNo) {
                EXPECT_FALSE(change.made());
                EXPECT_TRUE(DatabaseSession::InUse() == inA);
                EXPECT_EQ(gUserName, "A-clerk");
                ASSERT_TRUE(alive);
                EXPECT_EQ(alive->LINK_NAME->text(), "typed, not saved");
                alive->Butt_CANCEL->click();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            } else {
                EXPECT_TRUE(change.made());
                EXPECT_FALSE(alive) << "the card closed, storing nothing";
                EXPECT_EQ(rows(QStringLiteral("SELECT NAME FROM T_LINKS WHERE LINK_ID=1")),
                          QStringList{"A-Link"});
            }
        }
    }
}

// The folders a setting names by number (the watch folder, the quick-scan
// folder, the folder shown last) belong to the database they were chosen in:
// a switch to a database with a folder of that number does not take it, and
// a switch back finds each again.
TEST_P(DatabaseSwitchTest, FoldersChosenInADatabaseStayWithIt) {
    exec(QStringLiteral("INSERT INTO T_FOLDERS (FOLDER_ID, FOLDER_NAME) VALUES (2, 'A-Chosen')"));
    EngineDatabase b;
    makeDatabase(b, GetParam(), "B");
    b.exec(QStringLiteral("INSERT INTO T_FOLDERS (FOLDER_ID, FOLDER_NAME) VALUES (2, 'B-Other')"));
    w->RunMenuCommand(QStringLiteral("ReloadFolderTree"));
    ASSERT_TRUE(node(2));
    struct Setting {
        const char* what;
        std::function<void()> choose;
        std::function<int32_t()> read;
        // What B has once the program moved there: nothing chosen there, or
        // the folder the program takes when none was.
        int32_t inB;
    };
    const std::vector<Setting> settings = {
        {"watch folder",
         [this] {
             clickNode(node(2));
             w->RunMenuCommand(QStringLiteral("Mbt_Sys_FOLDER"));
         },
         [] { return gWatchFolderId; }, 1},
        {"quick-scan folder",
         [this] {
             w->RunMenuCommand(QStringLiteral("Mbt_Options"));
             F_Options* dialog = F_Options::Loaded(2);
             ASSERT_TRUE(dialog);
             dialog->tvFoldChose_NodeClick(FolderNodeKey(2));
             dialog->cmdOK->click();
         },
         [] { return DatabaseSettings::Folder(DatabaseSettings::kQuickScanFolder); }, 0},
        {"folder shown last",
         [this] {
             clickNode(node(2));
             ASSERT_TRUE(pumpUntil([] { return MainWindowPlace::SavedFolder() == 2; }));
         },
         [] { return MainWindowPlace::SavedFolder(); }, 0},
    };
    for (const Setting& setting : settings) {
        SCOPED_TRACE(setting.what);
        setting.choose();
        EXPECT_EQ(setting.read(), 2);
    }
    switchTo(b);
    for (const Setting& setting : settings) {
        SCOPED_TRACE(setting.what);
        EXPECT_EQ(setting.read(), setting.inB) << "in B";
    }
    switchTo(a());
    for (const Setting& setting : settings) {
        SCOPED_TRACE(setting.what);
        EXPECT_EQ(setting.read(), 2) << "back in A";
    }
}

LINK_LIST_ENGINES(DatabaseSwitchTest);

} // namespace
