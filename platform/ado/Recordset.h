#pragma once

#include "AdoConstants.h"
#include "Connection.h"
#include "Field.h"

#include "platform/core/Variant.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace ado {

struct RecordsetData;

// A recordset. Copies share one recordset, as object references do. A new
// recordset is closed; an Open that fails throws and leaves it closed, so a
// routine can hand back the closed recordset it created.
//
// Rows are read in full when it opens (every cursor type can move both
// ways), except that RecordCount is -1 for a forward-only cursor.
//
//   ado::Recordset rs;
//   rs.setCursorType(ado::adOpenKeyset);
//   rs.setLockType(ado::adLockOptimistic);
//   rs.Open("SELECT * FROM T_LINKS WHERE FOLDER_ID=?", cn, ado::Params{folderId});
//   while (!rs.Eof()) { QString n = rs["NAME"].Value().toString(); rs.MoveNext(); }
class Recordset {
public:
    Recordset();
    ~Recordset();
    Recordset(const Recordset&);
    Recordset& operator=(const Recordset&);

    int CursorType() const;
    void setCursorType(int cursorType);
    int LockType() const;
    void setLockType(int lockType);
    QString Source() const;

    // Opens on an SQL text or a table name. options: adCmdTableDirect (512)
    // or adCmdTable take source as a table name; adCmdUnknown (8) and -1
    // take a single name as a table and anything else as SQL. cursorType and
    // lockType of -1 keep the values set before. Errors as Connection's;
    // 3705 when already open, 3709 when the connection is not open.
    void Open(const QString& source, const Connection& connection, int cursorType = -1,
              int lockType = -1, long options = -1);
    // The same with '?' markers in source bound to params; write the values
    // as ado::Params{...} (a bare {x} would read as a cursor type).
    void Open(const QString& source, const Connection& connection, const Params& params,
              int cursorType = -1, int lockType = -1, long options = -1);
    // Opens a statement that may only read, such as one a user wrote: it
    // runs inside a ReadOnlyScope, and so does every later read of its rows;
    // a forward-only one reads all its rows at the open. The recordset
    // cannot be edited. Errors as Open's, and errGeneric on a
    // connection inside a transaction.
    void OpenReadOnly(const QString& source, const Connection& connection,
                      const Params& params = {}, int cursorType = -1);
    // Closes; 3704 when not open. A pending edit is dropped.
    void Close();
    // adStateClosed or adStateOpen.
    int State() const;
    // Closed because its connection had failed to open (its errors say so).
    bool FollowsFailure() const;
    // A closed recordset whose failed open was already reported: its errors
    // follow that failure, so they are not shown again.
    void MarkFollowsFailure();
    Connection ActiveConnection() const;

    bool Eof() const;
    bool Bof() const;
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    void Move(long rows);
    // The number of rows; -1 for a forward-only cursor.
    long RecordCount() const;
    // 1-based position of the current row; -1 at BOF/EOF or when empty.
    long AbsolutePosition() const;
    void setAbsolutePosition(long position);

    // Moves forward from the current row (or from the first when start is
    // 1, as a search "from the first" does) to the first row matching a
    // criterion of the form  NAME=value / NAME<>value / NAME>value ...
    // (value a number, 'text' or #date#; text compared without regard to
    // case). Leaves EOF when no row matches.
    void Find(const QString& criterion, long skipRows = 0);

    // Fields by position (0-based) or by name (any letter case); 3265 when
    // there is no such field.
    int FieldCount() const;
    Field Fields(int index) const;
    Field Fields(const QString& name) const;
    Field operator[](int index) const { return Fields(index); }
    Field operator[](const QString& name) const { return Fields(name); }
    Field operator[](const char* name) const { return Fields(QString::fromUtf8(name)); }
    bool hasField(const QString& name) const;
    QStringList fieldNames() const;

    // Editing (not on read-only recordsets: 3251). Assigning a field edits
    // the current row; Update writes it back by primary key, or, for a table
    // without one, by all the values the row had when read. After Update of
    // a new row its fields hold the stored row, identity values included.
    void AddNew();
    void Update();
    void CancelUpdate();
    // Deletes the current row; the position stays on the deleted row until
    // the next move.
    void Delete();
    int EditMode() const;

    // The layer's own: a recordset over rows made in memory (schema rowsets).
    explicit Recordset(std::shared_ptr<RecordsetData> data);
    const std::shared_ptr<RecordsetData>& data() const { return m_data; }

private:
    std::shared_ptr<RecordsetData> m_data;
};

} // namespace ado
