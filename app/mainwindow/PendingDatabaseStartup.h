#pragma once

#include "IDatabaseStartup.h"

// Stands in while the data subsystem is missing: no database, nothing fails.
class PendingDatabaseStartup : public IDatabaseStartup {
public:
    void InstallDatabasesIfNeeded() override {}
    bool ConnectAtStartup(int16_t) override { return true; }
    bool UpgradeDatabaseSchema() override { return true; }
    void LoadCharPrefix() override {}
    void LoadLanguageTexts() override {}
    void ShowDbConnectDialog(QWidget*) override {}
};
