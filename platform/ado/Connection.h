#pragma once

#include "AdoConstants.h"
#include "ConnectionParams.h"
#include "TextIndex.h"

#include "platform/core/AppError.h"
#include "platform/core/Variant.h"

#include <QString>

#include <memory>
#include <vector>

namespace ado {

class Engine;
class Recordset;

// Values for the '?' markers of a statement, in order.
using Params = std::vector<Variant>;

// A database connection. Copies share one connection, as object references
// do; the connection closes when the last copy goes. Every failure throws
// AppError with the numbers of AdoConstants.h.
//
//   ado::Connection cn;
//   cn.setProvider("Microsoft.Jet.OLEDB.4.0");
//   cn.Open(";Data Source=" + path + ";Jet OLEDB:Database Password=x");
//   long n = cn.Execute("UPDATE T_LINKS SET NAME=? WHERE LINK_ID=?", {name, id});
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&);
    Connection& operator=(const Connection&);

    QString Provider() const;
    void setProvider(const QString& provider);
    QString ConnectionString() const;
    void setConnectionString(const QString& text);
    // Seconds a statement may wait or run; 0 waits without limit. Default 30.
    int CommandTimeout() const;
    void setCommandTimeout(int seconds);

    // adStateClosed or adStateOpen.
    int State() const;
    // Closed because its last Open failed: what is done with it now only
    // follows that failure (its errors say so).
    bool OpenFailed() const;
    EngineKind kind() const;

    // Opens with the provider set before; the connection string defaults to
    // ConnectionString(). A database file must exist: it is never created
    // here. Errors: 3706 unknown provider, 3078 missing file, 0x80040E4D
    // login refused, 0x80004005 other failures, 3705 already open.
    void Open(const QString& connectionString = QString(), const QString& userId = QString(),
              const QString& password = QString(), long options = -1);
    // Opens from parameters taken apart already (provider included).
    void Open(const ConnectionParams& params);
    // Closes; 3704 when the connection is not open.
    void Close();

    // Runs one statement with '?' markers bound to params, in the database's
    // own SQL as the program writes it. Rows a query gives are discarded.
    // Returns the number of rows changed.
    long Execute(const QString& sql, const Params& params = {}, long options = -1);
    // Runs one statement once for each list of values, in order, as Execute
    // would for each: all of them or, on an error, none (they run in a
    // transaction of their own unless one is open). A server gets them
    // together rather than each after the last one's answer. Returns the
    // number of rows changed in all.
    long ExecuteEach(const QString& sql, const std::vector<Params>& rows);

    // Transactions; BeginTrans returns the nesting level (1).
    long BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    bool inTransaction() const;

    // A schema rowset (adSchemaTables, adSchemaColumns, adSchemaIndexes,
    // adSchemaPrimaryKeys) as an open, read-only static recordset. Columns:
    //  tables:  TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE ("TABLE",
    //           "VIEW", "SYSTEM TABLE"), TABLE_GUID, DESCRIPTION, TABLE_PROPID,
    //           DATE_CREATED, DATE_MODIFIED
    //  columns: TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME,
    //           ORDINAL_POSITION, COLUMN_HASDEFAULT, COLUMN_DEFAULT, IS_NULLABLE,
    //           DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION,
    //           NUMERIC_SCALE
    //  indexes: the 25 columns of the index rowset (TABLE_CATALOG ...
    //           INDEX_NAME, PRIMARY_KEY, UNIQUE, ... COLUMN_NAME ...
    //           INTEGRATED), one row per index column
    //  primary keys: TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME,
    //           COLUMN_GUID, COLUMN_PROPID, ORDINAL, PK_NAME
    Recordset OpenSchema(int schema) const;

    // Makes a substring index the engine keeps as rows change, when it is
    // missing; false (logged) when the engine cannot make one, for instance
    // a server without the trigram extension: searches then read the table.
    bool EnsureTextIndex(const TextIndex& index) const;
    // Which substring index is there for this login's searches.
    TextIndexKind TextIndexHeld(const TextIndex& index) const;

    // Makes the database's reader login for statements users write (the
    // installation step of a server database; nothing on a file). Errors as
    // Execute's: the server refuses a login that may not create roles.
    void MakeReaderRole();
    // Leaves the secret columns of a table out of the reader role's
    // privileges, for a database whose role got them before (nothing on a
    // file, without the role, or for a table without one).
    void HideSecretColumns(const QString& table);
    // Makes or replaces the functions of the program's SQL that a server
    // database keeps in its schema (an upgrade step; nothing on a file).
    void MakeDialectFunctions();

    // The reads that follow walk the pages of the database once each, in
    // order, as a folder's rows read by key do: the engine keeps only as many
    // pages as that needs. 3709 when the connection is not open.
    void ReadPagesInOrder();

    // Ends the statement the connection runs now on another thread, which
    // then fails with errTimeout; safe from any thread while the connection
    // is open. Nothing when none runs.
    void Cancel() const;

    // Creates an empty database file at path (the installation step); fails
    // with 0x80004005 when the file exists or cannot be written.
    static void CreateDatabaseFile(const QString& path);

    // The engine behind an open connection (for the layer's own classes).
    Engine& engine() const;

private:
    struct Shared;
    std::shared_ptr<Shared> m_state;
};

} // namespace ado
