#pragma once

#include "platform/core/Variant.h"

#include <QString>

#include <memory>

namespace ado {

struct RecordsetData;

// One column of a recordset's current row. A light handle: it reads and
// writes the row the recordset stands on when it is used.
class Field {
public:
    QString Name() const;
    // The column's type code (adInteger, adVarWChar, adDate, ...).
    int Type() const;
    // Declared text length for text columns, byte size for the others.
    long DefinedSize() const;
    // The length of the current value (characters for text).
    long ActualSize() const;
    int Precision() const;
    int NumericScale() const;
    long Attributes() const;

    // The current row's value; Null for a database NULL. 3021 at BOF/EOF.
    Variant Value() const;
    // The value the row had when it was read (before an edit).
    Variant OriginalValue() const;
    // Changes the current row (edit or new row) until Update or
    // CancelUpdate. A value that does not fit the column (a longer text, a
    // text that is no number) fails with 0x80040E21.
    void setValue(const Variant& value);
    Field& operator=(const Variant& value) {
        setValue(value);
        return *this;
    }
    operator Variant() const { return Value(); }

private:
    friend class Recordset;
    Field(std::shared_ptr<RecordsetData> data, int index)
        : m_data(std::move(data)), m_index(index) {}
    std::shared_ptr<RecordsetData> m_data;
    int m_index;
};

} // namespace ado
