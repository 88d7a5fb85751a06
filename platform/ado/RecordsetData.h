#pragma once

#include "Connection.h"
#include "Engine.h"

#include <QHash>

#include <optional>

namespace ado {

// The shared state behind a Recordset and its Fields.
struct RecordsetData {
    int cursorType = adOpenForwardOnly;
    int lockType = adLockReadOnly;
    QString source;
    Connection connection;
    bool open = false;
    // Never opened because its connection had failed to open, or its
    // failed open was reported already.
    bool followsFailure = false;
    // Why the last open failed: what using the closed recordset says, so
    // the user learns the cause rather than that it is closed.
    std::optional<std::pair<long, QString>> openFailure;

    std::vector<ColumnInfo> columns;
    std::vector<std::vector<Variant>> rows;
    QHash<QString, int> byName; // case-folded name -> position

    // Current row: -1 before the first (BOF), rows.size() after the last (EOF).
    long pos = 0;
    bool onDeleted = false; // the current row was deleted; the next move leaves it

    int editMode = 0;
    std::vector<Variant> edit;
    std::vector<bool> changed;
    std::optional<TableDesc> table; // read when the first edit is written

    // A forward-only recordset reads its rows as it walks: rows then holds
    // the current row alone. Any other move or an edit reads them all.
    std::unique_ptr<RowCursor> stream;
    QString sql;
    Params params;
    long streamIndex = 0; // position of the current row in the walk
    // Opened by OpenReadOnly: the rows are read again the same way.
    bool onlyReads = false;

    // Takes rows read from the engine and stands on the first.
    void load(ResultSet&& result);
    void loadStream(std::unique_ptr<RowCursor> cursor);
    // Reads every row and stands where the walk stood.
    void materialize();
    void close();
    bool atRow() const { return pos >= 0 && pos < long(rows.size()) && !onDeleted; }
    void requireOpen() const;
    void requireRow() const;
    int indexOf(const QString& name) const; // -1 when absent
};

} // namespace ado
