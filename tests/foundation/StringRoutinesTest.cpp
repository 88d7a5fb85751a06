/*
 * Checks the text helpers that build a LIKE pattern, cut strings at NUL characters, replace text
 * and split a query template at brace pairs. Two of the tests run tables of inputs, and split()
 * fixes the braces as delimiters. The last test chains the helpers: it splits a template, drops
 * the parts that hold a placeholder and joins the rest into one query.
 */
#include "app/foundation/StringRoutines.h"

#include <gtest/gtest.h>

namespace {
QStringList split(const char* text) {
    return SplitByDelimiterPair(QString::fromUtf8(text), QLatin1Char('{'), QLatin1Char('}'));
}
} // namespace

TEST(StringRoutines, MakeLikePattern) {
    EXPECT_EQ(MakeLikePattern(QStringLiteral("*report*")), QStringLiteral("%report%"));
    // The enclosing quotes are dropped and % is put on both sides. Text with neither stars nor
    // quotes comes back unchanged, its _ not escaped.
    EXPECT_EQ(MakeLikePattern(QStringLiteral("\"a b\"")), QStringLiteral("%a b%"));
    EXPECT_EQ(MakeLikePattern(QStringLiteral("it's_")), QStringLiteral("it's_"));
}

TEST(StringRoutines, NulHandling) {
    const QString withNul = QStringLiteral("ab") + QChar(0) + QStringLiteral("cd");
    EXPECT_EQ(RemoveNulChars(withNul), QStringLiteral("abcd"));
    EXPECT_EQ(TruncateAtNul(withNul), QStringLiteral("ab"));
    EXPECT_EQ(CopyUntilNul(withNul), QStringLiteral("ab"));
    EXPECT_EQ(TruncateAtNul(QStringLiteral("whole")), QStringLiteral("whole"));
    EXPECT_EQ(TruncateAtNul(QChar(0) + QStringLiteral("x")), QString());
}

TEST(StringRoutines, ReplaceAllText) {
    struct Case {
        const char *text, *find, *repl, *expected;
    };
    // Inserted text is not searched again, so x to xx stops after one pass. An empty search text
    // leaves the input as it is.
    const Case cases[] = {
        {"%a and %a", "%a", "5", "5 and 5"},
        {"abx", "x", "xx", "abxx"},
        {"%a%a", "%a", "", ""},
        {"abc", "", "z", "abc"},
        {"aaa", "a", "b", "bbb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceAllText(QString::fromUtf8(c.text), QString::fromUtf8(c.find),
                                 QString::fromUtf8(c.repl))
                      .toString(),
                  QString::fromUtf8(c.expected))
            << c.text;
}

TEST(StringRoutines, SplitByDelimiterPair) {
    struct Case {
        const char* text;
        QStringList expected;
    };
    // Odd indexes hold the text between braces. An opener without a closer stays plain text, and
    // no empty part follows a closer that ends the input.
    const Case cases[] = {
        {"SELECT{A}WHERE{B}END", {"SELECT", "A", "WHERE", "B", "END"}},
        {"{A}rest", {"", "A", "rest"}},
        {"x{A}", {"x", "A"}},
        {"a{B}c{open", {"a", "B", "c{open"}},
        {"plain", {"plain"}},
        {"", {""}},
        {"a}b{c}", {"a}b", "c"}},
        {"{}{}", {"", "", "", ""}},
        {"a{b{c}d", {"a", "b{c", "d"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(split(c.text), c.expected) << c.text;
}

TEST(StringRoutines, FilterAndJoin) {
    const QStringList parts = split("SELECT * FROM T{ WHERE A=%a}{ AND B=%b}");
    const QStringList kept = FilterCollectionByText(parts, QStringLiteral("%b"));
    // The template gives four parts, one of them the empty text between } and {. Only the part
    // holding %b is dropped, and joining adds no separator.
    EXPECT_EQ(JoinCollection(kept), QStringLiteral("SELECT * FROM T WHERE A=%a"));
    EXPECT_EQ(parts.size(), 4);
    EXPECT_TRUE(FilterCollectionByText({"xa", "ya"}, QStringLiteral("a")).isEmpty());
    EXPECT_EQ(JoinCollection({}), QString());
    EXPECT_EQ(JoinCollection(split("S{A}W{B}E")), QStringLiteral("SAWBE"));
}
