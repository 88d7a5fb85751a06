#pragma once

#include "platform/core/Variant.h"

#include <QString>

#include <cstdint>
#include <vector>

// One column of a table to be created by CreateTableFromDefs. Names and type
// names go into the statement exactly as written ("[TABLE]", "nVarchar").
struct ColumnDef {
    QString Name;
    QString TypeName;
    int16_t Size = 0;       // used only for text types
    int16_t IsKey = 0;      // non-zero: the key constraint follows this column
    int16_t NotNull = 0;    // non-zero: NOT NULL, else NULL
    QString KeyName;        // name of the primary-key constraint
    QString KeyColumns;     // the key's column list ("PERMIT_ID,UserName")
    Variant DefaultValue;   // empty or null: no default
    int16_t IsIdentity = 0; // exactly -1: an identity column
};

using ColumnDefList = std::vector<ColumnDef>;
