#pragma once

#include <QStringList>

// Brings an older database up to the current schema: adds missing columns,
// renames the old user columns, creates missing tables with their first rows.
// Every step tests first, so it can run any number of times. A step that
// fails is passed over; the failed steps are named in one box, or handed to
// the caller when it asks for them. False only when an error stopped the
// upgrade itself (the start-up then tries again at the next start).
bool UpgradeDatabaseSchema(QStringList* failedSteps = nullptr);
// Writes the two roles into an empty T_PERMITS. Errors reach the caller.
void SeedPermits();
