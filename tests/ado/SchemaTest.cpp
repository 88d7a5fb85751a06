// The upgrade's and the list designer's DDL as the program writes it, and
// the schema rowsets that look the result up.
#include "AdoTestSupport.h"

using namespace ado;

namespace {

// Every row of a rowset whose TABLE_NAME is table, as "COL1|COL2" of the named columns.
QStringList rowset(const Connection& cn, int schema, const QString& table,
                   const QStringList& cols) {
    // The whole schema rowset is read and the wanted rows are picked out here, so the result keeps
    // the order in which the engine lists them. The callers compare that order too.
    Recordset rs = cn.OpenSchema(schema);
    QStringList out;
    for (; !rs.Eof(); rs.MoveNext()) {
        // QString compares with regard to case, so a table must be named as it was created:
        // "t_colors" would find none of the rows of T_Colors and give an empty list.
        if (rs["TABLE_NAME"].Value().toString() != table)
            continue;
        QStringList v;
        // A cell without a value still takes its place between the bars, which keeps the columns
        // aligned: the id column below reads "id|1|3||False", with no maximum length.
        for (const QString& c : cols)
            v << rs[c].Value().toString();
        out << v.join(u'|');
    }
    return out;
}

class SchemaTest : public AdoEngineTest {};

TALLYBOOK_ADO_ENGINES(SchemaTest);

} // namespace

TEST_P(SchemaTest, UpgradeStatementsRunAsWritten) {
    // The order counts. Each statement works on what the earlier ones left, and the row in T_LINKS
    // goes in before the columns are added, so that the added columns meet existing data.
    const char* statements[] = {
        "CREATE TABLE T_LINKS (LINK_ID LONG NOT NULL, CONSTRAINT pkLinks PRIMARY KEY (LINK_ID), "
        "FOLDER_ID LONG, NAME TEXT(255), [USER] TEXT(25))",
        "INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NAME, [USER]) VALUES (1, 1, 'a', 'dana')",
        "ALTER TABLE T_LINKS ADD COLUMN MACHINE TEXT(25) null",
        "ALTER TABLE T_LINKS ADD COLUMN KIND TINYINT null DEFAULT 0",
        "ALTER TABLE T_LINKS ADD COLUMN SHARED BIT null",
        // Renaming the old user column by copy.
        "ALTER TABLE T_LINKS ADD COLUMN UserName Varchar(25) null",
        "UPDATE T_LINKS SET UserName=[USER]",
        "ALTER TABLE T_LINKS DROP COLUMN [USER]",
        "CREATE TABLE T_PERMITS (PERMIT_ID INT NOT NULL, CONSTRAINT pkPermitID PRIMARY KEY "
        "(PERMIT_ID), PERMIT_H TEXT (50) NULL, PERMIT_E TEXT (50) NULL)",
        "CREATE TABLE T_UserPermits (PERMIT_ID INT NOT NULL, UserName TEXT (20) NOT NULL, "
        "CONSTRAINT "
        "pkUserPermit PRIMARY KEY (PERMIT_ID,UserName), PermitPwd TEXT (20) NULL)",
        "CREATE TABLE t_field_defs ([TABLE] nVarchar (50) NOT NULL, [FIELD] nVarchar (50) NOT "
        "NULL, "
        "CONSTRAINT pk_field_defs PRIMARY KEY ([TABLE],[FIELD]), Required BIT NULL DEFAULT 0, "
        "[Default] nVarchar (20) NULL, sql_select Memo NULL)",
        "insert into t_field_defs([TABLE],[FIELD],[Default],[sql_select]) values ( 'T_LINKS',"
        "'profession',Null,'select prof_id,prof_name from t_profession where prof_name is not null "
        "order by prof_name')",
        "insert into t_field_defs([TABLE],[FIELD]) values ( 't_profession','prof_name')",
        "CREATE TABLE t_table_defs ([TABLE] nVarchar (50) NOT NULL, CONSTRAINT pk_table_defs "
        "PRIMARY "
        "KEY ([TABLE]), Incrementation TINYINT NULL DEFAULT 2, managed BIT NULL DEFAULT 1)",
        "insert into t_table_defs([TABLE],[managed]) values ( 'T_AUTHORS',1)",
        "insert into t_table_defs([TABLE],[managed]) values ( 'T_LINKS',0)",
        "alter table t_table_defs add field_type int null",
        "CREATE TABLE t_colors (id int NOT NULL IDENTITY(1,1), CONSTRAINT pk_t_colors_id PRIMARY "
        "KEY "
        "(id), name nvarchar (50) NOT NULL)",
        "ALTER TABLE t_colors ADD price decimal (18,2) null",
        "ALTER TABLE t_colors ADD note nvarchar (30) null DEFAULT 'none'",
    };
    Connection cn = connect();
    // A failure is reported with its statement and the loop goes on, so one failed CREATE TABLE
    // also brings failures of the later statements that use the table. The first one reported is
    // the one to look at.
    for (const char* sql : statements)
        EXPECT_EQ(errorOf([&] { cn.Execute(sql); }), 0) << sql;

    // The row is older than both columns. KIND has DEFAULT 0 and shows 0 in it, while SHARED has
    // no default and stays empty, hence the bar at the end.
    EXPECT_EQ(rows("SELECT LINK_ID, UserName, KIND, SHARED FROM T_LINKS"),
              QStringList{"1|dana|0|"});
    // A name that is no column is taken for a parameter without a value, so the dropped column
    // gives errMissingParameter and not a syntax error.
    EXPECT_EQ(errorOf([&] { cn.Execute("SELECT [USER] FROM T_LINKS"); }), errMissingParameter);
    // The order is by FIELD: "prof_name" comes before "profession" because the underscore sorts
    // before the "e". Required was named in neither insert and takes its default 0, read as False;
    // Default is empty whether it was given as Null or left out.
    EXPECT_EQ(rows("SELECT [TABLE], Required, [Default] FROM t_field_defs ORDER BY [FIELD]"),
              (QStringList{"t_profession|False|", "T_LINKS|False|"}));
    // T_LINKS was inserted with managed 0 and drops out. T_AUTHORS was inserted without
    // Incrementation and shows the default 2.
    EXPECT_EQ(rows("select [TABLE], Incrementation from t_table_defs where managed<>0"),
              QStringList{"T_AUTHORS|2"});
    // The key on a text column holds without regard to case, as it does on the Windows engine.
    EXPECT_EQ(
        errorOf([&] {
            // Both parts of this key differ from the row ('t_profession','prof_name') in letter
            // case only, so the insert has to break the primary key.
            cn.Execute(
                "insert into t_field_defs([TABLE],[FIELD]) values ('T_PROFESSION','PROF_NAME')");
        }),
        errIntegrity);
    // Only the name is given: the id comes from the identity, starting at 1, the price stays empty
    // and the note takes its default.
    cn.Execute("INSERT INTO t_colors (name) VALUES ('red')");
    EXPECT_EQ(rows("SELECT id, name, price, note FROM t_colors"), QStringList{"1|red||none"});
    // What the engine cannot do fails as a statement error and changes nothing.
    for (const char* sql : {"ALTER TABLE t_colors ALTER COLUMN name nvarchar(80)",
                            "ALTER TABLE t_colors ADD CONSTRAINT pk2 PRIMARY KEY (name)",
                            "CREATE TABLE t_colors (id int)", "CREATE TABLE t_nothing ()"})
        EXPECT_EQ(errorOf([&] { cn.Execute(sql); }), errCommandSyntax) << sql;
}

TEST_P(SchemaTest, SchemaRowsetsListTablesColumnsAndKeys) {
    // CHECK is a reserved word and needs the brackets here. The rowset must give the name back
    // without them.
    exec("CREATE TABLE [CHECK] (ID INT)");
    exec("CREATE TABLE T_Colors (id int NOT NULL IDENTITY(1,1), CONSTRAINT pk_t_colors_id PRIMARY "
         "KEY (id), name nvarchar (50) NOT NULL, made DATETIME NULL)");
    exec("CREATE TABLE T_UserPermits (PERMIT_ID INT NOT NULL, UserName TEXT (20) NOT NULL, "
         "CONSTRAINT pkUserPermit PRIMARY KEY (PERMIT_ID,UserName))");
    // This gives T_Colors a second index, unique but not the primary key, so that the two flags of
    // the index rowset can be told apart.
    exec("CREATE UNIQUE INDEX idxName ON T_Colors (name)");
    exec("CREATE VIEW V_NAMES AS SELECT name FROM T_Colors");
    Connection cn = connect();

    Recordset tables = cn.OpenSchema(adSchemaTables);
    QStringList listed;
    for (; !tables.Eof(); tables.MoveNext())
        listed << tables["TABLE_NAME"].Value().toString() + ":" +
                      tables["TABLE_TYPE"].Value().toString();
    for (const char* t : {"CHECK:TABLE", "T_Colors:TABLE", "V_NAMES:VIEW"})
        EXPECT_TRUE(listed.contains(t)) << t;
    // Which system tables there are is left open; the rowset only has to list at least one and
    // mark it as such, apart from the program's own tables.
    EXPECT_TRUE(std::any_of(listed.begin(), listed.end(),
                            [](const QString& s) { return s.endsWith(":SYSTEM TABLE"); }));
    EXPECT_FALSE(listed.contains("t_colors:TABLE")) << "names keep their letter case";

    // 3, 202 and 7 are ADO's adInteger, adVarWChar and adDate. Positions count from 1, the length
    // of 50 is given for the text column only, and just the column declared NULL is nullable.
    EXPECT_EQ(rowset(cn, adSchemaColumns, "T_Colors",
                     {"COLUMN_NAME", "ORDINAL_POSITION", "DATA_TYPE", "CHARACTER_MAXIMUM_LENGTH",
                      "IS_NULLABLE"}),
              (QStringList{"id|1|3||False", "name|2|202|50|False", "made|3|7||True"}));
    EXPECT_EQ(rowset(cn, adSchemaIndexes, "T_Colors",
                     {"INDEX_NAME", "PRIMARY_KEY", "UNIQUE", "COLUMN_NAME"}),
              (QStringList{"pk_t_colors_id|True|True|id", "idxName|False|True|name"}));
    // A key over two columns takes two rows with the same index name, numbered from 1 in the order
    // of the key.
    EXPECT_EQ(rowset(cn, adSchemaIndexes, "T_UserPermits",
                     {"INDEX_NAME", "ORDINAL_POSITION", "COLUMN_NAME"}),
              (QStringList{"pkUserPermit|1|PERMIT_ID", "pkUserPermit|2|UserName"}));
    EXPECT_EQ(
        rowset(cn, adSchemaPrimaryKeys, "T_UserPermits", {"COLUMN_NAME", "ORDINAL", "PK_NAME"}),
        (QStringList{"PERMIT_ID|1|pkUserPermit", "UserName|2|pkUserPermit"}));
    // An unknown schema number must raise an error; an empty rowset would look like a database
    // without such objects.
    EXPECT_EQ(errorOf([&] { cn.OpenSchema(99); }), errFeatureNotAvailable);
}

// This is a plain TEST, since parsing needs neither an engine nor a connection.
TEST(ConnectionParamsTest, ReadsBothKindsOfConnectionString) {
    // The expected values are filled by position: provider, data source, file password, server,
    // port, database, user, password. A member added to ConnectionParams in between would shift
    // every row of the table.
    struct Case {
        const char* provider;
        const char* text;
        ConnectionParams expected;
        EngineKind engine;
    };
    // The rows cover an empty part before the first semicolon, keywords in other letter case with
    // spaces around the equals sign, and braces that keep a semicolon inside a value, as in
    // {/a;b/db.mdb}. "db.local,5433" is split at the comma into server and port.
    const Case cases[] = {
        {"Microsoft.Jet.OLEDB.4.0",
         ";Data Source=/data/db.mdb;Jet OLEDB:Database Password=70868",
         {"Microsoft.Jet.OLEDB.4.0", "/data/db.mdb", "70868", "", "", "", "", ""},
         EngineKind::File},
        {"microsoft.jet.oledb.3.51",
         "data source = {/a;b/db.mdb} ;",
         {"microsoft.jet.oledb.3.51", "/a;b/db.mdb", "", "", "", "", "", ""},
         EngineKind::File},
        {"SQLOLEDB",
         "driver={SQL Server};server=db.local,5433;uid=sa;pwd={p;w=d};database=tally",
         {"SQLOLEDB", "", "", "db.local", "5433", "tally", "sa", "p;w=d"},
         EngineKind::Server},
        {"msdasql",
         "Data Source=/run/pg;Initial Catalog=tally;User ID=u;Password={a;b}",
         {"msdasql", "/run/pg", "", "/run/pg", "", "tally", "u", "a;b"},
         EngineKind::Server},
        {"Provider.Unknown",
         "Data Source=x",
         {"Provider.Unknown", "x", "", "", "", "", "", ""},
         EngineKind::None},
    };
    for (const Case& c : cases) {
        const ConnectionParams p = ConnectionParams::parse(c.provider, c.text);
        EXPECT_EQ(p.provider, c.expected.provider) << c.text;
        EXPECT_EQ(p.dataSource, c.expected.dataSource) << c.text;
        EXPECT_EQ(p.filePassword, c.expected.filePassword) << c.text;
        // With a server provider, Data Source names the server as well, so "/run/pg" is expected
        // in both members. With a file provider or an unknown one the server stays empty.
        EXPECT_EQ(p.server, c.expected.server) << c.text;
        EXPECT_EQ(p.port, c.expected.port) << c.text;
        EXPECT_EQ(p.database, c.expected.database) << c.text;
        EXPECT_EQ(p.user, c.expected.user) << c.text;
        EXPECT_EQ(p.password, c.expected.password) << c.text;
        // The provider keeps the spelling it was given, but the engine is chosen without regard to
        // case: "microsoft.jet.oledb.3.51" is still the file engine. An unknown provider parses
        // and gives None.
        EXPECT_EQ(ConnectionParams::engineFor(p.provider), c.engine) << c.text;
    }
}

// A substring index is the engine's own: made once, whatever the rows, and
// no table of the program's in the schema rowsets.
TEST_P(SchemaTest, ATextIndexIsMadeOnceAndListsNoTableOfItsOwn) {
    exec("CREATE TABLE T_NOTES (ID INT NOT NULL, CONSTRAINT pkNotes PRIMARY KEY (ID), NAME "
         "nvarchar (50) NULL, NOTE nvarchar (200) NULL)");
    // The index is made over a table that already holds a row, and one whose NOTE is null.
    exec("INSERT INTO T_NOTES (ID, NAME) VALUES (1, 'before')");
    const TextIndex index{"T_NOTES_TEXT", "T_NOTES", "ID", {"NAME", "NOTE"}};
    Connection cn = connect();
    EXPECT_TRUE(cn.EnsureTextIndex(index));
    // The second call finds the index in place and must still return true, so a caller may ask for
    // it again without checking first.
    EXPECT_TRUE(cn.EnsureTextIndex(index));
    // Writing to the table has to go on working once the index is there, also with a null NAME.
    exec("INSERT INTO T_NOTES (ID, NOTE) VALUES (2, 'after')");
    Recordset tables = cn.OpenSchema(adSchemaTables);
    QStringList ours;
    for (; !tables.Eof(); tables.MoveNext())
        if (tables["TABLE_TYPE"].Value().toString() == "TABLE")
            ours << tables["TABLE_NAME"].Value().toString();
    // The filter looks for the text anywhere in the name and in any letter case, so a helper table
    // called T_NOTES_TEXT or t_notes_something would appear as a second entry if it were listed as
    // TABLE.
    EXPECT_EQ(ours.filter("T_NOTES", Qt::CaseInsensitive), QStringList{"T_NOTES"});
}
