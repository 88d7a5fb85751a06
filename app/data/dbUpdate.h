#pragma once

#include "platform/ado/Connection.h"

#include <QStringList>

#include <vector>

struct UpgradeStep;

// Brings a database of an older schema version up to the current one: adds
// missing columns, renames the old user columns, creates missing tables with
// their first rows, makes and drops indexes; then stores the version. Every
// step tests first, so it can run any number of times. A step that fails is
// passed over and tried again at the next run; the failed steps are named in
// one box, or handed to the caller when it asks for them. False when an
// error stopped the upgrade itself, and, after a box, for a database of a
// newer schema version, which this build does not open.
bool UpgradeDatabaseSchema(QStringList* failedSteps = nullptr);
// Runs the steps in their order, whatever their versions; the names of those
// that failed. An error that stops them all reaches the caller.
QStringList RunUpgradeSteps(const std::vector<UpgradeStep>& steps);
// The schema version the main database was brought to; 0 for one made
// before the version was kept.
int StoredSchemaVersion();
// True for a main database brought to a newer schema version than this
// build's (false when it cannot be read).
bool IsNewerSchema();
// For the database cn reaches, named by shown: the box's sentence when a
// newer build brought it past this build's schema version, else empty.
QString NewerSchemaRefusal(ado::Connection& cn, const QString& shown);
// Writes the two roles into an empty T_PERMITS. Errors reach the caller.
void SeedPermits();
