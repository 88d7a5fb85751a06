#pragma once

#include "Connection.h"
#include "Engine.h"
#include "ReadOnlyScope.h"

#include "platform/core/Variant.h"

#include <QByteArrayView>
#include <QString>

#include <memory>
#include <optional>

namespace ado {

// A forward-only read of a query's rows that makes no value per cell: text
// cells come as UTF-8 bytes, for filling a big list straight from them. The
// same rows, texts and values as a forward-only Recordset on the same query.
//
//   ado::RowReader rows(cn, "SELECT NAME, PATH FROM T_LINKS WHERE FOLDER_ID=?", {id});
//   const int name = rows.FieldIndex("NAME");
//   while (rows.Next()) use(rows.Utf8(name));
class RowReader {
public:
    // A statement a user wrote is read in a read-only scope that lasts as
    // long as the reader, as Recordset::OpenReadOnly's.
    enum class Source { Program, User };
    // Errors as Recordset::Open's; 3709 when the connection is not open.
    RowReader(const Connection& connection, const QString& sql, const Params& params = {},
              Source source = Source::Program);
    ~RowReader();
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    // Stands on the next row (the first at the first call); false after the last.
    bool Next();
    int FieldCount() const;
    // The position of a field by name (any letter case); 3265 when there is none.
    int FieldIndex(const QString& name) const;

    bool IsNull(int field) const { return m_cells->isNull(field); }
    // The text a recordset's value of the cell gives, in UTF-8; valid until
    // the reader moves on.
    QByteArrayView Utf8(int field) { return m_cells->utf8(field); }
    Variant Value(int field) { return m_cells->value(field); }
    // The day of a date cell, as Value's date has it; invalid for any other cell.
    QDate Day(int field) { return m_cells->day(field); }
    // The cell's number when Value's is a whole one; none for any other cell.
    std::optional<int64_t> Whole(int field) { return m_cells->whole(field); }

private:
    Connection m_connection; // keeps the engine alive while the rows are read
    // Outlives the cells: a statement made again (after a change of the
    // schema) still meets the rules.
    std::optional<ReadOnlyScope> m_scope;
    std::unique_ptr<CellCursor> m_cells;
};

} // namespace ado
