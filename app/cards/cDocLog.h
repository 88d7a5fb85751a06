#pragma once

#include "platform/ado/SqlCondition.h"
#include "platform/core/Variant.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ListViewCtl;
class cDbConnect;

// The document-opening log: one T_LOG row per document the program opens for
// the user and per new file the shell watcher reports, and the lists of those
// rows. The rows live in the log database file named by the setting "Log",
// or in the server's main database, where "Log" only switches the log on.
// Every operation opens and closes its own connection, unless one is kept
// open for a run of writes.
class cDocLog {
public:
    // Fetches the log location.
    cDocLog();
    virtual ~cDocLog();
    cDocLog(const cDocLog&) = delete;
    cDocLog& operator=(const cDocLog&) = delete;

    // Path of the log database; empty until fetched.
    QString LogLocation;
    // True once LogLocation was fetched from the settings (or set by the
    // options dialog); the settings are read at most once.
    bool GotLocation = false;
    // Kept for the row's owner; never read or written here.
    int32_t LOG_ID = 0;
    // The event of the next Add; the members keep their values between calls.
    int32_t LINK_ID = 0;
    // Set by Add from path: the file name without its last extension.
    QString Name;
    Variant DATE_ID;
    QString path;
    QString NOTE;
    QString User;
    QString MACHINE;
    // The LOG_ID the last GetNewID computed.
    int32_t NewID = 0;

    // Fetch the location; true when there is one.
    bool IsValidLogLocation();
    bool ValidateConnect();
    // The next LOG_ID (also kept in NewID), or Empty without a log location.
    // Errors reach the caller.
    virtual Variant GetNewID();
    // Writes one row from the event members by the kind of the database the
    // program reached last; true when it was written. Shows no message of its
    // own (the connection shows its failures).
    bool Add();
    // The two ways of writing the row: through a recordset of the table, and
    // through one INSERT statement. A LOG_ID that another program took
    // meanwhile is replaced by the next free one.
    bool AddUseJet();
    bool AddUseSql();

    // One event for AddRows, with the fields Add writes.
    struct Row {
        int32_t LINK_ID = 0;
        QString path;
        Variant DATE_ID;
        QString User;
        QString MACHINE;
        QString NOTE;
    };
    // Writes many rows as Add would, through one connection and in one
    // transaction, under consecutive new LOG_IDs: all of them or, after a
    // failure (logged), none. A run of ids that another writer took
    // meanwhile is tried again after it. The event members stay as they are.
    bool AddRows(const std::vector<Row>& rows);
    // While kept, the connection the next write opens stays open for the
    // writes and id reads after it, until KeepOpen(false): a run of writes
    // then neither connects anew each time nor, on a log file, writes the
    // file back as its last connection closes. It holds no transaction
    // between writes. A failure or another log location lets it go.
    void KeepOpen(bool keep);

    // Fills the list with the rows matching the filter, oldest first: the
    // date and time, then path, name, user and computer; the first page at
    // once, the rest in slices (SlicedListFill). An empty filter asks before
    // the whole log is listed; Cancel leaves the list as it was.
    void LoadDocLog(ListViewCtl& lvDocLog, const ado::SqlCondition& where);
    // The same with the date and time, the user and the computer.
    void LoadBriefHistoryLog(ListViewCtl& lvDocLog, const ado::SqlCondition& where);

    static constexpr const char* kNoLogDatabase = "There no connection to log database found";
    static constexpr const char* kUnfilteredQuestion =
        "Not filtered Log can be too large, continue ?";

private:
    enum class Road { Recordset, Statement };
    bool addRow(Road road);
    void writeRow(Road road);
    void writeRow(cDbConnect& db, Road road, const Row& row, int32_t id);
    static std::vector<Variant> rowValues(Road road, const Row& row, int32_t id);
    static void insertRow(cDbConnect& db, const std::vector<Variant>& values);
    // Runs write under new LOG_IDs until no other writer stands in the way.
    bool withNewIds(const std::function<void()>& write);
    enum class Columns { Full, Brief };
    void loadList(ListViewCtl& list, const ado::SqlCondition& where, Columns columns);
    // One row of the lists; the texts are UTF-8, valid until the next row.
    struct ListRow {
        Variant DATE_ID;
        QByteArrayView PATH;
        QByteArrayView NAME;
        QByteArrayView SysUser;
        QByteArrayView MACHINE;
    };
    // The rows matching the filter, oldest first, from one query kept open
    // for as long as the reader lives: each call reads the next row, false
    // at the end. None when the connection or the query failed (they have
    // said why); other errors reach the caller.
    std::function<bool(ListRow&)> openList(const ado::SqlCondition& where);
    // Runs work on the kept connection or on one of its own; errors reach
    // the caller.
    void withConnection(const std::function<void(cDbConnect&)>& work);

    bool m_keepOpen = false;
    std::unique_ptr<cDbConnect> m_kept;
    QString m_keptFor;
};
