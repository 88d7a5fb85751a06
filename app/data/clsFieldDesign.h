#pragma once

#include <QString>

#include <cstdint>

// A field's definition record as the list designers edit it (one row of
// t_field_defs plus the designer's pending changes).
class clsFieldDesign {
public:
    QString TableName;
    QString FieldName;
    int32_t FieldType = 0;
    bool NotNull = false;
    int16_t MaxLength = 0;
    int16_t DecmScale = 0;
    QString Default;
    bool Required = false;
    QString idxName;
    QString idxFlds;
    int32_t CtlType = 0;
    int16_t PanelOrderNo = 0;
    QString LabelText;
    QString LabelTextRtl;
    bool Enabled = false;
    bool ShowInList = false;
    int32_t ListRole = 0;
    int32_t ColumnNo = 0;
    QString ColumnCaption;
    int32_t ColumnWidth = 0;
    QString sqlselect;
    QString ValueField;
    QString DescrField;
    int32_t ListViewIndex = 0;
    bool DesignChanged = false;
    int32_t Changed_CtlType = -1;
    QString Changed_LabelText;
    QString Changed_LabelTextRtl;
    QString Changed_ColumnCaption;
    bool Changed_ShowInList = false;
    QString Changed_sqlselect;
    QString Changed_ValueField;
    QString Changed_DescrField;

    // The type name of FieldType ("nvarchar", "int", "datetime", "bit",
    // "decimal", "tinyint"); empty for another code.
    QString fieldTypeName() const;
    // Sets FieldType from a type name in any letter case; an unknown name
    // leaves it unchanged.
    void setFieldTypeName(const QString& name);
    QString ListRoleName() const;
};

// "no role", "key field" or "name field" for roles 0, 1, 2; "" otherwise.
QString ListRoleNameOf(int32_t role);
