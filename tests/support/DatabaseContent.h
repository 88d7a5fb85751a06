#pragma once

#include "EngineDatabase.h"

#include <QStringList>

// Every row of every table of the database, as "table: field|field|...",
// sorted: two readings compare equal exactly when no row was added, changed
// or removed anywhere.
QStringList DatabaseContent(const EngineDatabase& db);
