#pragma once

#include "platform/core/AppError.h"

#include <QString>

// Which connect road failed; the same error number reads differently on each.
enum class ConnectRoad {
    FileOfDbConnect,   // cDbConnect.JetConnect
    ServerOfDbConnect, // cDbConnect.SqlConnect
    ServerOfConnect,   // clsConnect.SqlConnect
};

// Shows the box of a failed connection for that road; a database file's
// failure names the file.
void ReportConnectError(const AppError& error, ConnectRoad road, const QString& file = QString());
// The error's description with an OK button (its number goes to the log).
void ShowGenericErrorBoxes(const AppError& error);
// Text 100 ("Invalid Database Or Invalid Location") with the warning icon,
// followed by the file when it is known.
void ShowInvalidDatabaseBox(const QString& file = QString());
// The error's description with an OK button.
void ShowDescriptionBox(const AppError& error);
// True when the error carries that number (either sign of a 32-bit code).
bool IsErrorNumber(const AppError& error, long number);

namespace ado {
class Recordset;
}
// Raises error 3704 for a recordset that did not open, as the next use of a
// closed recordset would.
void RequireOpen(const ado::Recordset& rs);
