/*
 * Tests the DDL statements of DdlText and the free functions that run such statements on a
 * database named by its path. The text tests fix the exact wording, including how the upgrade
 * table definitions differ between server and file. The database tests then add, rename and create
 * on small seeded tables and read the result back through main. They also settle which failures
 * show a message box and which only return false.
 */
#include "DataTest.h"

#include "app/data/ConnectionGlobals.h"
#include "app/data/DB_CONNECT.h"
#include "app/data/DdlText.h"
#include "app/data/UpgradeSteps.h"

namespace {

class DdlTextTest : public ::testing::Test {};

// The comparison is exact, letter case and trailing blank included. nVarchar is therefore no text
// type here, although CreateTable below does print a length for it.
TEST_F(DdlTextTest, TextTypesAreTheFourUpperCaseNames) {
    for (const char* yes : {"VARCHAR", "CHAR", "NVARCHAR", "TEXT"})
        EXPECT_TRUE(IsTextType(QString::fromLatin1(yes))) << yes;
    for (const char* no : {"varchar", "nVarchar", "Memo", "INT", "", "TEXT "})
        EXPECT_FALSE(IsTextType(QString::fromLatin1(no))) << no;
}

// Whether a Variant holds something decides if its clause appears. An empty Variant drops the size
// or default, and so does a null default. An empty string counts as given, which yields Varchar()
// and a DEFAULT with nothing after it, so a caller with no value must pass an empty Variant.
TEST_F(DdlTextTest, AddColumnStatements) {
    struct Case {
        const char* column;
        const char* type;
        Variant size;
        Variant def;
        const char* sql;
    } cases[] = {
        {"KIND", "TINYINT", Variant(), Variant(int32_t(0)),
         "ALTER TABLE T_LINKS ADD COLUMN KIND TINYINT null DEFAULT 0"},
        {"MACHINE", "TEXT", Variant(int32_t(25)), Variant(),
         "ALTER TABLE T_LINKS ADD COLUMN MACHINE TEXT(25) null"},
        {"N", "INT", Variant(int16_t(4)), Variant::null(),
         "ALTER TABLE T_LINKS ADD COLUMN N INT(4) null"},
        {"E", "Varchar", Variant(QString()), Variant(QString()),
         "ALTER TABLE T_LINKS ADD COLUMN E Varchar() null DEFAULT "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DdlText::AddColumn(QStringLiteral("T_LINKS"), QString::fromLatin1(c.column),
                                     QString::fromLatin1(c.type), c.size, c.def),
                  QString::fromLatin1(c.sql));
}

TEST_F(DdlTextTest, CreateTableStatements) {
    // The flag selects the server form when true and the file form when false, as the T_RENAMELOG
    // checks further down show.
    const ColumnDefList permits = UpgradeTableDefs(QStringLiteral("T_PERMITS"), false);
    EXPECT_EQ(
        DdlText::CreateTable(QStringLiteral("T_PERMITS"), permits),
        QStringLiteral("CREATE TABLE T_PERMITS (PERMIT_ID INT NOT NULL, CONSTRAINT pkPermitID "
                       "PRIMARY KEY (PERMIT_ID), PERMIT_H TEXT (50) NULL, PERMIT_E TEXT (50) "
                       "NULL)"));
    // A size set on an INT column is ignored: 10 does not appear in the text.
    ColumnDef intWithSize;
    intWithSize.Name = QStringLiteral("A");
    intWithSize.TypeName = QStringLiteral("INT");
    intWithSize.Size = 10;
    // Size is left unset, and the length is still written, as (0).
    ColumnDef zeroText;
    zeroText.Name = QStringLiteral("B");
    zeroText.TypeName = QStringLiteral("nVarchar");
    EXPECT_EQ(DdlText::CreateTable(QStringLiteral("t"), {intWithSize, zeroText}),
              QStringLiteral("CREATE TABLE t (A INT NULL, B nVarchar (0) NULL)"));
    // An empty list is not refused at this level; it gives empty parentheses, and the failure is
    // left to the function that runs the statement.
    EXPECT_EQ(DdlText::CreateTable(QStringLiteral("t"), {}), QStringLiteral("CREATE TABLE t ()"));

    // The server form numbers its key with IDENTITY(1,1) and limits the paths to Varchar (2000);
    // the file form below uses Memo without a length.
    const ColumnDefList renames = UpgradeTableDefs(QStringLiteral("T_RENAMELOG"), true);
    EXPECT_TRUE(DdlText::CreateTable(QStringLiteral("T_RENAMELOG"), renames)
                    .startsWith(QStringLiteral("CREATE TABLE T_RENAMELOG (RENAME_ID INT NOT NULL "
                                               "IDENTITY(1,1), CONSTRAINT pkRenameID PRIMARY KEY "
                                               "(RENAME_ID), PathBefore Varchar (2000) NULL")));
    const ColumnDefList fileRenames = UpgradeTableDefs(QStringLiteral("T_RENAMELOG"), false);
    EXPECT_TRUE(DdlText::CreateTable(QStringLiteral("T_RENAMELOG"), fileRenames)
                    .contains(QStringLiteral("PathBefore Memo NULL, PathAfter Memo NULL")));
    // The comma at the end of the expected part makes sure that DEFAULT 0 closes its column and
    // another one follows.
    const ColumnDefList fieldDefs = UpgradeTableDefs(QStringLiteral("t_field_defs"), false);
    EXPECT_EQ(fieldDefs.size(), 26u);
    EXPECT_TRUE(DdlText::CreateTable(QStringLiteral("t_field_defs"), fieldDefs)
                    .contains(QStringLiteral("Required BIT NULL DEFAULT 0, ")));
}

// USER is a keyword, so the old name needs its brackets in both statements. CopyColumn takes the
// target before the source.
TEST_F(DdlTextTest, RenameStatementsKeepTheBrackets) {
    EXPECT_EQ(DdlText::CopyColumn(QStringLiteral("T_LINKS"), QStringLiteral("UserName"),
                                  QStringLiteral("[USER]")),
              QStringLiteral("UPDATE T_LINKS SET UserName=[USER]"));
    EXPECT_EQ(DdlText::DropColumn(QStringLiteral("T_LINKS"), QStringLiteral("[USER]")),
              QStringLiteral("ALTER TABLE T_LINKS DROP COLUMN [USER]"));
}

// Seeds T_LINKS for the functions that take a path, and keeps that path in db.
class DbConnectDdlTest : public DataEngineTest {
protected:
    QString db; // the file's path; the server road ignores it
    void SetUp() override {
        DataEngineTest::SetUp();
        // Returning from the base SetUp does not end this one, so a skip or fatal failure has to
        // be tested here.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The keyword column and the NULL in row 2 serve the rename test, which must carry over a
        // missing value as well as a text.
        makeMainDatabase({QStringLiteral("CREATE TABLE T_LINKS (LINK_ID INT NOT NULL PRIMARY KEY, "
                                         "MACHINE VARCHAR(25) NULL, [USER] VARCHAR(25) NULL)"),
                          QStringLiteral("INSERT INTO T_LINKS VALUES (1, 'pc1', 'dana')"),
                          QStringLiteral("INSERT INTO T_LINKS VALUES (2, 'pc2', NULL)")});
        db = main.path();
    }
};

TALLYBOOK_DB_ENGINES(DbConnectDdlTest);

// A name in the wrong case is simply not found: the result is false, without a box.
TEST_P(DbConnectDdlTest, LookUpsCompareWithLetterCase) {
    EXPECT_TRUE(ColumnExists(db, QStringLiteral("T_LINKS"), QStringLiteral("MACHINE")));
    EXPECT_FALSE(ColumnExists(db, QStringLiteral("T_LINKS"), QStringLiteral("machine")));
    EXPECT_TRUE(TableExists(db, QStringLiteral("T_LINKS")));
    EXPECT_FALSE(TableExists(db, QStringLiteral("t_links")));
    EXPECT_EQ(boxes().texts(), QStringList());
    // A missing table: the recordset's box, then false.
    EXPECT_FALSE(ColumnExists(db, QStringLiteral("T_NONE"), QStringLiteral("A")));
    EXPECT_FALSE(boxes().texts().isEmpty());
}

// A rename adds the new column, copies the values and then drops the old column. The copy has to
// come before the drop, or the values would be lost.
TEST_P(DbConnectDdlTest, RenameKeepsTheValues) {
    EXPECT_TRUE(RenameColumn(db, QStringLiteral("T_LINKS"), QStringLiteral("[USER]"),
                             QStringLiteral("UserName"), QStringLiteral("Varchar"),
                             Variant(int32_t(25)), Variant()));
    EXPECT_EQ(main.columns(QStringLiteral("T_LINKS")),
              (QStringList{QStringLiteral("LINK_ID"), QStringLiteral("MACHINE"),
                           QStringLiteral("UserName")}));
    EXPECT_EQ(main.rows(QStringLiteral("SELECT UserName FROM T_LINKS ORDER BY LINK_ID")),
              (QStringList{QStringLiteral("dana"), QStringLiteral("<null>")}));
    // The new column exists now: the first statement fails and nothing changes.
    EXPECT_FALSE(RenameColumn(db, QStringLiteral("T_LINKS"), QStringLiteral("MACHINE"),
                              QStringLiteral("UserName"), QStringLiteral("Varchar"),
                              Variant(int32_t(25)), Variant()));
    // After the failed rename MACHINE still has its values and UserName was not overwritten with
    // them, so the copy and the drop did not run.
    EXPECT_EQ(main.rows(QStringLiteral("SELECT MACHINE, UserName FROM T_LINKS ORDER BY LINK_ID")),
              (QStringList{QStringLiteral("pc1|dana"), QStringLiteral("pc2|<null>")}));
    EXPECT_EQ(boxes().texts(), QStringList());
}

// These functions report failure by their result alone, which leaves it to the caller whether to
// show anything.
TEST_P(DbConnectDdlTest, AddAndExecuteReportFailureWithoutABox) {
    EXPECT_TRUE(AddColumn(db, QStringLiteral("T_LINKS"), QStringLiteral("KIND"),
                          QStringLiteral("TINYINT"), Variant(), Variant(int32_t(0))));
    // Row 1 is older than the column, so its 0 shows that the default also fills existing rows.
    EXPECT_EQ(main.rows(QStringLiteral("SELECT KIND FROM T_LINKS WHERE LINK_ID=1")),
              QStringList{QStringLiteral("0")});
    // KIND was added just above, so this second attempt must fail on the duplicate name.
    EXPECT_FALSE(AddColumn(db, QStringLiteral("T_LINKS"), QStringLiteral("KIND"),
                           QStringLiteral("TINYINT"), Variant(), Variant()));
    EXPECT_FALSE(ExecuteOnDatabase(db, QStringLiteral("INSERT INTO T_NONE VALUES (1)")));
    EXPECT_EQ(boxes().texts(), QStringList());
}

// Unlike AddColumn, a failed table creation shows one box. The empty definition list is the way to
// force that failure.
TEST_P(DbConnectDdlTest, CreateTableFailureShowsTheDescription) {
    EXPECT_FALSE(CreateTableFromDefs(db, QStringLiteral("T_EMPTY"), {}).toBool());
    EXPECT_EQ(boxes().texts().size(), 1);
    EXPECT_FALSE(TableExists(db, QStringLiteral("T_EMPTY")));
    boxes().clear();
    // The definitions must suit the engine under test, hence isServer() as the flag.
    EXPECT_TRUE(CreateTableFromDefs(db, QStringLiteral("T_PERMITS"),
                                    UpgradeTableDefs(QStringLiteral("T_PERMITS"), isServer()))
                    .toBool());
    EXPECT_TRUE(TableExists(db, QStringLiteral("T_PERMITS")));
    // The key constraint stands among the column definitions in the statement but must not appear
    // as a column.
    EXPECT_EQ(main.columns(QStringLiteral("T_PERMITS")),
              (QStringList{QStringLiteral("PERMIT_ID"), QStringLiteral("PERMIT_H"),
                           QStringLiteral("PERMIT_E")}));
}

} // namespace
