/*
 * Runs the schema upgrade on databases in different states (fresh, partly made, from an earlier
 * build, damaged, newer) and reads back what it left. SetUp builds the main database and, for the
 * file engine, a separate log file; log() then gives whichever of the two holds T_LOG. A test
 * first brings the database into its starting state, calls UpgradeDatabaseSchema, and checks
 * tables, rows, indexes, the stored schema version and the message boxes. The return value alone
 * is not enough to judge a run, because it is true even when single steps failed; the boxes and
 * the version tell the difference.
 */
#include "DataTest.h"

#include "app/data/ConnectionGlobals.h"
#include "app/data/DB_CONNECT.h"
#include "app/data/UpgradeSteps.h"
#include "app/data/cDbConnect.h"
#include "app/data/dbUpdate.h"
#include "app/foundation/RegistrySettings.h"
#include "platform/ado/Recordset.h"
#include "platform/crypto/PasswordHash.h"

namespace {

// A fresh installation's databases, before the upgrade. The server keeps the
// opening log in the main database; the file engine has a log file.
class UpgradeTest : public DataEngineTest {
protected:
    // Created only for the file engine. Tests that touch T_LOG go through log(), so that they also
    // work where the server keeps that table in the main database.
    EngineDatabase logFile;
    const EngineDatabase& log() const { return isServer() ? main : logFile; }

    void SetUp() override {
        DataEngineTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be asked for here before a database is built.
        if (IsSkipped() || HasFatalFailure())
            return;
        makeMainDatabase();
        if (!isServer()) {
            create(logFile, QStringLiteral("log.db"));
            SupplyTables(logFile, SuppliedDatabase::Log);
            // The upgrade finds the log database through this setting, so it must point at the new
            // file before a test runs the upgrade.
            RegSetLogLocation(logFile.path());
        }
    }
    // Every table with its columns and rows, to compare two states.
    QStringList snapshot() {
        QStringList out;
        std::vector<const EngineDatabase*> databases{&main};
        // On the server the log's tables are already among those of the main database, so there is
        // no second one to visit.
        if (!isServer())
            databases.push_back(&logFile);
        for (const EngineDatabase* db : databases)
            for (const QString& table : db->tables()) {
                // The column list goes in beside the rows, so that a column added to an empty
                // table still makes two snapshots differ.
                out << table + QLatin1Char('(') + db->columns(table).join(QLatin1Char(',')) +
                           QLatin1Char(')');
                out << db->rows(QStringLiteral("SELECT * FROM [") + table + QLatin1Char(']'));
            }
        return out;
    }
};

TALLYBOOK_DB_ENGINES(UpgradeTest);

TEST_P(UpgradeTest, FreshDatabaseGetsEveryTableColumnAndSeedRow) {
    // Rows go in before the upgrade, one with a user and one with NULL, to show that renaming USER
    // to UserName keeps both.
    main.execAll(
        {QStringLiteral("INSERT INTO T_LINKS (LINK_ID, NAME, [USER]) VALUES (1, 'a', 'dana')"),
         QStringLiteral("INSERT INTO T_LINKS (LINK_ID, NAME, [USER]) VALUES (2, 'b', NULL)")});
    log().execAll(
        {QStringLiteral("INSERT INTO T_LOG (LOG_ID, LINK_ID, [USER]) VALUES (1, 1, 'root')")});

    EXPECT_TRUE(UpgradeDatabaseSchema());
    EXPECT_EQ(boxes().texts(), QStringList());

    const QStringList links = main.columns(QStringLiteral("T_LINKS"));
    for (const char* c : {"MACHINE", "KIND", "SHARED", "HeadPage", "SysUser", "AuthorId",
                          "AuthorName", "UserName", "teudat_z", "profession"})
        EXPECT_TRUE(links.contains(QString::fromLatin1(c))) << c;
    // The old name must be gone: the column is renamed, not copied beside the new one.
    EXPECT_FALSE(links.contains(QStringLiteral("USER")));
    EXPECT_EQ(main.rows(QStringLiteral("SELECT UserName FROM T_LINKS ORDER BY LINK_ID")),
              (QStringList{QStringLiteral("dana"), QStringLiteral("<null>")}));
    EXPECT_TRUE(main.columns(QStringLiteral("T_KEYS")).contains(QStringLiteral("ParentKey")));

    // In the log the same old column USER becomes SYSUSER, not UserName as in T_LINKS.
    const QStringList logColumns = log().columns(QStringLiteral("T_LOG"));
    EXPECT_TRUE(logColumns.contains(QStringLiteral("MACHINE")));
    EXPECT_TRUE(logColumns.contains(QStringLiteral("SYSUSER")));
    EXPECT_FALSE(logColumns.contains(QStringLiteral("USER")));
    EXPECT_EQ(log().rows(QStringLiteral("SELECT SYSUSER FROM T_LOG")),
              QStringList{QStringLiteral("root")});

    const QStringList made = main.tables();
    for (const char* t :
         {"T_AUTHORS", "T_PERMITS", "T_UserPermits", "T_RENAMELOG", "t_CustomFields", "T_CONFIG",
          "t_field_types", "t_field_defs", "t_table_defs", "t_field_ctls", "t_increment_type",
          "t_file_types", "t_profession"})
        EXPECT_TRUE(made.contains(QString::fromLatin1(t))) << t;
    EXPECT_EQ(main.columns(QStringLiteral("t_field_defs")).size(), 26);
    EXPECT_TRUE(
        main.columns(QStringLiteral("t_CustomFields")).contains(QStringLiteral("field_type")));

    // The number of rows the upgrade puts into each table it makes. A count of 0 stands for a
    // table that is created but left empty, such as T_CONFIG.
    struct Seed {
        const char* query;
        int count;
    } seeds[] = {
        {"SELECT * FROM t_CustomFields", 1}, {"SELECT * FROM t_field_types", 5},
        {"SELECT * FROM t_field_defs", 14},  {"SELECT * FROM t_table_defs", 5},
        {"SELECT * FROM t_field_ctls", 4},   {"SELECT * FROM t_increment_type", 3},
        {"SELECT * FROM t_file_types", 11},  {"SELECT * FROM T_PERMITS", 2},
        {"SELECT * FROM T_CONFIG", 0},       {"SELECT * FROM T_AUTHORS", 0},
        {"SELECT * FROM t_profession", 0},   {"SELECT * FROM T_UserPermits", 0},
    };
    for (const Seed& s : seeds)
        EXPECT_EQ(main.rows(QString::fromLatin1(s.query)).size(), s.count) << s.query;

    // rows() gives one string for each row with the columns joined by a bar, so three columns of
    // the first role read as number, Hebrew name, English name.
    EXPECT_EQ(main.rows(QStringLiteral(
                  "SELECT PERMIT_ID, PERMIT_H, PERMIT_E FROM T_PERMITS ORDER BY PERMIT_ID")),
              (QStringList{QStringLiteral("1|אדמיניסטרטור|Administrator"),
                           QStringLiteral("2|משתמש רגיל|General User")}));
    EXPECT_EQ(main.rows(QStringLiteral(
                  "SELECT LabelTxt20, LabelTxt20Rtl, ColumnCaption FROM t_field_defs "
                  "WHERE [FIELD]='teudat_z'")),
              QStringList{QStringLiteral("תעודת זהות|תעודת זהות|תעודת זהות")});
    // The two flags come back as True on either engine, and the role that was never set comes back
    // as the text <null>.
    EXPECT_EQ(
        main.rows(QStringLiteral("SELECT Incrementation, managed, allow_delete, table_role FROM "
                                 "t_table_defs WHERE [TABLE]='t_profession'")),
        QStringList{QStringLiteral("2|True|True|<null>")});
    EXPECT_EQ(main.rows(QStringLiteral("SELECT ftype_ext, capture_events FROM t_file_types "
                                       "WHERE ftype_id=11")),
              QStringList{QStringLiteral("PDF|True")});
}

TEST_P(UpgradeTest, SecondRunChangesNothing) {
    // Stops the test if it fails, since comparing two states means nothing unless the first run
    // was a full one.
    ASSERT_TRUE(UpgradeDatabaseSchema());
    const QStringList before = snapshot();
    EXPECT_TRUE(UpgradeDatabaseSchema());
    EXPECT_EQ(snapshot(), before);
    // Looked at after both runs, so neither of them may have shown a box.
    EXPECT_EQ(boxes().texts(), QStringList());
}

TEST_P(UpgradeTest, LinkLookupsGetTheirIndexesOnce) {
    // The tables hold rows before the indexes are made, which lets the checks at the end show that
    // indexing did not disturb them.
    main.execAll(
        {QStringLiteral("INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NAME) VALUES (1, 4, 'a')"),
         QStringLiteral("INSERT INTO T_LINK_INDEX (LINK_ID, KEY_ID) VALUES (1, 2)")});
    ASSERT_TRUE(UpgradeDatabaseSchema());
    const struct {
        const char* table;
        const char* index;
    } indexes[] = {{"T_LINKS", "idxLinksFolderKey"},
                   {"T_LINKS", "idxLinksHeadPage"},
                   {"T_LINKS", "idxLinksDateOpen"},
                   {"T_LINK_INDEX", "idxLinkIndexLink"},
                   {"T_LINK_INDEX", "idxLinkIndexKey"}};
    for (const auto& i : indexes)
        EXPECT_TRUE(
            IndexExists(main.path(), QString::fromLatin1(i.table), QString::fromLatin1(i.index)))
            << i.index;
    // An index is looked for on its own table. A name that exists on T_LINKS must not be found on
    // T_KEYS, or the checks above would prove little.
    EXPECT_FALSE(
        IndexExists(main.path(), QStringLiteral("T_KEYS"), QStringLiteral("idxLinksFolderKey")));
    // Present indexes are left as they are.
    EXPECT_TRUE(UpgradeDatabaseSchema());
    EXPECT_EQ(boxes().texts(), QStringList());
    EXPECT_EQ(main.rows(QStringLiteral("SELECT LINK_ID, FOLDER_ID, NAME FROM T_LINKS")),
              QStringList{QStringLiteral("1|4|a")});
    EXPECT_EQ(main.rows(QStringLiteral("SELECT LINK_ID FROM T_LINKS WHERE FOLDER_ID=4")),
              QStringList{QStringLiteral("1")});
}

// A server database made before the server had the file engine's functions
// gets them from the upgrade; the file engine brings its own.
TEST_P(UpgradeTest, ADatabaseFromBeforeGetsTheFunctionsOfListsAndReports) {
    main.exec(QStringLiteral("INSERT INTO T_LINKS (LINK_ID, NAME) VALUES (1, 'a')"));
    // For the row with LINK_ID 1 the condition 1 > 0 holds, so the result is 'A' from UCase, a
    // dash and the year 2024 as text: A-2024. One statement thus needs the condition, text and
    // date functions together.
    const QString sql = QStringLiteral("SELECT IIf(LINK_ID > 0, UCase(NAME) & '-' & "
                                       "CStr(Year('2024/02/29')), 'none') FROM T_LINKS");
    if (isServer()) {
        // Dropping these functions brings the server database back to the older state. PostgreSQL
        // tells functions apart by their argument types, so the signatures must match the ones
        // created.
        main.exec(QStringLiteral("DROP FUNCTION tb_iif(boolean, anycompatible, anycompatible), "
                                 "tb_truth(boolean), tb_sub(integer, integer), "
                                 "tb_year(timestamp)"));
        // Proves that the query really depends on the dropped functions; otherwise its success
        // after the upgrade would show nothing.
        EXPECT_THROW(main.rows(sql), AppError);
    }
    ASSERT_TRUE(UpgradeDatabaseSchema());
    EXPECT_EQ(boxes().texts(), QStringList());
    EXPECT_EQ(main.rows(sql), QStringList{QStringLiteral("A-2024")});
}

TEST_P(UpgradeTest, ReportColumnRolesBecomeTextAndKeepTheirValues) {
    main.execAll({QStringLiteral("INSERT INTO t_view_defs (view_name, view_field, ShowInList, "
                                 "field_role, ORDNO) VALUES ('r', 'a', 1, 3, 1)"),
                  QStringLiteral("INSERT INTO t_view_defs (view_name, view_field, ShowInList, "
                                 "field_role, ORDNO) VALUES ('r', 'b', 0, NULL, 2)")});
    // Makes sure the column starts out as a number, so that the later check sees a change and not
    // the initial state.
    ASSERT_FALSE(
        IsTextColumn(main.path(), QStringLiteral("t_view_defs"), QStringLiteral("field_role")));
    ASSERT_TRUE(UpgradeDatabaseSchema());
    EXPECT_EQ(boxes().texts(), QStringList());
    EXPECT_TRUE(
        IsTextColumn(main.path(), QStringLiteral("t_view_defs"), QStringLiteral("field_role")));
    // A role in words can be stored only once the column holds text, so this row goes in after the
    // upgrade.
    main.exec(QStringLiteral("INSERT INTO t_view_defs (view_name, view_field, ShowInList, "
                             "field_role, ORDNO) VALUES ('r', 'c', 1, 'link name', 3)"));
    // The number 3 has become the text 3, and NULL is still NULL and not an empty string.
    EXPECT_EQ(
        main.rows(QStringLiteral("SELECT view_field, field_role FROM t_view_defs ORDER BY ORDNO")),
        (QStringList{QStringLiteral("a|3"), QStringLiteral("b|<null>"),
                     QStringLiteral("c|link name")}));
}

TEST_P(UpgradeTest, PasswordsKeptInTheClearAreHashedAtTheUpgrade) {
    // As older versions left them: passwords in the clear, in a column
    // widened for hashes and in one still narrow.
    main.execAll({QStringLiteral("CREATE TABLE T_USERS (USER_ID INT NOT NULL, UserName "
                                 "VARCHAR(20) NULL, UserPwd VARCHAR(128) NULL, EMAIL VARCHAR(80) "
                                 "NULL, CONSTRAINT pkUserID PRIMARY KEY (USER_ID))"),
                  QStringLiteral("INSERT INTO T_USERS VALUES (1, 'ann', 'ann-pw', NULL)"),
                  QStringLiteral("INSERT INTO T_USERS VALUES (2, 'ben', 'same', NULL)"),
                  QStringLiteral("INSERT INTO T_USERS VALUES (3, 'cy', 'same', NULL)"),
                  QStringLiteral("INSERT INTO T_USERS VALUES (4, 'dee', NULL, NULL)"),
                  QStringLiteral("INSERT INTO T_USERS VALUES (5, 'eve', '  ', NULL)"),
                  QStringLiteral("CREATE TABLE T_UserPermits (PERMIT_ID INT NOT NULL, UserName "
                                 "VARCHAR(20) NOT NULL, PermitPwd VARCHAR(20) NULL, CONSTRAINT "
                                 "pkUserPermit PRIMARY KEY (PERMIT_ID, UserName))"),
                  QStringLiteral("INSERT INTO T_UserPermits VALUES (1, 'ann', 'role-pw')")});
    // Only the server has a reader role with rights of its own, so only there must an older state
    // be set up for it.
    if (isServer()) {
        // A reader role an older version made reads every column.
        main.connect().MakeReaderRole();
        // The role is named after the current database with _reader added, so a database called
        // abc has the role abc_reader.
        const QString reader = main.rows(QStringLiteral("SELECT current_database()")).value(0) +
                               QStringLiteral("_reader");
        // A grant on the whole table covers the password columns too. The refusal further down
        // then shows that the upgrade took this right away, not that it was never given.
        main.exec(QStringLiteral("GRANT SELECT ON T_USERS TO \"%1\"").arg(reader));
        main.exec(QStringLiteral("GRANT SELECT ON T_UserPermits TO \"%1\"").arg(reader));
    }

    ASSERT_TRUE(UpgradeDatabaseSchema());
    EXPECT_EQ(boxes().texts(), QStringList());
    // Sorted by USER_ID so that stored[i] belongs to user i + 1: places 0 to 2 had passwords,
    // place 3 had NULL and place 4 had two blanks.
    const QStringList stored =
        main.rows(QStringLiteral("SELECT UserPwd FROM T_USERS ORDER BY USER_ID"));
    // Has to stop the test on a wrong count, because the lines below index up to stored[4].
    ASSERT_EQ(stored.size(), 5);
    const char* const clear[] = {"ann-pw", "same", "same"};
    for (int i = 0; i < 3; ++i) {
        // Both checks are needed: the stored text must have the form of a hash, and it must still
        // accept the password the user had before.
        EXPECT_TRUE(crypto::IsPasswordHash(stored[i])) << stored[i].toStdString();
        EXPECT_TRUE(crypto::VerifyPassword(stored[i], QString::fromLatin1(clear[i])));
    }
    EXPECT_NE(stored[1], stored[2]) << "each row has its own salt";
    EXPECT_EQ(stored[3], QStringLiteral("<null>"));
    EXPECT_EQ(stored[4], QStringLiteral("<null>")) << "a blank password is none";
    // Hashing rewrites the password column only; the rest of the row is as it was.
    EXPECT_EQ(main.rows(QStringLiteral("SELECT USER_ID, UserName FROM T_USERS WHERE USER_ID=1")),
              QStringList{QStringLiteral("1|ann")});
    const QString permit =
        main.rows(QStringLiteral("SELECT PermitPwd FROM T_UserPermits")).value(0);
    // This column was declared with room for 20 characters. The password can be verified only if
    // the hash was stored whole, so an engine that enforces the length needs the column widened
    // before the hash is written.
    EXPECT_TRUE(crypto::VerifyPassword(permit, QStringLiteral("role-pw"))) << permit.toStdString();

    // Nor does a typed statement read them any more.
    bool refused = false;
    // The same column was read above through main.rows, so what is refused here is the read-only
    // road that typed statements take. On both engines the refusal arrives as an AppError.
    try {
        ado::Connection cn = main.connect();
        ado::Recordset rs;
        rs.OpenReadOnly(QStringLiteral("SELECT UserPwd FROM T_USERS"), cn);
    } catch (const AppError&) {
        refused = true;
    }
    EXPECT_TRUE(refused);
    // All five users are still there, including the two without a password.
    EXPECT_EQ(main.rows(QStringLiteral("SELECT COUNT(*) FROM T_USERS")), QStringList{"5"});

    // A hash stays as it is: nothing is left to do the next time.
    const QStringList before = snapshot();
    ASSERT_TRUE(UpgradeDatabaseSchema());
    // Hashing a hash again would use a new salt and change the stored text, so equal snapshots
    // show that hashed rows were passed over.
    EXPECT_EQ(snapshot(), before);
}

TEST_P(UpgradeTest, PresentTablesAreNotSeeded) {
    // These three tables are made by hand, empty and with few columns. A table that exists is not
    // filled even when it has no rows; made by the upgrade itself, they would hold 2, 14 and 1
    // rows.
    ASSERT_TRUE(ExecuteOnDatabase(main.path(),
                                  QStringLiteral("CREATE TABLE T_PERMITS (PERMIT_ID INT, "
                                                 "PERMIT_H VARCHAR(50), PERMIT_E VARCHAR(50))")));
    ASSERT_TRUE(ExecuteOnDatabase(
        main.path(), QStringLiteral("CREATE TABLE t_field_defs ([TABLE] VARCHAR(50))")));
    ASSERT_TRUE(ExecuteOnDatabase(
        main.path(), QStringLiteral("CREATE TABLE t_CustomFields (TBLNAME VARCHAR(50))")));
    EXPECT_TRUE(UpgradeDatabaseSchema());
    EXPECT_TRUE(main.rows(QStringLiteral("SELECT * FROM T_PERMITS")).isEmpty());
    EXPECT_TRUE(main.rows(QStringLiteral("SELECT * FROM t_field_defs")).isEmpty());
    EXPECT_TRUE(main.rows(QStringLiteral("SELECT * FROM t_CustomFields")).isEmpty());
    // Only the seed rows depend on the table being new: a column missing from a present table is
    // still added.
    EXPECT_TRUE(
        main.columns(QStringLiteral("t_CustomFields")).contains(QStringLiteral("field_type")));
}

// A step that cannot be done is passed over and named in one box; the
// database keeps its version, so the next run tries again what is missing.
TEST_P(UpgradeTest, AFailingStepIsShownAndTriedAgainAtTheNextRun) {
    // Without T_LOG each step that changes it must fail, while those on other tables can still be
    // done.
    log().exec(QStringLiteral("DROP TABLE T_LOG"));
    // True in spite of the failed steps: the program may go on with a database that is only partly
    // upgraded.
    EXPECT_TRUE(UpgradeDatabaseSchema());
    EXPECT_TRUE(main.tables().contains(QStringLiteral("t_profession")));
    EXPECT_TRUE(main.columns(QStringLiteral("T_LINKS")).contains(QStringLiteral("UserName")));
    ASSERT_FALSE(boxes().texts().isEmpty());
    const QString summary = boxes().lastText();
    EXPECT_TRUE(summary.startsWith("The database upgrade could not make these changes:\n"))
        << summary.toStdString();
    // The summary names a failed change by its table followed by a dot, and T_LINKS must not
    // appear because its steps went through.
    EXPECT_TRUE(summary.contains("T_LOG.")) << summary.toStdString();
    EXPECT_FALSE(summary.contains("T_LINKS.")) << summary.toStdString();
    // Zero means that no version is stored. Recording the current one here would make the next run
    // believe that nothing is left to do.
    EXPECT_EQ(StoredSchemaVersion(), 0);

    // Mended, a run finishes without a box (the log's index takes its user and date).
    log().exec(QStringLiteral("CREATE TABLE T_LOG (LOG_ID INT NOT NULL PRIMARY KEY, "
                              "DATE_ID DATETIME NULL, PATH VARCHAR(255), [USER] VARCHAR(25))"));
    // Removes the summary of the first run, so that the check for no boxes speaks of the second
    // run alone.
    boxes().clear();
    EXPECT_TRUE(UpgradeDatabaseSchema());
    EXPECT_TRUE(boxes().texts().isEmpty());
    EXPECT_TRUE(log().columns(QStringLiteral("T_LOG")).contains(QStringLiteral("SYSUSER")));
    // The version is stored only by a run in which no step failed.
    EXPECT_EQ(StoredSchemaVersion(), CurrentSchemaVersion());
}

// Builds before the database kept its version (up to 33601ff) ran the
// first version's steps, with the folder index on FOLDER_ID alone and no
// text index, and then marked the home done in its ini file.
std::vector<UpgradeStep> earlierBuildSteps(bool server) {
    std::vector<UpgradeStep> steps = UpgradeStepList(server);
    // Keeps the steps of version 1 except the text indexes. The list is a copy, so trimming it
    // does not affect the steps the real upgrade uses.
    std::erase_if(steps, [](const UpgradeStep& s) {
        return s.version > 1 || s.kind == UpgradeStep::TextIndex;
    });
    // Gives the folder index its earlier name and single column. The upgrade under test later has
    // to replace it with idxLinksFolderKey.
    for (UpgradeStep& s : steps)
        if (s.index == QLatin1String("idxLinksFolderKey")) {
            s.index = QStringLiteral("idxLinksFolder");
            s.column = QStringLiteral("FOLDER_ID");
        }
    return steps;
}

TEST_P(UpgradeTest, AHomeOfAnEarlierBuildReachesTheCurrentSchema) {
    // RunUpgradeSteps returns the changes that could not be made, so an empty list means that the
    // earlier schema is complete.
    ASSERT_EQ(RunUpgradeSteps(earlierBuildSteps(isServer())), QStringList());
    main.exec(QStringLiteral("INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NAME, PATH) "
                             "VALUES (1, 4, 'a', '/docs/a.pdf')"));
    ASSERT_TRUE(
        IndexExists(main.path(), QStringLiteral("T_LINKS"), QStringLiteral("idxLinksFolder")));
    // Running the steps directly stores no version, which leaves the database looking just like
    // one from before versions were kept.
    ASSERT_EQ(StoredSchemaVersion(), 0);
    // Opens a new connection at each call, so that the state after the upgrade is read from the
    // database and not through a connection from before it.
    const auto textIndex = [] {
        cDbConnect db;
        db.Connect(gDbPath);
        return db.CNJET.TextIndexHeld(LinkTextIndex());
    };
    ASSERT_EQ(textIndex(), ado::TextIndexKind::None);

    EXPECT_TRUE(UpgradeDatabaseSchema());
    EXPECT_EQ(boxes().texts(), QStringList());
    EXPECT_EQ(StoredSchemaVersion(), CurrentSchemaVersion());
    // The old folder index must be gone as well as the new one present: leaving both would mean
    // keeping two indexes up to date for one lookup.
    const struct {
        const char* table;
        const char* index;
        bool held;
    } indexes[] = {{"T_LINKS", "idxLinksFolderKey", true},
                   {"T_LINKS", "idxLinksFolder", false},
                   {"T_LINKS", "idxLinksPath", true}};
    for (const auto& i : indexes)
        EXPECT_EQ(
            IndexExists(main.path(), QString::fromLatin1(i.table), QString::fromLatin1(i.index)),
            i.held)
            << i.index;
    // Any kind of text index will do here; the test does not tie the engines to the same one.
    EXPECT_NE(textIndex(), ado::TextIndexKind::None);
    EXPECT_EQ(main.rows(QStringLiteral("SELECT LINK_ID, FOLDER_ID, NAME, PATH FROM T_LINKS")),
              QStringList{QStringLiteral("1|4|a|/docs/a.pdf")});
}

// A database a newer build brought further is neither used nor changed.
TEST_P(UpgradeTest, ADatabaseOfANewerSchemaIsRefusedAndLeftAlone) {
    // The upgrade comes first because the version row that is raised next must already exist.
    ASSERT_TRUE(UpgradeDatabaseSchema());
    main.exec(
        QStringLiteral("UPDATE T_SCHEMA SET SCHEMA_VERSION=%1").arg(CurrentSchemaVersion() + 1));
    // Taken after the version was raised, so the comparison at the end also catches a run that
    // sets it back.
    const QStringList before = snapshot();
    EXPECT_TRUE(IsNewerSchema());
    // A newer schema gives false, unlike a failed step, which still returns true: here the program
    // must not go on with the database.
    EXPECT_FALSE(UpgradeDatabaseSchema());
    EXPECT_TRUE(boxes().lastText().contains("newer version of the program"))
        << boxes().lastText().toStdString();
    EXPECT_EQ(snapshot(), before);
}

// A configured log database that cannot be opened does not hold the gate.
TEST_P(UpgradeTest, ALogDatabaseThatDoesNotOpenDoesNotStopTheUpgrade) {
    if (isServer())
        GTEST_SKIP() << "the server keeps the log in the main database";
    // The folder named missing is never made, so SQLite can neither open the log file nor create
    // it.
    RegSetLogLocation(home().path(QStringLiteral("missing/log.db")));
    EXPECT_TRUE(UpgradeDatabaseSchema());
    EXPECT_TRUE(main.tables().contains(QStringLiteral("t_profession")));
    // The box says which of the two databases was at fault; the steps on the main one have still
    // been done, as t_profession shows.
    EXPECT_TRUE(boxes().lastText().contains("(log database)")) << boxes().lastText().toStdString();
}

// The roles are written through gDbPath while the steps read "DB Location":
// only the file engine has two roads to the main database.
class FileUpgradeTest : public UpgradeTest {};

// Googletest ties an instantiation to the name of one fixture, so this derived class needs its
// own, here with the file engine as the only value.
INSTANTIATE_TEST_SUITE_P(Engines, FileUpgradeTest, ::testing::Values(DbEngine::File), dbEngineName);

TEST_P(FileUpgradeTest, MissingPermitsTableEndsTheUpgrade) {
    // A database that does not open there ends the upgrade with a box, and
    // the later steps do not run.
    gDbPath = home().path(QStringLiteral("elsewhere.db"));
    EXPECT_FALSE(UpgradeDatabaseSchema());
    // This table is still made when the log cannot be opened, so its absence shows that the run
    // ended early and did not merely pass over a step.
    EXPECT_FALSE(main.tables().contains(QStringLiteral("t_profession")));
    EXPECT_FALSE(boxes().texts().isEmpty());
}

} // namespace
