#pragma once

#include "IDatabaseStartup.h"

#include "app/data/ConfigTable.h"
#include "app/data/ConnectionGlobals.h"
#include "app/data/DbComboListSource.h"
#include "app/data/Installation.h"
#include "app/data/LanguageTexts.h"
#include "app/data/StartupConnection.h"
#include "app/data/dbUpdate.h"
#include "app/data/f_DbConnect.h"

// The start-up's database steps, done by the data subsystem. From its
// creation on, the combo controls read their lists through the database.
class DataDatabaseStartup : public IDatabaseStartup {
public:
    DataDatabaseStartup() { InstallDbComboListSource(); }
    void InstallDatabasesIfNeeded() override {
        ::InstallDatabasesIfNeeded();
        // A first run has just written the settings the descriptors are read from.
        InitConnectionConstants();
    }
    bool ConnectAtStartup(int16_t searchProvider) override {
        return ::ConnectAtStartup(searchProvider);
    }
    bool UpgradeDatabaseSchema() override { return ::UpgradeDatabaseSchema() || !IsNewerSchema(); }
    void LoadCharPrefix() override { ::LoadCharPrefix(); }
    void LoadLanguageTexts() override { ::LoadLanguageTexts(); }
    void ShowDbConnectDialog(std::unique_ptr<DbConnectHost> host, QWidget* owner) override {
        f_DbConnect::ShowModal(std::move(host), owner);
    }
};
