/*
 * Turns a failed database connection into a log line and the message box that fits both the error
 * number and the road the connect took. ReportConnectError looks the number up in kErrorTable,
 * takes the box in the column of that road and hands it to show(); a number without a row goes to
 * ShowGenericErrorBoxes instead. RequireOpen stands apart: it throws rather than shows, so that
 * reading a closed recordset ends as an AppError.
 */
#include "ConnectionErrors.h"

#include "DataLog.h"

#include "app/foundation/LangTable.h"
#include "platform/ado/AdoConstants.h"
#include "platform/ado/Recordset.h"
#include "platform/ui/MsgBox.h"

#include <QDir>

#include <cstdint>

namespace {

// Each value stands for one fixed text and icon. The values serve as cells of kErrorTable, so a
// new one also needs its case in show().
enum class Box {
    Text100Warning,
    Text101,
    ServerUnreachableWarning,
    ConnectionFailedWarning,
    ConnectionFailedProvider,
    Description,
};

// One error number with the box for each road. A new ConnectRoad value needs a field here, a cell
// in each row and a case in ReportConnectError.
struct ErrorRow {
    long number;
    Box fileOfDbConnect;
    Box serverOfDbConnect;
    Box serverOfConnect;
};

// The boxes each connect road shows for the errors it tells apart; any other
// number shows the two generic boxes.
const ErrorRow kErrorTable[] = {
    {ado::errTableNotFound, Box::Text100Warning, Box::Text100Warning, Box::ConnectionFailedWarning},
    {ado::errLoginFailed, Box::Text100Warning, Box::ServerUnreachableWarning,
     Box::ServerUnreachableWarning},
    {ado::errGeneric, Box::Description, Box::Description, Box::Description},
    {ado::errProviderNotFound, Box::Text101, Box::Text101, Box::ConnectionFailedProvider},
};

// The blank line in front sets the description apart from the fixed sentence it is appended to.
QString serverSays(const AppError& error) {
    return QStringLiteral("\r\n\r\n") + error.Description();
}

// Only Text100Warning uses the file, and Text101 and ConnectionFailedProvider quote nothing from
// the error.
void show(Box box, const AppError& error, const QString& file) {
    switch (box) {
    case Box::Text100Warning:
        ShowInvalidDatabaseBox(file);
        break;
    case Box::Text101:
        MsgBox(LangText(101), vbOKOnly);
        break;
    // The server's own words follow: they tell a wrong password from a
    // missing database (libpq never repeats the password).
    case Box::ServerUnreachableWarning:
        MsgBox(QStringLiteral("Sql server connection failed, \r\n"
                              "possibly one of connection parameters not correct\r\n"
                              "or sql server not visible from this computer") +
                   serverSays(error),
               vbExclamation);
        break;
    case Box::ConnectionFailedWarning:
        MsgBox(QStringLiteral("Connection to database failed") + serverSays(error), vbExclamation);
        break;
    case Box::ConnectionFailedProvider:
        MsgBox(QStringLiteral("Connection to database failed, possibly invalid provider"),
               vbOKOnly);
        break;
    case Box::Description:
        ShowDescriptionBox(error);
        break;
    }
}

} // namespace

// Both sides are cut to 32 unsigned bits, so -2147467259 and 2147500037 both become 0x80004005 and
// compare equal, whatever the width of long.
bool IsErrorNumber(const AppError& error, long number) {
    return static_cast<uint32_t>(error.Number()) == static_cast<uint32_t>(number);
}

void ReportConnectError(const AppError& error, ConnectRoad road, const QString& file) {
    // Logged before the box is chosen, because some boxes show neither the number nor the
    // description.
    qCWarning(lcData) << "connection failed on road" << static_cast<int>(road) << "- error"
                      << error.Number() << error.Description();
    // The first row with the number decides. For example, errLoginFailed shows the server box on
    // ServerOfConnect, but the invalid-database box with the file on FileOfDbConnect.
    for (const ErrorRow& row : kErrorTable) {
        if (!IsErrorNumber(error, row.number))
            continue;
        switch (road) {
        case ConnectRoad::FileOfDbConnect:
            show(row.fileOfDbConnect, error, file);
            break;
        case ConnectRoad::ServerOfDbConnect:
            show(row.serverOfDbConnect, error, file);
            break;
        case ConnectRoad::ServerOfConnect:
            show(row.serverOfConnect, error, file);
            break;
        }
        // Leaves once the row's box was shown; otherwise the generic box would come up as a second
        // one.
        return;
    }
    ShowGenericErrorBoxes(error);
}

void ShowGenericErrorBoxes(const AppError& error) {
    // An error marked as following an earlier failure gets neither a box nor a log line here.
    // RequireOpen passes this mark on.
    if (error.FollowsFailure())
        return;
    // One box in words; the number is for the log.
    qCWarning(lcData) << "error" << static_cast<int32_t>(error.Number()) << error.Description();
    MsgBox(error.Description(), vbOKOnly);
}

void ShowInvalidDatabaseBox(const QString& file) {
    if (file.isEmpty())
        MsgBox(LangText(100), vbExclamation);
    else
        MsgBox(LangText(100) + QStringLiteral("\r\n\r\n") + QDir::toNativeSeparators(file),
               vbExclamation);
}

void ShowDescriptionBox(const AppError& error) {
    MsgBoxError(error, QString(), vbOKOnly);
}

void RequireOpen(const ado::Recordset& rs) {
    if (rs.State() == ado::adStateClosed) {
        AppError closed(ado::errObjectClosed,
                        QStringLiteral("Operation is not allowed when the object is closed."));
        // The mark moves from the recordset to the new error, so that ShowGenericErrorBoxes stays
        // silent about a consequence of an earlier failure.
        if (rs.FollowsFailure())
            closed.MarkFollowsFailure();
        throw closed;
    }
}
