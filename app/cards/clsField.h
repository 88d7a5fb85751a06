#pragma once

#include "platform/core/Variant.h"

#include <QString>

#include <cstdint>

// One data field of a table described by metadata: its definition, its
// current value, its validation and the SQL literal of its value.
class clsField {
public:
    // Control codes.
    enum : int32_t { ctlHidden = 0, ctlText = 1, ctlCombo = 2, ctlCheckbox = 3, ctlNone = 4 };
    // Field type codes.
    enum : int32_t {
        typeString = 1,
        typeInteger = 2,
        typeDate = 3,
        typeBoolean = 4,
        typeDecimal = 5,
        typeTinyInt = 6,
    };
    // Database dialects of FormatSqlSelectItem.
    enum : int32_t { dialectFile = 1, dialectServer = 2 };

    int32_t CtlType = 0;
    QString Name;
    int32_t FieldType = 0;
    QString tblName;
    QString DataField;
    Variant Value;
    int16_t PrimaryKey = 0;
    int16_t Required = 0;
    int16_t MaxLength = 0;
    QString MsgWhyNotValid;

    // True when Value passes the checks of its type, length and required
    // flag; otherwise false with MsgWhyNotValid set (an unknown type code
    // fails and leaves the previous reason).
    bool ValidateValue();

    // The value as a literal for the value list of an INSERT statement.
    QString FormatValueInsertItem() const;
    // The value as a literal for a WHERE condition: as for an INSERT, but a
    // date in the file dialect is written #mm/dd/yyyy#.
    QString FormatSqlSelectItem(int32_t dbDialect) const;

private:
    // The variant type code a column of this field holds (8 text, 3 long,
    // 7 date, 11 truth value, 14 decimal, 17 byte; 0 for an unknown code).
    int VbTypeOfField() const;
    static QString CommaToDot(const Variant& value);
    // Every quote, single or double, becomes two single quotes.
    static QString QuoteSqlText(const QString& text);
};
