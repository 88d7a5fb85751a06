/*
 * Holds one table field and converts it between its definition record, its editor widget and SQL
 * text. The definition is copied to and from a shared record, while the editor methods pick the
 * widget by the control code and do nothing once the widget is gone. Both validation entries share
 * one check that leaves its reason in the field. The SQL side builds from the current value: the
 * WHERE item uses the select literal, which falls back to the insert literal for everything but
 * dates in the file dialect. Validation is not run by the SQL methods, so callers must do it first
 * where it matters.
 */
#include "clsField.h"

#include "FormatPattern.h"
#include "clsList1.h"

#include "app/data/SqlGuards.h"
#include "app/data/clsAdoField.h"
#include "app/data/clsFieldDesign.h"
#include "app/foundation/ValueConversions.h"
#include "app/widgets/ComboCtl.h"
#include "platform/core/AppError.h"
#include "platform/ui/OleColor.h"

#include <QLineEdit>

#include <cmath>

namespace {

[[noreturn]] void notSupported() {
    throw AppError(438, QStringLiteral("Object doesn't support this property or method"),
                   QStringLiteral("clsField"));
}

// The text editor of a field; a control of another kind cannot serve.
QLineEdit& textBox(QWidget* ctl) {
    // The cast also gives null for a null pointer, so a missing widget raises the same error 438
    // as one of the wrong class.
    auto* box = qobject_cast<QLineEdit*>(ctl);
    if (!box)
        notSupported();
    return *box;
}

ComboCtl& listBox(QWidget* ctl) {
    auto* combo = qobject_cast<ComboCtl*>(ctl);
    if (!combo)
        notSupported();
    return *combo;
}

// The number a value reads as, when it reads as a finite one.
bool finiteNumber(const Variant& value, double* out) {
    if (!value.isNumeric())
        return false;
    const double d = value.toDouble();
    // NaN and infinity have no SQL literal, so they count as no number; out is written only on
    // success.
    if (!std::isfinite(d))
        return false;
    *out = d;
    return true;
}

// A number in the C locale with every digit it needs: whole numbers without
// an exponent, others in the shortest form that reads back the same double.
QString numberLiteral(double d) {
    // Below 1e15 every whole double is exact and fits the 64-bit cast. So 1200000 is written as
    // "1200000", while 0.1 takes the other branch and gives "0.1".
    if (d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(static_cast<qlonglong>(d));
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

// A decimal's number: a number as it is, a text with a decimal comma or point.
double decimalOf(const Variant& value) {
    // Numbers skip the text route and keep their full precision. The text "12,5" is turned into
    // "12.5" before it is read.
    if (value.isNumber())
        return value.toDouble();
    return NzDouble(Variant(value.toString().replace(QLatin1Char(','), QLatin1Char('.'))));
}

// Letter case is ignored but spaces are not, so " true" does not match. When the result is false,
// truth is left as it was.
bool isTruthText(const Variant& value, bool* truth) {
    if (!value.isString())
        return false;
    const QString t = value.toString();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        *truth = true;
    else if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        *truth = false;
    else
        return false;
    return true;
}

} // namespace

// The returned record is the field's own shared one, not a copy, and every call overwrites it from
// the field. A change made in the record is therefore lost at the next call unless setDesign takes
// it over first.
std::shared_ptr<clsFieldDesign> clsField::Design() {
    if (!objFieldDesign)
        objFieldDesign = std::make_shared<clsFieldDesign>();
    clsFieldDesign& d = *objFieldDesign;
    d.TableName = tblName;
    d.FieldName = DataField;
    d.FieldType = FieldType;
    d.MaxLength = MaxLength;
    d.Default = Default;
    d.Required = Required != 0;
    d.CtlType = CtlType;
    d.PanelOrderNo = PanelOrderNo;
    d.LabelText = LabelText;
    d.LabelTextRtl = LabelTextRtl;
    d.Enabled = Enabled != 0;
    d.ShowInList = ShowInList != 0;
    d.ColumnNo = ColumnNo;
    d.ColumnCaption = ColumnCaption;
    d.ColumnWidth = ColumnWidth;
    d.sqlselect = sqlselect;
    d.ValueField = ValueField;
    d.DescrField = DescrField;
    return objFieldDesign;
}

// A null record is kept too, but the definition already in the field stays. A record given here
// remains shared with its giver, so a later Design call writes this field's definition back into
// it.
void clsField::setDesign(const std::shared_ptr<clsFieldDesign>& objFldDes) {
    objFieldDesign = objFldDes;
    if (!objFldDes)
        return;
    const clsFieldDesign& d = *objFldDes;
    // Flags come back only as -1 or 0: a Required of 1 is stored as true by Design and returns
    // here as -1.
    const auto truth = [](bool b) { return b ? vbTrue : vbFalse; };
    tblName = d.TableName;
    DataField = d.FieldName;
    FieldType = d.FieldType;
    MaxLength = d.MaxLength;
    Default = d.Default;
    Required = truth(d.Required);
    CtlType = d.CtlType;
    PanelOrderNo = d.PanelOrderNo;
    LabelText = d.LabelText;
    LabelTextRtl = d.LabelTextRtl;
    Enabled = truth(d.Enabled);
    ShowInList = truth(d.ShowInList);
    ColumnNo = d.ColumnNo;
    ColumnCaption = d.ColumnCaption;
    ColumnWidth = d.ColumnWidth;
    sqlselect = d.sqlselect;
    ValueField = d.ValueField;
    DescrField = d.DescrField;
}

QString clsField::listName() const {
    return tblName + QLatin1Char('.') + DataField;
}

clsList1& clsField::list() {
    if (!objList)
        objList = std::make_shared<clsList1>();
    return *objList;
}

// The values are loaded into the list object already held. When that object is shared, its other
// holders see the new values and the new name as well.
void clsField::LoadList(const QString& name) {
    clsList1& values = list();
    values.LoadList(sqlselect, ValueField, DescrField);
    values.Name = name;
}

void clsField::FillComboCtl(ComboCtl& cbCtl, bool WithNew) {
    list().FillComboCtl(cbCtl, WithNew);
}

// Unlike list(), this creates nothing, so translating a key leaves a field without a list as it
// is.
QString clsField::TranslateListKey(const Variant& key) const {
    return objList ? objList->getText(key) : NzString(key);
}

QString clsField::ParseForCatalogNumber() const {
    if (MaxLength <= 0)
        return Value.toString();
    // The pattern is a run of MaxLength zeros: with a length of 5 it is "00000", and 42 becomes
    // "00042". Without a positive length the value's plain text is returned.
    return FormatPattern(Value, QString(MaxLength, QLatin1Char('0')));
}

// Ctl turns null by itself when the widget is destroyed, so a field that outlives its panel reads
// as "". A live widget of the wrong class for the control code raises error 438.
QString clsField::Text() const {
    if (!Ctl)
        return QString();
    switch (CtlType) {
    case ctlText:
        return textBox(Ctl).text();
    case ctlCombo:
        return listBox(Ctl).ListValue().toString();
    default:
        return QString();
    }
}

void clsField::setText(QString& txt) {
    if (!Ctl)
        return;
    // The caller's string is rewritten as soon as an editor exists, even if the control code is
    // one that takes no text. Without an editor it stays unformatted.
    if (!formatStr.trimmed().isEmpty())
        txt = FormatPattern(Variant(txt), formatStr);
    if (CtlType == ctlText)
        textBox(Ctl).setText(txt);
    else if (CtlType == ctlCombo)
        listBox(Ctl).setListValue(Variant(txt));
}

Variant clsField::Id() const {
    if (!Ctl || CtlType != ctlCombo)
        return Variant();
    return listBox(Ctl).Id();
}

void clsField::setId(const Variant& IdVar) {
    if (Ctl && CtlType == ctlCombo)
        listBox(Ctl).setId(IdVar);
}

void clsField::setTextColor(uint32_t clr) {
    setTextBoxColor(QPalette::Text, clr);
}

void clsField::setBkgColor(uint32_t clr) {
    setTextBoxColor(QPalette::Base, clr);
}

void clsField::setTextBoxColor(int role, uint32_t clr) {
    if (!Ctl || CtlType != ctlText)
        return;
    QLineEdit& box = textBox(Ctl);
    // The palette is copied, changed in one role and set back, so setting the text colour keeps
    // the background colour and the reverse.
    QPalette p = box.palette();
    p.setColor(static_cast<QPalette::ColorRole>(role), ui::TranslateColor(clr));
    box.setPalette(p);
}

void clsField::setToolTipText(const QString& text) {
    if (Ctl && CtlType == ctlText)
        textBox(Ctl).setToolTip(text);
}

bool clsField::ValidateValue() {
    return check(Value, false);
}

bool clsField::Validate(const Variant& V) {
    return check(V, true);
}

// Shared by ValidateValue (candidate false) and Validate (candidate true). MsgWhyNotValid is not
// cleared on success, so it means something only right after a false result.
bool clsField::check(const Variant& v, bool candidate) {
    const bool blank = IsBlankString(v) || !HasValue(v);
    // Blank input is settled before the type is looked at: an optional field accepts it whatever
    // its type, and the type checks below see only filled values.
    if (!Required && blank)
        return true;
    if (blank) {
        MsgWhyNotValid = candidate ? QStringLiteral("the field ") + Name +
                                         QStringLiteral(" is required, please fill it")
                                   : QStringLiteral("You must provide valid ") + DataField;
        return false;
    }
    double number = 0;
    const bool numeric = finiteNumber(v, &number);
    switch (FieldType) {
    case typeString:
        // The length is counted in UTF-16 units, so a character outside the basic plane counts as
        // two.
        if (MaxLength > 0 && NzString(v).length() > MaxLength) {
            MsgWhyNotValid =
                QStringLiteral("The maximum length for this field is %1 characters").arg(MaxLength);
            return false;
        }
        return true;
    case typeInteger:
        if (!numeric) {
            MsgWhyNotValid = QStringLiteral("The value is not valid number");
            return false;
        }
        // The zero rule applies only to the stored value. A zero key passes Validate as a
        // candidate and is refused by ValidateValue once it is in Value.
        if (!candidate && PrimaryKey && number == 0) {
            MsgWhyNotValid = QStringLiteral("The primary key value is zero");
            return false;
        }
        return true;
    case typeDate:
        if (!v.isDate()) {
            MsgWhyNotValid = QStringLiteral("The value is not valid date");
            return false;
        }
        return true;
    case typeBoolean: {
        bool truth = false;
        if (!numeric && !(candidate && isTruthText(v, &truth))) {
            MsgWhyNotValid = QStringLiteral("The value is not valid yes/no");
            return false;
        }
        return true;
    }
    case typeDecimal:
        if (!numeric) {
            MsgWhyNotValid = QStringLiteral("The value is not valid number");
            return false;
        }
        return true;
    default:
        return false;
    }
}

// Text, whole numbers and dates can come out as null, whereas yes/no and decimal fields come out
// as a double. No quoting is done, because the result is meant for binding and not for SQL text.
Variant clsField::SqlValidValue() const {
    switch (FieldType) {
    case typeString:
        return BlankToNull(Value);
    case typeInteger:
        return NumberOrNull(Value);
    case typeDate:
        return DateOrNull(Value);
    case typeBoolean:
        return Variant(NzDouble(Value));
    case typeDecimal:
        return Variant(decimalOf(Value));
    default:
        return Variant();
    }
}

// The names come from a temporary record, so asking for one neither creates nor alters
// objFieldDesign.
QString clsField::fldType() const {
    clsFieldDesign names;
    names.FieldType = FieldType;
    return names.fieldTypeName();
}

void clsField::setFldType(const QString& ft) {
    clsFieldDesign names;
    // The temporary record starts with the current type; a name it does not know then leaves that
    // type in place, and the copy back changes nothing.
    names.FieldType = FieldType;
    names.setFieldTypeName(ft);
    FieldType = names.FieldType;
}

// The column descriptor holds the one table between field types and column
// type codes.
int32_t clsField::adoDataType() const {
    clsAdoField column;
    column.DataType = FieldType;
    return column.adoDataType();
}

void clsField::setAdoDataType(int32_t vbDataType) {
    clsAdoField column;
    // Seeded with the current type for the same reason as in setFldType: an unmapped column type
    // must hand the old type back.
    column.DataType = FieldType;
    column.setAdoDataType(vbDataType);
    FieldType = column.DataType;
}

QString clsField::FormatValueInsertItem() const {
    const int vbType = VbTypeOfField();
    // A missing yes/no value is written as 0 rather than Null; the other types give Null.
    if (!HasValue(Value))
        return vbType == Variant::Boolean ? QStringLiteral("0") : QStringLiteral("Null");
    double number = 0;
    switch (vbType) {
    case Variant::Date: {
        // The stored form of dates, which both engines read the same way;
        // the minute is the finest part kept.
        const QDateTime dt = DateOrNull(Value).toDateTime();
        if (!dt.isValid())
            return QStringLiteral("Null");
        // Seconds are fixed at 00 by the pattern: 7 March 2024 09:05:42 becomes '2024-03-07
        // 09:05:00'.
        return QLatin1Char('\'') + dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:00")) +
               QLatin1Char('\'');
    }
    case Variant::String:
        // Doubling the quotes keeps the text inside its literal: O'Brien becomes 'O''Brien'.
        // Without it the apostrophe would end the string early.
        return QLatin1Char('\'') + QuoteSqlText(NzString(Value)) + QLatin1Char('\'');
    case 14: // decimal
        number = decimalOf(Value);
        // A decimal text such as "12,5" is written as 12.5, since a comma would separate two
        // values in the list. A result that is not finite becomes 0, not Null.
        return std::isfinite(number) ? numberLiteral(number) : QStringLiteral("0");
    case Variant::Boolean: {
        bool truth = false;
        // The words true and false become -1 and 0. Other values leave the switch and are treated
        // as numbers, so a 1 is written as 1.
        if (isTruthText(Value, &truth))
            return truth ? QStringLiteral("-1") : QStringLiteral("0");
        break;
    }
    default:
        break;
    }
    // Whole numbers, truth values and bytes: only a number reaches the text.
    return finiteNumber(Value, &number) ? numberLiteral(number) : QStringLiteral("Null");
}

QString clsField::FormatSqlSelectItem(int32_t dbDialect) const {
    // Only a filled date field in the file dialect takes this branch. 7 March 2024 gives
    // #03/07/2024#, month first whatever the user's locale; in the server dialect the same date
    // takes the quoted insert form.
    if (HasValue(Value) && VbTypeOfField() == Variant::Date && dbDialect == dialectFile) {
        const QDateTime dt = DateOrNull(Value).toDateTime();
        if (!dt.isValid())
            return QStringLiteral("Null");
        return QLatin1Char('#') + dt.toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char('#');
    }
    return FormatValueInsertItem();
}

QString clsField::BuildWhereItem(const QString& Criteria, int32_t dbDialect) const {
    // The column name goes into the SQL unquoted, so it has to be a plain identifier. Criteria is
    // not checked here and must come from the caller's own code.
    if (!SqlGuards::IsIdentifier(DataField))
        throw AppError(5, QStringLiteral("\"%1\" is not a column name.").arg(DataField),
                       QStringLiteral("clsField.BuildWhereItem"));
    // Comparing with Null by an operator is never true in SQL, so a missing value needs Is Null,
    // and Criteria is then not used.
    if (!HasValue(Value))
        return DataField + QStringLiteral(" Is Null");
    // Nothing is put between the parts, so Criteria brings any spaces it needs: column Qty, " = "
    // and 5 give "Qty = 5".
    return DataField + Criteria + FormatSqlSelectItem(dbDialect);
}

// These codes select the branch in FormatValueInsertItem. Code 17 and code 0 have no case there,
// so both end in the plain number path.
int clsField::VbTypeOfField() const {
    switch (FieldType) {
    case typeString:
        return Variant::String;
    case typeInteger:
        return Variant::Long;
    case typeDate:
        return Variant::Date;
    case typeBoolean:
        return Variant::Boolean;
    case typeDecimal:
        return 14;
    case typeTinyInt:
        return 17;
    default:
        return 0;
    }
}

// Returns only the inner text; the caller adds the enclosing quotes. The extra 8 characters leave
// room for a few doubled quotes, and the string still grows if there are more.
QString clsField::QuoteSqlText(const QString& text) {
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            out += QStringLiteral("''");
        else
            out += c;
    }
    return out;
}
