#pragma once

#include "platform/core/Variant.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>

class ComboCtl;
class QWidget;
class clsFieldDesign;
class clsList1;

// One data field of a table described by metadata: its definition (a row of
// t_field_defs), its current value, the editor bound to it, its value list,
// its validation and the SQL literal of its value. Truth values are -1/0.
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
    // Database dialects of FormatSqlSelectItem: the embedded file, the server.
    enum : int32_t { dialectFile = 1, dialectServer = 2 };

    int32_t CtlType = 0;
    // Display name used by Validate's message.
    QString Name;
    int32_t FieldType = 0;
    int32_t InputSource = 0;
    int32_t ListRole = 0;
    QString tblName;
    // The column name: the field's identity in collections and SQL.
    QString DataField;
    // Pattern applied by setText when not blank.
    QString formatStr;
    Variant OldValue;
    Variant Value;
    QString ViewField;
    QString FieldRole;
    int16_t PrimaryKey = 0;
    int16_t AutoNextId = 0;
    int16_t Identity = 0;
    int16_t NotNull = 0;
    int16_t Required = 0;
    // Longest text; 0 or less means no limit.
    int16_t MaxLength = 0;
    int16_t DecmScale = 0;
    QString Default;
    // The value list: its query, key column and text column.
    QString sqlselect;
    QString ValueField;
    QString DescrField;
    int16_t TranslateValue = 0;
    // Made on first use; may be shared with the list cache and other fields.
    std::shared_ptr<clsList1> objList;
    std::shared_ptr<clsFieldDesign> objFieldDesign;
    QPointer<QObject> Container;
    // Editor place and size in twips for a layout of the fields' own.
    int16_t Top = 0;
    int16_t Left = 0;
    int16_t Width = 0;
    int16_t height = 0;
    int16_t Visible = 0;
    int16_t Enabled = 0;
    int16_t Locked = 0;
    // Takes the place of Enabled on list editors of an editing panel.
    int16_t AllowUpdates = 0;
    Variant rtl;
    QString LabelText;
    QString LabelTextRtl;
    int16_t LabelTop = 0;
    int16_t LabelLeft = 0;
    int16_t LabelWidth = 0;
    int16_t LabelHeight = 0;
    int16_t PanelOrderNo = 0;
    int16_t ShowInList = 0;
    int32_t ColumnNo = 0;
    QString ColumnCaption;
    int32_t ColumnWidth = 0;
    Variant ColumnOrderMask;
    // Position in a panel's collection, from 1.
    int32_t Index = 0;
    QString MsgWhyNotValid;
    // The editor: a QLineEdit for control code 1, a ComboCtl for code 2.
    QPointer<QWidget> Ctl;

    // The definition record, made on first use and filled from this field.
    std::shared_ptr<clsFieldDesign> Design();
    // Keeps the record and, when there is one, takes the definition from it.
    void setDesign(const std::shared_ptr<clsFieldDesign>& objFldDes);
    // The name of the field's list in the cache: "table.column".
    QString listName() const;
    // Loads the field's value list from sqlselect and names it.
    void LoadList(const QString& listName);
    void FillComboCtl(ComboCtl& cbCtl, bool WithNew);
    // The list's text for a key; without a list, the key's own text.
    QString TranslateListKey(const Variant& key) const;
    // The value as a catalogue number of MaxLength digits with leading zeros.
    QString ParseForCatalogNumber() const;

    // The editor's text (code 1) or selected text (code 2); "" otherwise.
    QString Text() const;
    // Formats txt with formatStr when set (txt receives the result) and puts
    // it into the editor; nothing without an editor.
    void setText(QString& txt);
    // The list editor's selected key; empty for other editors.
    Variant Id() const;
    void setId(const Variant& IdVar);
    // Colours (0x00BBGGRR) and tip of a text editor.
    void setTextColor(uint32_t clr);
    void setBkgColor(uint32_t clr);
    void setToolTipText(const QString& text);

    // True when Value passes the checks of its type, length and required
    // flag; otherwise false with MsgWhyNotValid set (an unknown type code
    // fails and leaves the previous reason).
    bool ValidateValue();
    // The same checks for a value about to be taken, with the field's Name
    // in the required message, no key rule, and "true"/"false" accepted as
    // yes/no.
    bool Validate(const Variant& V);
    // Value as a bound parameter or column value takes it.
    Variant SqlValidValue() const;

    QString fldName() const { return DataField; }
    void setFldName(const QString& fn) { DataField = fn; }
    // "nvarchar", "int", "datetime", "bit", "decimal", "tinyint"; "" for
    // another code. Writing takes a name in any letter case; an unknown
    // name changes nothing.
    QString fldType() const;
    void setFldType(const QString& ft);
    // The column type code of the field type; writing maps a column type to
    // a field type and leaves it unchanged for others.
    int32_t adoDataType() const;
    void setAdoDataType(int32_t vbDataType);
    int16_t strSize() const { return MaxLength; }
    void setStrSize(int16_t ss) { MaxLength = ss; }

    // The value as a literal for the value list of an INSERT statement.
    // Numbers are written only from the number a value reads as, dates only
    // from the date it reads as; a value that reads as neither gives Null.
    QString FormatValueInsertItem() const;
    // The value as a literal for a WHERE condition: as for an INSERT, but a
    // date in the file dialect is written #mm/dd/yyyy#.
    QString FormatSqlSelectItem(int32_t dbDialect) const;
    // "column" & Criteria & literal, or "column Is Null" without a value.
    // A DataField that is not a plain name raises error 5.
    QString BuildWhereItem(const QString& Criteria, int32_t dbDialect) const;

private:
    // The variant type code a column of this field holds (8 text, 3 long,
    // 7 date, 11 truth value, 14 decimal, 17 byte; 0 for an unknown code).
    int VbTypeOfField() const;
    bool check(const Variant& v, bool candidate);
    // A colour of the text editor, by its palette role.
    void setTextBoxColor(int role, uint32_t clr);
    clsList1& list();
    // Every quote, single or double, becomes two single quotes.
    static QString QuoteSqlText(const QString& text);
};
