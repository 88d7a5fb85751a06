#pragma once

// Brings an older database up to the current schema: adds missing columns,
// renames the old user columns, creates missing tables with their first rows.
// Every step tests first, so it can run any number of times. False when a
// step could not be done (the caller then tries again at the next start).
bool UpgradeDatabaseSchema();
// Writes the two roles into an empty T_PERMITS. Errors reach the caller.
void SeedPermits();
