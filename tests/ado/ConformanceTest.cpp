// The statement shapes the program sends, run against a real database of
// each engine, checking the rows that come back.
#include "AdoTestSupport.h"

#include <vector>

using namespace ado;

namespace {

// The first four letters are the whole first word, which the search test cuts off with left(4) to
// look for part of a non-Latin name.
const QString kHebrewName = QString::fromUtf8("חוזה שכירות");
// Written in mixed case, so that the search for the all-capitals first word matches only if
// Cyrillic letters are folded as well as Latin ones.
const QString kRussianName = QString::fromUtf8("Договор Аренды");

} // namespace

// Gives each test the installation's tables, empty, in a new database. The rows and the upgrade's
// columns come only with seedLinks, so a test that needs neither can skip the call.
class Conformance : public AdoEngineTest {
protected:
    void SetUp() override {
        AdoEngineTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone. Without
        // this check the CREATE statements would go on to run with no database behind them.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The tables the installation supplies, in each dialect.
        exec("CREATE TABLE T_FOLDERS (FOLDER_ID INT NOT NULL, CONSTRAINT pkFolders PRIMARY KEY "
             "(FOLDER_ID), FATHER_ID INT NULL, FOLDER_NAME nvarchar(255) NULL, DATE_OPEN DATETIME "
             "NULL, Description nvarchar(255) NULL, SCAN_STORE nvarchar(255) NULL)");
        // LINK_ID is an identity column on the server but a plain number in the file. That is why
        // addLink and the INSERT statements on this table give the id for the file only. NO is
        // bracketed because it is a reserved word.
        exec(pick("CREATE TABLE T_LINKS (LINK_ID INT NOT NULL, CONSTRAINT pkLinks PRIMARY KEY "
                  "(LINK_ID), FOLDER_ID INT, [NO] INT, NAME TEXT(255), PATH MEMO, DATE_OPEN "
                  "DATETIME, UserName TEXT(25), NOTE MEMO)",
                  "CREATE TABLE T_LINKS (LINK_ID INT NOT NULL IDENTITY(1,1), CONSTRAINT pkLinks "
                  "PRIMARY KEY (LINK_ID), FOLDER_ID INT, [NO] INT, NAME nvarchar(255), PATH "
                  "nvarchar(2000), DATE_OPEN DATETIME, UserName nvarchar(25), NOTE ntext)"));
        exec("CREATE TABLE T_LINK_INDEX (LINK_ID INT, KEY_ID INT)");
        exec("CREATE TABLE T_KEYS (KEY_ID INT NOT NULL, CONSTRAINT pkKeys PRIMARY KEY (KEY_ID), "
             "KEY_NAME nvarchar(50))");
        // CHECK is a reserved word in SQL, so the name needs its brackets here.
        // ConnectionTestOpensTheCheckTable relies on this table staying empty.
        exec("CREATE TABLE [CHECK] (ID INT)");
        exec("CREATE TABLE T_LOG (LOG_ID INT NOT NULL, CONSTRAINT pkLog PRIMARY KEY (LOG_ID), "
             "LINK_ID INT, NAME nvarchar(255), DATE_ID DATETIME, SysUser nvarchar(25), PATH "
             "nvarchar(255), NOTE nvarchar(255))");
    }

    // The upgrade's columns of T_LINKS, as it adds them on each engine.
    void upgradeLinks() {
        // Must run before addLink, which writes MACHINE, SHARED and HeadPage, and once per
        // database, since adding a column a second time fails. KIND's default shows up later as
        // the 0 in a row that never set it.
        exec(pick("ALTER TABLE T_LINKS ADD COLUMN MACHINE TEXT(25) null",
                  "ALTER TABLE T_LINKS ADD MACHINE varchar(25) null"));
        exec(pick("ALTER TABLE T_LINKS ADD COLUMN KIND TINYINT null DEFAULT 0",
                  "ALTER TABLE T_LINKS ADD KIND TINYINT null DEFAULT 0"));
        exec(pick("ALTER TABLE T_LINKS ADD COLUMN SHARED BIT null",
                  "ALTER TABLE T_LINKS ADD SHARED BIT null"));
        exec(pick("ALTER TABLE T_LINKS ADD COLUMN HeadPage INT null",
                  "ALTER TABLE T_LINKS ADD HeadPage INT null"));
    }

    // Adds a link the way the program's Access road does: a keyset
    // recordset on the table, a new row, values, Update.
    void addLink(int id, int folder, const QString& name, const QString& path, const Variant& date,
                 const Variant& user, const Variant& shared,
                 const Variant& head = Variant::null()) {
        Connection cn = connect();
        Recordset rs;
        rs.Open("T_LINKS", cn, adOpenKeyset, adLockOptimistic, adCmdTableDirect);
        rs.AddNew();
        // The server numbers the row itself, so an id is set only for the file.
        if (!isServer())
            rs["LINK_ID"] = int32_t(id);
        rs["FOLDER_ID"] = int32_t(folder);
        rs["NAME"] = name;
        rs["PATH"] = path;
        rs["DATE_OPEN"] = date;
        rs["UserName"] = user;
        rs["MACHINE"] = "PC1";
        rs["SHARED"] = shared;
        rs["HeadPage"] = head;
        rs.Update();
        // Read from the same recordset after Update, so on the server this is the number the
        // identity column has just given. It equals id only while links are added in the order 1,
        // 2, 3 and so on to a new table.
        EXPECT_EQ(rs["LINK_ID"].Value().toInt(), id) << name.toStdString();
    }

    // A small set of links over two folders, owners, shared flags and dates.
    void seedLinks() {
        // Call it once in a test, before any other insert into T_LINKS: the expected ids assume
        // that these six links take the numbers 1 to 6 on both engines.
        upgradeLinks();
        exec("INSERT INTO T_FOLDERS (FOLDER_ID, FATHER_ID, FOLDER_NAME, DATE_OPEN) VALUES "
             "(1, Null, 'Root', '2024/01/01 00:00')");
        exec("INSERT INTO T_FOLDERS (FOLDER_ID, FATHER_ID, FOLDER_NAME, DATE_OPEN) VALUES "
             "(2, 1, 'Contracts', '2024/01/02 00:00')");
        // A moment in March 2024, at midnight unless a time is given: day(15, 9, 30) is 09:30 on
        // the 15th.
        const auto day = [](int d, int h = 0, int m = 0) {
            return Variant::date(QDate(2024, 3, d), QTime(h, m));
        };
        // The six links differ in what the filters look at. Link 1 belongs to dana, 2 has no
        // owner, 3 is moshe's but shared, and 4 is moshe's and private. Link 5 has the owner '0',
        // which the filters treat like no owner, and is a page under link 1. Link 6 is shared and
        // sits on another machine.
        addLink(1, 1, kHebrewName, "C:\\Docs\\lease.doc", day(1), "dana", false);
        addLink(2, 1, kRussianName, "\\\\server\\docs\\contract.doc", day(15, 9, 30),
                Variant::null(), false);
        // One minute before the month ends, so this link tells an end date that covers its whole
        // day from one that stops at that day's midnight.
        addLink(3, 1, "Shared plan", "C:\\Docs\\plan.xls", day(31, 23, 59), "moshe", true);
        addLink(4, 1, "Private note", "C:\\Docs\\private.txt", day(20), "moshe", false);
        addLink(5, 2, "Page 2", "C:\\Docs\\lease-2.tif", day(2), "0", false, int32_t(1));
        // Shared through a statement, with the literal a truth value becomes.
        exec(pick("INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NAME, PATH, DATE_OPEN, UserName, "
                  "MACHINE, SHARED) VALUES (6, 2, 'Budget', 'C:\\Docs\\budget.xls', "
                  "'2024/04/01 10:15', 'moshe', 'PC2', 1)",
                  "INSERT INTO T_LINKS (FOLDER_ID, NAME, PATH, DATE_OPEN, UserName, MACHINE, "
                  "SHARED) VALUES (2, 'Budget', 'C:\\Docs\\budget.xls', '2024/04/01 10:15', "
                  "'moshe', 'PC2', 1)"));
        exec("INSERT INTO T_KEYS (KEY_ID, KEY_NAME) VALUES (1, 'Law')");
        exec("INSERT INTO T_KEYS (KEY_ID, KEY_NAME) VALUES (2, 'Money')");
        // Link 1 gets two keys, link 6 one and the others none. A join to this table therefore
        // returns link 1 twice, and links 2 to 5 once with a null key.
        for (auto [link, key] : {std::pair{1, 1}, {1, 2}, {6, 2}})
            exec("INSERT INTO T_LINK_INDEX (LINK_ID, KEY_ID) VALUES (?, ?)",
                 {int32_t(link), int32_t(key)});
    }

    // Gives one row per link and key. The RIGHT JOIN keeps links whose folder does not exist, and
    // the LEFT JOIN keeps links without a key. NOTE comes after KEY_ID, so KEY_ID stays at
    // position 6 with or without it; LinkSearchWithTextFoldersAndDates reads it by that position.
    QString searchSql(bool withNote) const {
        return QString("SELECT T_LINKS.LINK_ID, T_LINKS.FOLDER_ID, T_FOLDERS.FOLDER_NAME, "
                       "T_LINKS.NAME, T_LINKS.PATH, T_LINKS.DATE_OPEN, T_LINK_INDEX.KEY_ID, ") +
               (withNote ? "T_LINKS.NOTE, " : "") +
               "T_LINKS.USERNAME, T_LINKS.MACHINE, T_LINKS.SHARED FROM (T_FOLDERS RIGHT JOIN "
               "T_LINKS ON T_FOLDERS.FOLDER_ID = T_LINKS.FOLDER_ID) LEFT JOIN T_LINK_INDEX ON "
               "T_LINKS.LINK_ID = T_LINK_INDEX.LINK_ID";
    }
};

TALLYBOOK_ADO_ENGINES(Conformance);

TEST_P(Conformance, NextKeyIsTheLargestPlusOne) {
    Connection cn = connect();
    Recordset rs;
    rs.Open("SELECT MAX(FOLDER_ID) AS MAX_ID FROM T_FOLDERS", cn, adOpenForwardOnly,
            adLockOptimistic);
    EXPECT_TRUE(rs["MAX_ID"].Value().isNull()) << "an empty table has no largest key";
    exec("INSERT INTO T_FOLDERS (FOLDER_ID, FOLDER_NAME) VALUES (41, 'x')");
    // The recordset has to be closed before it can be opened again; opening one that is still open
    // is an error.
    rs.Close();
    rs.Open("SELECT MAX(FOLDER_ID) AS MAX_ID FROM T_FOLDERS", cn, adOpenForwardOnly,
            adLockOptimistic);
    // The column was named MAX_ID and is asked for as max_id, so the lookup must ignore letter
    // case. 41 + 1 gives 42.
    EXPECT_EQ(rs["max_id"].Value().toInt() + 1, 42);
    // The stored name is a small x, so the row is found only if the engine compares text without
    // regard to case.
    EXPECT_EQ(column("SELECT Max(FOLDER_ID) AS MAXID FROM T_FOLDERS WHERE FOLDER_NAME='X'"),
              QStringList{"41"});
}

TEST_P(Conformance, VisibilityFiltersFindOwnUnownedAndSharedLinks) {
    seedLinks();
    struct Case {
        const char* filter;
        QStringList ids;
    };
    // Links 1 to 4 are in folder 1, and link 5 drops out wherever HeadPage must be null. For DANA
    // in folder 1, link 1 matches as her own despite the capitals, 2 as unowned and 3 as shared,
    // while 4 is moshe's alone. Without the folder condition 5 joins through its owner '0' and 6
    // through its shared flag, which was inserted as 1 but is found as -1.
    const Case cases[] = {
        // Administrator: the folder alone.
        {"(FOLDER_ID=1) AND HeadPage Is Null", {"1", "2", "3", "4"}},
        // A general user without a name.
        {"((FOLDER_ID=1 AND (USERNAME Is Null OR USERNAME='0' OR SHARED=-1))) AND HeadPage Is Null",
         {"2", "3"}},
        // A named user: own links (any letter case), unowned ones and shared ones.
        {"((FOLDER_ID=1 AND (USERNAME='DANA' OR USERNAME Is Null OR USERNAME='0')) OR "
         "(FOLDER_ID=1 AND SHARED=-1)) AND HeadPage Is Null",
         {"1", "2", "3"}},
        {"(USERNAME='dana' OR USERNAME Is Null OR USERNAME='0' OR SHARED=-1)",
         {"1", "2", "3", "5", "6"}},
        {"(FOLDER_ID=2 OR FOLDER_ID=1) AND (MACHINE<>'PC1' OR MACHINE Is Null) ", {"6"}},
        {"HeadPage=1", {"5"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            column(QString("SELECT LINK_ID FROM T_LINKS WHERE %1 ORDER BY LINK_ID").arg(c.filter)),
            c.ids)
            << c.filter;
}

TEST_P(Conformance, SharedFlagIsStoredAsMinusOneWhateverItCameAs) {
    seedLinks();
    // Through a recordset (3, true), a statement's literal 1 (6), and a
    // recordset given the card's value 1.
    Connection cn = connect();
    Recordset rs;
    rs.Open("T_LINKS", cn, Params{}, adOpenKeyset, adLockOptimistic, adCmdTableDirect);
    // Find moves the cursor to link 4, the row that the assignment and Update then change. The
    // assertion stops the test if there is no such row to write to.
    rs.Find("LINK_ID=4");
    ASSERT_FALSE(rs.Eof());
    rs["SHARED"] = int16_t(1);
    rs.Update();
    EXPECT_EQ(column("SELECT LINK_ID FROM T_LINKS WHERE T_LINKS.SHARED=-1 ORDER BY LINK_ID"),
              (QStringList{"3", "4", "6"}));
    // No ORDER BY is needed, as the three rows must all give the same text.
    const QStringList shared = column("SELECT SHARED FROM T_LINKS WHERE LINK_ID IN (3,4,6)");
    EXPECT_EQ(shared, (QStringList{"True", "True", "True"}));
    rs.Close();
    rs.Open("SELECT SHARED FROM T_LINKS WHERE LINK_ID=3", cn, adOpenStatic, adLockReadOnly);
    EXPECT_EQ(rs["SHARED"].Type(), adBoolean);
    // A true value turned into a number is -1, not 1, in line with the SHARED=-1 that the filters
    // use.
    EXPECT_EQ(rs["SHARED"].Value().toInt(), -1);
}

TEST_P(Conformance, PageCountJoinGroupsPagesUnderTheirHead) {
    seedLinks();
    // Adds a second page under link 1, next to link 5. The file is given the id 7, and the server
    // reaches the same number by itself after the six seeded links.
    exec("INSERT INTO T_LINKS (" + pick("LINK_ID, ", "") + "FOLDER_ID, NAME, HeadPage) VALUES (" +
         pick("7, ", "") + "2, 'Page 3', 1)");
    // PageCount stands for the pages and the plain T_LINKS for their head, so the folder condition
    // applies to the head. Link 1 is in folder 1 and is found with 2 pages, though both pages are
    // in folder 2.
    const QString sql =
        "SELECT PageCount.HeadPage, Count(PageCount.HeadPage) AS PageNo FROM T_LINKS AS PageCount "
        "INNER JOIN T_LINKS ON PageCount.HeadPage = T_LINKS.LINK_ID  WHERE T_LINKS.FOLDER_ID=1 "
        "GROUP BY PageCount.HeadPage HAVING (((Count(PageCount.HeadPage))>0))";
    EXPECT_EQ(rows(sql), QStringList{"1|2"});
}

TEST_P(Conformance, LinkSearchWithTextFoldersAndDates) {
    seedLinks();
    // Text in the LIKE pattern is put in double quotes for the file and in single quotes for the
    // server.
    const QString q = pick("\"", "'");
    const auto like = [&](const QString& col, const QString& text) {
        return col + " LIKE " + q + "%" + text + "%" + q;
    };
    // The file form compares with a #month-day-year# literal, which means midnight. The server
    // form counts minutes from a given time, and 0 is still inside, so link 1 at 00:00 on 1 March
    // is in range on both.
    const QString from = pick("T_LINKS.DATE_OPEN>=#03-01-2024# ",
                              "Datediff(Minute,'2024/03/01 00:00',T_LINKS.DATE_OPEN)>=0");
    const QString to15 = pick("T_LINKS.DATE_OPEN<=#03-15-2024# ",
                              "Datediff(Minute,'2024/03/15 23:59',T_LINKS.DATE_OPEN)<=0");
    const QString to31 = pick("T_LINKS.DATE_OPEN<=#03-31-2024# ",
                              "Datediff(Minute,'2024/03/31 23:59',T_LINKS.DATE_OPEN)<=0");
    struct Case {
        const char* name;
        bool withNote;
        QString where;
        QStringList ids; // LINK_ID|KEY_ID per row
    };
    // The pattern for P%e becomes %P%e%. It finds "Private note" and "Page 2" but not "Shared
    // plan", which has no e after its p. In the date range link 2, at 09:30 on the 15th, is past
    // the file's limit of midnight but before the server's 23:59. The whole month leaves out link
    // 6, dated 1 April, on both engines.
    const Case cases[] = {
        {"Hebrew name",
         true,
         "(" + like("T_LINKS.NAME", kHebrewName.left(4)) + " OR " +
             like("T_LINKS.NOTE", kHebrewName.left(4)) + ")",
         {"1|1", "1|2"}},
        {"Cyrillic in other letter case",
         true,
         like("T_LINKS.NAME", QString::fromUtf8("ДОГОВОР")),
         {"2|"}},
        {"Latin in other letter case", false, like("T_LINKS.NAME", "PLAN"), {"3|"}},
        {"star became percent", false, like("T_LINKS.NAME", "P%e"), {"4|", "5|"}},
        {"backslashes in a path", false, like("T_LINKS.PATH", "\\\\server\\docs\\"), {"2|"}},
        {"folders", false, "T_LINKS.FOLDER_ID IN (2) ", {"5|", "6|2"}},
        // The Access form ends at the midnight that starts the To day, the
        // server form at its last minute.
        {"date range", false, from + " AND " + to15,
         isServer() ? QStringList{"1|1", "1|2", "2|", "5|"} : QStringList{"1|1", "1|2", "5|"}},
        {"whole month", false, from + " AND " + to31,
         isServer() ? QStringList{"1|1", "1|2", "2|", "3|", "4|", "5|"}
                    : QStringList{"1|1", "1|2", "2|", "4|", "5|"}},
        {"topic", false, "T_LINK_INDEX.KEY_ID=2", {"1|2", "6|2"}},
    };
    for (const Case& c : cases) {
        const QString sql = searchSql(c.withNote) + " WHERE " + c.where;
        QStringList got;
        // Keeps LINK_ID and KEY_ID from the bar-separated row. A null key is empty text, so link 2
        // becomes "2|".
        for (const QString& row : rows(sql + " ORDER BY T_LINKS.LINK_ID, T_LINK_INDEX.KEY_ID"))
            got << row.section(u'|', 0, 0) + "|" + row.section(u'|', 6, 6);
        EXPECT_EQ(got, c.ids) << c.name << "\n" << sql.toStdString();
    }
    // The 31st at 23:59 is inside on the server form only: the Access form
    // ends at midnight of the day it names.
    EXPECT_EQ(column("SELECT LINK_ID FROM T_LINKS WHERE LINK_ID=3 AND " + to31).size(),
              isServer() ? 1 : 0);
}

TEST_P(Conformance, SearchRowsCarryFolderNamesAndNullsFromTheJoins) {
    seedLinks();
    // Folder 99 does not exist and the new link gets no key, so both joins have nothing to match
    // and must supply nulls while keeping the row.
    exec("INSERT INTO T_LINKS (" + pick("LINK_ID, ", "") + "FOLDER_ID, NAME) VALUES (" +
         pick("7, ", "") + "99, 'Orphan')");
    Connection cn = connect();
    Recordset rs;
    rs.Open(searchSql(true) + " WHERE T_LINKS.NAME='ORPHAN'", cn, adOpenForwardOnly,
            adLockOptimistic);
    ASSERT_FALSE(rs.Eof());
    EXPECT_TRUE(rs["FOLDER_NAME"].Value().isNull());
    EXPECT_TRUE(rs["KEY_ID"].Value().isNull());
    // Fields counts from 0, so 3 is the fourth column of searchSql. The name is put in capitals
    // first, which leaves its letter case out of the check.
    EXPECT_EQ(rs.Fields(3).Name().toUpper(), "NAME");
    rs.Close();
    rs.Open(searchSql(false) + " WHERE T_LINKS.LINK_ID=3", cn, adOpenForwardOnly, adLockOptimistic);
    EXPECT_EQ(rs["folder_name"].Value().toString(), "Root");
    // The date comes back in UTC with the clock time that was stored, so the comparison does not
    // depend on the time zone of the machine.
    EXPECT_EQ(rs["date_open"].Value().toDateTime(),
              QDateTime(QDate(2024, 3, 31), QTime(23, 59), Qt::UTC));
}

TEST_P(Conformance, RightJoinsKeepTheirRowsAndColumns) {
    seedLinks();
    // Link 7 points to a missing folder and must stay in a right join; folder 3, added next, has
    // no links and must not appear.
    exec("INSERT INTO T_LINKS (" + pick("LINK_ID, ", "") + "FOLDER_ID, NAME) VALUES (" +
         pick("7, ", "") + "99, 'Orphan')");
    exec("INSERT INTO T_FOLDERS (FOLDER_ID, FOLDER_NAME) VALUES (3, 'Empty')");
    const QStringList linksWithFolders{"1|Root",      "2|Root",      "3|Root", "4|Root",
                                       "5|Contracts", "6|Contracts", "7|"};
    struct Case {
        const char* what;
        QString sql;
        QStringList rows;
    };
    // In the third case the inner join pairs keys with links first, and the right join then brings
    // back link 2, which has no key. In the last one the six folder columns are empty, followed by
    // link 7, folder 99, an empty NO and the name. The 0 further on is KIND's default; SHARED has
    // no default and stays empty.
    std::vector<Case> cases = {
        {"two tables",
         "SELECT T_LINKS.LINK_ID, T_FOLDERS.FOLDER_NAME FROM T_FOLDERS RIGHT JOIN T_LINKS ON "
         "T_FOLDERS.FOLDER_ID = T_LINKS.FOLDER_ID ORDER BY T_LINKS.LINK_ID",
         linksWithFolders},
        {"aliases and OUTER",
         "SELECT l.LINK_ID, f.FOLDER_NAME FROM T_FOLDERS AS f RIGHT OUTER JOIN T_LINKS l ON "
         "f.FOLDER_ID = l.FOLDER_ID ORDER BY l.LINK_ID",
         linksWithFolders},
        {"the left side a join itself",
         "SELECT T_LINKS.LINK_ID, T_KEYS.KEY_NAME FROM T_KEYS INNER JOIN T_LINK_INDEX ON "
         "T_KEYS.KEY_ID = T_LINK_INDEX.KEY_ID RIGHT JOIN T_LINKS ON T_LINK_INDEX.LINK_ID = "
         "T_LINKS.LINK_ID WHERE T_LINKS.LINK_ID IN (1, 2, 6) ORDER BY T_LINKS.LINK_ID, "
         "T_KEYS.KEY_NAME",
         {"1|Law", "1|Money", "2|", "6|Money"}},
        {"every column, the left table's first",
         "SELECT * FROM T_FOLDERS RIGHT JOIN T_LINKS ON T_FOLDERS.FOLDER_ID = T_LINKS.FOLDER_ID "
         "WHERE T_LINKS.NAME='Orphan'",
         {"||||||7|99||Orphan||||||0||"}},
    };
    // Only the file engine lets a derived table repeat a column name; the
    // outer query then reads the left table's.
    if (!isServer())
        cases.push_back({"every column in a derived table",
                         "SELECT s.FOLDER_ID, s.NAME FROM (SELECT * FROM T_FOLDERS RIGHT JOIN "
                         "T_LINKS ON T_FOLDERS.FOLDER_ID = T_LINKS.FOLDER_ID) AS s "
                         "WHERE s.NAME='Orphan'",
                         {"|Orphan"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(rows(c.sql), c.rows);
    }
    Recordset rs;
    // The connection is a temporary that ends with this statement, so the field names below are
    // read after it has gone.
    rs.Open("SELECT * FROM T_FOLDERS RIGHT JOIN T_LINKS ON T_FOLDERS.FOLDER_ID = "
            "T_LINKS.FOLDER_ID",
            connect(), adOpenForwardOnly, adLockReadOnly);
    // The seventh name is the first column of T_LINKS. This shows that the left table's six
    // columns come first even though the join keeps the rows of the right one.
    EXPECT_EQ(rs.fieldNames().mid(0, 7),
              (QStringList{"FOLDER_ID", "FATHER_ID", "FOLDER_NAME", "DATE_OPEN", "Description",
                           "SCAN_STORE", "LINK_ID"}));
}

TEST_P(Conformance, DeleteInATransactionAndMoveLinks) {
    seedLinks();
    Connection cn = connect();
    cn.BeginTrans();
    cn.Execute("DELETE FROM T_LINK_INDEX WHERE LINK_ID IN (1,6)");
    // Execute returns the number of rows deleted, here links 1 and 6.
    EXPECT_EQ(cn.Execute("DELETE FROM T_LINKS WHERE LINK_ID IN (1,6)"), 2);
    cn.RollbackTrans();
    // column opens a connection of its own, so it shows what is really stored and not what cn sees
    // inside a transaction. The three key rows are back after the rollback; after the commit below
    // there are none, as all three belonged to links 1 and 6.
    EXPECT_EQ(column("SELECT COUNT(*) FROM T_LINK_INDEX"), QStringList{"3"});
    cn.BeginTrans();
    cn.Execute("DELETE FROM T_LINK_INDEX WHERE LINK_ID IN (1,6)");
    cn.Execute("DELETE FROM T_LINKS WHERE LINK_ID IN (1,6)");
    cn.CommitTrans();
    EXPECT_EQ(column("SELECT COUNT(*) FROM T_LINK_INDEX"), QStringList{"0"});
    // Link 5 is already in folder 2 but still counts as updated, which makes 2. Clearing HeadPage
    // also frees it from its head, so the query that follows lists it beside link 2.
    EXPECT_EQ(cn.Execute("UPDATE T_LINKS SET FOLDER_ID=2, HeadPage=Null WHERE LINK_ID IN (2,5)"),
              2);
    EXPECT_EQ(
        column(
            "SELECT LINK_ID FROM T_LINKS WHERE FOLDER_ID=2 AND HeadPage Is Null ORDER BY LINK_ID"),
        (QStringList{"2", "5"}));
}

TEST_P(Conformance, RenameTrackingFindsPathsWithoutRegardToCase) {
    seedLinks();
    const QString upper = pick("Ucase(PATH) = ", "UPPER(PATH) = ");
    // Both the machine name and the path differ from the stored ones in letter case. Only the path
    // is folded by a function; the machine name relies on the engine's own comparison.
    EXPECT_EQ(column("SELECT LINK_ID FROM T_LINKS WHERE MACHINE='pc1' AND " + upper +
                     "'C:\\DOCS\\PLAN.XLS'"),
              QStringList{"3"});
    // Link 2 is left out because its path starts with a server name, and link 6 because it is on
    // PC2.
    EXPECT_EQ(column("SELECT LINK_ID FROM T_LINKS WHERE MACHINE='PC1' AND PATH LIKE '%c:\\docs\\%' "
                     "ORDER BY LINK_ID"),
              (QStringList{"1", "3", "4", "5"}));
    // The rename log row, its date written the way SqlValueLiteral writes it.
    exec(pick(
        "CREATE TABLE T_RENAMELOG (RENAME_ID INT NOT NULL IDENTITY(1,1), CONSTRAINT pkRenameID "
        "PRIMARY KEY (RENAME_ID), PathBefore Memo NULL, PathAfter Memo NULL, DateChanged "
        "DATETIME NULL, UserName Varchar (25) NULL, SysUser Varchar (25) NULL, Machine Varchar "
        "(25) NULL)",
        "CREATE TABLE T_RENAMELOG (RENAME_ID INT NOT NULL IDENTITY(1,1), CONSTRAINT pkRenameID "
        "PRIMARY KEY (RENAME_ID), PathBefore Varchar (2000) NULL, PathAfter Varchar (2000) "
        "NULL, DateChanged DATETIME NULL, UserName Varchar (25) NULL, SysUser Varchar (25) "
        "NULL, Machine Varchar (25) NULL)"));
    // The same row goes in twice without an id, so only the identity column can tell the two
    // apart, as 1 and 2.
    for (int i = 0; i < 2; ++i)
        exec("INSERT INTO T_RENAMELOG (PathBefore,PathAfter,DateChanged,UserName,SysUser,Machine)"
             "VALUES ('C:\\Docs\\','C:\\Papers\\','2024/03/05 14:22','dana','dana','PC1')");
    // 14:22 lies after the lower limit of 14:00 and before midnight of the 6th. Dates come out as
    // text with the day first, while the # literal in the condition puts the month first.
    EXPECT_EQ(
        rows("SELECT RENAME_ID, DateChanged FROM T_RENAMELOG WHERE DateChanged>='2024/03/05 14:00' "
             "AND DateChanged<" +
             pick("#03-06-2024#", "'2024/03/06 00:00'") + " ORDER BY RENAME_ID"),
        (QStringList{"1|05-03-2024 14:22:00", "2|05-03-2024 14:22:00"}));
}

TEST_P(Conformance, OpeningLogByDateAndPath) {
    const char* insert =
        "INSERT INTO T_LOG (LOG_ID,LINK_ID,NAME,DATE_ID,SysUser,MACHINE, PATH, NOTE) VALUES (";
    // The INSERT statements below name MACHINE, so the column has to be added before them.
    exec(pick("ALTER TABLE T_LOG ADD COLUMN MACHINE TEXT(25) null",
              "ALTER TABLE T_LOG ADD MACHINE varchar(25) null"));
    exec(QString(insert) + "1,1,'lease','2024/03/04 23:59','dana','PC1','C:\\Docs\\lease.doc','')");
    exec(QString(insert) + "2,1,'lease','2024/03/05 00:00','dana','PC1','C:\\Docs\\lease.doc','')");
    exec(QString(insert) + "3,2,'plan','2024/03/05 18:30','dana','PC1','C:\\Docs\\plan.xls',Null)");
    exec(QString(insert) + "4,2,'plan','2024/03/06 00:00','dana','PC1','C:\\Docs\\plan.xls',Null)");
    // Both limits are exclusive. Row 1 is a minute before the 5th, row 2 exactly on its midnight
    // and row 4 exactly on the midnight after, so only row 3 at 18:30 is inside.
    const QString where = pick("WHERE DATE_ID>#03-05-24# AND DATE_ID<#03-06-24#",
                               "WHERE Datediff(Minute,'2024/03/05 00:00',DATE_ID)>0 AND "
                               "Datediff(Minute,'2024/03/06 00:00',DATE_ID)<0");
    // LOG_ID is the table's first column, so column returns the ids from SELECT *.
    EXPECT_EQ(column("SELECT * FROM T_LOG " + where + " ORDER BY DATE_ID"), QStringList{"3"});
    EXPECT_EQ(column("SELECT * FROM T_LOG WHERE PATH='c:\\docs\\PLAN.xls' ORDER BY DATE_ID"),
              (QStringList{"3", "4"}));
    // The semicolon at the end must be accepted, as nothing follows it.
    EXPECT_EQ(column("SELECT Max(LOG_ID) AS MAX_ID FROM T_LOG;"), QStringList{"4"});
}

TEST_P(Conformance, ConnectionTestOpensTheCheckTable) {
    Connection cn = connect();
    Recordset rs;
    rs.Open("CHECK", cn, adOpenForwardOnly, adLockOptimistic, adCmdTableDirect);
    EXPECT_EQ(rs.State(), adStateOpen);
    EXPECT_TRUE(rs.Eof());
    rs.Close();
    // Here the reserved word stands in a statement without brackets, and it must still be read as
    // the table's name.
    rs.Open("SELECT * FROM CHECK", cn, adOpenStatic, adLockOptimistic);
    EXPECT_EQ(rs.RecordCount(), 0);
}
