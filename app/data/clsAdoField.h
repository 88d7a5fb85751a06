#pragma once

#include "platform/core/Variant.h"

#include <QString>

#include <cstdint>

// One column of a recordset, as EnumerateFields describes it.
class clsAdoField {
public:
    QString Name;
    int32_t DataType = 0; // the column's type code
    int32_t ListRole = 0;
    Variant ActualSize;
    int32_t DefinedSize = 0;
    Variant Attributes;
    Variant DataFormat;
    int32_t Precision = 0;
    int32_t NumericScale = 0;

    // The type name of DataType taken as a column type code ("" for others).
    QString adoDataTypeName() const;
    // Sets DataType from a type name; an unknown name leaves it unchanged.
    void setAdoDataTypeName(const QString& name);
    // DataType taken as a field type number of the list metadata.
    int32_t adoDataType() const;
    void setAdoDataType(int32_t adoCode);
    QString ListRoleName() const;
};
