#pragma once

#include "platform/core/AppError.h"

// Which connect road failed; the same error number reads differently on each.
enum class ConnectRoad {
    FileOfDbConnect,   // cDbConnect.JetConnect
    ServerOfDbConnect, // cDbConnect.SqlConnect
    ServerOfConnect,   // clsConnect.SqlConnect
};

// Shows the boxes of a failed connection for that road.
void ReportConnectError(const AppError& error, ConnectRoad road);
// "Error Number:  n" then "Error Descr.:  text", each with an OK button.
void ShowGenericErrorBoxes(const AppError& error);
// Text 100 ("Invalid Database Or Invalid Location") with the warning icon.
void ShowInvalidDatabaseBox();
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
