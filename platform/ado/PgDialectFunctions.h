#pragma once

#include <QStringList>

namespace ado {

// The statements that make, in the database's own schema, the server's side
// of the functions the program's SQL calls by the file engine's names (IIf,
// CStr, Val, Year, DateAdd, InStr ...): each gives what the file engine's
// function gives for the same values. Safe to run again (CREATE OR REPLACE).
const QStringList& pgDialectFunctions();

} // namespace ado
