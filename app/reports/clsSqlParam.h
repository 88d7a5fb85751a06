#pragma once

#include "platform/core/Variant.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>

class ComboCtl;
class QWidget;
class clsList1;

// One parameter of a report: its definition, the editor the parameter panel
// binds to it, its value, the check of that value and the forms in which the
// value enters the report's statement. Nothing here traps errors.
class clsSqlParam {
public:
    // Value types.
    enum : int32_t { typeText = 1, typeWhole = 2, typeDate = 3, typeYesNo = 4, typeDecimal = 5 };
    // Database kinds for date literals.
    enum : int32_t { syntaxFile = 1, syntaxServer = 2 };

    // "%" & param_name is the parameter's key in a report template.
    Variant param_name;
    // 1 and 4: the key is left alone; 2 and 3: blocks holding the key go
    // when there is no value; any other: the key is always replaced.
    Variant param_type;
    Variant param_role;
    int32_t FieldType = 0;
    // Empty or Null: no value.
    Variant Value;
    Variant Default;
    // Longest text Validate accepts; 0 or less: no limit.
    int16_t max_length = 0;
    // A display pattern applied by setText when set.
    Variant format_str;
    // 1 text box, 2 list box; anything else has a label only.
    int32_t ctl_type = 0;
    QPointer<QWidget> Ctl;
    // Editor and label rectangles, twips.
    int16_t Top = 0;
    int16_t Left = 0;
    int16_t Width = 0;
    int16_t height = 0;
    QString LabelText;
    int16_t LabelTop = 0;
    int16_t LabelLeft = 0;
    int16_t LabelWidth = 0;
    int16_t LabelHeight = 0;
    bool rtl = false;
    int16_t text_align = 0;
    std::shared_ptr<clsList1> objList;
    QString sqlselect;
    QString key_field;
    QString val_field;
    int32_t syntax = 0;
    QString MsgWhyNotValid;

    // Checks Value against FieldType and max_length; the reason of a failure
    // goes to MsgWhyNotValid.
    bool Validate();
    // The value as an SQL literal, for showing: statements never carry it;
    // they take BindValue at a marker instead.
    Variant SqlInsertValue() const;
    // The value in its type, for a '?' marker: text as typed, whole numbers
    // and decimals as numbers, a date as a date, yes/no as a truth value;
    // Null for no value or one that does not read in its type.
    Variant BindValue() const;
    // The value's text, for a key that stands inside a quoted text of the
    // statement (the caller escapes it for that text's form).
    QString LiteralText() const;

    // Loads the value list from sqlselect, key_field and val_field and names
    // it; the list is made first when there is none.
    void LoadList(const QString& listName);
    // Fills a list box from the value list (an empty list when there is none).
    void FillComboCtl(ComboCtl& cbCtl, bool WithNew);

    // The editor's text: a text box's text, a list box's selected text; ""
    // without an editor or for another kind.
    QString Text() const;
    void setText(const QString& text);
    // A list editor's selected key (Null for none); Empty for other kinds.
    Variant Id() const;
    void setId(const Variant& id);
    // Colours (0x00BBGGRR) and tip of a text editor; nothing for others.
    void setTextColor(uint32_t color);
    void setBkgColor(uint32_t color);
    void setToolTipText(const QString& text);

    // Yes/no reading: zero and "false" are false, other numbers and "true"
    // true; nothing for anything else.
    static bool readYesNo(const Variant& value, bool* out);

private:
    static QString CommaToDot(const Variant& value);
};
