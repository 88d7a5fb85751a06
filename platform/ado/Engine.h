#pragma once

#include "AdoConstants.h"
#include "ConnectionParams.h"
#include "TextIndex.h"

#include "platform/core/Variant.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace ado {

using Params = std::vector<Variant>;

// What a recordset knows of one of its columns.
struct ColumnInfo {
    QString name;       // the name the query gives the column
    QString baseTable;  // the table it comes from; empty for expressions
    QString baseColumn; // the table's own name of the column
    int type = adVarWChar;
    long definedSize = 255;
    int precision = 255;
    int scale = 255;
    bool nullable = true;
    bool keyColumn = false;
    bool autoIncrement = false;
};

// Rows read from the database, values already in the program's value type.
struct ResultSet {
    std::vector<ColumnInfo> columns;
    std::vector<std::vector<Variant>> rows;
};

// Rows handed out one at a time, for a walk that only goes forward.
class RowCursor {
public:
    virtual ~RowCursor() = default;
    virtual const std::vector<ColumnInfo>& columns() const = 0;
    // Fills row with the next row; false after the last.
    virtual bool next(std::vector<Variant>* row) = 0;
};

// The rows of a forward-only read, cell by cell, making no value per cell:
// a text cell is handed as the UTF-8 bytes the engine holds.
class CellCursor {
public:
    virtual ~CellCursor() = default;
    virtual const std::vector<ColumnInfo>& columns() const = 0;
    // Stands on the next row (the first at the first call); false after the last.
    virtual bool next() = 0;
    virtual bool isNull(int column) const = 0;
    // The cell's text in UTF-8, as value(column).toString() gives it; valid
    // until the cursor moves on.
    virtual QByteArrayView utf8(int column) = 0;
    // The cell as a recordset reads it.
    virtual Variant value(int column) = 0;
    // The day of a date cell as value(column) reads it, without making the
    // value where the engine can; an invalid day when the cell holds no date.
    virtual QDate day(int column);
    // The cell's number when value(column) would be a whole one (of any
    // width), without making the value where the engine can; none for any
    // other cell.
    virtual std::optional<int64_t> whole(int column);
};

// A table's columns as a recordset writes them back.
struct TableDesc {
    QString name;
    std::vector<ColumnInfo> columns; // in table order; keyColumn marks the primary key
    bool hasKey() const;
    int indexOf(const QString& column) const; // by name, any letter case; -1 when absent
};

// Statements users typed run at most this long on either engine, less when
// the connection's own limit is shorter.
constexpr int kTypedStatementSeconds = 30;
// The longest value, in bytes, such a statement may make on either engine: a
// function that would make a longer one ends the statement instead, so one
// call neither holds the engine past a cancel nor fills the memory.
constexpr int kTypedValueBytes = 16 * 1024 * 1024;
// What either engine says when such a statement makes a longer value; the
// server says it from the schema's functions, and the words tell it apart.
QString typedValueTooLongText();
// Why either engine refuses such a statement with a recursive WITH, in any
// place: it may make rows without end.
QString typedRecursionRefusalText();
inline constexpr const char* kTypedLimitWords = "a statement typed for a list or report";
// The most rows such a statement's result may hand the program, and bytes
// of values: a read that would pass either ends there, on either engine, so
// that a result of many long rows neither fills the memory nor stays in it.
// Each value counts kTypedValueRoom, its place in a row, and its text's bytes.
constexpr qint64 kTypedResultRows = 1'000'000;
constexpr qint64 kTypedResultBytes = qint64(64) * 1024 * 1024;
constexpr qint64 kTypedValueRoom = 32;

// One database engine behind a connection. Statements reach it in the
// program's dialect; the engine rewrites them into its own.
class Engine {
public:
    virtual ~Engine() = default;
    virtual EngineKind kind() const = 0;

    virtual void setTimeout(int seconds) = 0;
    virtual long execute(const QString& sql, const Params& params) = 0;
    virtual ResultSet query(const QString& sql, const Params& params) = 0;
    virtual std::unique_ptr<RowCursor> openCursor(const QString& sql, const Params& params) = 0;
    // execute once for each list of values, in order; the rows changed in all.
    virtual long executeEach(const QString& sql, const std::vector<Params>& rows);
    // The same rows cell by cell; by default over openCursor's values.
    virtual std::unique_ptr<CellCursor> openCells(const QString& sql, const Params& params);
    // The reads that follow walk the database's pages once each, in order (a
    // folder's rows by key): the engine keeps no more of them than that needs.
    virtual void readPagesInOrder() {}

    virtual void begin() = 0;
    // Until endReadOnly, statements can only read, as users' statements do,
    // and end after kTypedStatementSeconds at most. The server runs them in
    // a read-only transaction (refused inside another one) in a session of
    // the database's reader login, and refuses them when the database has
    // none; endReadOnly rolls it back. The file engine refuses every write
    // and reads only the database's own tables and the functions a list or
    // report needs.
    virtual void beginReadOnly() = 0;
    virtual void endReadOnly() noexcept = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;

    // The table's columns and primary key; 3078 when there is no such table.
    virtual TableDesc describe(const QString& table) = 0;
    // Inserts a row and gives it back as stored (identity and defaults included).
    virtual std::vector<Variant> insertRow(const TableDesc& table, const std::vector<int>& columns,
                                           const Params& values) = 0;
    // Changes or deletes one row found by the key columns (or, without a key,
    // by every column in where); returns the number of rows touched.
    virtual long updateRow(const TableDesc& table, const std::vector<int>& setColumns,
                           const Params& values, const std::vector<int>& whereColumns,
                           const Params& whereValues) = 0;
    virtual long deleteRow(const TableDesc& table, const std::vector<int>& whereColumns,
                           const Params& whereValues) = 0;

    // Makes the database's reader login, which statements users wrote run as
    // on the server: a login of its own with a new password, member of no
    // role, with SELECT on the tables of the current schema (those made
    // later too) but not their secret columns; its name and password are
    // kept in the database, readable by the connection's login only.
    // Nothing on an engine without roles.
    virtual void makeReaderRole() {}
    // Takes the reader login's privilege on the table's secret columns away
    // (the file's authorizer needs none of this).
    virtual void hideSecretColumns(const QString& /*table*/) {}
    // Makes (again) the server's functions that answer to the file engine's
    // names; the file engine has its own in every connection.
    virtual void makeDialectFunctions() {}

    // Ends the statement running now, from any thread: it fails as one that
    // ran out of time does. Nothing when none runs.
    virtual void interrupt() noexcept {}

    // Schema rowsets (adSchemaTables ...), with the columns the rowsets have.
    virtual ResultSet schema(int schema) = 0;

    // Makes the substring index when it is missing, filled from the rows
    // there; false (and why, in the log) when the engine cannot have one.
    virtual bool ensureTextIndex(const TextIndex& /*index*/) { return false; }
    // Which substring index is there for this session's searches.
    virtual TextIndexKind textIndexKind(const TextIndex& /*index*/) { return TextIndexKind::None; }

    // A session another connection may take over once this one closes: its
    // key names where it goes, as whom and with which settings; empty for
    // an engine that is never kept.
    virtual QByteArray poolKey() const { return {}; }
    // Makes the session of a closed connection idle: open work rolled back
    // and everything the connection left in it dropped. False when broken.
    virtual bool park() noexcept { return false; }
    // Makes an idle session serve a new connection; false when broken.
    virtual bool resume(int /*timeoutSeconds*/) noexcept { return false; }
};

// A statement of the program's SQL (in dialectOf(engine)) as that engine
// receives it, to be read in receivingDialectOf(engine); fails as the
// engine's rewrite does.
QString sentText(const QString& sql, EngineKind engine);

// Opens the engine a provider selects; 3706 for a provider no engine serves.
std::unique_ptr<Engine> openEngine(const ConnectionParams& params, int timeoutSeconds);

} // namespace ado
