/*
 * Checks opening, executing and failing on the file engine, where a test starts with a new, empty
 * test.mdb. Success is judged by the row counts that Execute returns and by values read back
 * through a recordset. Failures go through errorOf, which turns a thrown AppError into its number
 * and gives 0 when nothing is thrown. After a failure the tests also look at what is left behind:
 * the state of the connection or recordset, the rows in the table and the files on disk.
 */
#include "AdoTestSupport.h"

#include "platform/ado/AdoConstants.h"

#include <QFile>

using namespace ado;

TEST_F(AdoFileTest, OpensExecutesAndReadsBackWithBoundValues) {
    Connection cn = connect();
    EXPECT_EQ(cn.State(), adStateOpen);
    EXPECT_EQ(cn.kind(), EngineKind::File);
    cn.Execute("CREATE TABLE T_FOLDERS (FOLDER_ID INT NOT NULL, CONSTRAINT pk PRIMARY KEY "
               "(FOLDER_ID), FOLDER_NAME TEXT(50), DATE_OPEN DATETIME)");
    // The folder name contains single quotes, which would end a literal in the statement's text;
    // as a bound value it is stored unchanged.
    EXPECT_EQ(cn.Execute("INSERT INTO T_FOLDERS (FOLDER_ID, FOLDER_NAME, DATE_OPEN) VALUES (?,?,?)",
                         {int32_t(1), QString::fromUtf8("תיקייה 'ראשית'"),
                          Variant::date(QDate(2024, 3, 5), QTime(14, 22))}),
              1);
    // No row has the id 7. An update that matches nothing returns 0 and is not an error.
    EXPECT_EQ(cn.Execute("UPDATE T_FOLDERS SET FOLDER_NAME=? WHERE FOLDER_ID=?", {"x", int32_t(7)}),
              0);

    Recordset rs;
    rs.Open("SELECT * FROM T_FOLDERS WHERE FOLDER_ID=?", cn, Params{int32_t(1)}, adOpenStatic,
            adLockOptimistic);
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs["folder_name"].Value().toString(), QString::fromUtf8("תיקייה 'ראשית'"));
    EXPECT_EQ(rs["DATE_OPEN"].Value().kind(), Variant::Date);
    EXPECT_EQ(rs["DATE_OPEN"].Value().toDateTime(),
              QDateTime(QDate(2024, 3, 5), QTime(14, 22), Qt::UTC));
    EXPECT_EQ(rs["FOLDER_ID"].Value().kind(), Variant::Long);
    cn.Close();
    EXPECT_EQ(cn.State(), adStateClosed);
}

TEST_F(AdoFileTest, ConnectionErrorsCarryTheProgramsNumbers) {
    struct Case {
        const char* name;
        QString provider;
        QString source;
        long number;
    };
    QFile junk(home().root() + "/junk.mdb");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The file exists and can be read but is no database, so it must give a different number from
    // a missing one.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    // Each row has one thing wrong. The first three pair a known provider with a bad path, the
    // next two pair the good dbPath with a bad provider, and the last has only bad contents.
    const Case cases[] = {
        {"missing file", "Microsoft.Jet.OLEDB.4.0", home().root() + "/none.mdb", errTableNotFound},
        {"folder, not a file", "Microsoft.Jet.OLEDB.3.51", home().root(), errTableNotFound},
        {"empty path", "Microsoft.Jet.OLEDB.4.0", "", errTableNotFound},
        {"unknown provider", "Microsoft Jet 4.0 OLE DB Provider", dbPath(), errProviderNotFound},
        {"empty provider", "", dbPath(), errProviderNotFound},
        {"not a database", "Microsoft.Jet.OLEDB.4.0", junk.fileName(), errGeneric},
    };
    for (const Case& c : cases) {
        Connection cn;
        cn.setProvider(c.provider);
        EXPECT_EQ(errorOf([&] { cn.Open(";Data Source=" + c.source); }), c.number) << c.name;
        EXPECT_EQ(cn.State(), adStateClosed) << c.name;
    }
    EXPECT_FALSE(QFile::exists(home().root() + "/none.mdb")) << "opening must not create the file";
}

TEST_F(AdoFileTest, StatementErrorsCarryTheProgramsNumbers) {
    exec("CREATE TABLE T_KEYS (KEY_ID INT NOT NULL, CONSTRAINT pk PRIMARY KEY (KEY_ID), KEY_NAME "
         "TEXT(50))");
    exec("INSERT INTO T_KEYS (KEY_ID, KEY_NAME) VALUES (1, 'a')");
    struct Case {
        const char* sql;
        long number;
    };
    // An unknown column is reported as a missing parameter, because Access takes a name it cannot
    // resolve for a parameter. The third statement repeats the key 1. The fifth holds two
    // statements and must be refused as a whole.
    const Case cases[] = {
        {"SELECT * FROM T_NOWHERE", errTableNotFound},
        {"SELECT NOSUCH FROM T_KEYS", errMissingParameter},
        {"INSERT INTO T_KEYS (KEY_ID, KEY_NAME) VALUES (1, 'again')", errIntegrity},
        {"SELEC * FROM T_KEYS", errCommandSyntax},
        {"SELECT * FROM T_KEYS; DELETE FROM T_KEYS", errCommandSyntax},
        {"SELECT * FROM T_KEYS WHERE KEY_NAME='open", errCommandSyntax},
    };
    Connection cn = connect();
    for (const Case& c : cases)
        EXPECT_EQ(errorOf([&] { cn.Execute(c.sql); }), c.number) << c.sql;
    // The single row 'a' shows that neither the repeated insert nor the DELETE behind the
    // semicolon took effect.
    EXPECT_EQ(column("SELECT KEY_NAME FROM T_KEYS"), QStringList{"a"});

    Recordset rs;
    EXPECT_EQ(errorOf([&] {
                  rs.Open("T_MISSING", cn, adOpenForwardOnly, adLockOptimistic, adCmdTableDirect);
              }),
              errTableNotFound);
    EXPECT_EQ(rs.State(), adStateClosed) << "a failed open leaves the recordset closed";
    rs.Open("T_KEYS", cn, adOpenKeyset, adLockOptimistic, adCmdTableDirect);
    EXPECT_EQ(errorOf([&] { rs.Fields("NO_SUCH_FIELD"); }), errItemNotFound);
    // rs is still open on T_KEYS from the successful Open above, and the failed field lookup has
    // not closed it.
    EXPECT_EQ(errorOf([&] { rs.Open("T_KEYS", cn); }), errObjectOpen);
}

TEST_F(AdoFileTest, CreatingAFileRefusesAnExistingOne) {
    EXPECT_EQ(errorOf([&] { Connection::CreateDatabaseFile(dbPath()); }), errGeneric);
    // An error number of 0 means that the refused creation left the existing file in a state that
    // still opens.
    EXPECT_EQ(errorOf([&] { connect().Execute("SELECT 1"); }), 0);
}

// A file from before decimals kept their scale: at its next opening its
// stored decimals are rounded, and later writes are too.
TEST_F(AdoFileTest, AnOlderFileKeepsItsDecimalsToTheirScaleFromItsNextOpening) {
    exec("CREATE TABLE T_AMOUNTS (ID INT NOT NULL, PRICE decimal(18,2) NULL, NAME TEXT(20))");
    // Makes the file look like an older one. The triggers have to go before the rows are inserted,
    // or 12.345 would be rounded on its way in. The next opening, by rows below, then finds the
    // value unrounded.
    db().execOnFile("DROP TRIGGER IF EXISTS tb_norm_i_T_AMOUNTS; "
                    "DROP TRIGGER IF EXISTS tb_norm_u_T_AMOUNTS; "
                    "INSERT INTO T_AMOUNTS (ID, PRICE, NAME) VALUES (1, 12.345, 'a'), "
                    "(2, 0.5, 'b'), (3, NULL, 'c'); PRAGMA user_version=1");
    // Rounding to two places turns 12.345 into 12.35. 0.5 gains no zero at the end, and the null
    // stays null.
    EXPECT_EQ(rows("SELECT ID, PRICE, NAME FROM T_AMOUNTS ORDER BY ID"),
              (QStringList{"1|12.35|a", "2|0.5|b", "3||c"}));
    // A half is rounded up: 0.125 becomes 0.13, where rounding to the even digit would give 0.12.
    exec("INSERT INTO T_AMOUNTS (ID, PRICE) VALUES (4, 0.125)");
    EXPECT_EQ(column("SELECT PRICE FROM T_AMOUNTS WHERE ID=4"), QStringList{"0.13"});
}
