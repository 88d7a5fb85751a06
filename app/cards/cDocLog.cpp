#include "cDocLog.h"

#include "app/data/ConnectionErrors.h"
#include "app/data/ConnectionGlobals.h"
#include "app/data/KeptRead.h"
#include "app/data/cDbConnect.h"
#include "app/foundation/RegistrySettings.h"
#include "app/foundation/ShellRoutines.h"
#include "app/foundation/ValueConversions.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/RowReader.h"
#include "platform/ado/Transaction.h"
#include "platform/core/AppError.h"

#include <QLoggingCategory>

#include <array>
#include <optional>

Q_LOGGING_CATEGORY(lcDocLog, "tallybook.cards.doclog", QtWarningMsg)

namespace {

// The columns a row is written to, in the order of its values.
constexpr std::array<const char*, 8> kRowColumns{"LOG_ID",  "LINK_ID", "NAME", "DATE_ID",
                                                 "SysUser", "MACHINE", "PATH", "NOTE"};

// Tries to write a row under a new LOG_ID after another writer took the id.
constexpr int kWriteAttempts = 10;

// The connection to the log: the file at location, or the server database.
void connectToLog(cDbConnect& db, const QString& location) {
    // Connect shows why it failed; the caller only learns that it did.
    if (!db.Connect(location).toBool())
        throw AppError(ado::errInvalidConnection, QStringLiteral("No connection to the log."),
                       QStringLiteral("cDocLog"));
}

} // namespace

cDocLog::cDocLog() {
    ValidateConnect();
}

cDocLog::~cDocLog() = default;

void cDocLog::KeepOpen(bool keep) {
    m_keepOpen = keep;
    if (!keep)
        m_kept.reset();
}

void cDocLog::withConnection(const std::function<void(cDbConnect&)>& work) {
    if (m_kept && m_keptFor != LogLocation)
        m_kept.reset();
    if (m_kept) {
        try {
            work(*m_kept);
        } catch (const AppError&) {
            // The next write connects anew: the connection may be what failed.
            m_kept.reset();
            throw;
        }
        return;
    }
    auto db = std::make_unique<cDbConnect>();
    connectToLog(*db, LogLocation);
    work(*db);
    if (m_keepOpen) {
        m_kept = std::move(db);
        m_keptFor = LogLocation;
    } else {
        db->CloseConnection();
    }
}

bool cDocLog::IsValidLogLocation() {
    return ValidateConnect();
}

bool cDocLog::ValidateConnect() {
    if (LogLocation.isEmpty() && !GotLocation) {
        LogLocation = GetLogLocation();
        GotLocation = true;
    }
    return !LogLocation.isEmpty();
}

Variant cDocLog::GetNewID() {
    if (LogLocation.isEmpty())
        return Variant();
    withConnection([&](cDbConnect& db) {
        ado::Recordset rs = db.OpenSQLRS(QStringLiteral("SELECT Max(LOG_ID) AS MAX_ID FROM T_LOG;"),
                                         ado::adOpenForwardOnly);
        const Variant top = rs["MAX_ID"].Value();
        NewID = top.isEmptyOrNull() ? 1 : static_cast<int32_t>(top.toLongLong() + 1);
    });
    return Variant(NewID);
}

bool cDocLog::Add() {
    switch (gDbKind) {
    case 1:
        return AddUseJet();
    case 2:
        return AddUseSql();
    default:
        return false;
    }
}

bool cDocLog::AddUseJet() {
    return addRow(Road::Recordset);
}

bool cDocLog::AddUseSql() {
    return addRow(Road::Statement);
}

bool cDocLog::withNewIds(const std::function<void()>& write) {
    // Any failure loses only these rows; the user's action goes on.
    try {
        int32_t failedId = 0;
        for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
            if (!HasValue(GetNewID()))
                return false;
            // The same number again: the key was not what stood in the way.
            if (NewID == failedId)
                return false;
            try {
                write();
                return true;
            } catch (const AppError& e) {
                if (!IsErrorNumber(e, ado::errIntegrity))
                    throw;
                qCInfo(lcDocLog) << "log id" << NewID << "taken meanwhile; trying the next";
                failedId = NewID;
            }
        }
    } catch (const AppError& e) {
        qCWarning(lcDocLog) << "opening not logged:" << e.Description();
    }
    return false;
}

bool cDocLog::addRow(Road road) {
    if (LogLocation.isEmpty() || path.isEmpty())
        return false;
    Name = GetFileBaseName(Variant(path));
    return withNewIds([&] { writeRow(road); });
}

bool cDocLog::AddRows(const std::vector<Row>& rows) {
    if (rows.empty())
        return true;
    if (LogLocation.isEmpty() || (gDbKind != 1 && gDbKind != 2))
        return false;
    const Road road = gDbKind == 2 ? Road::Statement : Road::Recordset;
    return withNewIds([&] {
        withConnection([&](cDbConnect& db) {
            ado::Transaction transaction(db.CNJET);
            int32_t id = NewID;
            // One statement a row on either engine: a recordset a row costs
            // a read of the table each. The name is stored as each road has it.
            for (const Row& row : rows)
                if (!row.path.isEmpty())
                    insertRow(db, rowValues(road, row, id++));
            transaction.Commit();
        });
    });
}

void cDocLog::writeRow(Road road) {
    withConnection([&](cDbConnect& db) {
        const bool own = road == Road::Recordset;
        std::optional<ado::Transaction> transaction;
        if (own)
            transaction.emplace(db.CNJET);
        writeRow(db, road, Row{LINK_ID, path, DATE_ID, User, MACHINE, NOTE}, NewID);
        if (transaction)
            transaction->Commit();
    });
}

ado::Params cDocLog::rowValues(Road road, const Row& row, int32_t id) {
    const QString name = GetFileBaseName(Variant(row.path));
    // The server's statement stores an empty name as Null, as it always has.
    const Variant nameValue = road == Road::Statement ? BlankToNull(Variant(name)) : Variant(name);
    return {Variant(id),
            Variant(row.LINK_ID),
            nameValue,
            row.DATE_ID.isEmpty() ? Variant::null() : row.DATE_ID,
            BlankToNull(row.User),
            BlankToNull(row.MACHINE),
            Variant(row.path),
            BlankToNull(Variant(row.NOTE))};
}

void cDocLog::insertRow(cDbConnect& db, const ado::Params& values) {
    db.CNJET.Execute(QStringLiteral("INSERT INTO T_LOG (LOG_ID,LINK_ID,NAME,DATE_ID,SysUser,"
                                    "MACHINE, PATH, NOTE) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                     values);
}

void cDocLog::writeRow(cDbConnect& db, Road road, const Row& row, int32_t id) {
    const ado::Params values = rowValues(road, row, id);
    if (road == Road::Statement) {
        insertRow(db, values);
        return;
    }
    // Opened on the new id alone: nothing of the table is read.
    ado::Recordset rs = db.OpenTABLE(QStringLiteral("T_LOG"), Variant(QStringLiteral("LOG_ID=?")),
                                     ado::adOpenKeyset, {Variant(id)});
    rs.AddNew();
    for (size_t i = 0; i < kRowColumns.size(); ++i)
        rs[kRowColumns[i]] = values[i];
    rs.Update();
}

std::function<bool(cDocLog::ListRow&)> cDocLog::openList(const ado::SqlCondition& where) {
    QString sql = QStringLiteral("SELECT DATE_ID, PATH, NAME, SysUser, MACHINE FROM T_LOG");
    if (!where.empty())
        sql += QStringLiteral(" WHERE ") + where.text;
    // Rows of the same moment keep the order they were written in.
    sql += QStringLiteral(" ORDER BY DATE_ID, LOG_ID");

    // What the reader reads from between the list's slices.
    auto src = std::make_shared<KeptRead>();
    // A connection that failed has said why.
    if (!src->db.Connect(LogLocation).toBool())
        return {};
    try {
        // The texts come as the engine holds them: no value is made per cell.
        src->rows = std::make_unique<ado::RowReader>(src->db.CNJET, sql, where.params);
    } catch (const AppError& e) {
        // Told as a query the connection opens is: once, here.
        ShowDescriptionBox(e);
        if (IsErrorNumber(e, ado::errTableNotFound))
            ShowInvalidDatabaseBox();
        return {};
    }
    enum { Date, Path, Name, User, Machine };
    return [src](ListRow& row) {
        ado::RowReader& rows = *src->rows;
        if (!rows.Next())
            return false;
        row.DATE_ID = rows.Value(Date);
        row.PATH = rows.Utf8(Path);
        row.NAME = rows.Utf8(Name);
        row.SysUser = rows.Utf8(User);
        row.MACHINE = rows.Utf8(Machine);
        return true;
    };
}
