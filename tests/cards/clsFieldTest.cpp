/*
 * Runs table-driven checks on clsField and FieldCollection: validating values, turning them into
 * SQL text, describing the field's type and column, driving an editor widget, and finding fields
 * by key. The field() helper builds most of the fields, and each table row is one input with its
 * expected result. Where a call leaves a reason in the field, the loop works on a copy of the row.
 * Editor checks set CtlType and Ctl together, because the code picks the operation and the widget
 * it acts on. Expected failures go through raisedBy, whose result carries the error number to
 * compare.
 */
#include "app/cards/clsField.h"
#include "app/cards/FieldCollection.h"
#include "app/cards/clsList1.h"
#include "app/data/clsFieldDesign.h"
#include "app/widgets/ComboCtl.h"
#include "tests/support/RaisedError.h"
#include "tests/support/TallybookTest.h"

#include <QLineEdit>

#include <memory>

namespace {

// The type codes used throughout are 1 nvarchar, 2 int, 3 datetime, 4 bit, 5 decimal and 6
// tinyint, as the type name table further down confirms. DataField and Name hold different texts,
// so a message shows which of them it was built from.
clsField field(int32_t type, const Variant& value, bool required = false, int16_t maxLength = 0,
               bool primaryKey = false) {
    clsField f;
    f.DataField = QStringLiteral("doc_field");
    f.Name = QStringLiteral("Document field");
    f.FieldType = type;
    f.Value = value;
    // Flags are kept as vbTrue and vbFalse rather than bool, so the helper converts its plain
    // parameters here and for PrimaryKey.
    f.Required = required ? vbTrue : vbFalse;
    // Zero means no limit: a text of 300 letters passes validation with the default.
    f.MaxLength = maxLength;
    f.PrimaryKey = primaryKey ? vbTrue : vbFalse;
    return f;
}

// One row for ValidateValue, which judges the Value that the field already holds; there is no
// separate input.
struct ValidateCase {
    const char* name;
    clsField f;
    bool valid;
    const char* reason; // expected MsgWhyNotValid after the call
};

class clsFieldValidateTest : public TallybookTest {};

// Emptiness is settled before the type is looked at. An optional empty text passes even in a bit
// field, although other text there is refused, and a required empty value fails with the same
// message for text, int and decimal.
TEST_F(clsFieldValidateTest, ValuesAgainstTypeLengthAndRequiredFlag) {
    const QDateTime when(QDate(2024, 3, 7), QTime(9, 30));
    const ValidateCase cases[] = {
        {"optional empty text", field(1, Variant(QString())), true, ""},
        {"optional null date", field(3, Variant::null()), true, ""},
        {"optional empty number", field(2, Variant()), true, ""},
        {"optional empty bit", field(4, Variant(QString())), true, ""},
        {"required empty text", field(1, Variant(QString()), true), false,
         "You must provide valid doc_field"},
        {"required null int", field(2, Variant::null(), true), false,
         "You must provide valid doc_field"},
        {"required empty decimal", field(5, Variant(), true), false,
         "You must provide valid doc_field"},
        {"text without limit", field(1, Variant(QString(300, 'x'))), true, ""},
        {"text at its limit", field(1, Variant(QString(10, 'x')), false, 10), true, ""},
        {"text over its limit", field(1, Variant(QString(12, 'x')), false, 10), false,
         "The maximum length for this field is 10 characters"},
        {"int from text", field(2, Variant("42")), true, ""},
        {"int not a number", field(2, Variant("4x2")), false, "The value is not valid number"},
        {"int hostile text", field(2, Variant("1 OR 1=1")), false, "The value is not valid number"},
        {"int infinity", field(2, Variant("inf")), false, "The value is not valid number"},
        {"int key zero", field(2, Variant(int32_t(0)), false, 0, true), false,
         "The primary key value is zero"},
        {"int zero not a key", field(2, Variant(int32_t(0))), true, ""},
        {"date value", field(3, Variant(when)), true, ""},
        {"date from text", field(3, Variant("07-03-2024")), true, ""},
        {"date not a date", field(3, Variant("someday")), false, "The value is not valid date"},
        {"date hostile text", field(3, Variant("2024-01-01' OR '1'='1")), false,
         "The value is not valid date"},
        {"bit number", field(4, Variant(int16_t(-1))), true, ""},
        {"bit truth value", field(4, Variant(true)), true, ""},
        {"bit text true", field(4, Variant("TRUE")), false, "The value is not valid yes/no"},
        {"decimal", field(5, Variant("3.25")), true, ""},
        {"decimal not a number", field(5, Variant("three")), false,
         "The value is not valid number"},
        {"decimal not finite", field(5, Variant("nan")), false, "The value is not valid number"},
    };
    for (const ValidateCase& c : cases) {
        // The rows are const and the reason is left in the field itself, so the call works on a
        // copy.
        clsField f = c.f;
        EXPECT_EQ(f.ValidateValue(), c.valid) << c.name;
        // Valid rows carry an empty reason, so a success must not leave any text behind.
        EXPECT_EQ(f.MsgWhyNotValid, QString::fromUtf8(c.reason)) << c.name;
    }
}

// A candidate value: the field's display name in the required message, no
// key rule, and the words true and false taken as yes/no.
TEST_F(clsFieldValidateTest, CandidateValuesDifferOnlyWhereTheyShould) {
    // Here the value under test is the candidate, while f may hold a different Value of its own.
    // In the first row the field holds "kept" and the candidate is empty; the refusal proves that
    // Validate judged the candidate.
    struct Case {
        const char* name;
        clsField f;
        Variant candidate;
        bool valid;
        const char* reason;
    };
    // Dates are checked against the calendar, not just for their shape: 2024-02-29 passes because
    // 2024 is a leap year, and 2023-02-29 fails. For a bit field the words true and false pass in
    // any case, but "yes" does not.
    const Case cases[] = {
        {"required empty", field(1, Variant("kept"), true), Variant(QString()), false,
         "the field Document field is required, please fill it"},
        {"optional null", field(2, Variant("x")), Variant::null(), true, ""},
        {"over the limit", field(1, Variant(), false, 3), Variant("abcd"), false,
         "The maximum length for this field is 3 characters"},
        {"at the limit", field(1, Variant(), false, 3), Variant("abc"), true, ""},
        {"key zero", field(2, Variant(), false, 0, true), Variant(int32_t(0)), true, ""},
        {"int not a number", field(2, Variant()), Variant("1 OR 1=1"), false,
         "The value is not valid number"},
        {"bit text true", field(4, Variant()), Variant("TRUE"), true, ""},
        {"bit text false", field(4, Variant()), Variant("False"), true, ""},
        {"bit text yes", field(4, Variant()), Variant("yes"), false,
         "The value is not valid yes/no"},
        {"date", field(3, Variant()), Variant("2024-02-29"), true, ""},
        {"no date", field(3, Variant()), Variant("2023-02-29"), false,
         "The value is not valid date"},
        {"decimal", field(5, Variant()), Variant("-2.5"), true, ""},
    };
    for (const Case& c : cases) {
        clsField f = c.f;
        EXPECT_EQ(f.Validate(c.candidate), c.valid) << c.name;
        EXPECT_EQ(f.MsgWhyNotValid, QString::fromUtf8(c.reason)) << c.name;
        EXPECT_EQ(f.Value, c.f.Value) << c.name << ": the field's own value is not touched";
    }
}

// Type 6 has a type name and a SQL literal, yet both validators treat it like the unknown codes 0
// and 9: they return false and write no reason. A false result therefore does not imply a new text
// in MsgWhyNotValid.
TEST_F(clsFieldValidateTest, UnknownTypeFailsAndKeepsThePreviousReason) {
    for (int32_t type : {6, 0, 9}) {
        clsField f = field(type, Variant("7"));
        // Starting from a non-empty reason makes both overwriting and clearing it visible.
        f.MsgWhyNotValid = QStringLiteral("earlier reason");
        EXPECT_FALSE(f.ValidateValue()) << type;
        EXPECT_FALSE(f.Validate(Variant("7"))) << type;
        EXPECT_EQ(f.MsgWhyNotValid, QStringLiteral("earlier reason")) << type;
    }
}

// The dialect matters for dates: 1 gives the month-first form between # signs, 2 gives a quoted
// year-first date and time, and 0 gives the same text as 2.
struct LiteralCase {
    const char* name;
    clsField f;
    int32_t dialect;
    const char* literal;
};

class clsFieldSqlTextTest : public TallybookTest {};

// FormatSqlSelectItem returns a finished literal, quotes included, so callers must not quote it
// again. Both kinds of quote in a text come out as two single quotes: say "hi" becomes 'say
// ''hi''', where the last of the three closing quotes ends the literal.
TEST_F(clsFieldSqlTextTest, SelectItemLiteralsByTypeAndDialect) {
    // The 40 seconds show that the minute is cut, not rounded: 14:05:40 becomes 14:05:00 and not
    // 14:06:00. Dialect 1 drops the time altogether.
    const QDateTime when(QDate(2024, 3, 7), QTime(14, 5, 40));
    // What cannot be converted depends on the type. Ints, dates and bits turn into Null, while a
    // decimal turns into 0; a bit that is null also gives 0. Either way the raw text does not
    // reach the statement. Text dates are read day first, so "07-03-2024" is 7 March and gives
    // #03/07/2024#. The sum 0.1 + 0.2 needs all 17 significant digits to read back as the same
    // double.
    const LiteralCase cases[] = {
        {"null text", field(1, Variant::null()), 1, "Null"},
        {"empty int", field(2, Variant()), 2, "Null"},
        {"null bit", field(4, Variant::null()), 1, "0"},
        {"text", field(1, Variant("plain")), 1, "'plain'"},
        {"empty text", field(1, Variant(QString())), 2, "''"},
        {"apostrophe doubled", field(1, Variant("O'Neil")), 2, "'O''Neil'"},
        {"double quote as two singles", field(1, Variant("say \"hi\"")), 1, "'say ''hi'''"},
        {"file dialect date", field(3, Variant(when)), 1, "#03/07/2024#"},
        {"file dialect date from text", field(3, Variant("07-03-2024")), 1, "#03/07/2024#"},
        {"server dialect date to the minute", field(3, Variant(when)), 2, "'2024-03-07 14:05:00'"},
        {"no dialect yet", field(3, Variant(when)), 0, "'2024-03-07 14:05:00'"},
        {"date that is none", field(3, Variant("soon")), 1, "Null"},
        {"hostile date", field(3, Variant("2024-01-01' OR '1'='1")), 2, "Null"},
        {"decimal with comma", field(5, Variant("2,5")), 1, "2.5"},
        {"decimal keeps double precision", field(5, Variant(1234567.891)), 2, "1234567.891"},
        {"decimal sum unrounded", field(5, Variant(0.1 + 0.2)), 1, "0.30000000000000004"},
        {"decimal not a number", field(5, Variant("three")), 1, "0"},
        {"int", field(2, Variant(int32_t(17))), 1, "17"},
        {"int from text", field(2, Variant(" 42 ")), 2, "42"},
        {"int hostile text", field(2, Variant("1 OR 1=1")), 2, "Null"},
        {"int from hexadecimal", field(2, Variant("&H1F")), 1, "31"},
        {"int infinity", field(2, Variant("inf")), 1, "Null"},
        {"bit", field(4, Variant(int16_t(-1))), 2, "-1"},
        {"bit truth value", field(4, Variant(true)), 1, "-1"},
        {"bit word", field(4, Variant("False")), 2, "0"},
        {"bit hostile text", field(4, Variant("0) OR (1=1")), 1, "Null"},
        {"byte", field(6, Variant("200")), 1, "200"},
    };
    // No copy is needed here, as the call works on a const field.
    for (const LiteralCase& c : cases)
        EXPECT_EQ(c.f.FormatSqlSelectItem(c.dialect), QString::fromUtf8(c.literal)) << c.name;
}

TEST_F(clsFieldSqlTextTest, InsertItemWritesDatesWithTheirMinute) {
    // Half a minute before the new year: rounding would move this value into 2024, so the expected
    // text proves that the seconds are dropped.
    const clsField f = field(3, Variant(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 30))));
    EXPECT_EQ(f.FormatValueInsertItem(), QStringLiteral("'2023-12-31 23:59:00'"));
}

// The operator is inserted exactly as passed, so its spaces are the caller's business: " = " gives
// spaces around the sign and "<>" gives none.
TEST_F(clsFieldSqlTextTest, WhereItemNamesTheColumnAndRefusesOtherNames) {
    clsField f = field(3, Variant(QDateTime(QDate(2024, 3, 7), QTime(10, 0))));
    EXPECT_EQ(f.BuildWhereItem(QStringLiteral(" = "), 1),
              QStringLiteral("doc_field = #03/07/2024#"));
    f.Value = Variant::null();
    // A null value replaces the operator as well as the literal: " > " disappears and Is Null
    // takes its place, because comparing a column with Null matches no row.
    EXPECT_EQ(f.BuildWhereItem(QStringLiteral(" > "), 2), QStringLiteral("doc_field Is Null"));
    f.Value = Variant("x");
    f.FieldType = 1;
    EXPECT_EQ(f.BuildWhereItem(QStringLiteral("<>"), 1), QStringLiteral("doc_field<>'x'"));

    // The column name goes into the condition without quotes, so one with a space, an operator or
    // a semicolon would change the statement's meaning. These names, and the empty one, raise
    // error 5 instead of producing text.
    for (const char* name : {"a b", "x=1 OR 1", "col;DROP", ""}) {
        f.DataField = QString::fromUtf8(name);
        EXPECT_EQ(raisedBy([&] { f.BuildWhereItem(QStringLiteral(" = "), 1); }).number, 5) << name;
    }
}

// Unlike the literals, this gives back a typed value. Numbers and bits are expected as doubles, so
// true becomes -1.0, and a decimal comma is accepted. Some fallbacks differ too: a blank text
// becomes null here but '' as a literal, and a bit text that is no number becomes 0 here but Null
// there.
TEST_F(clsFieldSqlTextTest, SqlValidValueByType) {
    struct Case {
        const char* name;
        clsField f;
        Variant expected;
    };
    // Midnight, because a date text without a time is expected to convert to the start of its day.
    const QDateTime when(QDate(2024, 3, 7), QTime(0, 0));
    const Case cases[] = {
        {"blank text", field(1, Variant(QString())), Variant::null()},
        {"text", field(1, Variant("abc")), Variant("abc")},
        {"int", field(2, Variant("12")), Variant(12.0)},
        {"int not numeric", field(2, Variant("x")), Variant::null()},
        {"date text", field(3, Variant("07-03-2024")), Variant(when)},
        {"date none", field(3, Variant("x")), Variant::null()},
        {"bit truth", field(4, Variant(true)), Variant(-1.0)},
        {"bit text", field(4, Variant("x")), Variant(0.0)},
        {"decimal keeps its digits", field(5, Variant("1234567,891")), Variant(1234567.891)},
        {"byte", field(6, Variant("3")), Variant()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.f.SqlValidValue(), c.expected) << c.name;
}

class clsFieldDefinitionTest : public TallybookTest {};

TEST_F(clsFieldDefinitionTest, TypeNamesAndColumnTypes) {
    struct Case {
        int32_t type;
        const char* name;
        int32_t column;
    };
    // Type 6 has a name but no column type, so it yields 0 just like the unknown codes 0 and 7.
    const Case cases[] = {{1, "nvarchar", 200}, {2, "int", 20},     {3, "datetime", 7},
                          {4, "bit", 11},       {5, "decimal", 14}, {6, "tinyint", 0},
                          {0, "", 0},           {7, "", 0}};
    for (const Case& c : cases) {
        clsField f;
        f.FieldType = c.type;
        EXPECT_EQ(f.fldType(), QString::fromLatin1(c.name)) << c.type;
        EXPECT_EQ(f.adoDataType(), c.column) << c.type;
    }

    clsField f;
    // Starts from another type so that the change made by the name is visible; the upper-case name
    // shows that letter case is ignored.
    f.FieldType = 3;
    f.setFldType(QStringLiteral("NVARCHAR"));
    EXPECT_EQ(f.FieldType, 1);
    f.setFldType(QStringLiteral("varchar"));
    EXPECT_EQ(f.FieldType, 1) << "an unknown name changes nothing";
    // Several column types fold into one field type, so the mapping does not survive a round trip:
    // 202 sets type 1, and adoDataType then answers 200. In the same way 3 and 20 both become type
    // 2, which answers 20.
    const std::pair<int32_t, int32_t> columns[] = {{3, 2},  {20, 2}, {7, 3},   {133, 3},
                                                   {11, 4}, {14, 5}, {200, 1}, {202, 1}};
    for (const auto& [column, type] : columns) {
        f.setAdoDataType(column);
        EXPECT_EQ(f.FieldType, type) << column;
    }

    // These setters write to DataField and MaxLength, so a value set through either name is seen
    // through the other.
    f.setFldName(QStringLiteral("teudat_z"));
    f.setStrSize(12);
    EXPECT_EQ(f.DataField, QStringLiteral("teudat_z"));
    EXPECT_EQ(f.fldName(), QStringLiteral("teudat_z"));
    EXPECT_EQ(f.MaxLength, 12);
    f.tblName = QStringLiteral("T_LINKS");
    EXPECT_EQ(f.listName(), QStringLiteral("T_LINKS.teudat_z"));
}

TEST_F(clsFieldDefinitionTest, CatalogNumbersAndFormattedTexts) {
    struct Case {
        int16_t length;
        Variant value;
        const char* text;
    };
    // MaxLength is the number of digits to fill with zeros, not a cut: 123456 with length 3 stays
    // whole. The minus sign is not counted, so -5 becomes -005. A fraction is rounded with halves
    // going up, so 42.5 gives 000043, where rounding to even would give 000042. Text that is no
    // number is returned unchanged.
    const Case cases[] = {
        {6, Variant(int32_t(42)), "000042"},
        {6, Variant(42.5), "000043"},
        {3, Variant("7"), "007"},
        {3, Variant(int32_t(123456)), "123456"},
        {3, Variant(int32_t(-5)), "-005"},
        {4, Variant("A-12"), "A-12"},
        {0, Variant(int32_t(42)), "42"},
        {5, Variant::null(), ""},
    };
    for (const Case& c : cases) {
        clsField f = field(2, c.value);
        f.MaxLength = c.length;
        EXPECT_EQ(f.ParseForCatalogNumber(), QString::fromUtf8(c.text))
            << c.length << " " << c.value.toString().toStdString();
    }

    // One box serves all the patterns; each case replaces its text, and every field that points to
    // it is gone before the box is.
    QLineEdit box;
    struct Pattern {
        const char* pattern;
        const char* in;
        const char* out;
    };
    // In these patterns mm is the month and nn the minute. A value that does not fit its pattern,
    // or a pattern of blanks, leaves the text as typed instead of emptying it.
    const Pattern patterns[] = {
        {"dd/mm/yyyy", "2024-03-07", "07/03/2024"},
        {"yyyy-mm-dd hh:nn", "07-03-2024 09:05", "2024-03-07 09:05"},
        {"#,##0.00", "1234.5", "1,234.50"},
        {"0.##", "2.5", "2.5"},
        {">", "abc", "ABC"},
        {"dd/mm/yyyy", "not a date", "not a date"},
        {"  ", "as typed", "as typed"},
    };
    for (const Pattern& p : patterns) {
        clsField f = field(1, Variant());
        f.CtlType = clsField::ctlText;
        f.Ctl = &box;
        f.formatStr = QString::fromUtf8(p.pattern);
        QString txt = QString::fromUtf8(p.in);
        // The argument is passed by reference and receives the formatted text, so the caller's
        // string and the box must agree afterwards. This is why a variable is passed and not a
        // literal.
        f.setText(txt);
        EXPECT_EQ(txt, QString::fromUtf8(p.out)) << p.pattern;
        EXPECT_EQ(box.text(), QString::fromUtf8(p.out)) << p.pattern;
    }
}

TEST_F(clsFieldDefinitionTest, DesignRecordCarriesTheDefinitionBothWays) {
    clsField f = field(1, Variant(), true, 25);
    f.tblName = QStringLiteral("t_colors");
    f.CtlType = 2;
    f.Default = QStringLiteral("red");
    f.PanelOrderNo = 3;
    f.LabelText = QStringLiteral("Colour");
    f.LabelTextRtl = QStringLiteral("צבע");
    f.Enabled = vbTrue;
    f.ShowInList = vbTrue;
    f.ColumnNo = 4;
    f.ColumnCaption = QStringLiteral("Colour");
    f.ColumnWidth = 1500;
    f.sqlselect = QStringLiteral("SELECT id, name FROM t_colors");
    f.ValueField = QStringLiteral("id");
    f.DescrField = QStringLiteral("name");

    // Design() copies the field's current definition into a record that the field keeps, and it
    // hands out that same record each time. A caller holding the pointer will see it change on a
    // later read.
    const std::shared_ptr<clsFieldDesign> d = f.Design();
    EXPECT_EQ(f.Design(), d) << "one record, refreshed on every read";
    EXPECT_EQ(d->TableName, QStringLiteral("t_colors"));
    EXPECT_EQ(d->FieldName, QStringLiteral("doc_field"));
    EXPECT_EQ(d->fieldTypeName(), QStringLiteral("nvarchar"));
    EXPECT_TRUE(d->Required);
    EXPECT_TRUE(d->Enabled);
    EXPECT_EQ(d->LabelTextRtl, QStringLiteral("צבע"));
    EXPECT_EQ(d->sqlselect, f.sqlselect);

    // Copied first, because the pointer from Design() is the record of f itself, and edits would
    // land there.
    auto edited = std::make_shared<clsFieldDesign>(*d);
    edited->FieldName = QStringLiteral("shade");
    edited->FieldType = 2;
    edited->MaxLength = 0;
    edited->Required = false;
    edited->ShowInList = false;
    edited->DescrField = QStringLiteral("title");
    clsField other;
    // Flags are converted in both directions: the record takes plain true and false, and the field
    // stores vbTrue and vbFalse.
    other.setDesign(edited);
    // The field keeps the very record it was given, not a copy, so it shares it with whoever still
    // holds the pointer.
    EXPECT_EQ(other.objFieldDesign, edited);
    EXPECT_EQ(other.DataField, QStringLiteral("shade"));
    EXPECT_EQ(other.tblName, QStringLiteral("t_colors"));
    EXPECT_EQ(other.FieldType, 2);
    EXPECT_EQ(other.Required, vbFalse);
    EXPECT_EQ(other.Enabled, vbTrue);
    EXPECT_EQ(other.ShowInList, vbFalse);
    EXPECT_EQ(other.ColumnWidth, 1500);
    EXPECT_EQ(other.DescrField, QStringLiteral("title"));
    other.setDesign(nullptr);
    EXPECT_EQ(other.DataField, QStringLiteral("shade")) << "no record leaves the definition";
}

class clsFieldEditorTest : public TallybookTest {};

TEST_F(clsFieldEditorTest, TextAndListEditorsByControlCode) {
    clsField text = field(1, Variant());
    text.CtlType = clsField::ctlText;
    QString typed = QStringLiteral("typed");
    text.setText(typed); // no editor yet: nothing happens
    EXPECT_EQ(text.Text(), QString());

    QLineEdit box;
    // The widget belongs to the test; the field is only given its address.
    text.Ctl = &box;
    text.setText(typed);
    EXPECT_EQ(box.text(), QStringLiteral("typed"));
    EXPECT_EQ(text.Text(), QStringLiteral("typed"));
    // Colour numbers hold red in the lowest byte, then green, then blue. So 0x0000FF is pure red,
    // and 0xFFFFC0 has red C0, green FF and blue FF.
    text.setTextColor(0x0000FF);
    text.setBkgColor(0xFFFFC0);
    text.setToolTipText(QStringLiteral("a tip"));
    EXPECT_EQ(box.palette().color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_EQ(box.palette().color(QPalette::Base), QColor(0xC0, 0xFF, 0xFF));
    EXPECT_EQ(box.toolTip(), QStringLiteral("a tip"));
    EXPECT_EQ(text.Id(), Variant()) << "a text editor has no key";

    clsField list = field(2, Variant());
    list.CtlType = clsField::ctlCombo;
    list.objList = std::make_shared<clsList1>();
    list.objList->AddItem(QStringLiteral("1"), QStringLiteral(" Red "));
    list.objList->AddItem(QStringLiteral("2"), QStringLiteral("Green"));
    ComboCtl combo;
    // The entries must be in the combo before setId or setText can select one. Filling also trims,
    // which is why the text "Red" later finds the entry stored in the list as " Red ".
    list.FillComboCtl(combo, false);
    list.Ctl = &combo;
    list.setId(Variant(int32_t(2)));
    // The key comes back as the list's text "2", even though it was set as a number.
    EXPECT_EQ(list.Id(), Variant("2"));
    EXPECT_EQ(list.Text(), QStringLiteral("Green"));
    QString red = QStringLiteral("Red");
    list.setText(red);
    EXPECT_EQ(list.Id(), Variant("1"));
    list.setToolTipText(QStringLiteral("ignored on a list"));
    EXPECT_EQ(combo.toolTip(), QString());

    // Another control code has no editor operations.
    clsField check = field(4, Variant());
    // The control code decides, not the widget: the box is a line edit that still shows "typed",
    // yet Text() returns an empty string.
    check.CtlType = clsField::ctlCheckbox;
    check.Ctl = &box;
    EXPECT_EQ(check.Text(), QString());
    EXPECT_EQ(check.Id(), Variant());
}

// A missing editor or a code without editor operations is passed over quietly, but a known code
// with a widget of another kind raises error 438, for reading and for writing alike.
TEST_F(clsFieldEditorTest, AnEditorOfTheWrongKindIsAnErrorForTheCaller) {
    QLineEdit box;
    ComboCtl combo;
    clsField list = field(2, Variant());
    list.CtlType = clsField::ctlCombo;
    list.Ctl = &box;
    EXPECT_EQ(raisedBy([&] { list.Id(); }).number, 438);
    EXPECT_EQ(raisedBy([&] { list.setId(Variant("1")); }).number, 438);
    clsField text = field(1, Variant());
    text.CtlType = clsField::ctlText;
    text.Ctl = &combo;
    EXPECT_EQ(raisedBy([&] { text.Text(); }).number, 438);
    EXPECT_EQ(raisedBy([&] { text.setBkgColor(0); }).number, 438);
}

// Without a list the key itself serves as the text, so 7 gives "7". Once a list is set, an unknown
// key such as 8 gives an empty text and does not fall back to the number.
TEST_F(clsFieldEditorTest, ListKeysTranslateThroughTheFieldsList) {
    clsField f = field(2, Variant());
    EXPECT_EQ(f.TranslateListKey(Variant(int32_t(7))), QStringLiteral("7"));
    EXPECT_EQ(f.TranslateListKey(Variant::null()), QString());
    f.objList = std::make_shared<clsList1>();
    f.objList->AddItem(QStringLiteral("7"), QStringLiteral("Seven"));
    EXPECT_EQ(f.TranslateListKey(Variant(int32_t(7))), QStringLiteral("Seven"));
    EXPECT_EQ(f.TranslateListKey(Variant(int32_t(8))), QString());
}

class FieldCollectionTest : public TallybookTest {};

TEST_F(FieldCollectionTest, KeysFindFieldsInAnyCaseAndStayUnique) {
    FieldCollection fields;
    auto first = std::make_shared<clsField>(field(1, Variant("a")));
    auto second = std::make_shared<clsField>(field(2, Variant("2")));
    fields.Add(first, QStringLiteral("Doc_Author"));
    // A field added without a key can still be reached by its position, and positions start at 1:
    // this one is Item(2), and Item(3) raises an error.
    fields.Add(second);
    EXPECT_EQ(fields.Count(), 2);
    EXPECT_EQ(fields.Item(QStringLiteral("doc_author")), first);
    EXPECT_EQ(fields.Item(2), second);

    // Keys are compared without regard to case, so this one clashes with Doc_Author. The refused
    // add must leave the collection as it was, which the count at the end confirms.
    EXPECT_EQ(raisedBy([&] { fields.Add(second, QStringLiteral("DOC_AUTHOR")); }).number, 457);
    EXPECT_EQ(raisedBy([&] { fields.Item(QStringLiteral("missing")); }).number, 5);
    EXPECT_EQ(raisedBy([&] { fields.Item(3); }).number, 5);
    EXPECT_EQ(fields.Count(), 2);
}

} // namespace
