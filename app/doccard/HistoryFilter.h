#pragma once

#include "platform/ado/SqlCondition.h"

#include <QString>

// The opening-log rows of a link's document: those of its path as stored
// from its computer. A local path stored on this computer is also logged in
// its share form; one stored on another computer is logged through that
// computer's share. Empty for an empty path or before any connection.
ado::SqlCondition BuildHistoryFilter(const QString& path, const QString& computer);
