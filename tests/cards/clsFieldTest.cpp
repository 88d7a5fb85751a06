#include "app/cards/clsField.h"
#include "app/cards/FieldCollection.h"
#include "platform/core/AppError.h"
#include "tests/support/TallybookTest.h"

#include <memory>

namespace {

clsField field(int32_t type, const Variant& value, bool required = false, int16_t maxLength = 0,
               bool primaryKey = false) {
    clsField f;
    f.DataField = QStringLiteral("doc_field");
    f.FieldType = type;
    f.Value = value;
    f.Required = required ? vbTrue : vbFalse;
    f.MaxLength = maxLength;
    f.PrimaryKey = primaryKey ? vbTrue : vbFalse;
    return f;
}

struct ValidateCase {
    const char* name;
    clsField f;
    bool valid;
    const char* reason; // expected MsgWhyNotValid after the call
};

class clsFieldValidateTest : public TallybookTest {};

TEST_F(clsFieldValidateTest, ValuesAgainstTypeLengthAndRequiredFlag) {
    const QDateTime when(QDate(2024, 3, 7), QTime(9, 30));
    const ValidateCase cases[] = {
        {"optional empty text", field(1, Variant(QString())), true, ""},
        {"optional null date", field(3, Variant::null()), true, ""},
        {"optional empty number", field(2, Variant()), true, ""},
        {"required empty text", field(1, Variant(QString()), true), false,
         "You must provide valid doc_field"},
        {"required null int", field(2, Variant::null(), true), false,
         "You must provide valid doc_field"},
        {"text without limit", field(1, Variant(QString(300, 'x'))), true, ""},
        {"text at its limit", field(1, Variant(QString(10, 'x')), false, 10), true, ""},
        {"text over its limit", field(1, Variant(QString(12, 'x')), false, 10), false,
         "The maximum length for this field is 10 characters"},
        {"int from text", field(2, Variant("42")), true, ""},
        {"int not a number", field(2, Variant("4x2")), false, "The value is not valid number"},
        {"int key zero", field(2, Variant(int32_t(0)), false, 0, true), false,
         "The primary key value is zero"},
        {"int zero not a key", field(2, Variant(int32_t(0))), true, ""},
        {"date value", field(3, Variant(when)), true, ""},
        {"date from text", field(3, Variant("07-03-2024")), true, ""},
        {"date not a date", field(3, Variant("someday")), false, "The value is not valid date"},
        {"bit number", field(4, Variant(int16_t(-1))), true, ""},
        {"bit truth value", field(4, Variant(true)), true, ""},
        {"bit text true", field(4, Variant("TRUE")), false, "The value is not valid yes/no"},
        {"decimal", field(5, Variant("3.25")), true, ""},
        {"decimal not a number", field(5, Variant("three")), false,
         "The value is not valid number"},
    };
    for (const ValidateCase& c : cases) {
        clsField f = c.f;
        EXPECT_EQ(f.ValidateValue(), c.valid) << c.name;
        EXPECT_EQ(f.MsgWhyNotValid, QString::fromUtf8(c.reason)) << c.name;
    }
}

TEST_F(clsFieldValidateTest, UnknownTypeFailsAndKeepsThePreviousReason) {
    for (int32_t type : {6, 0, 9}) {
        clsField f = field(type, Variant("7"));
        f.MsgWhyNotValid = QStringLiteral("earlier reason");
        EXPECT_FALSE(f.ValidateValue()) << type;
        EXPECT_EQ(f.MsgWhyNotValid, QStringLiteral("earlier reason")) << type;
    }
}

struct LiteralCase {
    const char* name;
    clsField f;
    int32_t dialect;
    const char* literal;
};

class clsFieldSqlTest : public TallybookTest {};

TEST_F(clsFieldSqlTest, SelectItemLiteralsByTypeAndDialect) {
    const QDateTime when(QDate(2024, 3, 7), QTime(14, 5));
    const LiteralCase cases[] = {
        {"null text", field(1, Variant::null()), 1, "Null"},
        {"empty int", field(2, Variant()), 2, "Null"},
        {"null bit", field(4, Variant::null()), 1, "0"},
        {"text", field(1, Variant("plain")), 1, "'plain'"},
        {"apostrophe doubled", field(1, Variant("O'Neil")), 2, "'O''Neil'"},
        {"double quote as two singles", field(1, Variant("say \"hi\"")), 1, "'say ''hi'''"},
        {"file dialect date", field(3, Variant(when)), 1, "#03/07/2024#"},
        {"file dialect date from text", field(3, Variant("07-03-2024")), 1, "#03/07/2024#"},
        {"server dialect date", field(3, Variant(when)), 2, "'03/07/2024 14:05'"},
        {"decimal with comma", field(5, Variant("2,5")), 1, "2.5"},
        {"decimal to single precision", field(5, Variant(0.1 + 0.2)), 2, "0.3"},
        {"int", field(2, Variant(int32_t(17))), 1, "17"},
        {"bit", field(4, Variant(int16_t(-1))), 2, "-1"},
    };
    for (const LiteralCase& c : cases)
        EXPECT_EQ(c.f.FormatSqlSelectItem(c.dialect), QString::fromUtf8(c.literal)) << c.name;
}

TEST_F(clsFieldSqlTest, InsertItemWritesDatesWithTheirTime) {
    const clsField f = field(3, Variant(QDateTime(QDate(2023, 12, 31), QTime(23, 59))));
    EXPECT_EQ(f.FormatValueInsertItem(), QStringLiteral("'12/31/2023 23:59'"));
}

class FieldCollectionTest : public TallybookTest {};

TEST_F(FieldCollectionTest, KeysFindFieldsInAnyCaseAndStayUnique) {
    FieldCollection fields;
    auto first = std::make_shared<clsField>(field(1, Variant("a")));
    auto second = std::make_shared<clsField>(field(2, Variant("2")));
    fields.Add(first, QStringLiteral("Doc_Author"));
    fields.Add(second);
    EXPECT_EQ(fields.Count(), 2);
    EXPECT_EQ(fields.Item(QStringLiteral("doc_author")), first);
    EXPECT_EQ(fields.Item(2), second);

    const auto errorOf = [](auto&& f) -> long {
        try {
            f();
        } catch (const AppError& e) {
            return e.Number();
        }
        return 0;
    };
    EXPECT_EQ(errorOf([&] { fields.Add(second, QStringLiteral("DOC_AUTHOR")); }), 457);
    EXPECT_EQ(errorOf([&] { fields.Item(QStringLiteral("missing")); }), 5);
    EXPECT_EQ(errorOf([&] { fields.Item(3); }), 5);
    EXPECT_EQ(fields.Count(), 2);
}

} // namespace
