/*
 * Pins how loosely typed values become SQL text, numbers, dates and booleans. Many checks turn on
 * the difference between empty, Null and blank text, which share constants below and get different
 * answers from different functions. Others fix the exact kind of the result, because a numeric
 * zero and a Null are not interchangeable for a caller. Range errors are caught with raisedBy,
 * which gives the error number, or 0 when nothing was raised. The last test covers the Variant
 * type on which the conversions rest.
 */
#include "app/foundation/ValueConversions.h"
#include "tests/support/RaisedError.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QLocale>

namespace {

// Three forms of nothing: no value at all, a database Null, and a text of length zero.
const Variant kEmpty;
const Variant kNull = Variant::null();
const Variant kBlank = Variant(QString());

// The odd seconds show whether a conversion keeps them or stops at the minute.
Variant d2008() {
    return Variant::date(QDate(2008, 3, 15), QTime(14, 7, 33));
}

} // namespace

TEST(ValueConversions, SqlValueLiteralRules) {
    struct Case {
        const char* name;
        Variant value;
        int code;
        bool quotes;
        const char* expected;
    };
    // The code picks the form: 7 quotes a date to the minute, 8 quotes text, 11 turns zero into 0
    // and other numbers into 1. A value that does not fit its code is written bare, like abc under
    // 7 or a date under 8. The quotes flag makes blank text '' instead of Null but does not affect
    // a real Null. Under 8, it's "x" loses its apostrophe, each double quote becomes two
    // apostrophes, and the whole is then enclosed.
    const Case cases[] = {
        {"empty", kEmpty, 8, false, "Null"},
        {"null", kNull, 8, true, "Null"},
        {"blank text", kBlank, 8, false, "Null"},
        {"blank text as quotes", kBlank, 8, true, "''"},
        {"date code 7", d2008(), 7, false, "'2008/03/15 14:07'"},
        {"date-like text code 7", Variant("2008-03-15"), 7, false, "'2008/03/15 00:00'"},
        {"date code 8 bare", d2008(), 8, false, "15-03-2008 14:07:33"},
        {"date code 0 bare", Variant(QDate(2008, 3, 15)), 0, false, "15-03-2008"},
        {"true code 11", Variant(true), 11, false, "1"},
        {"false code 11", Variant(false), 11, false, "0"},
        {"five code 11", Variant(int16_t(5)), 11, false, "1"},
        {"minus one code 11", Variant(int16_t(-1)), 11, false, "1"},
        {"quotes code 8", Variant("it's \"x\""), 8, false, "'its ''x'''"},
        {"text code 0 bare", Variant("it's"), 0, false, "it's"},
        {"number", Variant(12.5), 0, false, "12.5"},
        {"integer", Variant(int32_t(42)), 8, false, "42"},
        {"non-date text code 7", Variant("abc"), 7, false, "abc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SqlValueLiteral(c.value, c.code, c.quotes), QString::fromUtf8(c.expected))
            << c.name;
}

TEST(ValueConversions, NumbersInSqlIgnoreTheUserLocale) {
    const QLocale saved;
    // Russian writes a decimal comma, which would split one number into two in an SQL list. The
    // default locale is global, so it is restored at the end.
    QLocale::setDefault(QLocale(QLocale::Russian));
    EXPECT_EQ(SqlValueLiteral(Variant(1234.5), 0), QStringLiteral("1234.5"));
    QLocale::setDefault(saved);
}

TEST(ValueConversions, SqlEscapeText) {
    EXPECT_EQ(SqlEscapeText(QString()), QString());
    EXPECT_EQ(SqlEscapeText(QStringLiteral("O'Neil \"x\"")), QStringLiteral("ONeil ''x''"));
}

TEST(ValueConversions, TestsAndNullConversions) {
    EXPECT_FALSE(HasValue(kEmpty));
    EXPECT_FALSE(HasValue(kNull));
    // Blank text counts as a value although it is blank, so HasValue alone does not tell a caller
    // that there is something to show.
    EXPECT_TRUE(HasValue(kBlank));
    EXPECT_TRUE(IsBlankString(kBlank));
    EXPECT_FALSE(IsBlankString(kEmpty));
    EXPECT_FALSE(IsBlankString(kNull));

    // Empty and Null become the integer 0. The flag decides only about blank text: Null when true,
    // kept as text when false.
    EXPECT_EQ(ToDbValue(kNull, true).kind(), Variant::Integer);
    EXPECT_EQ(ToDbValue(kNull, true).toInt(), 0);
    EXPECT_EQ(ToDbValue(kEmpty, false).kind(), Variant::Integer);
    EXPECT_TRUE(ToDbValue(kBlank, true).isNull());
    EXPECT_TRUE(ToDbValue(kBlank, false).isString());
    EXPECT_TRUE(BlankToNull(kEmpty).isNull());
    EXPECT_TRUE(BlankToNull(kNull).isNull());
    EXPECT_TRUE(BlankToNull(kBlank).isNull());
    EXPECT_EQ(BlankToNull(Variant("x")), Variant("x"));
}

TEST(ValueConversions, NumberConversions) {
    // Text that is no number gives an integer 0, numeric text a Double, and a short integer is
    // widened. A date passes through as a date, while NzDouble below turns it into 0.
    EXPECT_EQ(NzNumber(Variant("abc")).kind(), Variant::Integer);
    EXPECT_EQ(NzNumber(Variant("abc")).toInt(), 0);
    EXPECT_EQ(NzNumber(Variant("12.5")).kind(), Variant::Double);
    EXPECT_DOUBLE_EQ(NzNumber(Variant("12.5")).toDouble(), 12.5);
    EXPECT_EQ(NzNumber(Variant(int16_t(7))).kind(), Variant::Integer);
    EXPECT_EQ(NzNumber(d2008()).kind(), Variant::Date);
    EXPECT_EQ(NzNumber(kNull).kind(), Variant::Integer);

    EXPECT_DOUBLE_EQ(NzDouble(Variant("3.25")), 3.25);
    EXPECT_DOUBLE_EQ(NzDouble(Variant("x")), 0);
    EXPECT_DOUBLE_EQ(NzDouble(d2008()), 0);
    // True converts to -1, the value ToBoolean also gives for a true input.
    EXPECT_DOUBLE_EQ(NzDouble(Variant(true)), -1);

    EXPECT_TRUE(NumberOrNull(Variant("x")).isNull());
    EXPECT_TRUE(NumberOrNull(d2008()).isNull());
    EXPECT_EQ(NumberOrNull(Variant(int16_t(4))).kind(), Variant::Double);
    EXPECT_EQ(NzString(kNull), QString());
    EXPECT_EQ(NzString(Variant(int32_t(5))), QStringLiteral("5"));
}

TEST(ValueConversions, ATextIsNumericOnlyWhenItReadsAsAFiniteNumber) {
    // A plain text-to-double conversion may accept inf and nan, and 1e999 exceeds the range of a
    // double. Such texts must count as no number, or an infinity would travel on into sums.
    for (const char* text : {"inf", "-inf", "Infinity", "nan", "NaN", "1e999", "-1e400"}) {
        SCOPED_TRACE(text);
        const Variant v{QString::fromLatin1(text)};
        EXPECT_FALSE(v.isNumeric());
        EXPECT_DOUBLE_EQ(NzDouble(v), 0);
        EXPECT_TRUE(NumberOrNull(v).isNull());
        EXPECT_EQ(NzNumber(v).kind(), Variant::Integer);
        EXPECT_EQ(v.toInt(), 0);
    }
    EXPECT_TRUE(Variant("1e300").isNumeric());
}

TEST(ValueConversions, ALetterInATextIsNumericOnlyAsAnExponentOrInAHexLiteral) {
    struct Case {
        const char* text;
        double value; // NaN: not numeric
    };
    const double no = std::nan("");
    // Spaces around a number are allowed but not inside it, as "1 e" shows. Hexadecimal text needs
    // &H in either case and valid digits: &h1f is 16 + 15 = 31.
    const Case cases[] = {
        {"1E3", 1000}, {"2.5e-2", 0.025}, {" 4e1 ", 40}, {"&HFF", 255},
        {"&h1f", 31},  {"Folder 12", no}, {"12a", no},   {"x12", no},
        {"N123", no},  {"1 e", no},       {"&HFG", no},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Variant v{QString::fromLatin1(c.text)};
        // NaN does not equal itself, so the marker has to be tested with isnan and not with a
        // comparison.
        EXPECT_EQ(v.isNumeric(), !std::isnan(c.value));
        if (!std::isnan(c.value)) {
            EXPECT_DOUBLE_EQ(NzDouble(v), c.value);
        }
    }
}

TEST(ValueConversions, IntegerConversionsOutOfRangeOverflow) {
    // Error numbers raised by the 64-bit and the 32-bit conversion (0: none).
    struct Case {
        Variant value;
        long toLongLong;
        long toInt;
    };
    // The 64-bit limit is about 9.223e18, so 9.2e18 fits and 9.3e18 does not;
    // 9223372036854775808.0 is 2 to the 63rd, just one too many. The 32-bit limit is applied after
    // rounding, which is why 2147483647.4 passes and 2147483647.5 fails. Text and numbers follow
    // the same limits.
    const Case cases[] = {
        {Variant("9.2e18"), 0, 6},
        {Variant("-9.2e18"), 0, 6},
        {Variant("9.3e18"), 6, 6},
        {Variant("1e300"), 6, 6},
        {Variant(-1e300), 6, 6},
        {Variant(9223372036854775808.0), 6, 6},
        {Variant(int64_t(7)), 0, 0},
        {Variant(int64_t(2147483647)), 0, 0},
        {Variant(int64_t(2147483648LL)), 0, 6},
        {Variant(int64_t(-2147483648LL)), 0, 0},
        {Variant(int64_t(-2147483649LL)), 0, 6},
        {Variant(2147483647.4), 0, 0},
        {Variant(2147483647.5), 0, 6},  // rounds half to even: 2147483648
        {Variant(-2147483648.5), 0, 0}, // rounds half to even: -2147483648
        {Variant(-2147483649.0), 0, 6},
        {Variant("2147483647"), 0, 0},
        {Variant("2147483648"), 0, 6},
        {Variant("3e9"), 0, 6},
        {Variant(int32_t(-2147483647 - 1)), 0, 0},
        {Variant(true), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        EXPECT_EQ(raisedBy([&] { (void)c.value.toLongLong(); }).number, c.toLongLong);
        EXPECT_EQ(raisedBy([&] { (void)c.value.toInt(); }).number, c.toInt);
    }
    EXPECT_EQ(raisedBy([] { (void)Variant("3e9").toInt(); }).description, "Overflow");
    // The lowest int is written as a subtraction because 2147483648 does not fit an int literal
    // before the minus sign is applied.
    EXPECT_EQ(Variant(-2147483648.5).toInt(), -2147483647 - 1);
    EXPECT_EQ(Variant("2147483647").toInt(), 2147483647);
}

TEST(ValueConversions, DateConversions) {
    // Text that is no date gives Null whatever the flag, and blank text does too. The flag matters
    // for values that are not text: with true they give blank text, and the integer 3 gives Null
    // with false.
    EXPECT_TRUE(DateOrBlank(Variant("abc"), true).isNull());
    EXPECT_TRUE(IsBlankString(DateOrBlank(Variant(int16_t(3)), true)));
    EXPECT_TRUE(DateOrBlank(Variant(int16_t(3)), false).isNull());
    EXPECT_TRUE(IsBlankString(DateOrBlank(kEmpty, true)));
    EXPECT_TRUE(DateOrBlank(kBlank, true).isNull());
    // Text is read day first here, while the year-first form is accepted further down.
    EXPECT_EQ(DateOrBlank(Variant("15-03-2008"), false).toDateTime().date(), QDate(2008, 3, 15));
    EXPECT_TRUE(DateOrNull(Variant(int16_t(3))).isNull());
    EXPECT_TRUE(DateOrNull(kBlank).isNull());
    EXPECT_EQ(DateOrNull(Variant("2008/03/15")).toDateTime().date(), QDate(2008, 3, 15));
    EXPECT_EQ(DateOrNull(d2008()), d2008());

    EXPECT_TRUE(FormatDateMDY(kBlank).isEmpty());
    EXPECT_TRUE(FormatDateMDY(kNull).isEmpty());
    EXPECT_EQ(FormatDateMDY(Variant(QDate(2008, 3, 15))).toString(), QStringLiteral("03-15-2008"));
}

TEST(ValueConversions, ToBoolean) {
    struct Case {
        Variant value;
        int16_t expected;
    };
    // Only a few words count as true: "Yes" and "TRUE" do, "y" and " yes" with a leading space do
    // not. Other text is judged as a number, so "-2" is true and "0" is false. A date is false,
    // though it has a value.
    const Case cases[] = {
        {Variant("Yes"), -1},
        {Variant("TRUE"), -1},
        {Variant("y"), 0},
        {Variant("0"), 0},
        {Variant(""), 0},
        {Variant("-2"), -1},
        {Variant(" yes"), 0},
        {Variant("no"), 0},
        {Variant(int16_t(3)), -1},
        {Variant(0.0), 0},
        {kNull, 0},
        {kEmpty, 0},
        {d2008(), 0},
        {Variant(true), -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToBoolean(c.value), c.expected) << c.value.toString().toStdString();
}

TEST(ValueConversions, TextHelpers) {
    // The digit 0 is dropped along with spaces and punctuation, so 2008 becomes 28 and 10 becomes
    // 1.
    EXPECT_EQ(KeepAlphaNumeric(QStringLiteral("Re: 2008 offer #10")), QStringLiteral("Re28offer1"));

    QString nuls(3, QChar(0));
    EXPECT_EQ(TrimTrailingNulls(nuls), QString());
    EXPECT_TRUE(nuls.isEmpty());
    QString blank;
    EXPECT_EQ(TrimTrailingNulls(blank), QString());
    QString mid = QStringLiteral("a") + QChar(0) + QStringLiteral("b") + QChar(0);
    // The argument itself is shortened, so the return value can be ignored. Only the last NUL
    // goes; the one between a and b stays, which leaves three characters.
    TrimTrailingNulls(mid);
    EXPECT_EQ(mid.size(), 3);
}

TEST(Variant, KindsAndTextForms) {
    // These type numbers are what callers compare with. 7, 8 and 11 are also the codes under which
    // SqlValueLiteral above treats dates, texts and booleans.
    EXPECT_EQ(Variant().varType(), 0);
    EXPECT_EQ(Variant::null().varType(), 1);
    EXPECT_EQ(Variant(int16_t(1)).varType(), 2);
    EXPECT_EQ(Variant(int32_t(1)).varType(), 3);
    EXPECT_EQ(Variant(1.5).varType(), 5);
    EXPECT_EQ(Variant(QDate(2000, 1, 1)).varType(), 7);
    EXPECT_EQ(Variant("x").varType(), 8);
    EXPECT_EQ(Variant(true).varType(), 11);
    EXPECT_EQ(Variant(true).toString(), QStringLiteral("True"));
    // The sum is stored as slightly more than 0.3; the text form rounds the stray digits away.
    EXPECT_EQ(Variant(0.1 + 0.2).toString(), QStringLiteral("0.3"));
    // The comma has to be accepted only where the system locale uses it as decimal point;
    // elsewhere this check passes either way.
    EXPECT_TRUE(Variant("12,5").isNumeric() || QLocale::system().decimalPoint() != ',');
    EXPECT_FALSE(Variant(QDate(2000, 1, 1)).isNumeric());
    // The calendar is checked too: February has no 31st, but 2008 is a leap year and has a 29th.
    EXPECT_FALSE(Variant("31-02-2008").isDate());
    EXPECT_TRUE(Variant("29-02-2008 23:59").isDate());
}
