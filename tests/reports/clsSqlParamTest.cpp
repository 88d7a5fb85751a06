/*
 * Checks how one report parameter turns its raw value into an SQL literal and into a typed bound
 * value, how it validates that value, and how it reads and writes the editor it is tied to.
 * Conversion depends on the default locale, so the fixture holds a US English one for the length
 * of each test, and one test lays a German one over it. The param helper builds the object under
 * test, and describe makes values comparable together with their kind.
 */
#include "TallybookTest.h"

#include "app/reports/clsSqlParam.h"
#include "app/widgets/ComboCtl.h"

#include <QLineEdit>
#include <QLocale>

namespace {

// Runs a test under a locale and puts the previous one back.
class LocaleScope {
public:
    // The member is initialised before the body runs, so it holds the default that setDefault then
    // replaces.
    explicit LocaleScope(const QLocale& locale) : m_previous(QLocale()) {
        QLocale::setDefault(locale);
    }
    // Scopes must end in the reverse order of their start, or an inner locale would be left as the
    // default.
    ~LocaleScope() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

clsSqlParam param(int32_t type, const Variant& value, int32_t syntax = clsSqlParam::syntaxFile) {
    clsSqlParam p;
    p.param_name = Variant("p");
    p.FieldType = type;
    p.Value = value;
    p.syntax = syntax;
    return p;
}

// Empty is tested before Null so that an unset value and a Null one give different texts.
QString describe(const Variant& v) {
    if (v.isEmpty())
        return QStringLiteral("<empty>");
    if (v.isNull())
        return QStringLiteral("<null>");
    return QStringLiteral("%1:%2").arg(v.kind()).arg(v.toString());
}

// Fixes the locale for every test here: under US English "3/1/2008" is the first of March, and the
// expected literals rely on that.
class SqlParamTest : public TallybookTest {
protected:
    void SetUp() override {
        TallybookTest::SetUp();
        m_locale = std::make_unique<LocaleScope>(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override {
        // The locale goes back before the base class cleans up, in the reverse order of SetUp.
        m_locale.reset();
        TallybookTest::TearDown();
    }

private:
    std::unique_ptr<LocaleScope> m_locale;
};

TEST_F(SqlParamTest, LiteralsAndBoundValuesFollowTheValueType) {
    const QDateTime march(QDate(2008, 3, 1), QTime(14, 30));
    const Variant date(march);
    // Literal and bound value can differ for the same input. The literal drops the apostrophe of
    // O'Brien, turns a double quote into two single ones and rounds 12.3456789 to 12.34568, while
    // the bound value keeps the input whole. Type 2 takes only digits with an optional sign, so
    // "1,000", "0x1F" and "$5" all become Null.
    const struct {
        int32_t type;
        Variant value;
        // The syntax changes only how a date literal is written: # signs for 1, quotes for 2, and
        // an empty result for 3. The bound date is the same in all three.
        int32_t syntax;
        const char* literal;
        QString bound;
    } cases[] = {
        {1, Variant("O'Brien"), 1, "'OBrien'", describe(Variant("O'Brien"))},
        {1, Variant("say \"hi\""), 1, "'say ''hi'''", describe(Variant("say \"hi\""))},
        {1, Variant(""), 1, "''", describe(Variant(""))},
        {1, Variant::null(), 1, "Null", describe(Variant::null())},
        {1, Variant(), 1, "Null", describe(Variant::null())},
        {2, Variant("12"), 1, "12", describe(Variant(int64_t(12)))},
        {2, Variant("-7"), 1, "-7", describe(Variant(int64_t(-7)))},
        {2, Variant("12abc"), 1, "Null", describe(Variant::null())},
        {2, Variant("1,000"), 1, "Null", describe(Variant::null())},
        {2, Variant("0x1F"), 1, "Null", describe(Variant::null())},
        {2, Variant("$5"), 1, "Null", describe(Variant::null())},
        {2, Variant("(5)"), 1, "Null", describe(Variant::null())},
        {3, date, 1, "#03/01/2008 14:30#", describe(date)},
        {3, date, 2, "'03/01/2008 14:30'", describe(date)},
        {3, date, 3, "<empty>", describe(date)},
        {3, Variant("3/1/2008 14:30"), 1, "#03/01/2008 14:30#", describe(date)},
        {3, Variant("2008-03-01"), 2, "'03/01/2008 00:00'",
         describe(Variant(QDateTime(QDate(2008, 3, 1), QTime(0, 0))))},
        {3, Variant("next week"), 1, "Null", describe(Variant::null())},
        {3, Variant::null(), 2, "Null", describe(Variant::null())},
        {5, Variant("12.3456789"), 1, "12.34568", describe(Variant(12.3456789))},
        {5, Variant("abc"), 1, "Null", describe(Variant::null())},
        {4, Variant("0"), 1, "False", describe(Variant(false))},
        {4, Variant("-1"), 1, "True", describe(Variant(true))},
        {4, Variant("5"), 1, "True", describe(Variant(true))},
        {4, Variant("true"), 1, "True", describe(Variant(true))},
        {4, Variant("False"), 1, "False", describe(Variant(false))},
        {4, Variant("maybe"), 1, "Null", describe(Variant::null())},
        {9, Variant("x"), 1, "<empty>", describe(Variant("x"))},
    };
    for (const auto& c : cases) {
        const clsSqlParam p = param(c.type, c.value, c.syntax);
        const Variant literal = p.SqlInsertValue();
        // An Empty result gets a marker of its own, which keeps it apart from the word Null and
        // from the quoted empty text.
        const QString shown = literal.isEmpty() ? QStringLiteral("<empty>") : literal.toString();
        EXPECT_EQ(shown, QString::fromUtf8(c.literal))
            << "type " << c.type << " value " << describe(c.value).toStdString();
        EXPECT_EQ(describe(p.BindValue()), c.bound)
            << "type " << c.type << " value " << describe(c.value).toStdString();
    }
}

TEST_F(SqlParamTest, ACommaLocaleReadsItsOwnDecimalsAndDates) {
    // Lies over the fixture's US locale until the end of this test, then gives it back.
    LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
    const clsSqlParam decimal = param(5, Variant("3,5"));
    // The literal is written with a point although the input had a comma, so the SQL text doesn't
    // follow the user's locale.
    EXPECT_EQ(decimal.SqlInsertValue().toString(), QStringLiteral("3.5"));
    EXPECT_EQ(describe(decimal.BindValue()), describe(Variant(3.5)));
    // The point still reads; a group separator does not.
    EXPECT_EQ(describe(param(5, Variant("3.5")).BindValue()), describe(Variant(3.5)));
    EXPECT_EQ(describe(param(5, Variant("1.000,5")).BindValue()), describe(Variant::null()));
    // Read day first, 01.03.2008 is the first of March, and the literal puts the month in front.
    EXPECT_EQ(param(3, Variant("01.03.2008 14:30"), 2).SqlInsertValue().toString(),
              QStringLiteral("'03/01/2008 14:30'"));
}

// A maximum length of 0 means no limit, as the 500 characters show. A Null text is valid, but a
// Null number or an unset date is not. The unknown type 7 fails without giving a reason.
TEST_F(SqlParamTest, ValidateChecksEachTypeAndKeepsItsReason) {
    const struct {
        int32_t type;
        Variant value;
        int16_t maxLength;
        bool valid;
        const char* why;
    } cases[] = {
        {1, Variant("abcdef"), 5, false, "The maximum length for this field is 5 characters"},
        {1, Variant("abcde"), 5, true, ""},
        {1, Variant(QString(500, QLatin1Char('x'))), 0, true, ""},
        {1, Variant::null(), 5, true, ""},
        {2, Variant("12"), 0, true, ""},
        {2, Variant("12abc"), 0, false, "The value is not valid number"},
        {2, Variant::null(), 0, false, "The value is not valid number"},
        {5, Variant("2.5"), 0, true, ""},
        {5, Variant("two"), 0, false, "The value is not valid number"},
        {3, Variant("2008-03-01"), 0, true, ""},
        {3, Variant("someday"), 0, false, "The value is not valid date"},
        {3, Variant(), 0, false, "The value is not valid date"},
        {4, Variant("0"), 0, true, ""},
        {4, Variant("TRUE"), 0, true, ""},
        {4, Variant("maybe"), 0, false, "The value is not valid yes/no"},
        {7, Variant("x"), 0, false, ""},
    };
    for (const auto& c : cases) {
        // A new parameter for each case, because a reason left by an earlier failure would still
        // be there after a success.
        clsSqlParam p = param(c.type, c.value);
        p.max_length = c.maxLength;
        EXPECT_EQ(p.Validate(), c.valid)
            << "type " << c.type << " value " << describe(c.value).toStdString();
        EXPECT_EQ(p.MsgWhyNotValid, QString::fromUtf8(c.why))
            << "type " << c.type << " value " << describe(c.value).toStdString();
    }
}

// Validate doesn't clear MsgWhyNotValid when it succeeds, so callers must go by the returned value
// and not by whether a message is present.
TEST_F(SqlParamTest, ASuccessfulCheckLeavesTheLastReason) {
    clsSqlParam p = param(2, Variant("x"));
    EXPECT_FALSE(p.Validate());
    p.Value = Variant("3");
    EXPECT_TRUE(p.Validate());
    EXPECT_EQ(p.MsgWhyNotValid, QStringLiteral("The value is not valid number"));
}

TEST_F(SqlParamTest, TextAndIdGoThroughTheBoundEditorOnly) {
    clsSqlParam p = param(1, Variant());
    p.ctl_type = 1;
    // With no editor tied to it, the parameter drops the text instead of storing it.
    p.setText(QStringLiteral("ignored"));
    EXPECT_EQ(p.Text(), QString());
    EXPECT_TRUE(p.Id().isEmpty());

    QLineEdit box;
    p.Ctl = &box;
    p.setText(QStringLiteral("hello"));
    EXPECT_EQ(box.text(), QStringLiteral("hello"));
    EXPECT_EQ(p.Text(), QStringLiteral("hello"));
    p.setToolTipText(QStringLiteral("why"));
    EXPECT_EQ(box.toolTip(), QStringLiteral("why"));
    // A pattern, once set, formats what is shown.
    p.format_str = Variant("dd.mm.yyyy");
    // The pattern is applied even though the parameter's type is text: the ISO date is read as a
    // date and shown as 01.03.2008.
    p.setText(QStringLiteral("2008-03-01"));
    EXPECT_EQ(box.text(), QStringLiteral("01.03.2008"));

    clsSqlParam list = param(2, Variant());
    list.ctl_type = 2;
    ComboCtl combo;
    combo.AddItem(Variant("1"), QStringLiteral("One"));
    combo.AddItem(Variant("2"), QStringLiteral("Two"));
    list.Ctl = &combo;
    // A list with nothing chosen gives Null, whereas a parameter without an editor gave Empty
    // above.
    EXPECT_TRUE(list.Id().isNull());
    list.setId(Variant("2"));
    EXPECT_EQ(list.Id().toString(), QStringLiteral("2"));
    EXPECT_EQ(list.Text(), QStringLiteral("Two"));
    list.setText(QStringLiteral("One"));
    EXPECT_EQ(list.Id().toString(), QStringLiteral("1"));
    // A text that matches no entry leaves the choice as it was, so the id remains 1.
    list.setText(QStringLiteral("Three"));
    EXPECT_EQ(list.Id().toString(), QStringLiteral("1"));
    // A list box takes no colours or tip.
    list.setToolTipText(QStringLiteral("why"));
    EXPECT_EQ(combo.toolTip(), QString());
}

} // namespace
