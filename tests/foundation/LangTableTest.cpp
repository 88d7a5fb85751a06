/*
 * Checks the language table: how a language code maps to a number and a text direction, and what
 * loading the built-in texts does to the shared tables. The tests work on program-wide tables,
 * gLangTable and gToolTipTexts, which hold nothing useful until a load call fills them, so each
 * test that reads texts loads first.
 */
#include "TallybookTest.h"

#include "app/foundation/LangTable.h"

class LangTableTest : public TallybookTest {};

TEST_F(LangTableTest, LanguageNumbersAndDirections) {
    struct Case {
        const char* code;
        int number;
        int direction;
    };
    // Codes match by exact letter case, so "heb" is as unknown as "FRA" and gives 0. Number 0
    // still has a direction, 2, and only HEB gives 1.
    const Case cases[] = {
        {"ENG", 1, 2}, {"HEB", 2, 1}, {"RUS", 3, 2}, {"heb", 0, 2}, {"", 0, 2}, {"FRA", 0, 2},
    };
    for (const auto& c : cases) {
        const int n = LanguageNumber(QString::fromUtf8(c.code));
        EXPECT_EQ(n, c.number) << c.code;
        EXPECT_EQ(TextDirectionOf(n), c.direction) << c.code;
    }
    EXPECT_EQ(LanguageCodeName(2), QStringLiteral("HEB"));
    EXPECT_EQ(LanguageCodeName(3), QStringLiteral("RUS"));
    // Numbers without a language of their own, 0 and 9 here, fall back to ENG.
    EXPECT_EQ(LanguageCodeName(0), QStringLiteral("ENG"));
    EXPECT_EQ(LanguageCodeName(9), QStringLiteral("ENG"));
}

TEST_F(LangTableTest, DefaultsFillEveryListedEntry) {
    // Blank before the load, so the text found at 22 further down must come from LOAD_DEFALT.
    EXPECT_TRUE(LangText(22).isEmpty());
    LOAD_DEFALT();
    int withText = 0;
    for (int i = 0; i < kLangTableSize; ++i)
        if (!gLangTable[i].DefaultText.isEmpty())
            ++withText;
    EXPECT_EQ(withText, 156);
    // These five blanks and the 156 filled entries account for 161 indexes, 0 to 160; 161 and -1
    // below probe just past both ends.
    for (int i : {0, 16, 129, 159, 160})
        EXPECT_TRUE(LangText(i).isEmpty()) << i;
    EXPECT_EQ(LangText(22), QStringLiteral("Databse Connection Failed"));
    EXPECT_EQ(LangText(158), QStringLiteral("Author list"));
    EXPECT_EQ(LangText(24).count(QLatin1Char('\n')), 3);
    EXPECT_EQ(LangText(29).count(QLatin1Char('\n')), 1);
    EXPECT_TRUE(LangText(161).isEmpty());
    EXPECT_TRUE(LangText(-1).isEmpty());
}

TEST_F(LangTableTest, DefaultsLeaveEntryZeroAlone) {
    // Both entries get a marker first: the load must overwrite entry 5 but skip entry 0.
    gLangTable[0].CurrentText = QStringLiteral("kept");
    gLangTable[5].CurrentText = QStringLiteral("replaced");
    LOAD_DEFALT();
    EXPECT_EQ(LangText(0), QStringLiteral("kept"));
    EXPECT_EQ(LangText(5), QStringLiteral("Add Scan"));
}

TEST_F(LangTableTest, ToolTips) {
    LoadEnglishToolbarTexts();
    // Fatal on purpose: index 32 below is the last valid one in a list of 33.
    ASSERT_EQ(gToolTipTexts.size(), 33);
    EXPECT_EQ(gToolTipTexts[1], QStringLiteral("File"));
    EXPECT_EQ(gToolTipTexts[31], QStringLiteral("Help"));
    EXPECT_EQ(gToolTipTexts[32], QStringLiteral("To our internet site"));
}
