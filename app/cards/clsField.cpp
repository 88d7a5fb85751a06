#include "clsField.h"

#include "app/foundation/ValueConversions.h"

namespace {

// The value in a date pattern; a value that reads as no date keeps its text.
QString formatDate(const Variant& value, const QString& pattern) {
    const QDateTime dt = value.toDateTime();
    return dt.isValid() ? dt.toString(pattern) : value.toString();
}

// A single-precision number as text: seven significant digits.
QString singleText(double value) {
    return QString::number(static_cast<double>(static_cast<float>(value)), 'g', 7).toUpper();
}

} // namespace

bool clsField::ValidateValue() {
    const bool blank = IsBlankString(Value) || !HasValue(Value);
    if (!Required && blank)
        return true;
    if (blank) {
        MsgWhyNotValid = QStringLiteral("You must provide valid ") + DataField;
        return false;
    }
    switch (FieldType) {
    case typeString:
        if (MaxLength > 0 && NzString(Value).length() > MaxLength) {
            MsgWhyNotValid =
                QStringLiteral("The maximum length for this field is %1 characters").arg(MaxLength);
            return false;
        }
        return true;
    case typeInteger:
        if (!Value.isNumeric()) {
            MsgWhyNotValid = QStringLiteral("The value is not valid number");
            return false;
        }
        if (PrimaryKey && NzDouble(Value) == 0) {
            MsgWhyNotValid = QStringLiteral("The primary key value is zero");
            return false;
        }
        return true;
    case typeDate:
        if (!Value.isDate()) {
            MsgWhyNotValid = QStringLiteral("The value is not valid date");
            return false;
        }
        return true;
    case typeBoolean:
        if (!Value.isNumeric()) {
            MsgWhyNotValid = QStringLiteral("The value is not valid yes/no");
            return false;
        }
        return true;
    case typeDecimal:
        if (!Value.isNumeric()) {
            MsgWhyNotValid = QStringLiteral("The value is not valid number");
            return false;
        }
        return true;
    default:
        return false;
    }
}

QString clsField::FormatValueInsertItem() const {
    const int vbType = VbTypeOfField();
    if (!HasValue(Value))
        return vbType == Variant::Boolean ? QStringLiteral("0") : QStringLiteral("Null");
    switch (vbType) {
    case Variant::Date:
        return QLatin1Char('\'') + formatDate(Value, QStringLiteral("MM/dd/yyyy HH:mm")) +
               QLatin1Char('\'');
    case Variant::String:
        return QLatin1Char('\'') + QuoteSqlText(NzString(Value)) + QLatin1Char('\'');
    case 14: // decimal
        return singleText(NzDouble(Variant(CommaToDot(Value))));
    default:
        return Value.toString();
    }
}

QString clsField::FormatSqlSelectItem(int32_t dbDialect) const {
    if (HasValue(Value) && VbTypeOfField() == Variant::Date && dbDialect == dialectFile)
        return QLatin1Char('#') + formatDate(Value, QStringLiteral("MM/dd/yyyy")) +
               QLatin1Char('#');
    return FormatValueInsertItem();
}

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

QString clsField::CommaToDot(const Variant& value) {
    return value.toString().replace(QLatin1Char(','), QLatin1Char('.'));
}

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
