// The trigram index of the linked SQLite against the program's case folding:
// every letter the index folds apart from its case-folded form must be one
// at which the search's index query cuts its phrases.
#include "app/docmodel/TrigramQuery.h"

#include <QString>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

namespace {

using Db = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;

TEST(TrigramQueryTest, LettersTheIndexFoldsApartAreCutFromItsPhrases) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
    const Db db(raw, sqlite3_close);
    ASSERT_EQ(sqlite3_exec(raw, "CREATE VIRTUAL TABLE t USING fts5(a, tokenize='trigram')", nullptr,
                           nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(raw);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT count(*) FROM t WHERE t MATCH ?2 AND rowid = ?1", -1,
                                 &st, nullptr),
              SQLITE_OK);
    const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> query(st, sqlite3_finalize);
    int folding = 0;
    for (char32_t c = 1; c < 0x110000; ++c) {
        if (c >= 0xD800 && c < 0xE000)
            continue;
        const QString letter = QString::fromUcs4(&c, 1);
        const QString folded = letter.toCaseFolded();
        if (folded == letter)
            continue;
        ++folding;
        // Three of the letter, looked up as three of its folded form.
        const QByteArray text = letter.repeated(3).toUtf8();
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(raw, "INSERT INTO t(rowid, a) VALUES (?, ?)", -1, &ins, nullptr);
        sqlite3_bind_int64(ins, 1, c);
        sqlite3_bind_text(ins, 2, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(ins), SQLITE_DONE);
        sqlite3_finalize(ins);
        const QString typed = folded.repeated(3);
        const QByteArray phrase = ('"' + typed + '"').toUtf8();
        sqlite3_bind_int64(st, 1, c);
        sqlite3_bind_text(st, 2, phrase.constData(), int(phrase.size()), SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        const bool found = sqlite3_column_int(st, 0) > 0;
        sqlite3_reset(st);
        if (!found) {
            EXPECT_EQ(TrigramMatch(typed, {"a"}), QString())
                << "U+" << QString::number(uint(c), 16).toStdString();
        }
    }
    // The Unicode tables are there at all.
    EXPECT_GT(folding, 1000);
}

} // namespace

// The server's trigrams keep letters, digits and the punctuation its index
// folds in one word; any other sign splits it. Over the columns' own texts
// (where the trigrams know only ASCII letters) any other character splits a
// word, and pads it with two blanks before or one after. A text with no
// trigram to look up would read the index whole.
TEST(TrigramQueryTest, AServerStretchIsThreeCharactersItsTrigramsKeepInAWord) {
    const struct {
        const char* typed;
        bool folded;
        bool own;
    } cases[] = {
        {"e 1", true, true},
        {"a.b", true, true},
        {"...", true, false},
        {"a\tb", true, true},
        {"שלו", true, false},
        {"\u0661\u0662\u0663", true, false},
        {"Äpfel", true, true},
        {"abc", true, true},
        {"ab", false, false},
        {"ab ", true, true},
        {"e 1*", true, true},
        {"e *1", false, false},
        {"1 e", true, true},
        {"1 *e", false, false},
        {"e\u00E9", false, false},
        {"\u00E9e", false, true},
        {"a*bc", false, false},
        {"a\"bc", false, false},
        {"\u20AC\u20AC\u20AC", false, false},
        {"a\u2013b", false, true},
        {"x\U0001F600y", false, true},
        {"ab\u2013cd", false, true},
        {"ab\u2013cde", true, true},
    };
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        EXPECT_EQ(HasTrigramStretch(typed, ado::TextIndexKind::Folded), c.folded) << c.typed;
        EXPECT_EQ(HasTrigramStretch(typed, ado::TextIndexKind::Own), c.own) << c.typed;
    }
}
