/*
 * Checks two readers of the main database on each engine: the named values in T_CONFIG, with the
 * character prefix taken from them, and the interface texts in T_LANGDEF. Each test makes its
 * tables, fills them, sets the globals that steer the load, such as gLanguage, and calls the
 * loader. Results are read back from globals or through LangText. Many tests put a wrong value in
 * a global first, so that a loader that does nothing cannot pass.
 */
#include "DataTest.h"

#include "app/data/ConfigTable.h"
#include "app/data/ConnectionGlobals.h"
#include "app/data/LanguageTexts.h"
#include "app/foundation/LangTable.h"

namespace {

const QString kConfigTable = QStringLiteral(
    "CREATE TABLE T_CONFIG (ConfigId INT NOT NULL PRIMARY KEY, ConfigName VARCHAR(50) NULL, "
    "Description VARCHAR(250) NULL, Val VARCHAR(250) NULL)");
// There is no primary key, so a test can store several rows for one Id and see which of them
// counts.
const QString kLangTable = QStringLiteral(
    "CREATE TABLE T_LANGDEF ([LANGUAGE] INT NOT NULL, Id INT NOT NULL, TOPIC VARCHAR(255) NULL)");

class ConfigTableTest : public DataEngineTest {};

TALLYBOOK_DB_ENGINES(ConfigTableTest);

TEST_P(ConfigTableTest, ValuesByName) {
    makeMainDatabase({kConfigTable});
    main.execAll({QStringLiteral("INSERT INTO T_CONFIG VALUES (1, 'Color', NULL, 'blue')"),
                  QStringLiteral("INSERT INTO T_CONFIG VALUES (2, 'Nothing', NULL, NULL)"),
                  QStringLiteral("INSERT INTO T_CONFIG VALUES (3, 'it''s', NULL, 'quoted')")});
    EXPECT_EQ(GetConfigValue(QStringLiteral("Color")).toString(), QStringLiteral("blue"));
    // A row whose Val is Null gives Null, while a name without a row gives Empty, so a caller can
    // tell the two apart.
    EXPECT_TRUE(GetConfigValue(QStringLiteral("Nothing")).isNull());
    EXPECT_TRUE(GetConfigValue(QStringLiteral("Absent")).isEmpty());
    // The name is a value, not SQL: a quote in it neither fails nor widens the match.
    EXPECT_EQ(GetConfigValue(QStringLiteral("it's")).toString(), QStringLiteral("quoted"));
    EXPECT_TRUE(GetConfigValue(QStringLiteral("x' OR '1'='1")).isEmpty());
    EXPECT_TRUE(boxes().texts().isEmpty());
}

TEST_P(ConfigTableTest, MissingTableShowsABoxAndGivesEmpty) {
    makeMainDatabase({QStringLiteral("CREATE TABLE T_X (A INT)")});
    // Starting from "N" shows that a failed read clears the prefix and does not keep the earlier
    // one.
    gCharPrefix = QStringLiteral("N");
    LoadCharPrefix();
    EXPECT_TRUE(gCharPrefix.isEmpty());
    EXPECT_FALSE(boxes().texts().isEmpty());
}

// Only a short run of letters may stand before a quote in later statements.
TEST_P(ConfigTableTest, CharPrefixAcceptsAtMostTwoLetters) {
    // A value that does not fit is refused whole and not cut down: "abc" gives an empty prefix,
    // not "ab". A digit, a blank, a quote or a semicolon has the same effect, even next to a valid
    // letter.
    struct Case {
        const char* val; // nullptr: Null; "-": no row
        const char* prefix;
    } cases[] = {
        {"N", "N"},  {"", ""},   {"ab", "ab"}, {nullptr, ""}, {"-", ""},
        {"abc", ""}, {"N'", ""}, {"1", ""},    {" N", ""},    {"N;--", ""},
    };
    makeMainDatabase({kConfigTable});
    for (const Case& c : cases) {
        // Every case inserts ConfigId 1 again, which the primary key would refuse if the last row
        // were still there.
        main.exec(QStringLiteral("DELETE FROM T_CONFIG"));
        if (!c.val)
            main.exec(QStringLiteral("INSERT INTO T_CONFIG VALUES (1, 'CharPrefix', NULL, NULL)"));
        else if (QString::fromUtf8(c.val) != QLatin1String("-"))
            main.exec(QStringLiteral("INSERT INTO T_CONFIG VALUES (1, 'CharPrefix', NULL, ?)"),
                      {Variant(QString::fromUtf8(c.val))});
        gCharPrefix = QStringLiteral("stale");
        LoadCharPrefix();
        EXPECT_EQ(gCharPrefix, QString::fromUtf8(c.prefix)) << (c.val ? c.val : "null");
    }
    EXPECT_TRUE(boxes().texts().isEmpty());
}

class LanguageTextsTest : public DataEngineTest {
protected:
    void SetUp() override {
        DataEngineTest::SetUp();
        // A skip or fatal failure in the base set-up only leaves that function, so it has to be
        // asked for here before a database is made on an engine that may not be there.
        if (IsSkipped() || HasFatalFailure())
            return;
        makeMainDatabase({kLangTable});
    }
    void addRow(int language, int id, const Variant& topic) {
        main.exec(QStringLiteral("INSERT INTO T_LANGDEF VALUES (?, ?, ?)"),
                  {Variant(int32_t(language)), Variant(int32_t(id)), topic});
    }
};

TALLYBOOK_DB_ENGINES(LanguageTextsTest);

TEST_P(LanguageTextsTest, RowsOfTheLanguageReplaceTheDefaults) {
    const QString hebrew = QStringLiteral("תיקיות \"ראשיות\" ו'משנה'");
    addRow(2, 25, hebrew);
    // This row comes after the Hebrew one for the same Id, so it would win if the load did not
    // keep to gLanguage.
    addRow(1, 25, QStringLiteral("English only"));
    addRow(2, 16, QStringLiteral("sixteen"));
    addRow(2, 129, Variant(QString()));
    addRow(2, 21, QStringLiteral("first"));
    addRow(2, 21, QStringLiteral("second"));
    gLanguage = 2;
    LoadLanguageTexts();
    EXPECT_EQ(LangText(25), hebrew);
    EXPECT_EQ(LangText(16), QStringLiteral("sixteen"));
    EXPECT_EQ(LangText(129), QString());
    // Two rows carry Id 21; the one inserted last is expected to stand.
    EXPECT_EQ(LangText(21), QStringLiteral("second"));
    // Id 22 has no row, so its built-in text must survive the load.
    EXPECT_EQ(LangText(22), QStringLiteral("Databse Connection Failed"));
    EXPECT_TRUE(boxes().texts().isEmpty());
}

TEST_P(LanguageTextsTest, EmptyOrNullTopicResetsTheDefault) {
    addRow(3, 25, QStringLiteral("Папки"));
    // The earlier row for Id 25 has a real text. The Null after it must bring back the built-in
    // "Folders", not leave the Russian word in place.
    addRow(3, 25, Variant::null());
    addRow(3, 21, QStringLiteral("Выход"));
    addRow(3, 21, Variant(QString()));
    gLanguage = 3;
    // Written straight into the table, this shows that a Null topic restores the default and not
    // merely whatever text was there before the load.
    gLangTable[20].CurrentText = QStringLiteral("changed before");
    addRow(3, 20, Variant::null());
    LoadLanguageTexts();
    EXPECT_EQ(LangText(25), QStringLiteral("Folders"));
    EXPECT_EQ(LangText(21), QStringLiteral("Exit"));
    EXPECT_EQ(LangText(20), QStringLiteral("About"));
}

TEST_P(LanguageTextsTest, AnIdOutsideTheTableEndsTheLoadSilently) {
    // One id lies above the table's range and the other below it, so both bounds are tried.
    for (int bad : {161, -1}) {
        // Without a fresh start the text "before" from the first pass would still be there, and
        // the second pass could succeed without loading anything.
        LOAD_DEFALT();
        main.exec(QStringLiteral("DELETE FROM T_LANGDEF"));
        addRow(2, 1, QStringLiteral("before"));
        addRow(2, bad, QStringLiteral("bad"));
        addRow(2, 2, QStringLiteral("after"));
        gLanguage = 2;
        LoadLanguageTexts();
        EXPECT_EQ(LangText(1), QStringLiteral("before")) << bad;
        // Id 2 was inserted after the bad row and keeps its default, while Id 1 before it was
        // taken over: the load stops at the bad row and does not undo earlier ones.
        EXPECT_EQ(LangText(2), QStringLiteral("Find Link")) << bad;
        EXPECT_TRUE(boxes().texts().isEmpty()) << bad;
    }
}

TEST_P(LanguageTextsTest, NoDatabaseLeavesTheDefaults) {
    // The server engine finds its database by name and the file engine by path, so each needs its
    // own way of pointing at something that does not exist.
    if (isServer())
        gSqlDatabaseName = QStringLiteral("no_such_database");
    else
        gDbPath = home().path(QStringLiteral("gone.db"));
    gLanguage = 2;
    LoadLanguageTexts();
    EXPECT_EQ(LangText(1), QStringLiteral("File"));
}

} // namespace
